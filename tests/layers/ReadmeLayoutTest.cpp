#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "layers/GeneratedTree.h"
#include "layers/ReadmeLayout.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using layertest::GeneratedTree;
using layertest::ReadText;

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// The layout table of the README against the tree and the layers that the
// build's vandrel_layer calls made.
TEST(ReadmeLayout, TheTableHasOneRowForEachSourceFolder) {
    const std::vector<readmelayout::LayerFolder> layers =
        readmelayout::ReadLayerFolders(ReadText(VANDREL_LAYER_FOLDERS));
    ASSERT_GT(layers.size(), 20u);
    const std::vector<std::string> problems = readmelayout::Check(
        testpaths::SourceDir(), ReadText(fs::path(testpaths::SourceDir()) / "README.md"), layers);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

struct LayoutCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* table;
    // The start of each problem, in order.
    std::vector<std::string> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class ReadmeLayoutChecker : public testing::TestWithParam<LayoutCase> {};

// Every case has the layers "a/x" (target ax) and "b/y" (target by).
TEST_P(ReadmeLayoutChecker, ReportsWhereTableAndTreeDiffer) {
    const LayoutCase& c = GetParam();
    GeneratedTree tree(c.files);
    const std::vector<readmelayout::LayerFolder> layers =
        readmelayout::ReadLayerFolders("a/x=ax\nb/y = by\n");
    const std::string readme = std::string("# title\n\n## Layout\n\n") + c.table + "\nafter the table\n";
    const std::vector<std::string> problems = readmelayout::Check(tree.Root(), readme, layers);
    ASSERT_EQ(problems.size(), c.expected.size()) << Joined(problems);
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(problems[i].rfind(c.expected[i], 0), 0u) << problems[i] << "\nexpected: " << c.expected[i];
}

const std::vector<std::pair<std::string, std::string>> kTwoLayers = {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeLayoutChecker,
    testing::Values(
        LayoutCase{
            "EveryFolderWithItsTargetPasses",
            kTwoLayers,
            "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | one |\n| `b/y` | `by` | two |\n",
            {}},
        LayoutCase{"RowsOfOtherFoldersMayNameNoTarget",
                   {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}, {"docs/", ""}, {"res/r.xml", ""}},
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n| `b/y` | `by` | |\n"
                   "| `docs/` | | notes |\n| `res/` | `ax` | compiled in |\n",
                   {}},
        LayoutCase{"ARowForAMissingFolderFails",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n| `b/y` | `by` | |\n"
                   "| `a/gone` | `ax` | |\n",
                   {"README.md:9: the layout row for a/gone names a folder that does not exist"}},
        LayoutCase{"ASourceFolderWithoutARowFails",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n",
                   {"source folder b/y (target by) has no row"}},
        // A sub-folder with sources is a folder of its own; one without is
        // not asked for.
        LayoutCase{"SubFoldersWithSourcesNeedRowsOfTheirOwn",
                   {{"a/x/A.cpp", ""}, {"a/x/sub/S.h", ""}, {"a/x/data/d.txt", ""}, {"b/y/B.h", ""}},
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n| `b/y` | `by` | |\n",
                   {"source folder a/x/sub (target ax) has no row"}},
        LayoutCase{"ALayerFolderWithoutSourcesNeedsNoRow",
                   {{"a/x/A.cpp", ""}, {"b/y/", ""}},
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n",
                   {}},
        LayoutCase{"TheWrongTargetFails",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `by` | |\n| `b/y` | | |\n",
                   {"README.md:7: the layout row for a/x names the target \"by\", but ax builds it",
                    "README.md:8: the layout row for b/y names the target \"\", but by builds it"}},
        LayoutCase{"ATargetThatIsNoLayerFails",
                   {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}, {"res/", ""}},
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n| `b/y` | `by` | |\n"
                   "| `res` | `nothing` | |\n",
                   {"README.md:9: the layout row for res names the target \"nothing\", which is no layer's"}},
        LayoutCase{"ARepeatedRowFails",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n| `b/y` | `by` | |\n"
                   "| `a/x/` | `ax` | again |\n",
                   {"README.md:9: the layout row for a/x repeats the row of line 7"}},
        // The table ends at its first line that is no row; rows of another
        // table do not count.
        LayoutCase{"OnlyTheLayoutTableCounts",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n\n| `b/y` | `by` | |\n",
                   {"source folder b/y (target by) has no row"}},
        LayoutCase{"ARowWithoutAFolderFails",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n| `b/y` | `by` | |\n"
                   "| a/x and b/y | | |\n",
                   {"README.md:9: a layout row whose first cell is no folder in backticks"}},
        LayoutCase{"NoTableFails",
                   kTwoLayers,
                   "| folder | what |\n|---|---|\n| `a/x` | |\n",
                   {"README.md has no layout table", "source folder a/x", "source folder b/y"}},
        LayoutCase{"AMissingLayerFolderFails",
                   {{"a/x/A.cpp", ""}},
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n",
                   {"layer folder b/y (target by) does not exist"}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
