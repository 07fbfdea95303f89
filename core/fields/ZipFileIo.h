#pragma once

#include <cstddef>
#include <cstdint>

class QFile;

// Reads of an archive's bytes by position, shared by its reader and writer.
class ZipFileIo {
public:
    // Reads exactly size bytes at offset, going on after short reads; false at
    // the end of the file or on an error.
    static bool ReadAt(QFile& file, void* buffer, size_t size, uint64_t offset);
};
