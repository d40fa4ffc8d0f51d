// Precompiled into every C++ target of the project (cmake/Precompile.cmake): the standard
// headers most files include, then the platform's most-included headers. A header shows
// only where the target can see it (each platform area sees the areas it links), so the
// same list serves every layer, and a header that moves is skipped instead of breaking
// the build. Nothing here replaces a file's own includes.
#pragma once

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#if __has_include("platform/core/Value.h")
#include "platform/core/Value.h"
#endif
#if __has_include("platform/core/Log.h")
#include "platform/core/Log.h"
#endif
#if __has_include("platform/core/RunLoop.h")
#include "platform/core/RunLoop.h"
#endif
#if __has_include("platform/core/Settings.h")
#include "platform/core/Settings.h"
#endif
#if __has_include("platform/view/View.h")
#include "platform/view/View.h"
#endif
#if __has_include("platform/view/Label.h")
#include "platform/view/Label.h"
#endif
#if __has_include("platform/view/Button.h")
#include "platform/view/Button.h"
#endif
#if __has_include("platform/view/ImageView.h")
#include "platform/view/ImageView.h"
#endif
#if __has_include("platform/view/Bindings.h")
#include "platform/view/Bindings.h"
#endif
#if __has_include("platform/view/ClassRegistry.h")
#include "platform/view/ClassRegistry.h"
#endif
#if __has_include("platform/view/NavigationController.h")
#include "platform/view/NavigationController.h"
#endif
#if __has_include("platform/view/TableView.h")
#include "platform/view/TableView.h"
#endif
