#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/platform/PStagedFiles.h"
#include "base/platform/PUNIXSafeSave.h"
#include "base/platform/PUNIXSystemException.h"
#include "support/FileTestSupport.h"
#include "support/OwnMounts.h"
#include "support/SaveTargetSupport.h"
#include "support/SmallVolume.h"

namespace {

using filetest::Names;
using filetest::TempFolder;

std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

void Record(const char* step) { Steps().push_back(step); }

// Records the disk steps of the saves made while it lives.
class StepRecorder {
public:
    StepRecorder() {
        Steps().clear();
        PUNIXSafeSave::SetStepTrace(Record);
    }
    ~StepRecorder() { PUNIXSafeSave::SetStepTrace(nullptr); }
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    // The steps without the write-back starts, and how many of those came.
    std::vector<std::string> Main() const {
        std::vector<std::string> main;
        for (const std::string& step : Steps())
            if (step != "write-back") main.push_back(step);
        return main;
    }
    long WriteBacks() const { return std::count(Steps().begin(), Steps().end(), "write-back"); }
    // Every write-back start came before the sync.
    bool WriteBacksBeforeSync() const {
        auto sync = std::find(Steps().begin(), Steps().end(), "sync");
        return std::find(sync, Steps().end(), "write-back") == Steps().end();
    }
};

GBuffer NativePath(const std::string& path) { return GBuffer(path.data(), static_cast<int>(path.size())); }

// Writes size bytes of 'n' in pieces of a megabyte.
void WriteBig(const std::string& target, size_t size) {
    const std::string piece(1 << 20, 'n');
    PUNIXSafeSave::WriteFile(NativePath(target), [&](const PUNIXSafeSave::PieceWriter& write) {
        for (size_t done = 0; done < size; done += piece.size())
            write(piece.data(), std::min(piece.size(), size - done));
    });
}

TEST(PUNIXSafeSave, AReplacedFileIsSyncedBeforeTheRenameANewOneNot) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string target = folder.Native("out.pdf");
    const GBuffer small("small", 5);
    struct Case {
        const char* name;
        size_t size;  // 0: the small buffer
        std::vector<std::string> steps;
        bool writeBack;
    };
    const Case cases[] = {
        {"new small file", 0, {"rename"}, false},
        {"small file replaced", 0, {"sync", "rename"}, false},
        {"large file replaced", 20u << 20, {"sync", "rename"}, true},
    };
    for (const Case& c : cases) {
        StepRecorder recorder;
        if (c.size == 0)
            PUNIXSafeSave::WriteFile(NativePath(target), small);
        else
            WriteBig(target, c.size);
        EXPECT_EQ(recorder.Main(), c.steps) << c.name;
        EXPECT_EQ(recorder.WriteBacks() > 0, c.writeBack) << c.name;
        EXPECT_TRUE(recorder.WriteBacksBeforeSync()) << c.name;
        EXPECT_EQ(std::filesystem::file_size(target), c.size == 0 ? 5u : c.size) << c.name;
    }
    // A large new file is neither synced nor written back early.
    std::filesystem::remove(target);
    StepRecorder recorder;
    WriteBig(target, 20u << 20);
    EXPECT_EQ(recorder.Main(), std::vector<std::string>{"rename"});
    EXPECT_EQ(recorder.WriteBacks(), 0);
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"out.pdf"});
}

TEST(PUNIXSafeSave, AProducerThatFailsLateLeavesTheOldFileAndNoNewOne) {
    TempFolder folder;
    const std::string target = folder.Native("out.pdf");
    filetest::WriteFile(target, "old contents");
    StepRecorder recorder;
    const std::string piece(1 << 20, 'n');
    EXPECT_THROW(PUNIXSafeSave::WriteFile(NativePath(target),
                                          [&](const PUNIXSafeSave::PieceWriter& write) {
                                              // Past a write-back start, then the failure.
                                              for (int i = 0; i < 12; ++i) write(piece.data(), piece.size());
                                              throw std::runtime_error("producer failed");
                                          }),
                 std::runtime_error);
    EXPECT_GT(recorder.WriteBacks(), 0);
    EXPECT_TRUE(recorder.Main().empty());
    EXPECT_EQ(filetest::ReadFile(target), "old contents");
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"out.pdf"});
}

bool Saved(const std::string& target, const std::string& bytes,
           const PUNIXSafeSave::Options& options = PUNIXSafeSave::Options()) {
    try {
        PUNIXSafeSave::WriteFile(NativePath(target), GBuffer(bytes.data(), static_cast<int>(bytes.size())),
                                 options);
        return true;
    } catch (const GException&) {
        return false;
    }
}

TEST(PUNIXSafeSave, SavesWriteThroughPipesDevicesAndLinks) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    savetest::ExpectWritesThrough(folder.Native(),
                                  [](const std::string& path) { return Saved(path, "bytes"); });

    // Into a pipe the bytes go in one step once whole; a producer that fails
    // writes nothing there.
    savetest::Fifo fifo(folder.Native("pipe"));
    ASSERT_TRUE(fifo.Ok());
    {
        StepRecorder recorder;
        EXPECT_TRUE(Saved(fifo.path, "again"));
        EXPECT_EQ(recorder.Main(), std::vector<std::string>{"through"});
    }
    EXPECT_EQ(fifo.Drain(), "again");
    EXPECT_THROW(PUNIXSafeSave::WriteFile(NativePath(fifo.path),
                                          [](const PUNIXSafeSave::PieceWriter& write) {
                                              write("part", 4);
                                              throw std::runtime_error("producer failed");
                                          }),
                 std::runtime_error);
    EXPECT_EQ(fifo.Drain(), "");

    // A link that leads nowhere is written through too: its file is made.
    filetest::MakeLink("made", folder.Native("dangling"));
    EXPECT_TRUE(Saved(folder.Native("dangling"), "new"));
    EXPECT_TRUE(savetest::IsLink(folder.Native("dangling")));
    EXPECT_EQ(filetest::ReadFile(folder.Native("made")), "new");
    // A loop of links fails and changes nothing.
    filetest::MakeLink("loop2", folder.Native("loop1"));
    filetest::MakeLink("loop1", folder.Native("loop2"));
    EXPECT_FALSE(Saved(folder.Native("loop1"), "x"));
    EXPECT_TRUE(savetest::IsLink(folder.Native("loop1")));
}

TEST(PUNIXSafeSave, MissingFoldersAreMadeOnlyWhenAsked) {
    TempFolder folder;
    const std::string target = folder.Native("a/b/out.xml");
    EXPECT_FALSE(Saved(target, "x"));
    EXPECT_TRUE(Names(folder.Native()).empty());
    PUNIXSafeSave::Options options;
    options.makeFolders = true;
    EXPECT_TRUE(Saved(target, "x", options));
    EXPECT_EQ(filetest::ReadFile(target), "x");
}

// Writers that open files themselves write the staged file by its name.
TEST(PUNIXSafeSave, AStagedFileWrittenByNameIsPutInPlace) {
    TempFolder folder;
    const std::string target = folder.Native("out.zip");
    filetest::WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        PUNIXSafeSave::Replacement save;
        ASSERT_FALSE(save.Start(target, PUNIXSafeSave::Options()));
        std::ofstream(save.StagedPath()) << "by name";
        EXPECT_EQ(Names(folder.Native()).size(), 2u);
        EXPECT_FALSE(save.Commit());
    }
    EXPECT_EQ(filetest::ReadFile(target), "by name");
    EXPECT_EQ(filetest::ModeOf(target), 0640u);
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"out.zip"});
    {
        // Without a commit the staged file goes.
        PUNIXSafeSave::Replacement save;
        ASSERT_FALSE(save.Start(target, PUNIXSafeSave::Options()));
        std::ofstream(save.StagedPath()) << "dropped";
    }
    EXPECT_EQ(filetest::ReadFile(target), "by name");
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"out.zip"});

    // For a pipe the staged file lies in the temporary folder.
    savetest::Fifo fifo(folder.Native("pipe"));
    ASSERT_TRUE(fifo.Ok());
    PUNIXSafeSave::Replacement save;
    ASSERT_FALSE(save.Start(fifo.path, PUNIXSafeSave::Options()));
    EXPECT_NE(save.StagedPath().rfind(folder.Native(), 0), 0u) << save.StagedPath();
    std::ofstream(save.StagedPath()) << "piped";
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(fifo.Drain(), "piped");
    EXPECT_TRUE(savetest::IsFifo(fifo.path));
}

// A file the caller wrote takes the target's place the way a save does.
TEST(PUNIXSafeSave, ReplaceWithPutsAWrittenFileInPlace) {
    TempFolder folder;
    TempFolder work;
    PUNIXSafeSave::Options options;
    options.keepMode = false;
    savetest::ExpectWritesThrough(folder.Native(), [&](const std::string& path) {
        const std::string replacement = work.Native("new");
        filetest::WriteFile(replacement, "replaced");
        const int error = PUNIXSafeSave::ReplaceWith(path, replacement, options).error;
        // Gone afterwards, on success.
        EXPECT_EQ(filetest::Exists(replacement), error != 0);
        ::unlink(replacement.c_str());
        return error == 0;
    });

    // A link to a file on another file system: the bytes travel there.
    TempFolder other("/dev/shm", "replace");
    if (!other.IsValid()) GTEST_SKIP() << "needs /dev/shm";
    filetest::WriteFile(other.Native("real"), "old");
    filetest::MakeLink(other.Native("real"), work.Native("far"));
    filetest::WriteFile(work.Native("new"), "far away");
    EXPECT_FALSE(PUNIXSafeSave::ReplaceWith(work.Native("far"), work.Native("new"), options));
    EXPECT_EQ(filetest::ReadFile(other.Native("real")), "far away");
    EXPECT_TRUE(savetest::IsLink(work.Native("far")));
    EXPECT_EQ(Names(work.Native()), std::vector<std::string>{"far"});
    EXPECT_EQ(Names(other.Native()), std::vector<std::string>{"real"});
}

TEST(PUNIXSafeSave, CreateExclusiveMakesOnlyNewFiles) {
    TempFolder folder;
    const mode_t umask = ::umask(077);
    EXPECT_FALSE(PUNIXSafeSave::CreateExclusive(folder.Native("new"), 0640, "abc", 3));
    ::umask(umask);
    EXPECT_EQ(filetest::ReadFile(folder.Native("new")), "abc");
    // Exactly the bits asked for, whatever the umask.
    EXPECT_EQ(filetest::ModeOf(folder.Native("new")), 0640u);
    filetest::MakeLink("elsewhere", folder.Native("link"));
    struct Case {
        const char* name;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"an existing file", folder.Native("new"), EEXIST},
        {"a link, even one to nothing", folder.Native("link"), EEXIST},
        {"a missing folder", folder.Native("missing/file"), ENOENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PUNIXSafeSave::CreateExclusive(c.path, 0600, "x", 1).error, c.error) << c.name;
    EXPECT_EQ(filetest::ReadFile(folder.Native("new")), "abc");
    EXPECT_EQ(Names(folder.Native()), (std::vector<std::string>{"link", "new"}));
}

// What a failed save of a larger file over an old one gave: the failure of
// the steps, the text of the one-call save's exception, whether the old
// bytes (none when empty: no old file) and nothing else stayed.
std::string FailedSaveOver(const std::string& folder, const std::string& target, const std::string& old) {
    const std::string larger(64 << 10, 'n');
    std::string answer;
    {
        PUNIXSafeSave::Replacement save;
        PUNIXSafeSave::Failure failure = save.Start(target, PUNIXSafeSave::Options());
        if (!failure) failure = save.Write(larger.data(), larger.size());
        if (!failure) failure = save.Commit();
        answer = std::to_string(failure.error) + " " + failure.Text();
    }
    try {
        PUNIXSafeSave::WriteFile(NativePath(target), GBuffer(larger.data(), static_cast<int>(larger.size())));
        answer += "|saved";
    } catch (const PUNIXSystemException& e) {
        const GBuffer text = e.GetCustomText()->ToBuffer(GEncoding::GetUTF8());
        answer +=
            "|" + std::to_string(e.GetErrorNumber()) + " " + std::string(text.GetData(), text.GetLength());
    }
    std::string names;
    for (const std::string& name : Names(folder)) names += name + " ";
    const bool kept = old.empty() ? !filetest::Exists(target) || std::filesystem::is_directory(target)
                                  : filetest::ReadFile(target) == old;
    return answer + "|" + (kept ? "kept" : "changed") + "|" + names;
}

// A save that fails says which step failed and the system's reason, and
// leaves the old file as it was: on a disk that is full, on one that is
// read-only, in a folder the user may not write.
TEST(PUNIXSafeSave, AFailedSaveNamesTheStepAndTheSystemsReason) {
    TempFolder base;
    ASSERT_TRUE(base.IsValid());
    const std::string old = "old contents";
    struct Case {
        const char* name;
        bool readOnly;
        std::string answer;
    };
    const Case cases[] = {
        {"a full disk", false,
         std::to_string(ENOSPC) + " write: No space left on device|" + std::to_string(ENOSPC) +
             " write: No space left on device|kept|filler out.xml "},
        {"a read-only disk", true,
         std::to_string(EROFS) + " open: Read-only file system|" + std::to_string(EROFS) +
             " open: Read-only file system|kept|out.xml "},
    };
    for (const Case& c : cases) {
        const filetest::OwnMountsReport report = filetest::RunWithOwnMounts([&] {
            filetest::SmallVolume volume(64 << 10, base.Native());
            if (!volume.Ok()) return std::string("no small volume");
            const std::string target = volume.Native("out.xml");
            filetest::WriteFile(target, old);
            if (c.readOnly ? !volume.SetReadOnly(true) : !volume.LeaveFree("filler", 0))
                return std::string("the volume could not be made full or read-only");
            return FailedSaveOver(volume.Native(), target, old);
        });
        if (report.state == filetest::OwnMountsReport::kRefused) TOOLTEST_ORACLE_UNAVAILABLE(report.text);
        ASSERT_EQ(report.state, filetest::OwnMountsReport::kRan) << c.name << ": " << report.text;
        EXPECT_EQ(report.text, c.answer) << c.name;
    }

    // Without a disk of its own: a missing folder, a folder in the way, and a
    // folder the user may not write (root may write any).
    ASSERT_EQ(::mkdir(base.Native("in").c_str(), 0700), 0);
    filetest::WriteFile(base.Native("in/out.xml"), old);
    EXPECT_EQ(FailedSaveOver(base.Native("in"), base.Native("in/missing/out.xml"), ""),
              std::to_string(ENOENT) + " stat: No such file or directory|" + std::to_string(ENOENT) +
                  " stat: No such file or directory|kept|out.xml ");
    ::mkdir(base.Native("in/folder.xml").c_str(), 0700);
    EXPECT_EQ(FailedSaveOver(base.Native("in"), base.Native("in/folder.xml"), ""),
              std::to_string(EISDIR) + " open: Is a directory|" + std::to_string(EISDIR) +
                  " open: Is a directory|kept|folder.xml out.xml ");
    if (::geteuid() == 0) return;
    ASSERT_EQ(::chmod(base.Native("in").c_str(), 0500), 0);
    EXPECT_EQ(FailedSaveOver(base.Native("in"), base.Native("in/out.xml"), old),
              std::to_string(EACCES) + " open: Permission denied|" + std::to_string(EACCES) +
                  " open: Permission denied|kept|folder.xml out.xml ");
    ::chmod(base.Native("in").c_str(), 0700);
}

}  // namespace

namespace {

// Appends the bytes to the file with an append of its own; the failure of
// the first step that fails.
PUNIXSafeSave::Failure AppendTo(const std::string& target, const std::string& bytes) {
    PUNIXSafeSave::Append append;
    if (PUNIXSafeSave::Failure failure = append.Open(target, PUNIXSafeSave::Options())) return failure;
    if (PUNIXSafeSave::Failure failure = append.Begin(static_cast<long long>(bytes.size()))) return failure;
    if (PUNIXSafeSave::Failure failure = append.Write(bytes.data(), bytes.size())) return failure;
    return append.Commit();
}

// The journal an append of the file keeps beside it.
std::string JournalNameOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::string();
    char name[64];
    std::snprintf(name, sizeof name, ".Orv_Append_%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return name;
}

std::string gJournal;

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A child that begins appending size bytes to the file, writes the first
// written of them and is killed there.
void KillPartWay(const std::string& target, long long size, size_t written) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PUNIXSafeSave::Append append;
        const std::string bytes(written, 'a');
        if (append.Open(target, PUNIXSafeSave::Options()) || append.Begin(size) ||
            append.Write(bytes.data(), bytes.size()))
            ::_exit(1);
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace

// An append keeps the file itself (its inode, so a hard link and every
// holder of it see the update) and leaves nothing beside it; one abandoned,
// or that writes more than it announced, cuts the file back.
TEST(PUNIXSafeSave, AnAppendKeepsTheFileAndOneAbandonedCutsItBack) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string target = folder.Native("doc.pdf");
    filetest::WriteFile(target, "old bytes");
    ASSERT_EQ(::link(target.c_str(), folder.Native("other name").c_str()), 0);
    const ino_t inode = InodeOf(target);
    ASSERT_FALSE(AppendTo(target, " and the update"));
    EXPECT_EQ(InodeOf(target), inode);
    EXPECT_EQ(filetest::ReadFile(folder.Native("other name")), "old bytes and the update");
    EXPECT_EQ(Names(folder.Native()), (std::vector<std::string>{"doc.pdf", "other name"}));

    filetest::WriteFile(target, "old");
    {
        PUNIXSafeSave::Append append;
        ASSERT_FALSE(append.Open(target, PUNIXSafeSave::Options()));
        ASSERT_FALSE(append.Begin(10));
        ASSERT_FALSE(append.Write("12345", 5));
        EXPECT_EQ(filetest::ReadFile(target), "old12345");
        EXPECT_EQ(append.Write("123456", 6).error, EINVAL);
        EXPECT_EQ(append.Commit().error, EINVAL);
    }
    EXPECT_EQ(filetest::ReadFile(target), "old");
    EXPECT_EQ(Names(folder.Native()), (std::vector<std::string>{"doc.pdf", "other name"}));
    EXPECT_EQ(AppendTo(folder.Native("missing"), "x").operation, std::string("open"));
}

// An append killed part-way leaves its journal, which the next open of the
// file (by whatever name it has in its folder), the next append to it or a
// sweep of its folder obeys: the file is cut back to what it was and the
// journal goes. One that no longer matches its
// file (replaced, or grown past the update since) leaves the file alone.
TEST(PUNIXSafeSave, AnAppendKilledPartWayIsUndoneNextTime) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string target = folder.Native("doc.pdf");
    const std::string old(70000, 'o');
    struct Case {
        const char* what;
        std::function<void()> next;
        std::string expected;
    };
    const std::string replaced = "a file put in its place";
    const std::string grown = old + std::string(5000, 'a') + std::string(3000, 'g');
    const Case cases[] = {
        {"the next open", [&] { PUNIXSafeSave::UndoInterruptedAppendOf(target); }, old},
        {"a sweep", [&] { PStagedFiles::Sweep(folder.Native()); }, old},
        {"the next append", [&] { EXPECT_FALSE(AppendTo(target, "new")); }, old + "new"},
        {"a save into the folder",
         [&] { PUNIXSafeSave::WriteFile(NativePath(folder.Native("other")), GBuffer("x", 1)); }, old},
        {"the next open under another name",
         [&] {
             const std::string moved = folder.Native("moved.pdf");
             ASSERT_EQ(::rename(target.c_str(), moved.c_str()), 0);
             PUNIXSafeSave::UndoInterruptedAppendOf(moved);
             ASSERT_EQ(::rename(moved.c_str(), target.c_str()), 0);
         },
         old},
        {"a file renamed over it",
         [&] {
             filetest::WriteFile(folder.Native("new"), replaced);
             ASSERT_EQ(::rename(folder.Native("new").c_str(), target.c_str()), 0);
             PUNIXSafeSave::UndoInterruptedAppend(folder.Native(gJournal));
         },
         replaced},
        {"a file grown past the update",
         [&] {
             std::ofstream(target, std::ios::app) << std::string(3000, 'g');
             PUNIXSafeSave::UndoInterruptedAppendOf(target);
         },
         grown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(folder.Native("other").c_str());
        filetest::WriteFile(target, old);
        gJournal = JournalNameOf(target);
        KillPartWay(target, 6000, 5000);
        EXPECT_EQ(filetest::ReadFile(target).size(), old.size() + 5000);
        std::vector<std::string> names = Names(folder.Native());
        EXPECT_NE(std::find(names.begin(), names.end(), gJournal), names.end());
        c.next();
        EXPECT_TRUE(filetest::ReadFile(target) == c.expected);
        names = Names(folder.Native());
        EXPECT_EQ(std::find(names.begin(), names.end(), gJournal), names.end());
    }
}

// While an append lives its journal is held: neither an open nor a sweep
// touches the file, and a second append to it is refused.
TEST(PUNIXSafeSave, AJournalHeldByALiveAppendIsLeftAlone) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string target = folder.Native("doc.pdf");
    filetest::WriteFile(target, "old");
    PUNIXSafeSave::Append append;
    ASSERT_FALSE(append.Open(target, PUNIXSafeSave::Options()));
    ASSERT_FALSE(append.Begin(6));
    ASSERT_FALSE(append.Write("abc", 3));
    EXPECT_EQ(PUNIXSafeSave::UndoInterruptedAppendOf(target).error, EAGAIN);
    PStagedFiles::Sweep(folder.Native());
    EXPECT_EQ(filetest::ReadFile(target), "oldabc");
    EXPECT_EQ(AppendTo(target, "x").error, EEXIST);
    ASSERT_FALSE(append.Write("def", 3));
    ASSERT_FALSE(append.Commit());
    EXPECT_EQ(filetest::ReadFile(target), "oldabcdef");
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"doc.pdf"});
}

namespace {

std::atomic<long> gCountedSteps{0};

void CountStep(const char*) { gCountedSteps.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

// The test seams may be set while other threads save and append: each
// thread's file ends whole, whatever piece bound and trace its steps saw.
TEST(PUNIXSafeSave, SeamsSetWhileThreadsSaveAndAppendConcurrently) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    const std::string piece = "0123456789";
    std::latch started(kThreads + 1);
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    std::vector<std::string> failures(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::string target = folder.Native("doc" + std::to_string(t) + ".pdf");
            started.arrive_and_wait();
            for (int round = 0; round < kRounds && failures[t].empty(); ++round) {
                PUNIXSafeSave::Replacement save;
                PUNIXSafeSave::Failure failure = save.Start(target, PUNIXSafeSave::Options());
                if (!failure) failure = save.Write("start", 5);
                if (!failure) failure = save.Commit();
                if (!failure) failure = AppendTo(target, piece);
                if (failure) failures[t] = failure.Text();
            }
            running.fetch_sub(1);
        });
    started.arrive_and_wait();
    for (size_t turn = 0; running.load() > 0; ++turn) {
        PUNIXSafeSave::SetAppendPiece(turn % 4);
        PUNIXSafeSave::SetStepTrace(turn % 2 ? CountStep : nullptr);
    }
    for (std::thread& thread : threads) thread.join();
    PUNIXSafeSave::SetAppendPiece(0);
    PUNIXSafeSave::SetStepTrace(nullptr);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], "") << t;
        EXPECT_EQ(filetest::ReadFile(folder.Native("doc" + std::to_string(t) + ".pdf")), "start" + piece)
            << t;
    }
}
