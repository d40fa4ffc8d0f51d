#pragma once
// Pulls every page and view class of the app into the class registry. The app is a static
// library: a class nobody names would be dropped by the linker with its registration.

namespace qy {

void registerAllPages();

}  // namespace qy
