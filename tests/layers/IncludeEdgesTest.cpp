/*
 * Holds the include-edge checker to its rules in two ways: against the real source tree with the
 * list in cmake/IncludeEdges.txt, and against small generated trees with lists written inline. A
 * case writes its files through GeneratedTree, passes the root and the list text to
 * includeedges::Check, and compares the problem lines that come back, in order. Further tests read
 * the cycle sets straight from list text, without a tree. The last one leaves the list aside and
 * walks the includes of the base/core and base/io headers itself, looking for thread headers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layers/GeneratedTree.h"
#include "layers/IncludeEdgeChecker.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using layertest::GeneratedTree;
using layertest::ReadText;

std::string EdgeList() { return ReadText(fs::path(testpaths::SourceDir()) / "cmake/IncludeEdges.txt"); }

// Ends each problem with a newline, so that a failed assertion prints the whole list one problem
// to a line.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

TEST(IncludeEdges, TheTreeKeepsToTheListedEdges) {
    std::string list = EdgeList();
    // Stops the test when the list came back empty, so that a list not found is told apart from
    // problems in the tree.
    ASSERT_FALSE(list.empty());
    std::vector<std::string> problems = includeedges::Check(testpaths::SourceDir(), list);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// The real list, run over a tree that adds include edges against the layer
// order: each one is reported. The tree uses few of the list's edges.
TEST(IncludeEdges, TheListRefusesBackEdges) {
    // None of the headers included here exists in this tree, yet the edges are reported: the
    // checker judges the path in the include, not the file behind it. GFine.cpp is the
    // counterexample. It includes the same PUNIXFileImp.h as base/io/GLean.h, but from a .cpp
    // file, which the list lets pass, so it must be absent from the expected problems.
    GeneratedTree tree({
        {"base/core/Back.cpp", "#include \"base/startup/GBaseLib.h\"\n"},
        {"base/platform/PBack.cpp", "#include \"base/startup/GBaseLib.h\"\n"},
        {"base/core/GLean.h", "#pragma once\n#include \"base/platform/PUNIXMutex.h\"\n"},
        {"base/io/GLean.h", "#include \"base/platform/PUNIXFileImp.h\"\n"},
        {"base/io/GFine.cpp",
         "#include \"base/platform/PUNIXFileImp.h\"\n#include \"base/core/GBuffer.h\"\n"},
    });
    std::vector<std::string> problems =
        includeedges::Check(tree.Root(), EdgeList(), includeedges::UnusedEdges::Allow);
    std::vector<std::string> expected = {
        "base/core/Back.cpp:1: includes \"base/startup/GBaseLib.h\", but base/core -> base/startup is not an "
        "allowed edge",
        "base/core/GLean.h:2: includes \"base/platform/PUNIXMutex.h\", but base/core -> base/platform (from "
        "a "
        "header) is not an allowed edge",
        "base/io/GLean.h:1: includes \"base/platform/PUNIXFileImp.h\", but base/io -> base/platform (from a "
        "header) is not an allowed edge",
        "base/platform/PBack.cpp:1: includes \"base/startup/GBaseLib.h\", but base/platform -> base/startup "
        "is "
        "not an allowed edge",
    };
    EXPECT_EQ(problems, expected) << Joined(problems);
}

// One run of the checker: the files to write, the list to hold them to and the problems to expect.
// Cases are filled by position, so a new field belongs at the end with a default; one put in the
// middle would shift the values of the cases below.
struct CheckerCase {
    // Also the suffix of the test's name, so it must be unique in the suite and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    // The text of a list as its file would hold it, one entry to a line; the newline after the
    // last entry is optional.
    const char* list;
    // The start of each problem, in order.
    std::vector<std::string> expected;
    // Allowed where the case is about something else.
    includeedges::UnusedEdges unused = includeedges::UnusedEdges::Fail;
};

// Test names show the case, not its bytes.
void PrintTo(const CheckerCase& c, std::ostream* out) { *out << c.name; }

class IncludeEdgeChecker : public testing::TestWithParam<CheckerCase> {};

TEST_P(IncludeEdgeChecker, ReportsExactlyTheEdgesOutsideTheList) {
    const CheckerCase& c = GetParam();
    GeneratedTree tree(c.files);
    std::vector<std::string> problems = includeedges::Check(tree.Root(), c.list, c.unused);
    // Has to stop the test, not just mark it failed: the loop below indexes expected by the
    // position of each problem and would run past its end if the checker reported more than
    // expected.
    ASSERT_EQ(problems.size(), c.expected.size()) << Joined(problems);
    for (size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].rfind(c.expected[i], 0), 0u) << problems[i] << "\nexpected: " << c.expected[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeEdgeChecker,
    testing::Values(
        CheckerCase{"ListedEdgePasses",
                    {{"base/io/A.cpp", "#include \"base/core/B.h\"\n"},
                     {"base/io/A.h", "#include \"base/core/B.h\"\n"}},
                    "base/io -> base/core",
                    {}},
        CheckerCase{"BackEdgeFails",
                    {{"base/io/A.h", "#include \"base/core/B.h\"\n"},
                     {"base/core/B.cpp", "\n#include \"base/core/B.h\"\n#include \"base/io/A.h\"\n"}},
                    "base/io -> base/core",
                    {"base/core/B.cpp:3: includes \"base/io/A.h\", but base/core -> base/io is not"}},
        CheckerCase{"SourcesOnlyEdgeRefusesHeaders",
                    {{"base/core/B.cpp", "#include \"base/platform/P.h\"\n"},
                     {"base/core/B.h", "#include \"base/platform/P.h\"\n"}},
                    "base/core -> base/platform sources",
                    {"base/core/B.h:1: includes \"base/platform/P.h\", but base/core -> base/platform (from "
                     "a header)"}},
        CheckerCase{"FileEdgeAllowsThatFileOnly",
                    {{"base/io/GPathName.h", "#include \"base/platform/P.h\"\n"},
                     {"base/io/Other.h", "#include \"base/platform/P.h\"\n"}},
                    "base/io/GPathName.h -> base/platform",
                    {"base/io/Other.h:1: includes \"base/platform/P.h\""}},
        CheckerCase{"OwnFolderSystemAndOutsideIncludesPass",
                    {{"base/core/B.cpp",
                      "#include \"B.h\"\n#include <vector>\n#include <gtest/gtest.h>\n"
                      "#include <unicode/ucol.h>\n#include \"base/core/C.h\"\n"
                      "// #include \"base/io/A.h\" is a comment\n"}},
                    "base/io -> base/core",
                    {},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{"SpacedAndAngledIncludesAreSeen",
                    {{"base/core/B.cpp", "  #  include <base/io/A.h>\n"}},
                    "base/io -> base/core",
                    {"base/core/B.cpp:1: includes \"base/io/A.h\""},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{"ClimbingIncludesFail",
                    {{"base/core/B.cpp", "#include \"../io/A.h\"\n"}},
                    "base/io -> base/core",
                    {"base/core/B.cpp:1: includes \"../io/A.h\" by a path that climbs"},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{"NewLayersAreScannedFromTheirLines",
                    {{"core/runtime/R.cpp", "#include \"base/core/B.h\"\n"},
                     {"core/jobs/J.h", "#include \"core/runtime/R.h\"\n"},
                     {"base/core/B.cpp", "#include \"core/jobs/J.h\"\n"}},
                    "core/runtime -> base/core\ncore/jobs -> base/core\n",
                    {"base/core/B.cpp:1: includes \"core/jobs/J.h\", but base/core -> core/jobs",
                     "core/jobs/J.h:1: includes \"core/runtime/R.h\", but core/jobs -> core/runtime"},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{"UnreadableListLinesFail",
                    {},
                    "# a comment\n\nbase/io => base/core\nbase/io -> base/core extra\nbase -> base/core\n"
                    "base/io -> base/core/B.h\nbase/io -> base/core # trailing comment\n",
                    {"list line 3:", "list line 4:", "list line 5:", "list line 6:"},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{
            "SubFoldersAreFoldersOfTheirOwn",
            {{"core/runtime/X.h", "#include \"base/core/B.h\"\n"},
             {"core/runtime/logging/L.h", "#include \"core/runtime/X.h\"\n#include \"base/core/B.h\"\n"},
             {"core/runtime/services/S.h", "#include \"core/runtime/logging/L.h\"\n"}},
            "core/runtime -> base/core\ncore/runtime/logging -> core/runtime\n",
            {"core/runtime/logging/L.h:2: includes \"base/core/B.h\", but core/runtime/logging -> base/core "
             "(from a header) is not an allowed edge",
             "core/runtime/services/S.h:1: includes \"core/runtime/logging/L.h\", but core/runtime/services "
             "-> "
             "core/runtime/logging (from a header) is not an allowed edge"}},
        // A listed edge that no include uses fails, so the list holds only the
        // edges the tree has.
        CheckerCase{"UnusedEdgesFail",
                    {{"base/io/A.h", "#include \"base/core/B.h\"\n"}},
                    "base/io -> base/core\nbase/io -> base/platform sources\nbase/io/A.h -> base/platform\n"
                    "base/core -> base/io\n",
                    {"list line 2: base/io -> base/platform sources is listed, but no include uses it",
                     "list line 3: base/io/A.h -> base/platform is listed, but no include uses it",
                     "list line 4: base/core -> base/io is listed, but no include uses it"}},
        CheckerCase{
            "EveryFileEdgeThatOnlySourcesUseFails",
            {{"base/io/A.cpp", "#include \"base/core/B.h\"\n"}},
            "base/io -> base/core\n",
            {"list line 1: base/io -> base/core is listed for every file, but only .cpp files use it (list "
             "\"base/io -> base/core sources\")"}},
        // An include counts for the narrowest line that allows it: the file's
        // own, then the sources line, then the one for every file.
        CheckerCase{"AWiderLineThatANarrowerCoversFails",
                    {{"base/io/A.cpp", "#include \"base/core/B.h\"\n"},
                     {"base/io/GPathName.h", "#include \"base/platform/P.h\"\n"}},
                    "base/io -> base/core\nbase/io -> base/core sources\nbase/io -> base/platform\n"
                    "base/io/GPathName.h -> base/platform\n",
                    {"list line 1: base/io -> base/core is listed, but no include uses it",
                     "list line 3: base/io -> base/platform is listed, but no include uses it"}},
        CheckerCase{"RepeatedEdgesFail",
                    {{"base/io/A.h", "#include \"base/core/B.h\"\n"}},
                    "base/io -> base/core\nbase/io -> base/core\n",
                    {"list line 2: base/io -> base/core is listed again (first on line 1)"}},
        // Folders that include each other round a cycle are declared with the
        // number of folders in their set; the set must stay at that size.
        CheckerCase{"FoldersWithoutACycleNeedNoDeclaration",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"}, {"a/y/Y.h", "#include \"a/z/Z.h\"\n"}},
                    "a/x -> a/y\na/y -> a/z\n",
                    {}},
        CheckerCase{"ACycleDeclaredAtItsSizePasses",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"}, {"a/y/Y.cpp", "#include \"a/x/X.h\"\n"}},
                    "a/x -> a/y\na/y -> a/x sources\n# Why they do.\ncycle 2: a/y a/x # trailing comment\n",
                    {}},
        CheckerCase{"AGrownCycleFails",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"},
                     {"a/y/Y.h", "#include \"a/z/Z.h\"\n"},
                     {"a/z/Z.h", "#include \"a/x/X.h\"\n"},
                     {"b/p/P.h", "#include \"a/x/X.h\"\n"}},
                    "a/x -> a/y\na/y -> a/z\na/z -> a/x\nb/p -> a/x\ncycle 2: a/x a/y\n",
                    {"list line 5: cycle 2: a/x a/y is declared, but its set has grown to 3 folders: a/x a/y "
                     "a/z"}},
        // An include the list does not allow fails as such, not as a cycle
        // too.
        CheckerCase{"AnUndeclaredCycleFails",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"},
                     {"a/y/Y.cpp", "#include \"a/x/X.h\"\n"},
                     {"b/p/P.h", "#include \"b/q/Q.h\"\n"},
                     {"b/q/Q.h", "#include \"b/p/P.h\"\n"},
                     {"c/m/M.h", "#include \"c/n/N.h\"\n"},
                     {"c/n/N.h", "#include \"c/m/M.h\"\n"}},
                    "a/x -> a/y\na/y -> a/x sources\nb/p -> b/q\nb/q -> b/p\nc/m -> c/n\n",
                    {"c/n/N.h:1: includes \"c/m/M.h\", but c/n -> c/m (from a header) is not an allowed edge",
                     "cycle set a/x a/y is not declared (list \"cycle 2: a/x a/y\")",
                     "cycle set b/p b/q is not declared (list \"cycle 2: b/p b/q\")"}},
        CheckerCase{
            "AShrunkCycleFails",
            {{"a/x/X.h", "#include \"a/y/Y.h\"\n"},
             {"a/y/Y.h", "#include \"a/x/X.h\"\n"},
             {"a/z/Z.h", "#include \"a/x/X.h\"\n"}},
            "a/x -> a/y\na/y -> a/x\na/z -> a/x\ncycle 3: a/x a/y a/z\n",
            {"list line 4: cycle 3: a/x a/y a/z is declared, but its set has shrunk to 2 folders: a/x "
             "a/y (list \"cycle 2: a/x a/y\")"}},
        CheckerCase{"AStaleCycleDeclarationFails",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"}},
                    "a/x -> a/y\ncycle 2: a/x a/y\n",
                    {"list line 2: cycle 2: a/x a/y is declared, but its folders are in no cycle"}},
        CheckerCase{"ACycleThatSplitFails",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"},
                     {"a/y/Y.h", "#include \"a/x/X.h\"\n"},
                     {"b/p/P.h", "#include \"b/q/Q.h\"\n"},
                     {"b/q/Q.h", "#include \"b/p/P.h\"\n"}},
                    "a/x -> a/y\na/y -> a/x\nb/p -> b/q\nb/q -> b/p\ncycle 4: a/x a/y b/p b/q\n",
                    {"list line 5: cycle 4: a/x a/y b/p b/q is declared, but its folders are now in 2 sets: "
                     "a/x a/y; b/p b/q"}},
        // A list run over a tree it was not written for may declare more than
        // the tree has, but not less.
        CheckerCase{"AnotherTreeMayHaveLessOfADeclaredCycle",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"}},
                    "a/x -> a/y\ncycle 2: a/x a/y\n",
                    {},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{"AnotherTreeMayNotGrowADeclaredCycle",
                    {{"a/x/X.h", "#include \"a/y/Y.h\"\n"},
                     {"a/y/Y.h", "#include \"a/z/Z.h\"\n"},
                     {"a/z/Z.h", "#include \"a/x/X.h\"\n"}},
                    "a/x -> a/y\na/y -> a/z\na/z -> a/x\ncycle 2: a/x a/y\n",
                    {"list line 4: cycle 2: a/x a/y is declared, but its set has grown to 3 folders"},
                    includeedges::UnusedEdges::Allow},
        CheckerCase{"UnreadableCycleLinesFail",
                    {},
                    "cycle 3: a/x a/y\ncycle: a/x a/y\ncycle 1: a/x\ncycle 2: a/x a/x\ncycle 2: a/x b\n"
                    "cycle 2 a/x a/y\ncycle 2: a/x a/y\ncycle 2: a/y a/z\n",
                    {"list line 1: cannot read", "list line 2: cannot read", "list line 3: cannot read",
                     "list line 4: cannot read", "list line 5: cannot read", "list line 6: cannot read",
                     "list line 8: a/y is in the cycle of line 7 too"},
                    includeedges::UnusedEdges::Allow}),
    [](const testing::TestParamInfo<CheckerCase>& info) { return std::string(info.param.name); });

// The folders that still include each other round a cycle, printed for the
// reader of the test's log. A new cycle set, or a folder more or less in
// one, is a change of the list's cycle lines made on purpose.
TEST(IncludeEdges, TheCycleSetsThatRemain) {
    // Works from the list's text alone: the sets come from the edges it allows, whether or not the
    // tree uses them.
    const std::vector<std::vector<std::string>> sets = includeedges::CycleSets(EdgeList());
    for (const std::vector<std::string>& set : sets) {
        std::string line = "cycle set:";
        for (const std::string& folder : set) line += " " + folder;
        std::cout << line << "\n";
    }
    // The list's own edges make the sets it declares.
    EXPECT_EQ(sets, includeedges::DeclaredCycles(EdgeList()));
    // Two empty results would pass the comparison above, so this asks for at least one set. Once
    // the list's last cycle is gone, the test fails here until this expectation is changed.
    EXPECT_FALSE(sets.empty());
}

// The sets a small list's edges make, and the sets its cycle lines declare.
TEST(IncludeEdges, CycleSetsOfSmallLists) {
    using Sets = std::vector<std::vector<std::string>>;
    // Pairs a reader with a list and the sets it should find, so both functions go through one
    // loop. CycleSets works from edges: in the three-folder case b/p leads to a/x but nothing
    // leads back, so b/p stays out of the set. In the case after it, b/q -> a/x joins two cycles
    // in one direction only, so they stay two sets. DeclaredCycles works from cycle lines, so the
    // edges between a/x and a/y give it nothing.
    struct Case {
        Sets (*read)(const std::string&);
        const char* list;
        // Expected in sorted order, within a set and between sets: in the last case the line for
        // b/q and b/p stands before the one for a/y and a/x, but {a/x, a/y} comes first. "cycle 3:
        // a/x a/y" there names two folders for a count of three, so it adds no set.
        Sets sets;
    } cases[] = {
        {includeedges::CycleSets, "a/x -> a/y\na/y -> a/z\n", {}},
        {includeedges::CycleSets, "a/x -> a/y\na/y -> a/x sources\n", {{"a/x", "a/y"}}},
        // A line for one file closes the cycle of its folder.
        {includeedges::CycleSets,
         "a/x -> a/y\na/y/F.h -> a/z\na/z -> a/x\nb/p -> a/x\n",
         {{"a/x", "a/y", "a/z"}}},
        {includeedges::CycleSets,
         "a/x -> a/y\na/y -> a/x\nb/p -> b/q\nb/q -> b/p\nb/q -> a/x\n",
         {{"a/x", "a/y"}, {"b/p", "b/q"}}},
        {includeedges::DeclaredCycles, "a/x -> a/y\na/y -> a/x\n", {}},
        {includeedges::DeclaredCycles, "cycle 2: a/y a/x\n", {{"a/x", "a/y"}}},
        // Lines that cannot be read are left out.
        {includeedges::DeclaredCycles,
         "cycle 3: a/x a/y\ncycle 2: b/q b/p # why\ncycle 2: a/y a/x\n",
         {{"a/x", "a/y"}, {"b/p", "b/q"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.list), c.sets) << c.list;
}

// Quoted includes of a file, resolved against the source root.
std::vector<std::string> IncludesOf(const fs::path& file) {
    // A file that cannot be opened yields no lines, so it gives an empty result and no error.
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string path;
    // Lines are taken one by one without running the preprocessor, so an include inside an #if
    // block counts whatever its condition says.
    for (std::string line; std::getline(in, line);) {
        if (includeedges::ParseInclude(line, path)) found.push_back(path);
    }
    return found;
}

// Public headers of the core and the streams pull no thread header of the
// system into their users, directly or through other headers of the tree.
TEST(IncludeEdges, CoreAndIoHeadersPullNoPthreadHeader) {
    fs::path root = testpaths::SourceDir();
    // Answers found so far, keyed by path from the source root with forward slashes, the form in
    // which the includes are written. The map is shared by all starting headers, so a header that
    // many others include is read from disk once.
    std::map<std::string, bool> pulls;
    // Held in a std::function with its type written out so that the lambda can capture the
    // variable and call itself; with auto, the name could not be used inside its own initializer.
    std::function<bool(const std::string&)> pullsThreads = [&](const std::string& header) {
        auto known = pulls.find(header);
        if (known != pulls.end()) return known->second;
        // Stored before the includes are read: if a.h includes b.h and b.h includes a.h, the
        // second visit to a.h finds this value and returns instead of recursing without end.
        pulls[header] = false;  // cut include cycles
        bool result = false;
        // The loop runs to the end even after a hit, and nothing sets result back to false. Paths
        // that begin with base/ are followed into their own files; others count by name alone.
        for (const std::string& included : IncludesOf(root / header)) {
            if (included == "pthread.h" || included == "thread" || included == "mutex") {
                result = true;
            } else if (included.starts_with("base/") && pullsThreads(included)) {
                result = true;
            }
        }
        return pulls[header] = result;
    };
    int checked = 0;
    for (const char* folder : {"base/core", "base/io"}) {
        // Does not go into subfolders; a header there is examined only when the walk reaches it
        // through an include. A missing folder makes the iterator throw, which fails the test.
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            if (entry.path().extension() != ".h") continue;
            // Gives the form the includes use, so root/base/io/GPathName.h becomes
            // base/io/GPathName.h. In any other form the header would miss the answer already
            // stored for it.
            std::string header = fs::relative(entry.path(), root).generic_string();
            EXPECT_FALSE(pullsThreads(header)) << header;
            ++checked;
        }
    }
    // Keeps the test from passing with little or nothing examined: if the folders held no .h
    // files, the loops above would check no expectation at all.
    EXPECT_GT(checked, 50);
}

}  // namespace
