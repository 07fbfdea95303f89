#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
TEST(ReadmeLayout, TheTableHasOneRowForEachSourceFolderInLayerOrder) {
    const std::vector<readmelayout::LayerFolder> layers =
        readmelayout::ReadLayerFolders(ReadText(VANDREL_LAYER_FOLDERS));
    const std::vector<readmelayout::LayerLinks> links =
        readmelayout::ReadLayerLinks(ReadText(VANDREL_LAYER_DEPS));
    ASSERT_GT(layers.size(), 20u);
    ASSERT_GT(links.size(), 10u);
    const std::vector<std::string> problems = readmelayout::Check(
        testpaths::SourceDir(), ReadText(fs::path(testpaths::SourceDir()) / "README.md"), layers, links);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(ReadmeLayout, TheStatusTableUsesOnlyItsThreeWords) {
    const std::vector<std::string> problems =
        readmelayout::CheckStatus(ReadText(fs::path(testpaths::SourceDir()) / "README.md"));
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(ReadmeLayout, TheReadmeListsEveryFileInDocs) {
    const std::vector<std::string> problems = readmelayout::CheckDocsList(
        testpaths::SourceDir(), ReadText(fs::path(testpaths::SourceDir()) / "README.md"));
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(ReadmeLayout, HeightsCountTheLongestChainOfLinks) {
    // a <- b <- d, a <- c <- d, d also links a and a library that is no
    // layer; e and f link each other.
    const std::map<std::string, int> heights = readmelayout::Heights(
        readmelayout::ReadLayerLinks("a:\nb:a\nc:a Qt6::Core\nd:a b c\ne:f\nf:e\ng:e a\nnot a line\n"));
    const std::map<std::string, int> expected = {{"a", 0},  {"b", 1},  {"c", 1}, {"d", 2},
                                                 {"e", -1}, {"f", -1}, {"g", -1}};
    EXPECT_EQ(heights, expected);
}

// A table that starts low on the page fails from its first row past the
// line.
TEST(ReadmeLayout, ARowAfterTheLastLineFails) {
    GeneratedTree tree({{"a/x/A.cpp", ""}, {"b/y/B.h", ""}});
    std::string readme = "# title\n";
    while (std::count(readme.begin(), readme.end(), '\n') < readmelayout::kLayoutLastLine - 3)
        readme += "text\n";
    readme +=
        "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` | `by` | 1 "
        "| |\n";
    const std::vector<std::string> problems =
        readmelayout::Check(tree.Root(), readme, readmelayout::ReadLayerFolders("a/x=ax\nb/y=by\n"),
                            readmelayout::ReadLayerLinks("ax:\nby:ax\n"));
    EXPECT_EQ(Joined(problems), "README.md:101: the layout row for b/y stands after line 100\n");
}

struct StatusCase {
    const char* name;
    const char* table;
    std::vector<std::string> expected;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class ReadmeStatusChecker : public testing::TestWithParam<StatusCase> {};

TEST_P(ReadmeStatusChecker, AcceptsOnlyTheThreeWords) {
    const StatusCase& c = GetParam();
    const std::string readme = std::string("# title\n\n## Status\n\n") + c.table + "\nafter\n";
    EXPECT_EQ(Joined(readmelayout::CheckStatus(readme)), Joined(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeStatusChecker,
    testing::Values(
        StatusCase{"TheThreeWordsPass",
                   "| # | subsystem | status | folders |\n|---|---|---|---|\n| 1 | one | built | `a` |\n"
                   "| 2 | two | partly built | `b` |\n| 3 | three |  not yet | |\n",
                   {}},
        StatusCase{
            "OtherWordsFail",
            "| # | subsystem | status | folders |\n|---|---|---|---|\n| 1 | one | built, no scanning yet | "
            "|\n"
            "| 2 | two | Built | |\n| 3 | three | | |\n| 4 | four |\n",
            {"README.md:7: the status \"built, no scanning yet\" is none of built, partly built and not yet",
             "README.md:8: the status \"Built\" is none of built, partly built and not yet",
             "README.md:9: the status \"\" is none of built, partly built and not yet",
             "README.md:10: the status \"\" is none of built, partly built and not yet"}},
        StatusCase{"NoTableFails",
                   "| # | subsystem | state | folders |\n|---|---|---|---|\n| 1 | one | built | |\n",
                   {"README.md has no status table (headed \"| # | subsystem | status | folders |\")"}}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(ReadmeLayout, EveryFileInDocsMustBeListed) {
    GeneratedTree tree(
        {{"docs/a.md", "a"}, {"docs/b.md", "b"}, {"docs/more/c.md", "c"}, {"docs/empty/", ""}});
    // Named in backticks only: a bare mention of docs/b.md does not list it.
    const std::string readme = "# title\n\n- `docs/a.md`: a;\n- docs/b.md\n";
    EXPECT_EQ(Joined(readmelayout::CheckDocsList(tree.Root(), readme)),
              "docs/b.md is not listed in the README\ndocs/more/c.md is not listed in the README\n");
    EXPECT_EQ(Joined(readmelayout::CheckDocsList(tree.Root(), readme + "`docs/b.md` `docs/more/c.md`\n")),
              "");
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

// Every case has the layers "a/x" (target ax, height 0) and "b/y" (target by,
// height 1, over ax).
TEST_P(ReadmeLayoutChecker, ReportsWhereTableAndTreeDiffer) {
    const LayoutCase& c = GetParam();
    GeneratedTree tree(c.files);
    const std::vector<readmelayout::LayerFolder> layers =
        readmelayout::ReadLayerFolders("a/x=ax\nb/y = by\n");
    const std::vector<readmelayout::LayerLinks> links =
        readmelayout::ReadLayerLinks("ax:\nby: ax Qt6::Core\n");
    const std::string readme = std::string("# title\n\n## Layout\n\n") + c.table + "\nafter the table\n";
    const std::vector<std::string> problems = readmelayout::Check(tree.Root(), readme, layers, links);
    ASSERT_EQ(problems.size(), c.expected.size()) << Joined(problems);
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(problems[i].rfind(c.expected[i], 0), 0u) << problems[i] << "\nexpected: " << c.expected[i];
}

const std::vector<std::pair<std::string, std::string>> kTwoLayers = {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeLayoutChecker,
    testing::Values(
        LayoutCase{"EveryFolderWithItsTargetPasses",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | one |\n| "
                   "`b/y` | `by` | 1 | two |\n",
                   {}},
        LayoutCase{"RowsOfOtherFoldersMayNameNoTarget",
                   {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}, {"docs/", ""}, {"res/r.xml", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` "
                   "| `by` | 1 | |\n"
                   "| `docs/` | | | notes |\n| `res/` | `by` | 1 | compiled in |\n",
                   {}},
        LayoutCase{"ARowForAMissingFolderFails",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` "
                   "| `by` | 1 | |\n"
                   "| `a/gone` | `ax` | |\n",
                   {"README.md:9: the layout row for a/gone names a folder that does not exist"}},
        LayoutCase{"ASourceFolderWithoutARowFails",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n",
                   {"source folder b/y (target by) has no row"}},
        // A sub-folder with sources is a folder of its own; one without is
        // not asked for.
        LayoutCase{"SubFoldersWithSourcesNeedRowsOfTheirOwn",
                   {{"a/x/A.cpp", ""}, {"a/x/sub/S.h", ""}, {"a/x/data/d.txt", ""}, {"b/y/B.h", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` "
                   "| `by` | 1 | |\n",
                   {"source folder a/x/sub (target ax) has no row"}},
        LayoutCase{"ALayerFolderWithoutSourcesNeedsNoRow",
                   {{"a/x/A.cpp", ""}, {"b/y/", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n",
                   {}},
        LayoutCase{"TheWrongTargetFails",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `by` | 1 | |\n| `b/y` "
                   "| | | |\n",
                   {"README.md:7: the layout row for a/x names the target \"by\", but ax builds it",
                    "README.md:8: the layout row for b/y names the target \"\", but by builds it"}},
        LayoutCase{"ATargetThatIsNoLayerFails",
                   {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}, {"res/", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` "
                   "| `by` | 1 | |\n"
                   "| `res` | `nothing` | | |\n",
                   {"README.md:9: the layout row for res names the target \"nothing\", which is no layer's"}},
        LayoutCase{"ARepeatedRowFails",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` "
                   "| `by` | 1 | |\n"
                   "| `a/x/` | `ax` | 0 | again |\n",
                   {"README.md:9: the layout row for a/x repeats the row of line 7"}},
        // The table ends at its first line that is no row; rows of another
        // table do not count.
        LayoutCase{"OnlyTheLayoutTableCounts",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n\n| "
                   "`b/y` | `by` | 1 | |\n",
                   {"source folder b/y (target by) has no row"}},
        LayoutCase{"ARowWithoutAFolderFails",
                   kTwoLayers,
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n| `b/y` "
                   "| `by` | 1 | |\n"
                   "| a/x and b/y | | | |\n",
                   {"README.md:9: a layout row whose first cell is no folder in backticks"}},
        LayoutCase{"NoTableFails",
                   kTwoLayers,
                   "| folder | target | what |\n|---|---|---|\n| `a/x` | `ax` | |\n",
                   {"README.md has no layout table", "source folder a/x", "source folder b/y"}},
        LayoutCase{"AWrongHeightFails",
                   {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}, {"res/", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n"
                   "| `b/y` | `by` | 2 | |\n| `res` | `ax` | | |\n| `a` | | 0 | |\n",
                   {"README.md:10: the layout row for a gives a height without a target",
                    "README.md:8: the layout row for b/y gives the height \"2\", but by stands at 1",
                    "README.md:9: the layout row for res gives the height \"\", but ax stands at 0"}},
        LayoutCase{"ALowerLayerAfterAHigherOneFails",
                   {{"a/x/A.cpp", ""}, {"b/y/B.h", ""}, {"res/", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `b/y` | `by` | 1 | |\n"
                   "| `a/x` | `ax` | 0 | |\n| `res` | | | other folders may follow |\n",
                   {"README.md:8: the layout row for a/x (height 0) comes after a row of height 1 (line 7)"}},
        LayoutCase{"AMissingLayerFolderFails",
                   {{"a/x/A.cpp", ""}},
                   "| folder | target | height | what |\n|---|---|---|---|\n| `a/x` | `ax` | 0 | |\n",
                   {"layer folder b/y (target by) does not exist"}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
