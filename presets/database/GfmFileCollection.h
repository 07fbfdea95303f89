#pragma once

#include <cstdint>
#include <string>

#include "base/core/GArray.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmFileBase.h"

class GFileType;

// An item of a folder listing; the tag is always 0.
struct GfmFolderItem {
    GPathName path;
    int32_t tag = 0;
};

// A folder of the database: it lists its items and carries out the changes
// the database makes inside it. The broken flag is the broken-state rule at
// the time the entry was made or read; IsOutdated tells when it changed.
class GfmFileCollection : public GfmFileBase {
public:
    // Filled by ReadInfo.
    GfmFileCollection();
    GfmFileCollection(const GPathName& folder, GFileType* type);
    ~GfmFileCollection() override;

    GfmEntryKind GetKind() const override;
    GFileType* GetFileType() const override;
    bool IsOutdated() const override;
    void GetName(GString& out) const override;
    bool IsBroken() const override;
    void WriteInfo(GfmInfoDict& dict) const override;
    bool ReadInfo(const GfmInfoDict& dict) override;

    // The folder's direct files and folders, hidden ones (dot-names) left
    // out; empty for a missing or unreadable folder.
    virtual void ListItems(GArray<GPathName>& out) const;
    virtual void ListItems(GArray<GfmFolderItem>& out) const;
    // A new, empty preset of the folder's kind named after the type's display
    // name (name when there is none), holding name as its preset name. out
    // is left alone without a client or a new acquired file.
    virtual void CreateFile(const GString& name, GPathName& out);
    // A new sub-folder under a cleaned, unique form of name.
    virtual void CreateFolder(const GString& name, GPathName& out);
    // Deleted at once on a network volume, else moved to the trash; nothing
    // for a path that is neither file nor folder.
    virtual void DeleteItem(const GPathName& path);
    virtual void CopyItem(const GPathName& source, const GPathName& target, int32_t overwrite);
    // Copies an outside file into the folder, under a unique name on a clash.
    virtual void ImportItem(const GPathName& source, GPathName& out);
    // path becomes the renamed item's path.
    virtual void RenameItem(GPathName& path, const GString& newName);

    // While a file or folder exists at path: "Name.ext" becomes
    // "Name (2).ext", a decimal number in final parentheses is raised by one.
    static void MakeUniquePath(GPathName& path);
    // Missing, not a folder, or not readable by this process.
    static bool IsUnavailable(const GPathName& folder);
    // The nine characters : / \ * ? " < > | become '_', and so does a
    // leading '.', which would hide the item; an empty name becomes
    // "Untitled".
    static GString CleanName(const GString& name);

    // Test seam: the volume kind that decides between trash and deletion
    // (GFileSystem::GetVolumeKind unless set; null restores it).
    using VolumeKindQuery = int32_t (*)(const GPathName& path);
    static void SetVolumeKindQuery(VolumeKindQuery query);
    static int32_t GetVolumeKind(const GPathName& path);

private:
    GFileType* type = nullptr;
    bool broken = false;
};

// Test seam: asked before an item is renamed into its final place; false
// refuses the rename (it then throws). Null for none.
using GfmPlaceCheck = bool (*)(const GPathName& target);
void GfmSetPlaceCheck(GfmPlaceCheck check);
// Renames item to newName in its folder, through the place check; item
// becomes the new path. An item already there is never replaced.
void GfmRenameIntoPlace(GPathName& item, const GString& newName);
// Copies source (a file, or a folder with its visible items, or with every
// item when withHidden) to target under a hidden temporary name beside it,
// then renames it into place: a failure leaves nothing at target and no
// temporary item, and passes the exception on. With overwrite an existing
// file at target is replaced in the one rename; else it throws.
void GfmCopyIntoPlace(const GPathName& source, const GPathName& target, bool overwrite, bool withHidden);

// Gives folders back the names their "Foldername.txt" files hold, for the
// folder and every sub-folder below it. A name is cleaned like any name the
// database makes; "", "." and ".." are refused; the folder stays in its
// parent and never replaces an existing item (a unique name is taken then).
// The name file is deleted. Any base-library exception ends the walk.
void GfmRenameFoldersFromNameFiles(const GPathName& folder);

// The first line of UTF-16 bytes (a byte-order mark decides the order, big
// endian without one) as UTF-8: up to the first CR or LF; a lone surrogate
// becomes U+FFFD, a zero unit '_'.
std::string GfmFirstLineOfUtf16(const std::string& bytes);
