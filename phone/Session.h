#pragma once
// One run of the app as a person uses it: the stand-in services (unless others are named),
// the app's home, the device, the settings aimed at the services, the launched app, and
// a driver that carries out the person's commands.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phone/Options.h"
#include "platform/view/Driver.h"

namespace qy::standin {
class StandinServer;
}

namespace qy::phone {

struct StepResult {
    bool ok = true;
    std::string message;      // why a command could not be done, or what it has to say
    bool showScreen = true;   // whether the screen changed or was asked for
    // What left the app meanwhile (browser addresses, dialled numbers, payment orders and
    // answers, scripts run in a web view) and messages the stand-in "sent" (sms), one a line.
    std::vector<std::string> outside;
    // The command as a transcript shows it, when that differs from what was typed: a text
    // typed into a secure field is shown as one dot a character, as the screen shows it.
    std::string echo;
};

// The one-line summary the prompt starts with (help shows each command with what it does).
inline constexpr const char* kCommandHelp =
    "commands: screen | tap TEXT | tap TEXT @N | tap #TAG | row [SECTION] N | suggest N | type FIELD TEXT | return | alert BUTTON | "
    "link TEXT|ADDRESS | swipe left|right|up|down [TEXT] | back | open CLASS | pages | wait SECONDS | "
    "shot FILE.png | help | quit";

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sets everything up and launches the app. virtualClock: time moves only when a command
    // says so (scripts, the tour); otherwise it is the real clock.
    bool start(const Options& options, bool virtualClock, std::string& error);

    // Carries out one command line.
    StepResult execute(const std::string& line);
    bool quitRequested() const { return m_quit; }

    // Lets replies in flight arrive and short animations end; after a step that did not wait,
    // only the step's own tasks and a person's glance run, its requests still out.
    void settle();
    // Moves time on: the virtual clock by `seconds` (with the network running in real time
    // meanwhile), or the real loop for that long.
    void wait(double seconds);

    // The pages `open` accepts: the app's registered page classes, sorted.
    static std::vector<std::string> pageClassNames();
    // Pushes a new page of that class on the navigation stack in front.
    bool openPage(const std::string& className, std::string& why);

    std::string screen() const;
    // A PNG of the screen at a new or regular file's path; error says why not.
    bool writeShot(const std::string& path, std::string& error) const;
    // Why a shot may not be written at the path (a folder, a device, a pipe, a link...), or none.
    static std::optional<std::string> notAShotPlace(const std::string& path);
    platform::Driver& driver() { return m_driver; }
    // The CPU start-up took, sampled the first time the home screen stood after a step
    // (start-up and the splash included, starting the stand-in left out): main thread and
    // whole process, in seconds; none until then.
    std::optional<std::pair<double, double>> homeReadyCpu() const { return m_homeReadyCpu; }
    std::string serviceBase() const { return m_serviceBase; }

    // What left the app since the last call, one a line.
    std::vector<std::string> takeOutside();

private:
    bool networkIdle() const;
    // A step that does not wait ("nowait tap ..."): what it sends is held at the embedded
    // stand-in until a step that waits (after its own action) or a wait lets it go.
    void glance();
    void letHeldRepliesCome();
    bool m_noWait = false;   // the step running does not wait
    bool m_holding = false;  // requests of such a step may be held
    bool tapNth(const std::string& text, int n);
    StepResult run(const std::string& line);
    std::unique_ptr<standin::StandinServer> m_standin;
    platform::Driver m_driver;
    std::string m_serviceBase;
    std::string m_portFile;  // where the stand-in's port is kept between runs of a home
    bool m_virtual = false;
    bool m_quit = false;
    std::optional<std::pair<double, double>> m_homeReadyCpu;
    int m_stepsSinceTrim = 0;
    size_t m_stepNumber = 0;   // of the step running, from 1 (0: starting)
    std::string m_stepLine;    // its command
    std::pair<double, double> m_standinStartCpu{0, 0};
    void noteHomeReady();
    // How much of the application's and the payment client's records has been told.
    size_t m_ordersTold = 0, m_answersTold = 0;
    // Lines from other threads (the stand-in) and from script observers, not yet told.
    std::shared_ptr<struct OutsideQueue> m_outside;
    std::string m_lastCode;  // of the last text message with a verification code
};

}  // namespace qy::phone
