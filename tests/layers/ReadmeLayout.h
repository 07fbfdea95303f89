#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Checks the layout table of the README against the source tree and the
// CMake layers: the table headed "| folder | target | what |", one row per
// folder, the folder in backticks in the first cell and, for a folder that a
// layer builds, that layer's target in backticks in the second.
namespace readmelayout {

// A folder that a layer's vandrel_layer call names, with the layer's target.
struct LayerFolder {
    std::string folder;
    std::string target;
};

// The "<folder>=<target>" lines that the build writes, one a layer folder.
std::vector<LayerFolder> ReadLayerFolders(const std::string& text);

// One line per problem, sorted: a row that names a folder that does not
// exist, a row given twice, a row without a folder, a source folder (one
// that holds .h or .cpp files, in a layer folder or below it) without a row,
// a row whose target is not the one that builds its folder or is no layer's.
// Empty when the table and the tree agree.
std::vector<std::string> Check(const std::filesystem::path& sourceRoot, const std::string& readmeText,
                               const std::vector<LayerFolder>& layerFolders);

}  // namespace readmelayout
