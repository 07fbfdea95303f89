#pragma once

#include <cstdint>

class GString;

// The platform base of every path value: how volumes are named.
//
// The device-independent form of PDF file specifications starts an absolute
// path with its volume's name: '/Root/home/x' for '/home/x' on the start-up
// volume, '/Backup/a' for '/Volumes/Backup/a'. A ':' in a POSIX name stands
// for a '/' in the volume-relative name and is written "\/" there.
//
// Linux has no "/Volumes" and no volume names. Unless the file-system layer
// installs its own queries (SetVolumeQueries), the start-up volume "/" is
// named kStartupVolumeName and every other volume name stands for the folder
// "/Volumes/" + name. Nothing here asks the system each time or keeps state.
class PMacPathNameImpBase {
public:
    // The name of the start-up volume "/": "Root".
    static const char* const kStartupVolumeName;

    // The two questions the conversions ask about volumes. The first names
    // the volume mounted at a folder, the second finds the folder of a
    // mounted volume of exactly that name; each answers false when it
    // cannot, and the conversions then fall back as described below.
    using VolumeNameQuery = bool (*)(const GString& mountFolder, GString& name);
    using MountedVolumeQuery = bool (*)(const GString& name, GString& mountFolder);
    // Installs both queries process-wide; null restores the built-in ones.
    static void SetVolumeQueries(VolumeNameQuery volumeName, MountedVolumeQuery mountedVolume);

    virtual ~PMacPathNameImpBase();

    // The path text, and storing a text without normalising it; the path
    // value implements both.
    virtual const GString& GetPathString() const = 0;
    virtual void SetPathStringRaw(const GString& text) = 0;

    // The system-call form is the POSIX form: both copy.
    virtual void PosixToNative(const GString& in, GString& out) const;
    virtual void NativeToPosix(const GString& in, GString& out) const;
    static void ToPosixString(const GString& in, GString& out);
    static void FromPosixString(const GString& in, GString& out);

    // POSIX text to the device-independent form: "./" for the empty text,
    // "../" for "..", other relative texts unchanged; an absolute text loses
    // its volume prefix and gains "/" + the volume's name; then every ':'
    // becomes "\/".
    static void PosixToFileSpec(const GString& in, GString& out);
    // Back: "\/" becomes ':'; '/Name/rest' becomes the mount folder of Name
    // followed by '/rest' (by 'rest' when that folder is "/"). Not normalised.
    static void FileSpecToPosix(const GString& in, GString& out);

    // Length in UTF-16 units of the volume prefix: 0 for relative or empty
    // texts, 1 ("/") for a text that does not start with "/Volumes/" + a
    // name, else up to the '/' after the name.
    static int32_t VolumePrefixLength(const GString& text);
    static int32_t GetVolumePrefixLength(const GString& text) { return VolumePrefixLength(text); }
    int32_t GetVolumePrefixLength() const;

    // The name of the volume mounted at a folder; when it cannot be read,
    // the folder's last component with every ':' made '/'. Empty for an
    // empty text.
    static GString MountPointToVolumeName(const GString& mountPoint);
    static GString GetVolumeName(const GString& mountFolder);
    // The volume name of this path's own volume prefix.
    GString GetVolumeName() const;
    // The folder of the mounted volume of that name; when none is mounted,
    // "/Volumes/" + the name with every '/' made ':'. Empty for an empty name.
    static GString VolumeNameToMountPoint(const GString& name);
    static GString GetMountFolder(const GString& name);

    // Case-insensitive equality of the two texts (lower-cased unit by unit,
    // not normalised).
    bool IsEqual(const PMacPathNameImpBase& other) const;

protected:
    constexpr PMacPathNameImpBase() = default;
    PMacPathNameImpBase(const PMacPathNameImpBase&) = default;
    PMacPathNameImpBase& operator=(const PMacPathNameImpBase&) = default;
};
