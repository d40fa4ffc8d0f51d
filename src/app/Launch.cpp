#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "platform/view/Application.h"

namespace qy {

void launchApp(const std::string& launchUrl) {
    auto delegate = std::make_shared<AppDelegate>();
    auto& app = platform::Application::shared();
    app.setDelegate(delegate);
    platform::Value options;
    if (!launchUrl.empty()) options = platform::Value::dictionary({{"UIApplicationLaunchOptionsURLKey", launchUrl}});
    app.launch(options);
}

}  // namespace qy
