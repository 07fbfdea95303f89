#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Checks the includes of a source tree against a list of allowed
// folder-to-folder edges (the format is told in cmake/IncludeEdges.txt).
namespace includeedges {

// One line per problem, sorted: an include along an edge the list does not
// allow, an include that climbs out of its folder ("../"), or a list line
// that cannot be read. Empty when the tree keeps to the list.
// The path of an #include line ("a/b.h" or <a/b.h>); false for other lines.
bool ParseInclude(const std::string& line, std::string& path);

std::vector<std::string> Check(const std::filesystem::path& sourceRoot, const std::string& listText);

}  // namespace includeedges
