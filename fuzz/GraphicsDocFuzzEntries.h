#pragma once

// The graphics document's fuzz entry: fuzzed bytes opened as a graphics
// document, then the catalog completed, the pages counted, the page tree
// normalised and every permission checked. The engine must run.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"

namespace vandrelfuzz {

inline bool FuzzGraphicsDoc(const uint8_t* data, size_t size) {
    std::string path = "/tmp/godocfuzz-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return true;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    try {
        GODocument doc{GPathName(path.c_str())};
        for (uint32_t bit = 1; bit <= 0x100; bit <<= 1) {
            try {
                doc.CheckPermissions(bit);
            } catch (const GException&) {
            }
        }
        try {
            doc.EnsureCatalog();
        } catch (const GException&) {
        }
        doc.UpdatePageCount();
        try {
            doc.NormalizePageTree();
        } catch (const GException&) {
        }
    } catch (const GException&) {
    }
    ::unlink(path.c_str());
    return true;
}

}  // namespace vandrelfuzz
