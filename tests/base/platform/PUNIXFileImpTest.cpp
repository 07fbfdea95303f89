#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/platform/PUNIXFileImp.h"
#include "base/platform/PUNIXSystemException.h"
#include "support/FileTestSupport.h"

namespace {

// The smallest file object: a path and the two cached values.
class TestFile : public PUNIXFileImp {
public:
    explicit TestFile(const std::string& p) : path(p) {}

    int64_t GetPosition() override {
        if (position == -1) position = Tell();
        return position;
    }
    GBuffer GetNativePath() const override { return GBuffer(path.data(), static_cast<int>(path.size())); }
    int64_t GetCachedPosition() const override { return position; }
    void SetCachedPosition(int64_t p) override { position = p; }
    int64_t GetCachedSize() const override { return size; }
    void SetCachedSize(int64_t s) override { size = s; }

    std::string path;
    int64_t position = 0;
    int64_t size = -1;
};

// The error number of the PUNIXSystemException that f throws; 0 when none.
int ErrnoOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const PUNIXSystemException& e) {
        EXPECT_EQ(e.GetCode(), 40074);
        return e.GetErrorNumber();
    }
    return 0;
}

using filetest::CurrentUmask;
using filetest::WriteFile;

// A child process that holds a POSIX lock on a file until the test ends it.
class LockHolder {
public:
    LockHolder(const std::string& path, short type) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        child = fork();
        if (child == 0) {
            close(ready[0]);
            close(release[1]);
            int fd = open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
            struct flock lock = {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            char ok = fd != -1 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(2);
            char dummy;
            while (read(release[0], &dummy, 1) == -1 && errno == EINTR) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd = release[1];
        char ok = 0;
        locked = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    void Release() {
        if (child <= 0) return;
        close(releaseFd);
        int status;
        waitpid(child, &status, 0);
        child = -1;
    }

    bool locked = false;

private:
    pid_t child = -1;
    int releaseFd = -1;
};

// Whether a child process can take a lock of this type on the file at once:
// the child sees exactly the locks this process holds.
bool ChildCanLock(const std::string& path, short type) {
    pid_t child = fork();
    if (child == 0) {
        int fd = open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
        if (fd == -1) _exit(2);
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &lock) == 0) _exit(0);
        _exit(errno == EAGAIN || errno == EACCES ? 1 : 3);
    }
    int status = -1;
    if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "no child";
        return false;
    }
    EXPECT_LE(WEXITSTATUS(status), 1) << "the child failed otherwise";
    return WEXITSTATUS(status) == 0;
}

class PUNIXFileImpTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/punixfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string root;
};

TEST_F(PUNIXFileImpTest, ReadOnlyOpenOfAMissingFileFailsWithENOENT) {
    TestFile file(root + "/missing.dat");
    EXPECT_EQ(ErrnoOf([&] { file.Open(PUNIXFileImp::kRead); }), ENOENT);
    EXPECT_FALSE(file.IsOpen());
    struct stat status;
    EXPECT_NE(stat(file.path.c_str(), &status), 0);

    TestFile badPath(root + std::string("/a\0b", 4));
    EXPECT_EQ(ErrnoOf([&] { badPath.Open(15); }), EINVAL);
}

TEST_F(PUNIXFileImpTest, CreateMakesTheFileAndItsFoldersPrivate) {
    const mode_t mask = CurrentUmask();
    TestFile file(root + "/one/two/three/new.dat");
    file.Open(15);
    ASSERT_TRUE(file.IsOpen());
    struct stat status;
    ASSERT_EQ(stat(file.path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u & ~mask);
    ASSERT_EQ(stat((root + "/one/two").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0777u & ~mask);
    int flags = fcntl(file.GetDescriptor(), F_GETFD);
    EXPECT_TRUE(flags & FD_CLOEXEC);

    // Write, then read back through a second open.
    file.SetCachedSize(0);
    EXPECT_EQ(file.Write(GBuffer("hello world")), 11);
    EXPECT_EQ(file.GetCachedPosition(), 11);
    EXPECT_EQ(file.GetCachedSize(), 11);
    file.Reopen(PUNIXFileImp::kRead);
    file.SetCachedPosition(0);
    GBuffer data("previous content");
    EXPECT_EQ(file.Read(data, 5), 5);
    EXPECT_EQ(std::string(data.GetData(), data.GetLength()), "hello");
    EXPECT_EQ(file.GetCachedPosition(), 5);
    EXPECT_EQ(file.Read(data, 100), 6);
    EXPECT_EQ(std::string(data.GetData(), data.GetLength()), " world");
    EXPECT_EQ(file.Read(data, 100), 0);
    EXPECT_EQ(data.GetLength(), 0);

    // Truncation on a second create.
    file.Reopen(15);
    EXPECT_EQ(file.GetSize(), 0);
    file.Close();
    file.Close();  // closing twice does nothing
}

TEST_F(PUNIXFileImpTest, ReadIntoABorrowedBufferLeavesTheLenderAlone) {
    std::string path = root + "/data.txt";
    WriteFile(path, "abcdef");
    TestFile file(path);
    file.Open(PUNIXFileImp::kRead);
    static char lender[64] = "lender's bytes";
    GBuffer borrowed;
    borrowed.Attach(lender, 14, 64);
    EXPECT_EQ(file.Read(borrowed, 4), 4);
    EXPECT_EQ(std::string(borrowed.GetData(), 4), "abcd");
    EXPECT_STREQ(lender, "lender's bytes");
}

TEST_F(PUNIXFileImpTest, UnknownCachedPositionIsTakenFromTheDescriptor) {
    std::string path = root + "/data.txt";
    WriteFile(path, "0123456789");
    TestFile file(path);
    file.Open(PUNIXFileImp::kRead | PUNIXFileImp::kWrite);
    file.SetCachedPosition(-1);
    GBuffer data;
    file.Read(data, 3);
    EXPECT_EQ(file.GetCachedPosition(), 3);
    file.SetCachedPosition(-1);
    file.Write(GBuffer("xy"));
    EXPECT_EQ(file.GetCachedPosition(), 5);

    // Two streams share the descriptor: each moves it back to its own place.
    file.SetCachedPosition(1);
    file.SyncPosition();
    EXPECT_EQ(file.Tell(), 1);
    file.SetCachedPosition(-1);
    file.SyncPosition();
    EXPECT_EQ(file.Tell(), 1);
}

TEST_F(PUNIXFileImpTest, ReadAtMovesNeitherDescriptorNorCachedPosition) {
    std::string path = root + "/data.txt";
    WriteFile(path, "0123456789");
    TestFile file(path);
    file.Open(PUNIXFileImp::kRead);
    file.SetCachedPosition(2);
    ASSERT_EQ(lseek(file.GetDescriptor(), 2, SEEK_SET), 2);
    GBuffer data("old");
    EXPECT_EQ(file.ReadAt(data, 4, 5), 4);
    EXPECT_EQ(std::string(data.GetData(), 4), "5678");
    EXPECT_EQ(file.ReadAt(data, 4, 8), 2);
    EXPECT_EQ(std::string(data.GetData(), 2), "89");
    EXPECT_EQ(file.ReadAt(data, 4, 10), 0);
    EXPECT_EQ(data.GetLength(), 0);
    EXPECT_EQ(file.Tell(), 2);
    EXPECT_EQ(file.GetCachedPosition(), 2);
    file.Close();
    EXPECT_EQ(ErrnoOf([&] { file.ReadAt(data, 4, 0); }), EBADF);
}

TEST_F(PUNIXFileImpTest, GetSize) {
    TestFile missing(root + "/nothing/here.dat");
    EXPECT_EQ(missing.GetSize(), -1);

    std::string path = root + "/ten.dat";
    WriteFile(path, "0123456789");
    TestFile file(path);
    EXPECT_EQ(file.GetSize(), 10);
    file.Open(PUNIXFileImp::kRead);
    ASSERT_EQ(lseek(file.GetDescriptor(), 3, SEEK_SET), 3);
    file.SetCachedPosition(3);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(file.GetCachedPosition(), -1);

    // A path through a file is an error, not a missing file.
    TestFile through(path + "/inner");
    EXPECT_EQ(ErrnoOf([&] { through.GetSize(); }), ENOTDIR);
    TestFile closed(path);
    EXPECT_EQ(ErrnoOf([&] { closed.Tell(); }), EBADF);
}

TEST_F(PUNIXFileImpTest, LocksHeldByAnotherProcess) {
    std::string path = root + "/locked.dat";
    WriteFile(path, "content");
    {
        LockHolder holder(path, F_WRLCK);
        ASSERT_TRUE(holder.locked);
        TestFile writer(path);
        int error = ErrnoOf([&] { writer.Open(PUNIXFileImp::kWrite); });
        EXPECT_TRUE(error == EAGAIN || error == EACCES) << error;
        EXPECT_TRUE(writer.IsOpen());  // kept, closed with the object
        TestFile reader(path);
        error = ErrnoOf([&] { reader.Open(PUNIXFileImp::kRead); });
        EXPECT_TRUE(error == EAGAIN || error == EACCES) << error;

        // Others may write (0x22) or read (0x11): no lock is asked for.
        TestFile shared(path);
        EXPECT_EQ(ErrnoOf([&] { shared.Open(0x22); }), 0);
        TestFile sharedReader(path);
        EXPECT_EQ(ErrnoOf([&] { sharedReader.Open(0x11); }), 0);
    }
    // Once released, the lock can be taken.
    TestFile writer(path);
    EXPECT_EQ(ErrnoOf([&] { writer.Open(PUNIXFileImp::kWrite); }), 0);
}

// The lock is tried before anything is truncated: another process's locked
// file keeps its content when the open fails.
TEST_F(PUNIXFileImpTest, ATruncatingOpenLeavesAFileLockedElsewhereAlone) {
    std::string path = root + "/locked.dat";
    WriteFile(path, "content");
    {
        LockHolder holder(path, F_WRLCK);
        ASSERT_TRUE(holder.locked);
        for (int32_t mode : {0x0A, 0x0B, 0x0E, 0x0F}) {
            TestFile writer(path);
            int error = ErrnoOf([&] { writer.Open(mode); });
            EXPECT_TRUE(error == EAGAIN || error == EACCES) << mode << ": " << error;
            EXPECT_EQ(filetest::ReadFile(path), "content") << mode;
        }
    }
    TestFile writer(path);
    writer.Open(0x0A);
    EXPECT_EQ(writer.GetSize(), 0);
}

// Creation makes a new regular file only where nothing stands; a dangling
// link in its place fails the open, and a file reached through a link opens.
TEST_F(PUNIXFileImpTest, CreateDoesNotFollowADanglingLink) {
    struct stat status;
    for (const char* name : {"target.dat", "elsewhere/target.dat"}) {
        std::string target = root + "/" + name;
        std::string link = root + "/link.dat";
        unlink(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        TestFile file(link);
        EXPECT_EQ(ErrnoOf([&] { file.Open(15); }), EEXIST) << name;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(lstat(target.c_str(), &status), 0) << name;
    }
    EXPECT_NE(lstat((root + "/elsewhere").c_str(), &status), 0);

    std::string real = root + "/real.dat";
    WriteFile(real, "kept");
    std::string goodLink = root + "/good.dat";
    ASSERT_EQ(symlink(real.c_str(), goodLink.c_str()), 0);
    TestFile through(goodLink);
    through.Open(PUNIXFileImp::kRead | PUNIXFileImp::kWrite | PUNIXFileImp::kCreate);
    EXPECT_TRUE(through.IsOpen());
    EXPECT_EQ(through.GetSize(), 4);
    through.Reopen(15);
    EXPECT_EQ(filetest::ReadFile(real), "");
    ASSERT_EQ(lstat(goodLink.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(PUNIXFileImpTest, IsLockedElsewhere) {
    std::string path = root + "/probe.dat";
    WriteFile(path, "content");
    GBuffer native(path.c_str());
    EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
    {
        LockHolder holder(path, F_RDLCK);
        ASSERT_TRUE(holder.locked);
        EXPECT_TRUE(PUNIXFileImp::IsLockedElsewhere(native));
    }
    EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
    EXPECT_EQ(ErrnoOf([&] { PUNIXFileImp::IsLockedElsewhere(GBuffer((root + "/none").c_str())); }), ENOENT);
}

// The holder's own lock is not "elsewhere"; a second open of this process and
// another process's lock are.
TEST_F(PUNIXFileImpTest, IsLockedElsewhereLeavesOutTheHoldersOwnLock) {
    std::string path = root + "/held.dat";
    WriteFile(path, "content");
    GBuffer native(path.c_str());
    {
        TestFile writer(path);
        writer.Open(PUNIXFileImp::kWrite);
        EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
    }
    {
        TestFile reader(path);
        reader.Open(PUNIXFileImp::kRead);
        EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
        TestFile second(path);
        second.Open(PUNIXFileImp::kRead);
        EXPECT_TRUE(PUNIXFileImp::IsLockedElsewhere(native));
        second.Close();
        EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
        LockHolder holder(path, F_RDLCK);
        ASSERT_TRUE(holder.locked);
        EXPECT_TRUE(PUNIXFileImp::IsLockedElsewhere(native));
    }
    EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
}

// Locks belong to each open of the file: a second open in this process
// conflicts as one from another process would, and two readers share.
TEST_F(PUNIXFileImpTest, ASecondOpenInThisProcessConflictsLikeAnotherProcess) {
    std::string path = root + "/twice.dat";
    WriteFile(path, "content");
    const int32_t kRead = PUNIXFileImp::kRead;
    const int32_t kWrite = PUNIXFileImp::kWrite;
    struct Row {
        int32_t first;
        int32_t second;
        bool refused;
    } rows[] = {
        {kWrite, kWrite, true},
        {kWrite, kRead, true},
        {kRead, kWrite, true},
        {kRead | kWrite, kRead | kWrite | PUNIXFileImp::kTruncate, true},
        {kRead, kRead, false},
        // Others may write: no lock is taken or met.
        {kWrite | PUNIXFileImp::kOthersMayWrite, kWrite | PUNIXFileImp::kOthersMayWrite, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.first << " then " << row.second);
        TestFile first(path);
        ASSERT_EQ(ErrnoOf([&] { first.Open(row.first); }), 0);
        TestFile second(path);
        int error = ErrnoOf([&] { second.Open(row.second); });
        if (row.refused) {
            EXPECT_TRUE(error == EAGAIN || error == EACCES) << error;
        } else {
            EXPECT_EQ(error, 0);
        }
        EXPECT_EQ(filetest::ReadFile(path), "content");
    }
    // Once both are closed the file opens for writing again.
    TestFile writer(path);
    EXPECT_EQ(ErrnoOf([&] { writer.Open(kWrite); }), 0);
}

// Closing one descriptor of the file, or probing it, leaves the lock of
// another open in place: a child process still meets it.
TEST_F(PUNIXFileImpTest, ClosingAnotherDescriptorKeepsTheLock) {
    std::string path = root + "/kept.dat";
    WriteFile(path, "content");
    GBuffer native(path.c_str());
    TestFile writer(path);
    writer.Open(PUNIXFileImp::kWrite);
    ASSERT_FALSE(ChildCanLock(path, F_RDLCK));

    const std::function<void()> closers[] = {
        // A refused second writer, closed with its object.
        [&] {
            TestFile refused(path);
            ErrnoOf([&] { refused.Open(PUNIXFileImp::kWrite); });
        },
        // An unlocked open beside the writer.
        [&] {
            TestFile beside(path);
            beside.Open(PUNIXFileImp::kRead | PUNIXFileImp::kOthersMayRead);
            beside.Close();
        },
        // The probe of IsLockedElsewhere, which asks through the writer's
        // own open (its lock does not count against itself).
        [&] { EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native)); },
        // A descriptor of the file opened behind the file layer's back.
        [&] { close(open(path.c_str(), O_RDONLY)); },
    };
    for (size_t i = 0; i < std::size(closers); ++i) {
        SCOPED_TRACE(i);
        closers[i]();
        EXPECT_FALSE(ChildCanLock(path, F_RDLCK));
        EXPECT_FALSE(ChildCanLock(path, F_WRLCK));
    }
    writer.Close();
    EXPECT_TRUE(ChildCanLock(path, F_WRLCK));
    EXPECT_FALSE(PUNIXFileImp::IsLockedElsewhere(native));
}

// A file size limit makes the system accept only part of a write. Every byte
// must be written or the write must fail; the length is never reported for
// bytes that did not reach the file.
TEST_F(PUNIXFileImpTest, AShortWriteIsCarriedOnOrFails) {
    std::string path = root + "/limited.dat";
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        TestFile file(path);
        file.Open(15);
        std::string bytes(300, 'x');
        try {
            file.Write(GBuffer(bytes.data(), 300));
        } catch (const PUNIXSystemException& e) {
            _exit(e.GetErrorNumber() == EFBIG ? 0 : 4);
        }
        _exit(5);  // reported as written
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 100);
}

TEST_F(PUNIXFileImpTest, TruncateCutsTheFileAndKeepsTheOffset) {
    std::string path = root + "/cut.dat";
    WriteFile(path, "0123456789");
    TestFile file(path);
    file.Open(PUNIXFileImp::kRead | PUNIXFileImp::kWrite);
    ASSERT_EQ(lseek(file.GetDescriptor(), 8, SEEK_SET), 8);
    file.SetCachedSize(10);
    file.Truncate(4);
    EXPECT_EQ(file.GetCachedSize(), 4);
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_EQ(filetest::ReadFile(path), "0123");
    // Longer again: the new bytes are zeros.
    file.Truncate(6);
    EXPECT_EQ(filetest::ReadFile(path), std::string("0123\0\0", 6));
    EXPECT_EQ(ErrnoOf([&] { file.Truncate(-1); }), EINVAL);
    EXPECT_EQ(filetest::ReadFile(path).size(), 6u);
}

TEST_F(PUNIXFileImpTest, SyncAndTruncateNeedAnOpenWritableDescriptor) {
    std::string path = root + "/sync.dat";
    WriteFile(path, "abc");
    TestFile file(path);
    EXPECT_EQ(ErrnoOf([&] { file.Sync(); }), EBADF);
    EXPECT_EQ(ErrnoOf([&] { file.Truncate(0); }), EBADF);
    file.Open(PUNIXFileImp::kRead);
    // Linux answers EINVAL for a descriptor not open for writing.
    const int readOnly = ErrnoOf([&] { file.Truncate(0); });
    EXPECT_TRUE(readOnly == EINVAL || readOnly == EBADF) << readOnly;
    file.Reopen(PUNIXFileImp::kWrite);
    file.Write(GBuffer("de", 2));
    EXPECT_EQ(ErrnoOf([&] { file.Sync(); }), 0);
    EXPECT_EQ(filetest::ReadFile(path), "dec");
}

TEST(PUNIXSystemException, CarriesTheNumberAndTheSystemText) {
    PUNIXSystemException e(ENOENT);
    EXPECT_EQ(e.GetCode(), 40074);
    EXPECT_EQ(e.GetErrorNumber(), ENOENT);
    ASSERT_NE(e.GetCustomText(), nullptr);
    const GBuffer& text = e.GetCustomText()->GetBuffer();
    EXPECT_EQ(std::string(text.GetData(), text.GetLength()), std::strerror(ENOENT));

    errno = 0;
    EXPECT_NO_THROW(CheckErrno(false));  // a failure without an error number
    errno = EPERM;
    EXPECT_NO_THROW(CheckErrno(true));
    EXPECT_EQ(ErrnoOf([] { CheckErrno(false); }), EPERM);
}

}  // namespace
