#pragma once

#include <string>
#include <unordered_map>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmFileBase.h"
#include "presets/database/GfmFileInfo.h"

class GFileType;
struct GfmRootRecord;
template <class T>
class GObservedTreeNode;

// The cache of one root: the info record of every entry of its subtree and
// of every file no factory accepts, as UTF-16 "#BEGINDICT" blocks after a
// header ("InfoType" "ConfigurationInfo", "Version" "5"). Maps are keyed by
// GfmPaths::Key.
namespace GfmConfigurationInfo {

using EntryMap = std::unordered_map<std::string, GRef<GfmFileBase>>;
using UnknownMap = std::unordered_map<std::string, GRef<GfmFileInfo>>;

extern const char* const kVersion;  // "5"

// "Presets.txt" gives "Presets_SortingInfo.txt" beside it; empty for an
// empty path.
GPathName GetSortingInfoPath(const GPathName& configurationInfo);

// Fills the maps from the file (emptied first). A relative "PathName" is
// taken against the file's folder, normalised, and must stay inside root
// (else the record is skipped); its "ModificationDate" may be "<CURRENT>".
// A header of another version empties entries. Never throws: a failure
// ends the reading and empties entries, the unknown files read stay.
void Read(const GPathName& file, const GPathName& root, GFileType* type, EntryMap& entries,
          UnknownMap& unknownFiles);
// The same over the file's bytes; folder stands for the file's folder.
void ReadBytes(const GBuffer& bytes, const GPathName& folder, const GPathName& root, GFileType* type,
               EntryMap& entries, UnknownMap& unknownFiles);

// The file's bytes for a root.
GBuffer WriteBytes(const GObservedTreeNode<GRef<GfmFileBase>>& rootNode, const UnknownMap& unknownFiles);
// Writes the record's file when it has a path and is dirty: a new file
// beside it renamed over the old one. dirty is cleared on success (and for
// an empty path) and stays set when the write failed.
bool Write(GfmRootRecord& record, const GObservedTreeNode<GRef<GfmFileBase>>& rootNode);

}  // namespace GfmConfigurationInfo
