#pragma once
// Hook for sharing a text to other apps; nothing to share to here yet.

#include <string>

namespace qy {

class Shares {
public:
    static void share(const std::string& title, const std::string& content);
};

}  // namespace qy
