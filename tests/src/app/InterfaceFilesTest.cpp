// Every interface file of the bundle binds strictly to its owner class (the harness fails
// the test on any unknown outlet, selector or class name, or a view of the wrong type), and
// every registered class is the class its name says. The folder is read, not a list, so a
// new page's file is checked as soon as it is added.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/FileIO.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"
#include "tests/harness/AppTest.h"

using namespace platform;

namespace {

class InterfaceFilesTest : public qy::testing::AppTest {
protected:
    static std::vector<std::string> fileNames() {
        std::vector<std::string> names;
        const std::filesystem::path dir = std::filesystem::path(Bundle::main().rootPath()) / "ui";
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The class that owns a file: its name, or the name without "Retina" for a tall-screen
    // variant.
    static std::string ownerOf(const std::string& file) {
        const std::string suffix = "Retina";
        auto& registry = ClassRegistry::shared();
        if (!registry.hasClass(file) && file.size() > suffix.size() && file.ends_with(suffix)) {
            return file.substr(0, file.size() - suffix.size());
        }
        return file;
    }
    // Whether any object of the file names an outlet or an action.
    static bool bindsAnything(const Value& v) {
        if (v.isDict()) {
            if (v.has("outlet") || v.has("actions") || v.has("selector")) return true;
            for (const auto& [key, member] : v.entries()) {
                if (bindsAnything(member)) return true;
            }
        } else if (v.isArray()) {
            for (const auto& item : v.items()) {
                if (bindsAnything(item)) return true;
            }
        }
        return false;
    }
};

TEST_F(InterfaceFilesTest, EveryFileBindsStrictlyToItsOwnerClass) {
    const auto names = fileNames();
    ASSERT_FALSE(names.empty());
    auto& registry = ClassRegistry::shared();
    for (const auto& file : names) {
        SCOPED_TRACE("interface file " + file);
        const std::string owner = ownerOf(file);
        if (auto page = registry.createViewController(owner, file)) {
            EXPECT_EQ(page->className(), owner);
            auto objects = InterfaceFile::load(file, page.get());
            EXPECT_FALSE(objects.empty());
        } else if (registry.createView(owner)) {
            // a cell loads its own file and binds to itself
            auto top = InterfaceFile::firstTopLevelObject(file);
            ASSERT_TRUE(top.view);
            EXPECT_EQ(top.view->className(), owner) << "the file's top object is the class it is named after";
        } else {
            // a file no class owns (the navigation controller) may bind nothing
            auto text = FileIO::readText(InterfaceFile::pathFor(file));
            ASSERT_TRUE(text);
            const Value root = Value::fromJson(*text);
            ASSERT_TRUE(root.isDict() || root.isArray()) << "not a JSON object";
            EXPECT_FALSE(bindsAnything(root)) << "outlets or actions without an owner class named " << owner;
            EXPECT_FALSE(InterfaceFile::load(file, nullptr).empty());
        }
    }
}

TEST_F(InterfaceFilesTest, EveryRegisteredClassIsTheClassItsNameSays) {
    auto& registry = ClassRegistry::shared();
    for (const auto& name : registry.controllerClassNames()) {
        auto page = registry.createViewController(name);
        ASSERT_TRUE(page) << name;
        EXPECT_EQ(page->className(), name);
    }
    for (const auto& name : registry.viewClassNames()) {
        auto view = registry.createView(name);
        ASSERT_TRUE(view) << name;
        EXPECT_EQ(view->className(), name);
    }
}

}  // namespace
