#pragma once

#include <cstdint>

class GBuffer;
class GDateValue;
class GFileType;
class GPathName;
class GString;

// The one entry to the file system for the base library and everything built
// on it. All operations are static. Nearly every one first checks that its
// paths are absolute (CheckAbsolute: GSimpleException 40068 otherwise), names
// its path in an exception context, and hands the work to the platform layer
// (PMacFileSystemImp), which works on the real item behind any links along the
// path. The facade itself adds the forms that answer false instead of
// throwing, the recursive folder operations, unique names and the table of
// special folders.
//
// On Linux an alias is a symbolic link.
class GFileSystem {
public:
    GFileSystem() = delete;

    // Masks of the folder operations. What is removed or listed: files,
    // folders, aliases, and hidden entries too. What is entered: folders,
    // aliases of folders (through their targets), and hidden folders too.
    enum : int32_t {
        kFiles = 1,
        kFolders = 2,
        kAliases = 4,
        kHidden = 8,
    };

    // Special folder ids (the table of GetSpecialFolder).
    enum : int32_t {
        kSystemFolder = -1,
        kTempFolder = -2,
        kLocalPreferencesFolder = -3,
        kUserPreferencesFolder = -4,
        kApplicationFolder = -5,
        kLibraryFile = -6,
        kSystemFolder2 = -7,
        kUserApplicationSupportFolder = -8,
        kCMapFolder = 7,
        kResourcesFolder = 11,
        kFontFolder = 12,
        kFontMetricsFolder = 21,
        kLanguagesFolder = 22,
        kICCFolder = 23,
        kLocalPrefsFolder = 33,
        kUserPrefsFolder = 35,
        kVariableSetsFolder = 51,
        kXMLFolder = 52,
        kApplicationSupportFolder = 53,
        kArtworkFolder = 54,
    };

    // Throws GSimpleException 40068 ("Invalid path") for an empty or relative
    // path. CheckPath is the same check for callers.
    static void CheckAbsolute(const GPathName& path);
    static void CheckPath(const GPathName& path) { CheckAbsolute(path); }

    // Existence and kinds.
    static bool FolderExists(const GPathName& path);
    // An existing item that is not a folder; a link whose target is gone
    // counts as a file.
    static bool FileExists(const GPathName& path);
    // False for a relative path and for any GException.
    static bool FolderExistsNoThrow(const GPathName& path);
    static bool FileExistsNoThrow(const GPathName& path);
    static bool IsAlias(const GPathName& path);
    // The whole regular file that name (native bytes, relative to folder, or
    // absolute and leading into it; no "..") names below folder, through no
    // symbolic link and never outside the folder, even while the tree
    // changes; false when there is no such file or it holds more than
    // maxBytes.
    static bool ReadRegularFileBeneath(const GPathName& folder, const GBuffer& name, int64_t maxBytes,
                                       GBuffer& out);
    static bool IsInvisible(const GPathName& path);
    static bool IsHidden(const GPathName& path) { return IsInvisible(path); }
    static void SetInvisible(const GPathName& path, bool invisible);
    static bool IsApplicationBundle(const GPathName& path);
    static bool IsFramework(const GPathName& path);
    // A file the Finder marks as being copied; never on Linux.
    static bool IsBusy(const GPathName& path);
    static bool IsSameFile(const GPathName& a, const GPathName& b, bool byResourceID = false);
    static bool IsSameVolume(const GPathName& a, const GPathName& b);
    // 1 local; 5 internal removable, 0 other internal; 2 anything else.
    static int32_t GetVolumeKind(const GPathName& path, bool resolve = true);
    // The content kinds of GFileTypeSniffer, read from an existing file's
    // first bytes: whether it is of kind, and which kind it is (0 for a
    // folder or a missing or relative path).
    static bool IsFileOfKind(const GPathName& path, int32_t kind);
    static int32_t GetFileKind(const GPathName& path);
    static bool IsVolumeMounted(const GString& volumeName);

    // Creation. Folders are made with missing parents; new items get the
    // permissions 0666 (files) and 0777 (folders) less the umask, and items
    // that exist already keep theirs.
    // True when the folder was created now.
    static bool CreateFolder(const GPathName& path);
    // True when the file was created now, false when it existed.
    static bool CreateFile(const GPathName& path);
    // With setExtension and a type, the path's extension first becomes the
    // type's (path is updated); the type's creator and type codes are written
    // after creation.
    static bool CreateFile(GPathName& path, const GFileType* type, bool setExtension);
    // A new file or folder named after the template: the run of 'X' after
    // the first "_X" (else from the first 'X'; without any, five X are put
    // before the extension of a file or at the end of a folder's name) is
    // replaced by decimal digits. Created exclusively, never over an existing
    // item, private to the user (0600 files, 0700 folders). Throws 40063
    // (outPath emptied) when every number is taken.
    static void CreateUniqueFile(const GPathName& templatePath, GPathName& outPath,
                                 const GFileType* type = nullptr, bool setExtension = false);
    static void CreateUniqueFolder(const GPathName& templatePath, GPathName& outPath);
    // A symbolic link at aliasPath to target; returns the alias path.
    static GPathName CreateAlias(const GPathName& aliasPath, const GPathName& target, int32_t options = 0);

    // Deletion.
    // True when a file was deleted, false when nothing is there; a folder
    // throws 40032.
    static bool Delete(const GPathName& path);
    static bool DeleteNoThrow(const GPathName& path);
    // Deletes a folder and its contents; false when absent or when the
    // system refuses. An alias is deleted as a file; a file throws 40044.
    static bool DeleteFolder(const GPathName& path);
    // Deletes what the masks select and then the folder when it became empty;
    // true when the folder existed.
    static bool DeleteFolder(const GPathName& path, int32_t removeMask, int32_t enterMask);
    static bool DeleteFolderNoThrow(const GPathName& path, int32_t removeMask, int32_t enterMask);
    // True when everything selected was removed. ".DS_Store" files are always
    // removed.
    static bool DeleteContents(const GPathName& folder, int32_t removeMask, int32_t enterMask);
    static bool DeleteContentsNoThrow(const GPathName& folder, int32_t removeMask, int32_t enterMask);
    // The names the platform layer's moves use for the two above.
    static bool DeleteFolderTree(const GPathName& path, int32_t removeMask, int32_t enterMask) {
        return DeleteFolder(path, removeMask, enterMask);
    }
    static bool CleanFolder(const GPathName& folder, int32_t removeMask, int32_t enterMask) {
        return DeleteContents(folder, removeMask, enterMask);
    }
    static void MoveToTrash(const GPathName& path);
    static void MoveFolderToTrash(const GPathName& path);
    static bool MoveToTrashNoThrow(const GPathName& path);

    // Moving, renaming, copying.
    static void MoveFile(const GPathName& file, const GPathName& folder, GPathName& newPath, bool overwrite);
    static void MoveFile(const GPathName& file, const GPathName& folder, bool overwrite);
    static void MoveFolder(const GPathName& folder, const GPathName& intoFolder, GPathName& newPath,
                           bool overwrite);
    // path becomes the renamed item's path.
    static void RenameFile(GPathName& path, const GString& newName, const GFileType* type = nullptr,
                           bool setExtension = false);
    static void RenameFolder(GPathName& path, const GString& newName);
    // Copies a file (the item behind an alias) into a folder.
    static void CopyFile(const GPathName& file, const GPathName& folder, GPathName& newPath, bool overwrite);
    static void Copy(const GPathName& from, const GPathName& to, bool overwrite, bool resolveLinks);
    // Makes intoFolder + the folder's name and copies everything into it,
    // then dates, access rights and the lock. An existing target without
    // overwrite throws 40065 and copies nothing.
    static void CopyFolder(const GPathName& folder, const GPathName& intoFolder, GPathName& newPath,
                           bool overwrite);
    // Copies the contents of one folder into another; files already there
    // are kept unless overwrite. Dates and rights are not copied.
    static void CopyFolderContents(const GPathName& from, const GPathName& to, bool overwrite);
    static bool ReplaceItem(const GPathName& item, const GPathName& replacement);

    // Dates.
    static void GetCreationDate(const GPathName& path, GDateValue& date);
    static void SetCreationDate(const GPathName& path, const GDateValue& date);
    static void GetModificationDate(const GPathName& path, GDateValue& date);
    // The same date from one status call (links followed); false when the
    // item cannot be reached. For checks that run over many items.
    static bool GetModificationDateNoThrow(const GPathName& path, GDateValue& date);
    static void SetModificationDate(const GPathName& path, const GDateValue& date);
    static void CopyDates(const GPathName& from, const GPathName& to);
    // For every item below from, to the item of the same relative path below
    // to; the two top folders are left alone.
    static void CopyDatesRecursively(const GPathName& from, const GPathName& to);
    static void CopyDatesRecursive(const GPathName& from, const GPathName& to) {
        CopyDatesRecursively(from, to);
    }

    // Rights: who is 1 owner, 2 group, 4 others, 8 the calling process. The
    // plain forms work on the item behind links, the Direct forms on the path
    // itself.
    static void GetAccessRights(const GPathName& path, int32_t who, bool& read, bool& write, bool& execute);
    static void SetAccessRights(const GPathName& path, int32_t who, bool read, bool write, bool execute);
    static void GetAccessRightsDirect(const GPathName& path, int32_t who, bool& read, bool& write,
                                      bool& execute);
    static void SetAccessRightsDirect(const GPathName& path, int32_t who, bool read, bool write,
                                      bool execute);
    static void CopyAccessRights(const GPathName& from, const GPathName& to);
    static void CopyAccessRightsDirect(const GPathName& from, const GPathName& to);
    static void CopyAccessRightsRecursively(const GPathName& from, const GPathName& to);
    static void CopyPermissions(const GPathName& from, const GPathName& to) { CopyAccessRights(from, to); }
    static void CopyPermissionsNoResolve(const GPathName& from, const GPathName& to) {
        CopyAccessRightsDirect(from, to);
    }
    static void CopyPermissionsRecursive(const GPathName& from, const GPathName& to) {
        CopyAccessRightsRecursively(from, to);
    }
    // False when locked, else whether the calling process may write.
    static bool IsWritable(const GPathName& path);
    // Test seam: a check that gets the last word on what the calling process
    // may do (GetAccessRights for who 8, IsWritable). It receives the path,
    // the right asked for (4 read, 2 write, 1 execute) and the system's
    // answer. Tests of refused rights use it, since root passes every
    // permission check; null restores the system's answer.
    using AccessCheck = bool (*)(const GPathName& path, int32_t right, bool systemAnswer);
    static void SetAccessCheck(AccessCheck check);
    static void SetWritable(const GPathName& path, bool writable);
    // Locked, on a read-only volume, or locked by another process.
    static bool IsReadOnly(const GPathName& path);
    // 2 locked, 4 on a read-only volume, 1 neither.
    static int32_t GetLockState(const GPathName& path);
    static int32_t GetLockStateDirect(const GPathName& path);
    static void SetLocked(const GPathName& path, bool locked);
    static void SetLockedDirect(const GPathName& path, bool locked);
    static void GetOwner(const GPathName& path, uint32_t& userID, uint32_t& groupID);
    static void SetOwner(const GPathName& path, uint32_t userID, uint32_t groupID);
    static bool IsOwnedByCurrentUser(const GPathName& path);
    static bool IsOwnedByCurrentUserDirect(const GPathName& path);
    // The file-type record of the file (never null).
    static const GFileType* GetMacFileInfo(const GPathName& path);
    static void SetMacFileInfo(GPathName& path, const GFileType* type, bool setExtension);
    // True when a link was met on the path; target is the resolved path.
    static bool ResolveAlias(const GPathName& path, GPathName& target);
    // As ResolveAlias, but false instead of an error when the target cannot
    // be reached.
    static bool ResolveAliasLenient(const GPathName& path, GPathName& target);

    // Bundles, folders and places.
    // The nearest enclosing application bundle (40061) or framework (40062).
    static void GetPackageRoot(const GPathName& path, GPathName& root);
    static void GetFrameworkRoot(const GPathName& path, GPathName& root);
    static void GetBundleExecutable(const GPathName& bundle, GPathName& executable);
    static void GetApplicationPath(GPathName& out);
    static void GetLibraryPath(GPathName& out);
    static void GetResourcesFolder(GPathName& out);
    static void GetCurrentFolder(GPathName& out);
    static void GetTrashFolder(GPathName& out);
    static void GetHomeFolder(GPathName& out);
    static void GetDocumentsFolder(GPathName& out);
    static void GetApplicationsFolder(GPathName& out);
    static void GetDesktopFolder(GPathName& out);
    static void GetSharedApplicationSupportFolder(GPathName& out);
    static void GetSystemFolder(GPathName& out);
    static void GetTempFolder(GPathName& out);
    static void GetSharedPreferencesFolder(GPathName& out);
    static void GetUserPreferencesFolder(GPathName& out);
    // "OrvantaDebug" in "/tmp".
    static void GetDebugFolder(GPathName& out);

    // The special-folder table: a copy of the folder of the id, computed and
    // cached on first use; an id without a rule gives the empty path, cached
    // like the others. Throws 40010 when even the computation gives no
    // table entry. The table is not locked: set folders during start-up,
    // before other threads use them.
    static GPathName GetSpecialFolder(int32_t id);
    // Stores or replaces the folder of an id (test folders, the host's own).
    static void SetSpecialFolder(int32_t id, const GPathName& path);
    static void RemoveSpecialFolder(int32_t id);
    // Empties the table; the base library's stop calls it.
    static void ClearSpecialFolders();
};
