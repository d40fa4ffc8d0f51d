#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/view/Application.h"

namespace qy {

void launchApp(const std::string& launchUrl) {
    // A write that a kill interrupted leaves its temporary file behind; nothing writes yet.
    platform::FileIO::removeLeftoverTemporaries(platform::AppHome::root());
    auto delegate = std::make_shared<AppDelegate>();
    auto& app = platform::Application::shared();
    app.setDelegate(delegate);
    platform::Value options;
    if (!launchUrl.empty()) options = platform::Value::dictionary({{"UIApplicationLaunchOptionsURLKey", launchUrl}});
    app.launch(options);
}

}  // namespace qy
