#pragma once

#include <cstdint>
#include <memory>

class GPathName;

// A lock on a lock file, held against other processes. Modes: 1 shared,
// 2 exclusive; 0 is none.
class GLockFileImp {
public:
    enum : int32_t { kUnlocked = 0, kShared = 1, kExclusive = 2 };

    virtual ~GLockFileImp() = default;
    // One attempt that does not wait: true when the mode is now held; false
    // when another process holds a conflicting lock, or this object already
    // holds a lock. Throws GSimpleException 40092 when the lock file cannot
    // be opened or made.
    virtual bool Lock(int32_t mode) = 0;
    virtual void Unlock() = 0;
    // This object holds exactly that mode.
    virtual bool IsLocked(int32_t mode) const = 0;
    virtual const GPathName& GetPath() const = 0;
};

// The scoped holder of a lock file: takes the lock when made, optionally
// waiting for it in steps of 150 ms with no time limit, and lets it go at the
// end of its scope. The lock belongs to the process: threads of one process
// share it, holders nest inside each other on the same file without waiting
// on themselves, and a lock dies with its process.
class GLockFile {
public:
    static constexpr uint32_t kPollMilliseconds = 150;

    GLockFile(const GPathName& path, int32_t mode, bool wait);
    ~GLockFile();
    GLockFile(const GLockFile&) = delete;
    GLockFile& operator=(const GLockFile&) = delete;

    void Unlock();
    bool IsLocked() const { return locked; }
    // Deletes the lock file; GSimpleException 40093 while this holder holds
    // it. A file already gone is no error.
    void RemoveLockFile();

private:
    bool locked;
    std::unique_ptr<GLockFileImp> implementation;
};
