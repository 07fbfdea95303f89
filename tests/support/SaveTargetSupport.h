#pragma once

// The targets that a whole-file save must write through rather than rename
// over: a pipe, a device that takes no byte, and links. One save is run onto
// each by ExpectWritesThrough.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/FileTestSupport.h"

namespace savetest {

// A FIFO whose read end this object holds open without blocking, so that a
// save opens and writes it on the test's own thread; Drain reads back what
// came (up to the pipe's capacity, raised to 1 MiB).
class Fifo {
public:
    explicit Fifo(std::string where) : path(std::move(where)) {
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0) ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
    }
    ~Fifo() {
        if (reader >= 0) ::close(reader);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool Ok() const { return reader >= 0; }
    std::string Drain() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
        return bytes;
    }

    const std::string path;

private:
    int reader = -1;
};

inline bool IsKind(const std::string& path, mode_t kind) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
inline bool IsFifo(const std::string& path) { return IsKind(path, S_IFIFO); }
inline bool IsCharDevice(const std::string& path) { return IsKind(path, S_IFCHR); }
inline bool IsLink(const std::string& path) { return IsKind(path, S_IFLNK); }

// A device node at path that takes no byte (the device of /dev/full); false
// when this process may not make device nodes.
inline bool MakeFullDevice(const std::string& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}

// Runs save (given a target path, true when it reports success) into a new
// regular file and then onto each target kind in folder, which must be
// empty: a FIFO with a reader gets the same bytes and stays a FIFO; a chain
// of two links keeps its links and the file at its end gets the bytes; a
// device that takes no byte (where this process can make one) fails the
// save and stays a device. Nothing else is left in the folder. With
// sameBytes false (saves that are not byte for byte repeatable) the bytes
// are only checked to be there.
inline void ExpectWritesThrough(const std::string& folder,
                                const std::function<bool(const std::string&)>& save, bool sameBytes = true) {
    const std::string plain = folder + "/plain";
    ASSERT_TRUE(save(plain));
    const std::string expected = filetest::ReadFile(plain);
    ASSERT_FALSE(expected.empty());
    auto same = [&](const std::string& written) {
        return sameBytes ? written == expected : !written.empty();
    };
    std::vector<std::string> names = {"chain", "fifo", "link", "plain", "real"};
    {
        SCOPED_TRACE("a FIFO with a reader");
        Fifo fifo(folder + "/fifo");
        ASSERT_TRUE(fifo.Ok());
        EXPECT_TRUE(save(fifo.path));
        EXPECT_TRUE(IsFifo(fifo.path));
        EXPECT_TRUE(same(fifo.Drain()));
    }
    {
        SCOPED_TRACE("a link to a link to a file");
        filetest::WriteFile(folder + "/real", "");
        filetest::MakeLink("real", folder + "/link");
        filetest::MakeLink("link", folder + "/chain");
        EXPECT_TRUE(save(folder + "/chain"));
        EXPECT_TRUE(IsLink(folder + "/chain"));
        EXPECT_TRUE(IsLink(folder + "/link"));
        EXPECT_TRUE(same(filetest::ReadFile(folder + "/real")));
    }
    if (MakeFullDevice(folder + "/full")) {
        SCOPED_TRACE("a device that takes no byte");
        names.insert(names.begin() + 2, "full");
        EXPECT_FALSE(save(folder + "/full"));
        EXPECT_TRUE(IsCharDevice(folder + "/full"));
    }
    EXPECT_EQ(filetest::Names(folder), names);
}

}  // namespace savetest
