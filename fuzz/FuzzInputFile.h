// A fuzz input written to a private temporary file for readers that open a
// path; the file goes with the object.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vandrelfuzz {

class FuzzInputFile {
public:
    FuzzInputFile(const char* prefix, const uint8_t* data, size_t size)
        : path(std::string("/tmp/") + prefix + "-XXXXXX") {
        const int fd = ::mkstemp(path.data());
        if (fd < 0) {
            path.clear();
            return;
        }
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    ~FuzzInputFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    // Empty when the file could not be made.
    const std::string& Path() const { return path; }

private:
    std::string path;
};

}  // namespace vandrelfuzz
