/*
 * Checks the rules that keep source folders in layers: which folder an include reaches, how
 * declared links are read, how a cycle is found, and what is reported when files and declaration
 * disagree. The first tests call the single functions on values in memory. The tree tests write
 * small files into a temporary folder, and problems() then lists the folders, scans their includes
 * and checks both against the declared graph. It does so afresh at each call, so a test first
 * writes its files or changes the graph and then asks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/layers/Layers.h"

namespace fs = std::filesystem;
using namespace layers;

namespace {

// A path counts only if its folder is in the set, either as written or with "src/" put before it:
// net/HttpService.h is found as src/net. platform/View.h reaches nothing, since platform itself is
// not in the set, only folders under it.
TEST(LayersTest, IncludesNameTheFolderTheyReach) {
    const std::set<std::string> folders{"platform/core", "platform/view", "src/net", "src/ui"};
    const struct {
        const char* path;
        std::optional<std::string> folder;
    } cases[] = {
        {"platform/view/View.h", "platform/view"},
        {"net/HttpService.h", "src/net"},  // the app's areas are included from src/
        {"src/ui/LoadingView.h", "src/ui"},
        {"platform/kits/MapView.h", std::nullopt},  // not a folder of the graph
        {"tests/harness/AppTest.h", std::nullopt},
        {"Local.h", std::nullopt},
        {"platform/View.h", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(folderOf(c.path, folders), c.folder) << c.path;
}

TEST(LayersTest, DeclaredLinksAreReadOneFolderALine) {
    // Text from "#" to the end of the line is dropped. src/net has nothing after its colon and
    // still gets an entry with an empty set, which is how a folder that uses no other is declared.
    std::istringstream in("# comment\nsrc/ui: src/net platform/view\nsrc/net:\nplatform/view: platform/core # trailing\n");
    const Graph g = readDeclared(in);
    EXPECT_EQ(g, (Graph{{"src/ui", {"src/net", "platform/view"}}, {"src/net", {}}, {"platform/view", {"platform/core"}}}));
}

TEST(LayersTest, CyclesAreFoundWithTheirChain) {
    EXPECT_FALSE(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}));
    EXPECT_FALSE(findCycle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}})) << "a diamond is no cycle";
    // The chain repeats its first folder at the end, so three folders in a ring give four names,
    // such as a, b, c, a. A folder that links to itself is a cycle too.
    auto cycle = findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}});
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->front(), cycle->back());
    EXPECT_EQ(cycle->size(), 4u);
    EXPECT_TRUE(findCycle({{"a", {"a"}}}));
}

// A small tree: src/net below src/ui below src/shell, with the files each test writes.
class LayersTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qylayers-XXXXXX").string();
        // mkdtemp writes the real name over the X's, so it needs the string's own buffer, and root
        // is taken from it only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        write("src/net/Http.h", "#pragma once\n#include <string>\n#include \"platform/core/Value.h\"\n");
        write("src/ui/Page.h", "#pragma once\n#include \"net/Http.h\"\n");
        write("src/shell/Home.cpp", "#include \"ui/Page.h\"\n#include \"net/Http.h\"  // two floors down\n");
        write("platform/core/Value.h", "#pragma once\n");
    }
    void TearDown() override { fs::remove_all(root); }
    // Makes the parent folders first, as a stream does not create them. The stream is a temporary
    // that closes at the end of its statement, so the text is on disk before a scan.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    std::vector<std::string> problems() {
        const auto folders = foldersUnder(root);
        return check(declared, folders, scanIncludes(root, folders));
    }
    fs::path root;
    // Only the next floor down is declared for each folder. Home.cpp may still include net/Http.h,
    // because src/shell reaches src/net through src/ui.
    Graph declared{{"platform/core", {}}, {"src/net", {"platform/core"}}, {"src/ui", {"src/net"}}, {"src/shell", {"src/ui"}}};
};

TEST_F(LayersTreeTest, ASoundTreeHasNoProblem) {
    EXPECT_EQ(problems(), std::vector<std::string>{});
    // The four are Http.h to Value.h, Page.h to Http.h, and Home.cpp to Page.h and to Http.h. The
    // <string> in Http.h is not among them.
    EXPECT_EQ(scanIncludes(root, foldersUnder(root)).size(), 4u) << "includes within a folder are not counted";
}

TEST_F(LayersTreeTest, AnIncludeUpwardsIsNamedWithItsFile) {
    // Page.h already includes net/Http.h, so this one file closes a ring. It is reported twice:
    // first the ring of folders, then the include that the declaration does not allow.
    write("src/net/Busy.cpp", "#include \"ui/Page.h\"\n");
    const auto p = problems();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "the includes go round: src/net -> src/ui -> src/net");
    EXPECT_EQ(p[1], "src/net/Busy.cpp includes \"ui/Page.h\": src/net does not use src/ui");
}

TEST_F(LayersTreeTest, ASidewaysIncludeBetweenUnrelatedFoldersIsAProblemWithoutACycle) {
    write("src/pay/Order.h", "#pragma once\n");
    // Both folders are declared and neither reaches the other, so the include is the single
    // problem and no ring is named.
    declared["src/pay"] = {"platform/core"};
    write("src/net/Sign.cpp", "#include \"pay/Order.h\"\n");
    EXPECT_EQ(problems(), std::vector<std::string>{"src/net/Sign.cpp includes \"pay/Order.h\": src/net does not use src/pay"});
}

TEST_F(LayersTreeTest, AFolderWithoutADeclaredPlaceAndDeclaredCyclesAreProblems) {
    write("src/extra/Thing.h", "#pragma once\n");
    // The added link closes src/net -> src/shell -> src/ui -> src/net in the declaration itself,
    // without any file that includes upwards. Where the chain starts is left open, so only the
    // message's beginning is compared.
    declared["src/net"].insert("src/shell");
    const auto p = problems();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "src/extra has no declared place among the layers");
    EXPECT_NE(p[1].find("the declared links go round: "), std::string::npos) << p[1];
}

}  // namespace
