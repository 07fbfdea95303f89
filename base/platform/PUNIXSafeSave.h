#pragma once

#include <cstddef>
#include <functional>
#include <string>

class GBuffer;

// Writing a file whole or not at all, and making a new file exclusively:
// the one way the library writes a file.
//
// A save keeps what its target is. A regular file (or none) is replaced by
// a private sibling file, written, closed and renamed over it, so that a
// reader sees the old bytes or the new ones. A symbolic link stands for the
// file it leads to (through any chain of links): that file is replaced, or
// made when missing, and the link stays. A device, a pipe or a socket is
// never renamed over: the new bytes are gathered in a private file in the
// temporary folder first and then written into the target, so that a
// producer that fails writes nothing there; a failing write or flush of the
// target fails the save. A folder target fails. Missing folders are made
// only when the caller asks.
//
// Unless the caller chooses otherwise (Sync), a file that replaces an
// existing one has its data synced before the rename (write-back started
// every few megabytes on the way), so that after a crash the target holds
// the old bytes or the new ones; a new file is not. The folder is not
// synced.
//
// Native paths are the system-call form (UTF-8). The calls that answer a
// Failure throw nothing.
namespace PUNIXSafeSave {

// Why a save failed: the error number and the system call that gave it
// ("open", "write", "rename", ...). Empty (error 0) when nothing failed, so
// that it reads as a condition: if (Failure failure = save.Write(...)).
struct Failure {
    int error = 0;
    const char* operation = "";

    Failure() = default;
    Failure(int number, const char* call) : error(number), operation(call) {}
    explicit operator bool() const { return error != 0; }
    // The call and the system's text, "write: No space left on device";
    // empty when nothing failed.
    std::string Text() const;
};

enum class Sync {
    kNever,     // nothing is synced
    kReplaced,  // the data of a file that replaces one
    kAlways,    // the data of every file put in place
};

struct Options {
    // Folders missing above the target are made (0777 less the umask).
    bool makeFolders = false;
    Sync sync = Sync::kReplaced;
    // A replaced file's permission bits pass to its replacement.
    bool keepMode = true;
    // The permission bits of a new file, less the umask.
    unsigned newFileMode = 0600;
};

// One save being made: Start stages a private file, the bytes go to it
// (through Write, or by name through StagedPath for writers that open files
// themselves, never both), and Commit puts it in place. Destroyed without a
// Commit, or after a failed one, it removes the staged file and leaves the
// target as it was. Adopt takes a file the caller wrote instead, wherever it
// lies (one on another file system than the final target is copied beside
// that first): it is gone once committed and stays after a failure. One
// thread at a time.
class Replacement {
public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    Failure Start(const std::string& nativeTarget, const Options& options);
    Failure Adopt(const std::string& nativeTarget, const std::string& nativeFile, const Options& options);
    // The staged file's native path; empty before Start.
    const std::string& StagedPath() const { return staged; }
    // Appends to the staged file.
    Failure Write(const char* bytes, size_t length);
    // The data is synced before it is put in place, whatever the target.
    void SyncAlways() { synced = !through; }
    Failure Commit();
    void Discard();

private:
    // The final target, what it is, and its folder when it is to be made.
    Failure Prepare(const std::string& nativeTarget, const Options& options);
    void StartWriteBack();
    // The staged file went into the target: it goes.
    void Consumed();

    Options options;
    std::string target;  // the final target, links resolved
    std::string staged;
    int descriptor = -1;
    bool replaces = false;
    bool through = false;
    bool adopted = false;
    bool synced = false;
    unsigned oldMode = 0;
    long long size = 0;
    long long startedTo = 0;
};

// Appending to a file in place so that a process killed at any moment (or a
// crash, when synced) leaves it as it was or with the whole of what was
// appended: the file keeps its identity (inode, links, locks held on it) and
// a successful append its bytes. Before the first byte goes in, a journal
// beside the file (".Orv_Append_<device>-<inode>", private, synced) records
// the old and the new length; it is held under a lock of its own open file
// description while the append runs, and removed once the appended bytes are
// on the disk. A journal whose lock is free belongs to an append that never
// finished: the next Open of the file, UndoInterruptedAppend, or a sweep of
// its folder (PStagedFiles::Sweep) cuts the file back to the old length,
// unless it has meanwhile become something other than the journal tells, and
// then removes the journal. Destroyed without a Commit, or after a failed
// one, an append cuts the file back itself. One thread at a time.
class Append {
public:
    Append() = default;
    ~Append();
    Append(const Append&) = delete;
    Append& operator=(const Append&) = delete;

    // Opens the regular file to append to (never through a final link),
    // undoing an interrupted append of it first; an open that fails is told
    // by the operation "open".
    Failure Open(const std::string& nativeTarget, const Options& options);
    long long OldSize() const { return oldSize; }
    // Records that length bytes will follow.
    Failure Begin(long long length);
    Failure Write(const char* bytes, size_t length);
    // The appended bytes go to the disk (unless options.sync is kNever), and
    // the journal goes.
    Failure Commit();
    void Discard();

private:
    Failure WriteJournal(const std::string& text);
    void DropJournal();

    Options options;
    std::string target;
    std::string journal;
    int descriptor = -1;
    int journalDescriptor = -1;
    long long oldSize = 0;
    long long expected = 0;
    long long size = 0;
};

// Whether name is that of an append's journal.
bool IsAppendJournal(const std::string& name);
// Undoes the append the journal records when no live append holds it, and
// removes the journal; nothing when it is held or gone. A file that cannot
// be written keeps the journal for one that can.
Failure UndoInterruptedAppend(const std::string& nativeJournal);
// The same for the journal of the file, if it has one.
Failure UndoInterruptedAppendOf(const std::string& nativeTarget);

// Puts a file that the caller wrote in the place of the target as a save
// does (Adopt and Commit). A replacement that is not a regular file, or a
// folder target, is renamed as it stands.
Failure ReplaceWith(const std::string& nativeTarget, const std::string& nativeReplacement,
                    const Options& options);

// Makes a file that must not exist yet (a link in its place counts as
// existing and is never followed) with exactly the permission bits of mode,
// and writes the bytes into it. On failure nothing stays; EEXIST tells that
// the name is taken.
Failure CreateExclusive(const std::string& nativePath, unsigned mode, const char* bytes = nullptr,
                        size_t length = 0);

// The save in one call, for the base library: failures throw
// PUNIXSystemException with the target untouched, its text the failure's
// (the call and the system's text).
void WriteFile(const GBuffer& nativePath, const GBuffer& bytes, const Options& options = Options());
// The same with the bytes handed over in pieces: produce gets a writer of
// pieces and is run once; whatever it throws passes on, the target
// untouched.
using PieceWriter = std::function<void(const char* bytes, size_t length)>;
void WriteFile(const GBuffer& nativePath, const std::function<void(const PieceWriter&)>& produce,
               const Options& options = Options());

// Test seam: called with each disk step as it happens ("write-back" for an
// early start of write-back, "sync" once the data is on the disk,
// "rename", "through" once the bytes are written into a device or pipe;
// for an append "journal staged" once its journal is written under a staged
// name, "journal" once it is in place, "append" after each
// write into the file, "appended" once the bytes are on the disk, "journal
// removed" at the end).
// Null (the default) turns it off.
using StepTrace = void (*)(const char* step);
void SetStepTrace(StepTrace trace);
// Test seam: an append writes at most this many bytes a call (0, the
// default, for no bound), so that a trace sees it part-way.
void SetAppendPiece(size_t bytes);

}  // namespace PUNIXSafeSave
