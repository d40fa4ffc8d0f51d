#pragma once
// A short walk through the app that leaves a PNG of each screen: the splash, the home
// screen and a few pages the home screen opens.

#include <string>

namespace qy::phone {

class Session;

// Writes the screens into `dir` (made when missing) and prints each file written.
// Returns the process exit code.
int runTour(Session& session, const std::string& dir);

}  // namespace qy::phone
