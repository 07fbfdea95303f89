#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Checks the includes of a source tree against a list of allowed
// folder-to-folder edges (the format is told in cmake/IncludeEdges.txt).
namespace includeedges {

// The path of an #include line ("a/b.h" or <a/b.h>); false for other lines.
bool ParseInclude(const std::string& line, std::string& path);

// Whether a listed edge that no include uses, or a declared cycle set that
// the tree has shrunk or lost, is a problem. Only a list run over a tree
// that is not the one it was written for allows them.
enum class UnusedEdges { Fail, Allow };

// One line per problem, sorted: an include along an edge the list does not
// allow, an include that climbs out of its folder ("../"), a list line that
// cannot be read or repeats an edge, a listed edge that no include uses, or
// a cycle set of the allowed includes that no cycle line declares at its
// size. Empty when the tree keeps to the list.
std::vector<std::string> Check(const std::filesystem::path& sourceRoot, const std::string& listText,
                               UnusedEdges unused = UnusedEdges::Fail);

// The sets of folders that the list's edges join into cycles, each folder
// of a set reaching every other one: each set sorted, the sets in the order
// of their first folders. A line for one file counts for its folder; lines
// that cannot be read are left out.
std::vector<std::vector<std::string>> CycleSets(const std::string& listText);

// The sets that the list's cycle lines declare, each sorted, in the same
// order as CycleSets; lines that cannot be read are left out.
std::vector<std::vector<std::string>> DeclaredCycles(const std::string& listText);

}  // namespace includeedges
