#pragma once

// A folder of this process's own for what a fuzz entry writes (archives and
// their extraction), made on first use and removed at exit. The text
// outlives every static, so the exit handler can still read it; empty when
// the folder could not be made.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vandrelfuzz {

inline const std::string& FuzzScratch() {
    static const std::string* folder = [] {
        const char* base = getenv("TMPDIR");
        auto* pattern = new std::string(std::string(base && *base ? base : "/tmp") + "/vandrelfuzz-XXXXXX");
        if (!mkdtemp(pattern->data())) {
            pattern->clear();
            return pattern;
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzScratch(), ignored);
        });
        return pattern;
    }();
    return *folder;
}

// Writes the input as name in the scratch folder and empties its "out"
// folder; false when either cannot be done.
inline bool WriteScratchInput(const char* name, const uint8_t* data, size_t size,
                              std::filesystem::path& input, std::filesystem::path& out) {
    const std::string& scratch = FuzzScratch();
    if (scratch.empty()) return false;
    input = std::filesystem::path(scratch) / name;
    out = std::filesystem::path(scratch) / "out";
    std::error_code error;
    std::filesystem::remove_all(out, error);
    std::ofstream file(input, std::ios::binary | std::ios::trunc);
    if (size > 0) file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return bool(file);
}

}  // namespace vandrelfuzz
