#pragma once
// The app's home directory (its sandbox): Documents, Library, Library/Preferences, tmp.
// The program or a test chooses the root; folders are made when first asked for.
// Paths have no trailing slash (some files sit "beside" Documents by plain concatenation).

#include <string>

namespace platform {

class AppHome {
public:
    // Default root: $XDG_DATA_HOME/qingyu, else ~/.local/share/qingyu.
    static void setRoot(std::string path);
    static std::string root();

    static std::string documentsPath();
    static std::string libraryPath();
    static std::string preferencesPath();
    static std::string cachesPath();
    static std::string temporaryPath();

    static std::string defaultRoot();
};

}  // namespace platform
