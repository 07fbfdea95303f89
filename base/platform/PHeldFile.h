#pragma once

// A private file held open, so that a name can be asked whether it still
// leads to that very file (its device and inode), whatever was renamed or
// linked into its place meanwhile. Only a private file is held: a regular
// file, reached without following a final link, owned by the current user,
// that group and others may not touch. Native paths are UTF-8 C strings.
// One thread at a time.
class PHeldFile {
public:
    PHeldFile() = default;
    // Lets the file go; the file stays.
    ~PHeldFile();
    PHeldFile(const PHeldFile&) = delete;
    PHeldFile& operator=(const PHeldFile&) = delete;

    // Holds the file of nativePath instead of the one held so far; false,
    // and the one held so far kept, when that is no private file.
    bool Hold(const char* nativePath);
    bool IsHeld() const { return descriptor >= 0; }
    // Whether nativePath names the held file (a link there does not).
    bool IsAt(const char* nativePath) const;
    // Removes the item of nativePath when it is the held file, which stays
    // held; whether it did.
    bool RemoveIfAt(const char* nativePath);
    void Release();

private:
    int descriptor = -1;
};
