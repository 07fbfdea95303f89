#pragma once

// A folder of this process's own for what a fuzz entry writes (archives and
// their extraction), made on first use and removed at exit. The text
// outlives every static, so the exit handler can still read it; empty when
// the folder could not be made.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace vandrelfuzz
