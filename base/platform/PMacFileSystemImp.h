#pragma once

#include <cstdint>
#include <string>

class GDateValue;
class GFileType;
class GPathName;
class GString;
template <class T>
class GArray;

// The platform half of the file-system facade: static operations on absolute
// paths, each working on the real item behind any aliases along the path.
//
// Results are reported as classic Mac File Manager codes (kNoErr, kFnfErr ...)
// where an operation returns one, and as the base library's exceptions
// otherwise: a Mac code through ThrowMacError (40000 to 40051, -5000 as 40064),
// a path that cannot be handed to the system as GCustomException 40004, a
// failed system call as GCustomException 40275 with the system's text. Every
// public operation names its path (or, for two items, "Moving %1 to %2" and the
// like) in an exception context while it runs.
//
// On this system:
// - an alias is a symbolic link;
// - Finder info is the 32-byte extended attribute "user.com.apple.FinderInfo"
//   (type in bytes 0-3, creator in 4-7, Finder flags in 8-9) and the resource
//   fork the attribute "user.com.apple.ResourceFork", as Linux file servers
//   keep them; both travel with copies;
// - the locked flag is the immutable attribute, which only a privileged
//   process may change (otherwise the change fails with 40275);
// - creation dates are birth times, read where the file system records them
//   (else the modification time) and never settable;
// - a volume is one device number; volumes are read from the mount table;
// - names reach the system as the bytes they arrive in, never re-normalised.
//
// New files and folders get modes 0666 and 0777 less the umask; existing items
// are never re-permissioned. Private items (temporary, lock, preference and
// trace files) are 0600 in 0700 folders. Files are created exclusively and
// never through a symbolic link in the last component.
class PMacFileSystemImp {
public:
    // Mac result codes the operations produce or map.
    enum : int16_t {
        kNoErr = 0,
        kDskFulErr = -34,
        kNsvErr = -35,
        kIoErr = -36,
        kBdNamErr = -37,
        kTmfoErr = -42,
        kFnfErr = -43,
        kWPrErr = -44,
        kFLckdErr = -45,
        kFBsyErr = -47,
        kDupFNErr = -48,
        kPermErr = -54,
        kDirNFErr = -120,
        kBadMovErr = -122,
        kNotAFileErr = -1302,
        kNotAFolderErr = -1407,
        kAccessDenied = -5000,
    };

    // Lock states (GetLockState).
    enum : int32_t { kUnlocked = 1, kLocked = 2, kOnReadOnlyVolume = 4 };
    // Classes of the rights operations; kCurrentProcess stands for the one
    // class the calling process falls in.
    enum : int32_t { kOwner = 1, kGroup = 2, kOthers = 4, kCurrentProcess = 8 };
    // Volume kinds (GetVolumeKind).
    enum : int32_t { kInternalVolume = 0, kLocalVolume = 1, kNetworkVolume = 2, kRemovableVolume = 5 };
    // Domains and folder kinds of GetStandardFolder.
    enum : int32_t { kUserDomain = 1, kLocalDomain = 2 };
    enum : int32_t {
        kHomeFolder = 1,
        kDocumentsFolder = 2,
        kApplicationsFolder = 3,
        kPreferencesFolder = 4,
        kApplicationSupportFolder = 5,
        kSystemFolder = 6,
        kTemporaryFolder = 7,
        kDesktopFolder = 8,
        kTrashFolder = 9,
    };

    // --- Result codes, resolution, existence -------------------------------

    // Returns for kNoErr; otherwise throws GSimpleException with the message
    // code of the Mac code (-33 ... -1424 as 40000 ... 40051, -5000 as 40064),
    // or GException 2450 for a code without one.
    static void ThrowMacError(int32_t code);
    // The message code ThrowMacError throws for a Mac code; 2450 when none.
    static int32_t MessageCodeOf(int32_t code);
    // The Mac code that stands for a system error number; fallback when the
    // number has none.
    static int16_t MacCodeFromErrno(int errorNumber, int16_t fallback);
    // Throws GCustomException 40275 with the system's text for the number.
    [[noreturn]] static void ThrowSystemError(int errorNumber);

    // Follows the aliases met along the path's components. kNoErr when the
    // resolved item exists (resolved set); kFnfErr when an alias cannot be
    // resolved (also for the empty path), or when the resolved item does not
    // exist but the path's own item does; kAccessDenied when neither exists;
    // kBdNamErr when the path cannot be handed to the system.
    static int16_t ResolvePath(const GPathName& path, GPathName& resolved, bool* wasAlias = nullptr);
    // True for an existing folder; false for kAccessDenied, kFnfErr and
    // kNsvErr; other codes are thrown.
    static bool FolderExists(const GPathName& path);
    // True for an existing item that is not a folder, and for a path whose
    // own item exists while its alias target does not.
    static bool FileExists(const GPathName& path);

    // --- Creation ----------------------------------------------------------

    // Creates the file empty (and its folder when missing). True when made
    // now; false for an existing file; an existing folder throws 40015.
    static bool CreateFile(const GPathName& path);
    // CreateFile after giving the path the record's extension (with
    // addExtension), then writes the record's type and creator.
    static bool CreateFileWithType(GPathName& path, const GFileType* record, bool addExtension);
    // Creates the folder and any missing parents. True when made now; false
    // for an existing folder and for "/"; an existing file throws 40015.
    static bool CreateFolder(const GPathName& path);
    // True when the parent folder exists, else CreateFolder of it.
    static bool EnsureParentFolder(const GPathName& path);
    // CreateFile and CreateFolder for the process's private items: the file
    // gets mode 0600 (made exclusively, so a shared folder such as /tmp is
    // safe for it) and missing folders 0700. An existing folder at the path
    // of CreatePrivateFolder must be a real folder owned by the effective
    // user that neither group nor others may write, else 40064 is thrown.
    static bool CreatePrivateFile(const GPathName& path);
    static bool CreatePrivateFolder(const GPathName& path);
    // A number below range (any 32-bit value when range is 0) from the
    // system's random source, for unique names that cannot be guessed.
    static uint32_t RandomNumber(uint32_t range);

    // --- Deletion ----------------------------------------------------------

    // A file (or alias) is deleted as DeleteFile; a folder throws 40032; a
    // missing item answers false.
    static bool Delete(const GPathName& path);
    // Removes the item, unlocking it first; false when it vanished meanwhile.
    // A failure locks it again and throws (40064 for a refused removal).
    static bool DeleteFile(const GPathName& path);
    // Removes the folder with its contents (an alias only as the alias). False
    // when absent or when the removal is refused; a file throws 40044.
    static bool DeleteFolder(const GPathName& path);
    // Moves the item to the user's trash (the freedesktop layout under
    // $XDG_DATA_HOME/Trash, or a volume's own ".Trash-<uid>").
    static void MoveToTrash(const GPathName& path);

    // --- Locked flag, aliases, hidden items --------------------------------

    // The immutable attribute of the item itself (a link is never locked).
    static bool IsLocked(const GPathName& path);
    static void SetLocked(const GPathName& path, bool locked);
    // SetLocked on the resolved item.
    static void SetLockedResolved(const GPathName& path, bool locked);
    static bool IsOnReadOnlyVolume(const GPathName& path);
    // The item itself is an alias (a symbolic link); false when missing.
    static bool IsAlias(const GPathName& path);
    static bool IsAliasFile(const GPathName& path);
    // ResolvePath, throwing every non-zero code; true when an alias was met.
    static bool ResolveAlias(const GPathName& path, GPathName& resolved);
    // The same, but false instead of 40010 when the target is missing.
    static bool ResolveAliasLenient(const GPathName& path, GPathName& resolved);
    // The name starts with '.', or the Finder's invisible flag is set.
    static bool IsHidden(const GPathName& path);
    // Sets or clears the Finder's invisible flag (a dot name stays hidden).
    static void SetHidden(const GPathName& path, bool hidden);

    // --- Moving, copying, renaming, links ----------------------------------

    // Moves the file into the folder (made when missing); newPath is the
    // target. An existing target is removed with overwrite, else 40015. A
    // move the system refuses (another volume) copies and deletes instead.
    // A locked source leaves the target locked. An item moved onto itself
    // stays as it is; a folder moved into its own tree throws 40026.
    static void MoveFile(const GPathName& source, const GPathName& folder, GPathName& newPath,
                         bool overwrite);
    static void MoveFolder(const GPathName& source, const GPathName& folder, GPathName& newPath,
                           bool overwrite);
    // Copies the file (resolved with resolveSource) into the folder with its
    // dates, permissions, Finder info and resource fork; an existing target
    // file is deleted with overwrite (unless it is the source itself), else
    // 40015.
    static void CopyFile(const GPathName& source, const GPathName& folder, GPathName& newPath, bool overwrite,
                         bool resolveSource);
    // Copies an item to a destination path. Without followLinks a symbolic
    // link is recreated as a link with the same text; with it the link's
    // target is copied, and an existing destination link is written through.
    // The copy is left writable for the process.
    static void Copy(const GPathName& source, const GPathName& destination, bool overwrite, bool followLinks);
    // Copies a file, folder tree or link to a destination that must not
    // exist, keeping modification dates, modes and extended attributes. The
    // copy is not locked. A copy that fails leaves nothing behind.
    static void CopyItemWithDates(const GPathName& source, const GPathName& destination);
    // Where the link leads (relative texts taken against its folder); the
    // path itself when it is no link.
    static GPathName GetLinkTarget(const GPathName& path);
    // The link's text as stored; empty when it cannot be read.
    static void ReadLink(const GPathName& path, GPathName& target);
    // A symbolic link holding text; 40015 when the link path exists, a failed
    // system call throws PUNIXSystemException.
    static void CreateSymbolicLink(const GPathName& link, const GPathName& text);
    // The alias of this system: a symbolic link to target; 40015 when the
    // alias path exists. options are not used here.
    static void CreateAlias(const GPathName& alias, const GPathName& target, int32_t options);
    // Renames in place (newName is one name, no '/'); path becomes the new
    // path. With addExtension the record's extension is given; with a record
    // its type and creator are written. A missing item throws 40010.
    static void RenameFile(GPathName& path, const GString& newName, const GFileType* record,
                           bool addExtension);
    static void RenameFolder(GPathName& path, const GString& newName);
    // Puts replacement in the place of item in one step; afterwards the
    // replacement's name is gone. A refusal of the system throws 40275.
    static bool ReplaceItem(const GPathName& item, const GPathName& replacement);
    // The system's move without replacing: kNoErr when the item arrived,
    // kBadMovErr otherwise (kBdNamErr for a path that cannot be handed over).
    static int16_t MoveItemChecked(const GPathName& source, const GPathName& destination);
    static bool MoveItem(const GPathName& source, const GPathName& destination);
    // The same move, throwing 40275 with the system's text on failure.
    static void MoveItemByURL(const GPathName& source, const GPathName& destination);
    // The permission bits of the source (resolved, or the items themselves).
    static void CopyPermissions(const GPathName& source, const GPathName& destination);
    static void CopyPermissionsNoResolve(const GPathName& source, const GPathName& destination);
    // The label colour and custom-icon flag of the Finder info.
    static void CopyFinderInfo(const GPathName& source, const GPathName& destination);

    // --- Locks and rights --------------------------------------------------

    // kLocked, else kOnReadOnlyVolume, else kUnlocked; the Direct form looks
    // at the item itself.
    static int32_t GetLockState(const GPathName& path);
    static int32_t GetLockStateDirect(const GPathName& path);
    // Locked, on a read-only volume, or locked by another process (a POSIX
    // record lock).
    static bool IsReadOnly(const GPathName& path);
    static void SetWritable(const GPathName& path, bool writable);
    // The rights of one class (1, 2, 4) from the permission bits, or with 8
    // those the calling process has; other values give none. Null outputs
    // are not read.
    static void GetAccessRights(const GPathName& path, int32_t who, bool* read, bool* write, bool* execute);
    static void GetAccessRightsDirect(const GPathName& path, int32_t who, bool* read, bool* write,
                                      bool* execute);
    // Sets the three bits of each chosen class, keeping all other bits.
    static void SetAccessRights(const GPathName& path, int32_t who, bool read, bool write, bool execute);
    static void SetAccessRightsDirect(const GPathName& path, int32_t who, bool read, bool write,
                                      bool execute);
    // Mode bits 07777 of the item itself.
    static uint16_t GetPosixPermissions(const GPathName& path);
    static void SetPosixPermissions(const GPathName& path, uint16_t mode);
    // Owner ids of the resolved item.
    static void GetOwner(const GPathName& path, uint32_t& user, uint32_t& group);
    static void SetOwner(const GPathName& path, uint32_t user, uint32_t group);
    static bool IsOwnedByCurrentUser(const GPathName& path);
    static bool IsOwnedByCurrentUserDirect(const GPathName& path);

    // --- Dates -------------------------------------------------------------

    // The dates as UTC fields, shown in the machine's zone; 40278 when the
    // item does not exist.
    static void GetCreationDate(const GPathName& path, GDateValue& date);
    static void GetModificationDate(const GPathName& path, GDateValue& date);
    // One stat of the item, links followed; false when it fails.
    static bool TryGetModificationDate(const GPathName& path, GDateValue& date);
    // The value's fields read as UTC, so a date read and written back keeps
    // its instant. A creation date can only be "set" to the one it has;
    // any other throws 40275.
    static void SetCreationDate(const GPathName& path, const GDateValue& date);
    static void SetModificationDate(const GPathName& path, const GDateValue& date);

    // --- Mac file info -----------------------------------------------------

    // The file-type record of the item's creator and type codes, else of its
    // extension; never null.
    static const GFileType* GetMacFileInfo(const GPathName& path);
    // Writes the record's codes, or with rename first gives the file the
    // record's extension; a folder throws 40032.
    static void SetMacFileInfo(GPathName& path, const GFileType* record, bool rename);
    // The four-character codes, first byte most significant; 0 when the item
    // has none (folders never have).
    static void GetTypeAndCreator(const GPathName& path, uint32_t& creator, uint32_t& type);
    static void SetTypeAndCreator(const GPathName& path, uint32_t creator, uint32_t type);
    // The type the Finder gives a file it is copying ("brok", "bzy ".."bzy?").
    static bool IsBusy(const GPathName& path);

    // --- Identity and volumes ----------------------------------------------

    // Both exist and are one file system object (device and inode).
    static bool IsSameFile(const GPathName& a, const GPathName& b, bool byIdentity);
    // Network file systems are 2; a block device the kernel marks removable
    // (sysfs "removable" of the device or of the disk of its partition) 5;
    // anything else 1.
    static int32_t GetVolumeKind(const GPathName& path);
    // Test seam: the folder of the block devices by "major:minor" instead of
    // "/sys/dev/block"; empty restores it.
    static void SetBlockDeviceFolder(const std::string& folder);
    static bool IsOnSameVolume(const GPathName& a, const GPathName& b);
    // The mount folder of the first mounted volume of exactly that name.
    static bool FindVolumeByName(const GString& name, GString& mountFolder);
    // The name of the volume holding the path: the start-up volume "/" is
    // "Root", others are named after their mount folder's last component.
    static bool GetVolumeName(const GPathName& path, GString& name);
    // Makes path names ask this layer for volume names and mount folders (the
    // platform start does so); with false they use their built-in rules.
    static void InstallVolumeQueries(bool install);
    // URLs of the mounted network volumes ("smb://server/share", "nfs://...").
    static void GetRemountURLs(GArray<GString>& urls);

    // --- Special folders and bundles ---------------------------------------

    // User domain: $HOME, the XDG user folders, $XDG_CONFIG_HOME for
    // preferences, $XDG_DATA_HOME for application support and its Trash;
    // local domain: "/opt", "/etc/xdg", "/usr/local/share". Kind 6 is
    // "/System/", kind 7 $TMPDIR or "/tmp". Missing user folders are made
    // (0700) when create is set. 40276 for another domain, 40277 for another
    // kind, 40275 for a kind the domain has not.
    static void GetStandardFolder(int32_t domain, int32_t kind, GPathName& out, bool create);
    // "Contents/Resources" of an application bundle that holds the
    // executable, else the executable's folder + "Resources".
    static void GetResourcesFolder(GPathName& out);
    static void GetApplicationLocation(GPathName& out);
    // The file of the loaded image that holds this library.
    static void GetLibraryLocation(GPathName& out);
    static void GetCurrentFolder(GPathName& out);
    // The per-user private folder "OrvantaDebug" under $XDG_CACHE_HOME
    // (default ~/.cache), made 0700 when missing; 40064 when the folder
    // there is not the user's own private folder.
    static void GetDebugFolder(GPathName& out);
    static void GetTempFolder(GPathName& out);
    static bool IsBundle(const GPathName& path);
    static bool IsFramework(const GPathName& path);
    static bool IsPackage(const GPathName& path);
    // The nearest enclosing bundle or framework; 40061 or 40062 at the root.
    static void GetEnclosingBundle(const GPathName& path, GPathName& out);
    static void GetEnclosingFramework(const GPathName& path, GPathName& out);
    // The executable of a bundle ("Contents/MacOS/" + CFBundleExecutable, or
    // the bundle's name); 40010 when there is none.
    static void GetBundleExecutable(const GPathName& bundle, GPathName& out);
};
