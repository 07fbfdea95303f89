#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Checks the README against the source tree and the CMake layers: the layout
// table headed "| folder | target | height | what |", one row per folder, the
// folder in backticks in the first cell and, for a folder that a layer
// builds, that layer's target in backticks in the second and its height in
// the third; the status table; the list of the notes in docs/.
namespace readmelayout {

// A folder that a layer's vandrel_layer call names, with the layer's target.
struct LayerFolder {
    std::string folder;
    std::string target;
};

// The "<folder>=<target>" lines that the build writes, one a layer folder.
std::vector<LayerFolder> ReadLayerFolders(const std::string& text);

// A layer's target with the targets it links.
struct LayerLinks {
    std::string target;
    std::vector<std::string> links;
};

// The "<target>:<target> <target>..." lines that the build writes, one a
// layer.
std::vector<LayerLinks> ReadLayerLinks(const std::string& text);

// Each layer's height: 0 for a layer that links no other layer, else one more
// than the highest layer it links; links to targets that are no layer's do
// not count. A layer in a cycle of links has height -1.
std::map<std::string, int> Heights(const std::vector<LayerLinks>& layers);

// The layout table ends by this line, so that it stands on the README's first
// pages.
constexpr int kLayoutLastLine = 100;

// One line per problem, sorted: a row that names a folder that does not
// exist, a row given twice, a row without a folder, a source folder (one
// that holds .h or .cpp files, in a layer folder or below it) without a row,
// a row whose target is not the one that builds its folder or is no layer's,
// a row whose height is not its target's, a row of a layer below the one of
// an earlier row, a row after line kLayoutLastLine. Empty when the table and
// the tree agree.
std::vector<std::string> Check(const std::filesystem::path& sourceRoot, const std::string& readmeText,
                               const std::vector<LayerFolder>& layerFolders,
                               const std::vector<LayerLinks>& layerLinks);

// One line per row of the status table ("| # | subsystem | status | folders
// |") whose status is none of "built", "partly built" and "not yet", and one
// when there is no such table.
std::vector<std::string> CheckStatus(const std::string& readmeText);

// One line per file below sourceRoot/docs that the README does not name as
// `docs/<path>`.
std::vector<std::string> CheckDocsList(const std::filesystem::path& sourceRoot,
                                       const std::string& readmeText);

}  // namespace readmelayout
