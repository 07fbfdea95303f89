#include "base/io/GFileSystem.h"

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GFileType.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PUNIXBeneathFile.h"

namespace {

using Imp = PMacFileSystemImp;
using PathScope = GExceptionContextPathNameScope;
using TwoPathScope = GExceptionContextStringID2PathNamesScope;

using GExceptionCode::kCopyingContext;
using GExceptionCode::kCopyingPermissionsContext;
using GExceptionCode::kCreatingAliasContext;
using GExceptionCode::kDestinationExists;
using GExceptionCode::kDuplicateName;
using GExceptionCode::kInvalidPath;
using GExceptionCode::kMovingContext;
using GExceptionCode::kNoFileAccess;
using GExceptionCode::kUniqueFailed;

// Digits a unique name can vary: 10^9 is the largest power of ten below 2^31.
constexpr int32_t kMaxUniqueDigits = 9;
constexpr int32_t kDefaultUniqueDigits = 5;

// The cache of special folders. Not locked: folders are set during start-up,
// before other threads use them.
GHashMap<int32_t, GPathName>& SpecialFolders() {
    static GHashMap<int32_t, GPathName> table;
    return table;
}

const GString& DSStoreName() {
    static const GString name(".DS_Store");
    return name;
}

// Every entry of a folder, hidden ones included, listed before anything is
// changed so that deleting or copying does not disturb the walk.
void ListEntries(const GPathName& folder, GArray<GPathName>& out) {
    for (GFileSystemIterator it(folder, -1, 0); it.HasCurrent(); it.Next()) out.Append(*it.GetCurrent());
}

GPathName Child(const GPathName& folder, const GPathName& entry) {
    GPathName child(folder);
    child.AppendString(entry.GetName());
    return child;
}

bool IsEmptyFolder(const GPathName& folder) { return !GFileSystemIterator(folder, -1, 0).HasCurrent(); }

// An alias of a folder goes together with the folder it leads to.
void DeleteAliasAndTarget(const GPathName& alias) {
    GPathName target;
    Imp::ResolveAlias(alias, target);
    Imp::DeleteFolder(alias);
    Imp::DeleteFolder(target);
}

bool Visible(bool hidden, int32_t mask) { return !hidden || (mask & GFileSystem::kHidden) != 0; }

// The recursive operations below walk folders the way GFileSystemIterator
// does and share its guard: a folder met a second time (through links that
// lead back into the tree, or the target of a copy made inside its own
// source) is not entered again.

bool DeleteContentsWalk(const GPathName& folder, int32_t remove, int32_t enter, PMacVisitedFolders& visited) {
    GArray<GPathName> entries;
    ListEntries(folder, entries);
    bool all = true;
    for (const GPathName& entry : entries) {
        PathScope scope(entry);
        if (Imp::FileExists(entry)) {
            bool alias = Imp::IsAlias(entry);
            if (!alias && entry.GetName() == DSStoreName()) {
                Imp::Delete(entry);
                continue;
            }
            int32_t bit = alias ? GFileSystem::kAliases : GFileSystem::kFiles;
            if ((remove & bit) && Visible(Imp::IsHidden(entry), remove)) {
                Imp::Delete(entry);
            } else {
                all = false;
            }
        } else if (Imp::FolderExists(entry)) {
            bool alias = Imp::IsAlias(entry);
            int32_t bit = alias ? GFileSystem::kAliases : GFileSystem::kFolders;
            bool hidden = Imp::IsHidden(entry);
            bool removable = (remove & bit) && Visible(hidden, remove);
            if (enter & bit) {
                if (!Visible(hidden, enter) || !visited.Enter(entry)) {
                    all = false;
                    continue;
                }
                if (DeleteContentsWalk(entry, remove, enter, visited) && removable) {
                    if (alias) {
                        DeleteAliasAndTarget(entry);
                    } else if (!Imp::DeleteFolder(entry)) {
                        all = false;
                    }
                } else {
                    all = false;
                }
            } else if (!removable) {
                all = false;
            } else if (alias) {
                Imp::DeleteFolder(entry);  // the alias alone
            } else if (!IsEmptyFolder(entry) || !Imp::DeleteFolder(entry)) {
                all = false;
            }
        } else if (Imp::IsAlias(entry) && (remove & GFileSystem::kAliases)) {
            Imp::DeleteFile(entry);  // its target is gone
        }
    }
    return all;
}

void CopyFolderWalk(const GPathName& folder, const GPathName& into, GPathName& newPath, bool overwrite,
                    PMacVisitedFolders& visited) {
    newPath = Child(into, folder);
    if (!Imp::CreateFolder(newPath) && !overwrite) throw GSimpleException(kDestinationExists);
    // The copy is never part of what is copied.
    visited.Enter(newPath);
    Imp::CopyFinderInfo(folder, newPath);
    GArray<GPathName> entries;
    ListEntries(folder, entries);
    for (const GPathName& entry : entries) {
        if (Imp::FileExists(entry)) {
            GPathName copied;
            Imp::CopyFile(entry, newPath, copied, overwrite, true);
        } else if (Imp::FolderExists(entry) && visited.Enter(entry)) {
            GPathName copied;
            CopyFolderWalk(entry, newPath, copied, overwrite, visited);
        }
    }
    GFileSystem::CopyDates(folder, newPath);
    Imp::CopyPermissions(folder, newPath);
    if (Imp::GetLockState(folder) == Imp::kLocked) Imp::SetLockedResolved(newPath, true);
}

void CopyContentsWalk(const GPathName& from, const GPathName& to, bool overwrite,
                      PMacVisitedFolders& visited) {
    GArray<GPathName> entries;
    ListEntries(from, entries);
    for (const GPathName& entry : entries) {
        if (Imp::FileExists(entry)) {
            GPathName copied;
            try {
                Imp::CopyFile(entry, to, copied, overwrite, true);
            } catch (const GException& e) {
                if (e.GetCode() != kDuplicateName) throw;
            }
        } else if (Imp::FolderExists(entry) && visited.Enter(entry)) {
            GPathName target = Child(to, entry);
            Imp::CreateFolder(target);
            visited.Enter(target);
            Imp::CopyFinderInfo(entry, target);
            CopyContentsWalk(entry, target, overwrite, visited);
        }
    }
}

// For every item below from: the item of the same relative path below to gets
// copy(item, target); folders are handled after their contents.
template <class Copier>
void CopyEachRecursively(const GPathName& from, const GPathName& to, Copier copy,
                         PMacVisitedFolders& visited) {
    GArray<GPathName> entries;
    ListEntries(from, entries);
    for (const GPathName& entry : entries) {
        GPathName target = Child(to, entry);
        if (Imp::FolderExists(entry)) {
            if (!visited.Enter(entry)) continue;
            CopyEachRecursively(entry, target, copy, visited);
        }
        copy(entry, target);
    }
}

// The position (in UTF-16 units) of the run of 'X' a unique name varies, and
// its length. A name without 'X' gets five, before the extension of a file,
// at the end of a folder's name.
void FindUniqueRun(const GPathName& templatePath, GString& name, bool isFile, int32_t& start,
                   int32_t& length) {
    name.ToUnicode();
    start = name.Find(GString("_X"));
    if (start >= 0) {
        ++start;
    } else {
        start = name.FindChar('X');
    }
    if (start < 0) {
        GString head = isFile ? templatePath.GetNameWithoutExtension() : name;
        head.ToUnicode();
        start = head.GetBuffer().GetLength() / 2;
        for (int32_t i = 0; i < kDefaultUniqueDigits; ++i) name.InsertChar(start, 'X');
    }
    name.ToUnicode();
    const GBuffer& units = name.GetBuffer();
    const int32_t count = units.GetLength() / 2;
    const auto* text = reinterpret_cast<const uint16_t*>(units.GetData());
    length = 0;
    while (start + length < count && text[start + length] == 'X') ++length;
}

GString Digits(uint32_t number, int32_t width) {
    GString text;
    text.SetInteger(static_cast<int>(number), width);
    return text;
}

// Creates a new item named after the template: the digits start at a number
// drawn from the system's random source and count up from there, so every
// number is tried once. Creation is exclusive: an existing name only moves the
// loop on, and an item someone else placed is never taken over.
void CreateUnique(const GPathName& templatePath, GPathName& outPath, bool isFile, const GFileType* type,
                  bool setExtension) {
    PathScope scope(templatePath);
    GFileSystem::CheckAbsolute(templatePath);
    GPathName parent = templatePath.GetParent();
    if (!Imp::FolderExists(parent)) Imp::CreateFolder(parent);

    GString name = templatePath.GetName();
    int32_t start = 0;
    int32_t width = 0;
    FindUniqueRun(templatePath, name, isFile, start, width);
    int32_t digits = width < kMaxUniqueDigits ? width : kMaxUniqueDigits;
    uint32_t range = 1;
    for (int32_t i = 0; i < digits; ++i) range *= 10;

    uint32_t number = Imp::RandomNumber(range);
    for (uint32_t attempt = 0; attempt < range; ++attempt, number = (number + 1) % range) {
        GString candidate(name);
        candidate.Remove(start, width);
        candidate.Insert(start, Digits(number, width));
        outPath = parent;
        outPath.AppendString(candidate);
        bool made = false;
        try {
            if (isFile) {
                if (setExtension && type) outPath.SetExtension(type->GetExtension());
                made = Imp::CreatePrivateFile(outPath);
            } else {
                made = Imp::CreatePrivateFolder(outPath);
            }
        } catch (const GException& e) {
            // Something else is in the way (an item of another kind, or for a
            // folder one that is not private): try the next name. Any other
            // failure (no rights, a full disk) would fail for every name
            // alike, so the search stops.
            int32_t code = e.GetCode();
            if (code != kDuplicateName && (isFile || code != kNoFileAccess)) break;
        }
        if (!made) continue;
        if (isFile && type) {
            try {
                Imp::SetTypeAndCreator(outPath, type->GetCreator(), type->GetType());
            } catch (const GException&) {
                // The new file is ours: it goes with the failure.
                GPathName created(outPath);
                outPath.Clear();
                try {
                    Imp::DeleteFile(created);
                } catch (const GException&) {
                }
                throw;
            }
        }
        return;
    }
    outPath.Clear();
    throw GSimpleException(kUniqueFailed);
}

GPathName SpecialSubfolder(int32_t id, const char* name) {
    GPathName folder = GFileSystem::GetSpecialFolder(id);
    folder.AppendString(GString(name));
    return folder;
}

GPathName ComputeSpecialFolder(int32_t id) {
    GPathName out;
    switch (id) {
        case GFileSystem::kSystemFolder:
        case GFileSystem::kSystemFolder2:
            Imp::GetStandardFolder(Imp::kLocalDomain, Imp::kSystemFolder, out, true);
            break;
        case GFileSystem::kTempFolder:
            Imp::GetTempFolder(out);
            break;
        case GFileSystem::kLocalPreferencesFolder:
            Imp::GetStandardFolder(Imp::kLocalDomain, Imp::kPreferencesFolder, out, true);
            break;
        case GFileSystem::kUserPreferencesFolder:
            Imp::GetStandardFolder(Imp::kUserDomain, Imp::kPreferencesFolder, out, true);
            break;
        case GFileSystem::kApplicationFolder:
            Imp::GetApplicationLocation(out);
            break;
        case GFileSystem::kLibraryFile:
            Imp::GetLibraryLocation(out);
            break;
        case GFileSystem::kUserApplicationSupportFolder:
            Imp::GetStandardFolder(Imp::kUserDomain, Imp::kApplicationSupportFolder, out, true);
            break;
        case GFileSystem::kResourcesFolder:
            Imp::GetResourcesFolder(out);
            break;
        case GFileSystem::kCMapFolder:
            return SpecialSubfolder(GFileSystem::kResourcesFolder, "CMap");
        case GFileSystem::kFontMetricsFolder:
            return SpecialSubfolder(GFileSystem::kResourcesFolder, "FontMetrics");
        case GFileSystem::kLanguagesFolder:
            return SpecialSubfolder(GFileSystem::kResourcesFolder, "Lng");
        case GFileSystem::kICCFolder:
            return SpecialSubfolder(GFileSystem::kResourcesFolder, "ICC");
        case GFileSystem::kXMLFolder:
            return SpecialSubfolder(GFileSystem::kResourcesFolder, "xml");
        case GFileSystem::kArtworkFolder:
            return SpecialSubfolder(GFileSystem::kResourcesFolder, "Artwork");
        case GFileSystem::kLocalPrefsFolder:
            return SpecialSubfolder(GFileSystem::kLocalPreferencesFolder, "Orvanta Prefs Folder");
        case GFileSystem::kUserPrefsFolder:
            return SpecialSubfolder(GFileSystem::kUserPreferencesFolder, "Orvanta Prefs Folder");
        case GFileSystem::kApplicationSupportFolder:
            return SpecialSubfolder(GFileSystem::kUserApplicationSupportFolder, "Orvanta");
        default:
            break;  // no rule: the empty path
    }
    return out;
}

}  // namespace

void GFileSystem::CheckAbsolute(const GPathName& path) {
    if (path.IsRelative()) throw GSimpleException(kInvalidPath);
}

// --- Existence and kinds ---------------------------------------------------

bool GFileSystem::FolderExists(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::FolderExists(path);
}

bool GFileSystem::FileExists(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::FileExists(path);
}

bool GFileSystem::FolderExistsNoThrow(const GPathName& path) {
    if (path.IsRelative()) return false;
    try {
        return FolderExists(path);
    } catch (const GException&) {
        return false;
    }
}

bool GFileSystem::FileExistsNoThrow(const GPathName& path) {
    if (path.IsRelative()) return false;
    try {
        return FileExists(path);
    } catch (const GException&) {
        return false;
    }
}

bool GFileSystem::IsAlias(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsAlias(path);
}

bool GFileSystem::IsInvisible(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsHidden(path);
}

void GFileSystem::SetInvisible(const GPathName& path, bool invisible) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetHidden(path, invisible);
}

bool GFileSystem::IsApplicationBundle(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsBundle(path);
}

bool GFileSystem::IsFramework(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsFramework(path);
}

bool GFileSystem::IsBusy(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsBusy(path);
}

bool GFileSystem::IsSameFile(const GPathName& a, const GPathName& b, bool byResourceID) {
    PathScope scope(a);
    return Imp::IsSameFile(a, b, byResourceID);
}

bool GFileSystem::IsSameVolume(const GPathName& a, const GPathName& b) {
    PathScope scope(a);
    CheckAbsolute(a);
    CheckAbsolute(b);
    return Imp::IsOnSameVolume(a, b);
}

// The platform answers for the item behind links; on this system a link and
// its target always lie on volumes of the same kind as far as it can tell.
int32_t GFileSystem::GetVolumeKind(const GPathName& path, bool resolve) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::GetVolumeKind(path);
}

bool GFileSystem::IsVolumeMounted(const GString& volumeName) {
    GString mountFolder;
    return Imp::FindVolumeByName(volumeName, mountFolder);
}

// --- Creation --------------------------------------------------------------

bool GFileSystem::CreateFolder(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::CreateFolder(path);
}

bool GFileSystem::CreateFile(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::CreateFile(path);
}

bool GFileSystem::CreateFile(GPathName& path, const GFileType* type, bool setExtension) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::CreateFileWithType(path, type, setExtension);
}

void GFileSystem::CreateUniqueFile(const GPathName& templatePath, GPathName& outPath, const GFileType* type,
                                   bool setExtension) {
    CreateUnique(templatePath, outPath, true, type, setExtension);
}

void GFileSystem::CreateUniqueFolder(const GPathName& templatePath, GPathName& outPath) {
    CreateUnique(templatePath, outPath, false, nullptr, false);
}

GPathName GFileSystem::CreateAlias(const GPathName& aliasPath, const GPathName& target, int32_t options) {
    TwoPathScope scope(kCreatingAliasContext, aliasPath, target);
    CheckAbsolute(aliasPath);
    CheckAbsolute(target);
    Imp::CreateAlias(aliasPath, target, options);
    return aliasPath;
}

// --- Deletion --------------------------------------------------------------

bool GFileSystem::Delete(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::Delete(path);
}

bool GFileSystem::DeleteNoThrow(const GPathName& path) {
    if (path.IsRelative()) return false;
    try {
        Delete(path);
        return true;
    } catch (const GException&) {
        return false;
    }
}

bool GFileSystem::DeleteFolder(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::DeleteFolder(path);
}

bool GFileSystem::DeleteFolder(const GPathName& path, int32_t removeMask, int32_t enterMask) {
    PathScope scope(path);
    CheckAbsolute(path);
    if (!Imp::FolderExists(path)) return false;
    bool alias = Imp::IsAlias(path);
    if (alias && !(enterMask & kAliases)) {
        Imp::DeleteFolder(path);
        return true;
    }
    PMacVisitedFolders visited;
    visited.Enter(path);
    if (DeleteContentsWalk(path, removeMask, enterMask, visited)) {
        if (alias) {
            DeleteAliasAndTarget(path);
        } else {
            Imp::DeleteFolder(path);
        }
    }
    return true;
}

bool GFileSystem::DeleteFolderNoThrow(const GPathName& path, int32_t removeMask, int32_t enterMask) {
    if (path.IsRelative()) return false;
    try {
        DeleteFolder(path, removeMask, enterMask);
        return true;
    } catch (const GException&) {
        return false;
    }
}

bool GFileSystem::DeleteContents(const GPathName& folder, int32_t removeMask, int32_t enterMask) {
    PathScope scope(folder);
    CheckAbsolute(folder);
    PMacVisitedFolders visited;
    visited.Enter(folder);
    return DeleteContentsWalk(folder, removeMask, enterMask, visited);
}

bool GFileSystem::DeleteContentsNoThrow(const GPathName& folder, int32_t removeMask, int32_t enterMask) {
    if (folder.IsRelative()) return false;
    try {
        DeleteContents(folder, removeMask, enterMask);
        return true;
    } catch (const GException&) {
        return false;
    }
}

void GFileSystem::MoveToTrash(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::MoveToTrash(path);
}

void GFileSystem::MoveFolderToTrash(const GPathName& path) { MoveToTrash(path); }

bool GFileSystem::MoveToTrashNoThrow(const GPathName& path) {
    if (path.IsRelative()) return false;
    try {
        MoveToTrash(path);
        return true;
    } catch (const GException&) {
        return false;
    }
}

// --- Moving, renaming, copying ---------------------------------------------

void GFileSystem::MoveFile(const GPathName& file, const GPathName& folder, GPathName& newPath,
                           bool overwrite) {
    TwoPathScope scope(kMovingContext, file, folder);
    CheckAbsolute(file);
    CheckAbsolute(folder);
    Imp::MoveFile(file, folder, newPath, overwrite);
}

void GFileSystem::MoveFile(const GPathName& file, const GPathName& folder, bool overwrite) {
    GPathName newPath;
    MoveFile(file, folder, newPath, overwrite);
}

void GFileSystem::MoveFolder(const GPathName& folder, const GPathName& intoFolder, GPathName& newPath,
                             bool overwrite) {
    TwoPathScope scope(kMovingContext, folder, intoFolder);
    CheckAbsolute(folder);
    CheckAbsolute(intoFolder);
    Imp::MoveFolder(folder, intoFolder, newPath, overwrite);
}

void GFileSystem::RenameFile(GPathName& path, const GString& newName, const GFileType* type,
                             bool setExtension) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::RenameFile(path, newName, type, setExtension);
}

void GFileSystem::RenameFolder(GPathName& path, const GString& newName) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::RenameFolder(path, newName);
}

void GFileSystem::CopyFile(const GPathName& file, const GPathName& folder, GPathName& newPath,
                           bool overwrite) {
    TwoPathScope scope(kCopyingContext, file, folder);
    CheckAbsolute(file);
    CheckAbsolute(folder);
    Imp::CopyFile(file, folder, newPath, overwrite, true);
}

void GFileSystem::Copy(const GPathName& from, const GPathName& to, bool overwrite, bool resolveLinks) {
    TwoPathScope scope(kCopyingContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    Imp::Copy(from, to, overwrite, resolveLinks);
}

void GFileSystem::CopyFolder(const GPathName& folder, const GPathName& intoFolder, GPathName& newPath,
                             bool overwrite) {
    TwoPathScope scope(kCopyingContext, folder, intoFolder);
    CheckAbsolute(folder);
    CheckAbsolute(intoFolder);
    PMacVisitedFolders visited;
    visited.Enter(folder);
    CopyFolderWalk(folder, intoFolder, newPath, overwrite, visited);
}

void GFileSystem::CopyFolderContents(const GPathName& from, const GPathName& to, bool overwrite) {
    TwoPathScope scope(kCopyingContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    PMacVisitedFolders visited;
    visited.Enter(from);
    visited.Enter(to);
    CopyContentsWalk(from, to, overwrite, visited);
}

bool GFileSystem::ReplaceItem(const GPathName& item, const GPathName& replacement) {
    TwoPathScope scope(kMovingContext, replacement, item);
    CheckAbsolute(item);
    CheckAbsolute(replacement);
    return Imp::ReplaceItem(item, replacement);
}

// --- Dates -----------------------------------------------------------------

void GFileSystem::GetCreationDate(const GPathName& path, GDateValue& date) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetCreationDate(path, date);
}

void GFileSystem::SetCreationDate(const GPathName& path, const GDateValue& date) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetCreationDate(path, date);
}

void GFileSystem::GetModificationDate(const GPathName& path, GDateValue& date) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetModificationDate(path, date);
}

bool GFileSystem::GetModificationDateNoThrow(const GPathName& path, GDateValue& date) {
    return !path.IsRelative() && Imp::TryGetModificationDate(path, date);
}

void GFileSystem::SetModificationDate(const GPathName& path, const GDateValue& date) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetModificationDate(path, date);
}

// Linux keeps a file's creation (birth) time but offers no way to set it, so
// only the modification date travels; a copy is born when it is made.
void GFileSystem::CopyDates(const GPathName& from, const GPathName& to) {
    TwoPathScope scope(kCopyingContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    GDateValue modified;
    Imp::GetModificationDate(from, modified);
    Imp::SetModificationDate(to, modified);
}

void GFileSystem::CopyDatesRecursively(const GPathName& from, const GPathName& to) {
    TwoPathScope scope(kCopyingContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    PMacVisitedFolders visited;
    visited.Enter(from);
    CopyEachRecursively(
        from, to, [](const GPathName& item, const GPathName& target) { CopyDates(item, target); }, visited);
}

// --- Rights, locks, owners and Finder data ---------------------------------

namespace {

GFileSystem::AccessCheck gAccessCheck = nullptr;

}  // namespace

void GFileSystem::SetAccessCheck(AccessCheck check) { gAccessCheck = check; }

void GFileSystem::GetAccessRights(const GPathName& path, int32_t who, bool& read, bool& write,
                                  bool& execute) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetAccessRights(path, who, &read, &write, &execute);
    if (gAccessCheck && who == Imp::kCurrentProcess) {
        read = gAccessCheck(path, 4, read);
        write = gAccessCheck(path, 2, write);
        execute = gAccessCheck(path, 1, execute);
    }
}

void GFileSystem::SetAccessRights(const GPathName& path, int32_t who, bool read, bool write, bool execute) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetAccessRights(path, who, read, write, execute);
}

void GFileSystem::GetAccessRightsDirect(const GPathName& path, int32_t who, bool& read, bool& write,
                                        bool& execute) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetAccessRightsDirect(path, who, &read, &write, &execute);
}

void GFileSystem::SetAccessRightsDirect(const GPathName& path, int32_t who, bool read, bool write,
                                        bool execute) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetAccessRightsDirect(path, who, read, write, execute);
}

void GFileSystem::CopyAccessRights(const GPathName& from, const GPathName& to) {
    TwoPathScope scope(kCopyingPermissionsContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    Imp::CopyPermissions(from, to);
}

void GFileSystem::CopyAccessRightsDirect(const GPathName& from, const GPathName& to) {
    TwoPathScope scope(kCopyingPermissionsContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    Imp::CopyPermissionsNoResolve(from, to);
}

void GFileSystem::CopyAccessRightsRecursively(const GPathName& from, const GPathName& to) {
    TwoPathScope scope(kCopyingPermissionsContext, from, to);
    CheckAbsolute(from);
    CheckAbsolute(to);
    PMacVisitedFolders visited;
    visited.Enter(from);
    CopyEachRecursively(
        from, to, [](const GPathName& item, const GPathName& target) { Imp::CopyPermissions(item, target); },
        visited);
}

bool GFileSystem::IsWritable(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    if (Imp::GetLockState(path) == Imp::kLocked) return false;
    bool write = false;
    Imp::GetAccessRights(path, Imp::kCurrentProcess, nullptr, &write, nullptr);
    return gAccessCheck ? gAccessCheck(path, 2, write) : write;
}

void GFileSystem::SetWritable(const GPathName& path, bool writable) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetWritable(path, writable);
}

bool GFileSystem::IsReadOnly(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsReadOnly(path);
}

int32_t GFileSystem::GetLockState(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::GetLockState(path);
}

int32_t GFileSystem::GetLockStateDirect(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::GetLockStateDirect(path);
}

void GFileSystem::SetLocked(const GPathName& path, bool locked) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetLockedResolved(path, locked);
}

void GFileSystem::SetLockedDirect(const GPathName& path, bool locked) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetLocked(path, locked);
}

void GFileSystem::GetOwner(const GPathName& path, uint32_t& userID, uint32_t& groupID) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetOwner(path, userID, groupID);
}

void GFileSystem::SetOwner(const GPathName& path, uint32_t userID, uint32_t groupID) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetOwner(path, userID, groupID);
}

bool GFileSystem::IsOwnedByCurrentUser(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsOwnedByCurrentUser(path);
}

bool GFileSystem::IsOwnedByCurrentUserDirect(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::IsOwnedByCurrentUserDirect(path);
}

const GFileType* GFileSystem::GetMacFileInfo(const GPathName& path) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::GetMacFileInfo(path);
}

void GFileSystem::SetMacFileInfo(GPathName& path, const GFileType* type, bool setExtension) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::SetMacFileInfo(path, type, setExtension);
}

bool GFileSystem::ResolveAlias(const GPathName& path, GPathName& target) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::ResolveAlias(path, target);
}

bool GFileSystem::ResolveAliasLenient(const GPathName& path, GPathName& target) {
    PathScope scope(path);
    CheckAbsolute(path);
    return Imp::ResolveAliasLenient(path, target);
}

// --- Bundles, folders and places -------------------------------------------

void GFileSystem::GetPackageRoot(const GPathName& path, GPathName& root) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetEnclosingBundle(path, root);
}

void GFileSystem::GetFrameworkRoot(const GPathName& path, GPathName& root) {
    PathScope scope(path);
    CheckAbsolute(path);
    Imp::GetEnclosingFramework(path, root);
}

void GFileSystem::GetBundleExecutable(const GPathName& bundle, GPathName& executable) {
    PathScope scope(bundle);
    CheckAbsolute(bundle);
    Imp::GetBundleExecutable(bundle, executable);
}

void GFileSystem::GetApplicationPath(GPathName& out) { out = GetSpecialFolder(kApplicationFolder); }

void GFileSystem::GetLibraryPath(GPathName& out) { out = GetSpecialFolder(kLibraryFile); }

void GFileSystem::GetResourcesFolder(GPathName& out) { out = GetSpecialFolder(kResourcesFolder); }

void GFileSystem::GetCurrentFolder(GPathName& out) { Imp::GetCurrentFolder(out); }

void GFileSystem::GetTrashFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kUserDomain, Imp::kTrashFolder, out, true);
}

void GFileSystem::GetHomeFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kUserDomain, Imp::kHomeFolder, out, true);
}

void GFileSystem::GetDocumentsFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kUserDomain, Imp::kDocumentsFolder, out, true);
}

void GFileSystem::GetApplicationsFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kLocalDomain, Imp::kApplicationsFolder, out, true);
}

void GFileSystem::GetDesktopFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kUserDomain, Imp::kDesktopFolder, out, true);
}

void GFileSystem::GetSharedApplicationSupportFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kLocalDomain, Imp::kApplicationSupportFolder, out, true);
}

void GFileSystem::GetSystemFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kLocalDomain, Imp::kSystemFolder, out, true);
}

void GFileSystem::GetTempFolder(GPathName& out) { Imp::GetTempFolder(out); }

void GFileSystem::GetSharedPreferencesFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kLocalDomain, Imp::kPreferencesFolder, out, true);
}

void GFileSystem::GetUserPreferencesFolder(GPathName& out) {
    Imp::GetStandardFolder(Imp::kUserDomain, Imp::kPreferencesFolder, out, true);
}

void GFileSystem::GetDebugFolder(GPathName& out) { Imp::GetDebugFolder(out); }

GPathName GFileSystem::GetSpecialFolder(int32_t id) {
    GHashMap<int32_t, GPathName>& table = SpecialFolders();
    if (const GPathName* cached = table.Find(id)) return *cached;
    return table.Set(id, ComputeSpecialFolder(id));
}

void GFileSystem::SetSpecialFolder(int32_t id, const GPathName& path) { SpecialFolders().Set(id, path); }

void GFileSystem::RemoveSpecialFolder(int32_t id) { SpecialFolders().Remove(id); }

void GFileSystem::ClearSpecialFolders() { SpecialFolders().RemoveAll(); }

bool GFileSystem::ReadRegularFileBeneath(const GPathName& folder, const GBuffer& name, int64_t maxBytes,
                                         GBuffer& out) {
    const GBuffer native = folder.GetNativeBytes();
    const GBuffer text(name.GetData(), name.GetLength());
    if (text.Find(GBuffer("\0", 1), 0, false) >= 0) return false;
    return PUNIXBeneathFile::ReadAll(native.GetCString(), text.GetCString(), maxBytes, out);
}
