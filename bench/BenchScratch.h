#pragma once

// The scratch folder of a benchmark process: made in the temporary folder on
// first use and removed with everything in it at exit.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchscratch {

// The folder, named from prefix; empty when it cannot be made. One per
// process: the first call's prefix names it.
inline const std::string& Folder(const char* prefix) {
    static const std::string folder = [prefix] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) return std::string();
        return pattern;
    }();
    // Registered once the folder's name is built, so the removal runs before
    // the name is destroyed at exit.
    static const bool removedAtExit = !folder.empty() && std::atexit([] {
                                                             std::error_code ignored;
                                                             std::filesystem::remove_all(folder, ignored);
                                                         }) == 0;
    (void)removedAtExit;
    return folder;
}

}  // namespace benchscratch
