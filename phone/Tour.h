#pragma once
// A short walk through the app that leaves a PNG of each screen: the splash, the home
// screen, the login, a screen of each section (a bus line, the nearby map, the school's
// booking tab, my tickets, a rental album), the notices and the more page.

#include <string>

namespace qy::phone {

class Session;

// Writes the screens into `dir` (made when missing) and prints each file written. Returns
// the process exit code: 1 when a screen could not be reached (each step that failed is told).
int runTour(Session& session, const std::string& dir);

}  // namespace qy::phone
