#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/core/GBuffer.h"
#include "base/platform/PBoundedFile.h"
#include "support/FileTestSupport.h"

namespace {

using Status = PBoundedFile::Status;

// A listening socket bound at path; closed when it goes.
struct BoundSocket {
    explicit BoundSocket(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~BoundSocket() {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
};

// Every kind of path a reader meets, with what the open answers; only
// regular files within the bound open, and nothing waits.
TEST(PBoundedFile, OpensOnlyRegularFilesWithinTheBoundAndNeverWaits) {
    filetest::TempFolder folder("/tmp", "bounded");
    ASSERT_TRUE(folder.IsValid());
    filetest::WriteFile(folder.Native("ten"), "0123456789");
    filetest::WriteFile(folder.Native("empty"), "");
    ASSERT_EQ(::mkfifo(folder.Native("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(folder.Native("ten").c_str(), folder.Native("link").c_str()), 0);
    BoundSocket socket(folder.Native("socket"));
    ASSERT_GE(socket.fd, 0);
    {
        const int sparse = ::open(folder.Native("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(sparse, 0);
        ASSERT_EQ(::ftruncate(sparse, off_t(10) << 30), 0);  // 10 GB of holes
        ::close(sparse);
    }
    const struct {
        std::string path;
        int64_t bound;
        Status status;
        const char* content;
    } cases[] = {
        {folder.Native("ten"), 10, Status::kOk, "0123456789"},
        {folder.Native("ten"), 9, Status::kTooLarge, nullptr},
        {folder.Native("link"), 10, Status::kOk, "0123456789"},
        {folder.Native("empty"), 0, Status::kOk, ""},
        {folder.Native("sparse"), int64_t(1) << 30, Status::kTooLarge, nullptr},
        {folder.Native("fifo"), 100, Status::kNotRegular, nullptr},
        {folder.Native("socket"), 100, Status::kNotRegular, nullptr},
        {folder.Native(), 100, Status::kNotRegular, nullptr},
        {"/dev/null", 100, Status::kNotRegular, nullptr},
        {"/dev/zero", 100, Status::kNotRegular, nullptr},
        {folder.Native("missing"), 100, Status::kMissing, nullptr},
        {folder.Native("ten/below"), 100, Status::kMissing, nullptr},
        {"", 100, Status::kBadPath, nullptr},
        {folder.Native("ten") + std::string(1, '\0') + "x", 100, Status::kBadPath, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        GBuffer bytes("stale", 5);
        EXPECT_EQ(PBoundedFile::ReadFile(c.path, c.bound, bytes), c.status);
        EXPECT_EQ(std::string(bytes.GetData(), bytes.GetLength()), c.content ? c.content : "");
        std::string text = "stale";
        EXPECT_EQ(PBoundedFile::ReadFileInto(c.path, c.bound, text), c.status);
        EXPECT_EQ(text, c.content ? c.content : "");
        EXPECT_EQ(PBoundedFile::ReadText(c.path, c.bound), c.content ? c.content : "");
    }
}

// The system's own files that claim no size (under /proc) are read whole.
TEST(PBoundedFile, SystemTextsWithoutASizeAreReadWhole) {
    const std::string status = PBoundedFile::ReadText("/proc/self/status");
    EXPECT_NE(status.find("\nTgid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos) << status;
    EXPECT_EQ(status.back(), '\n');
    EXPECT_EQ(PBoundedFile::ReadText("/proc/self/status", 8), "") << "past the bound";
}

// A file that grows past the bound after the open fails the read instead of
// being taken in part; one that grows within the bound is read whole.
TEST(PBoundedFile, FileGrowingAfterTheOpenIsReadWithinTheBoundOnly) {
    filetest::TempFolder folder("/tmp", "bounded");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Native("growing");
    for (const auto& [bound, status] :
         {std::pair{int64_t(100000), Status::kOk}, std::pair{int64_t(70000), Status::kTooLarge}}) {
        SCOPED_TRACE(bound);
        filetest::WriteFile(path, "start");
        PBoundedFile file;
        ASSERT_EQ(file.Open(path, bound), Status::kOk);
        EXPECT_EQ(file.GetSize(), 5);
        filetest::WriteFile(path, std::string(80000, 'g'));
        std::string bytes;
        EXPECT_EQ(file.ReadAllInto(bytes), status);
        EXPECT_EQ(bytes.size(), status == Status::kOk ? 80000u : 0u);
        EXPECT_EQ(file.IsOpen(), status == Status::kOk);
        char one = 0;
        EXPECT_EQ(file.Read(&one, 1), status == Status::kOk ? 0 : -1);
    }
}

// Reads in pieces count the bound over all of them.
TEST(PBoundedFile, PiecewiseReadsStopAtTheBound) {
    filetest::TempFolder folder("/tmp", "bounded");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Native("file");
    filetest::WriteFile(path, "abcdef");
    PBoundedFile file;
    ASSERT_EQ(file.Open(path, 6), Status::kOk);
    char piece[4] = {};
    EXPECT_EQ(file.Read(piece, 4), 4);
    EXPECT_EQ(std::string(piece, 4), "abcd");
    EXPECT_EQ(file.Read(piece, 4), 2);
    EXPECT_EQ(file.Read(piece, 4), 0);
    EXPECT_EQ(file.GetStatus(), Status::kOk);
    file.Close();
    EXPECT_EQ(file.Read(piece, 4), -1);
    EXPECT_EQ(file.GetStatus(), Status::kClosed);
}

// A descriptor handed over is checked as an opened path is, and closed when
// refused.
TEST(PBoundedFile, AdoptedDescriptorIsCheckedAndOwned) {
    filetest::TempFolder folder("/tmp", "bounded");
    ASSERT_TRUE(folder.IsValid());
    filetest::WriteFile(folder.Native("file"), "xyz");
    const int regular = ::open(folder.Native("file").c_str(), O_RDONLY | O_CLOEXEC);
    const int directory = ::open(folder.Native().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(regular, 0);
    ASSERT_GE(directory, 0);
    PBoundedFile file;
    EXPECT_EQ(file.Adopt(directory, 100), Status::kNotRegular);
    EXPECT_EQ(::fcntl(directory, F_GETFD), -1);
    EXPECT_EQ(file.Adopt(regular, 100), Status::kOk);
    GBuffer bytes;
    EXPECT_EQ(file.ReadAll(bytes), Status::kOk);
    EXPECT_EQ(std::string(bytes.GetData(), bytes.GetLength()), "xyz");
    file.Close();
    EXPECT_EQ(::fcntl(regular, F_GETFD), -1);
    EXPECT_EQ(file.Adopt(-1, 100), Status::kClosed);
    // A released descriptor is the caller's, open where the reads left it.
    ASSERT_EQ(file.Open(folder.Native("file"), 100), Status::kOk);
    char first = 0;
    ASSERT_EQ(file.Read(&first, 1), 1);
    const int released = file.Release();
    ASSERT_GE(released, 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Release(), -1);
    char rest[4] = {};
    EXPECT_EQ(::read(released, rest, sizeof rest), 2);
    EXPECT_EQ(std::string(rest, 2), "yz");
    ::close(released);
}

}  // namespace
