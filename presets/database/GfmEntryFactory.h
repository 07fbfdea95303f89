#pragma once

#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmFileBase.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmFileLink.h"

class GFileType;

// Entries for paths and records: a collection for a folder, a link for a
// link file, a single file for a preset of the folder's kind. A kind's
// client may make its own entries first. Every function answers null
// rather than throwing.
namespace GfmFileBaseFactory {

GRef<GfmFileBase> CreateEntry(const GPathName& path, GFileType* type, GfmCreateMode mode);
// With force, also for a path that is no folder (a broken collection).
GRef<GfmFileBase> CreateCollection(const GPathName& folder, GFileType* type, bool force,
                                   bool useClient = true);
// Null without a client for the type or when the file is no preset of it.
GRef<GfmFileBase> CreateSingle(const GPathName& file, GFileType* type, bool useClient = true);
GRef<GfmFileBase> CreateByKind(const GPathName& path, GFileType* type, GfmEntryKind kind);
// The entry of a record's "InfoType" ("File", "Collection", "Link"), filled
// from the record; null for another type or a failed read.
GRef<GfmFileBase> CreateFromInfo(const GfmInfoDict& record, GFileType* type);

}  // namespace GfmFileBaseFactory
