#pragma once
// Starts the app as the platform would: makes the application delegate and runs its launch
// sequence on the main run loop. The caller has set the app home, device profile and
// settings, and turns the run loop afterwards.

#include <string>

namespace qy {

// launchUrl: an address the app was opened with (empty for a normal start).
void launchApp(const std::string& launchUrl = {});

}  // namespace qy
