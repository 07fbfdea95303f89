#pragma once

#include <cstdint>
#include <string>

// The Finder info and resource fork of a file, as the Mac File Manager hands
// them out. On this system they are the extended attributes
// "user.com.apple.FinderInfo" (32 bytes, big-endian on disk) and
// "user.com.apple.ResourceFork". Paths are native UTF-8 bytes; links are
// followed. Nothing throws: failures answer false.
class PMacForkImp {
public:
    // The 16 bytes of file Finder info and 16 of extended Finder info in the
    // host's order, field by field. A file without Finder info gives zeros
    // and true; false when the item cannot be reached.
    static bool GetFinderInfo(const std::string& path, uint8_t info[32]);
    static bool SetFinderInfo(const std::string& path, const uint8_t info[32]);
    // Reverses each multi-byte field of the two Finder info records (type,
    // creator, flags, locations, ..., put-away folder id) in place, between
    // big-endian and the host's order. Only the fields wholly inside size
    // bytes are touched.
    static void SwapFinderInfo(uint8_t* info, size_t size);
    // Size of a named extended attribute (following links); -1 when absent.
    static int64_t AttributeSize(const std::string& path, const char* name);
};

// One open resource fork. Reads see the fork as it was opened; writes are
// kept and stored when the fork is closed (an empty fork removes the
// attribute).
class PMacResourceFork {
public:
    PMacResourceFork() = default;
    ~PMacResourceFork() { Close(); }
    PMacResourceFork(const PMacResourceFork&) = delete;
    PMacResourceFork& operator=(const PMacResourceFork&) = delete;

    // False when the file cannot be reached (or, for writing, is no regular
    // file).
    bool Open(const std::string& path, bool forWriting);
    // An empty fork of no file that takes writes and stores nothing, for
    // callers that only collect the bytes.
    void OpenDetached();
    bool IsOpen() const { return open; }
    int64_t Size() const { return static_cast<int64_t>(data.size()); }
    // Up to count bytes from offset; 0 at the end.
    int64_t Read(int64_t offset, void* buffer, int64_t count) const;
    bool Write(int64_t offset, const void* bytes, int64_t count);
    // Stores what was written; false when that failed.
    bool Close();

private:
    std::string path;
    std::string data;
    bool open = false;
    bool writing = false;
    bool changed = false;
};
