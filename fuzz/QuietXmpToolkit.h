#pragma once

#include <iostream>

namespace vandrelfuzz {

// The XMP toolkit prints the text of every error it reports to std::cerr.
// libFuzzer and the sanitizers report through C stdio, which stays.
inline void SilenceXmpToolkit() {
    static const bool quiet = [] {
        std::cerr.rdbuf(nullptr);
        return true;
    }();
    (void)quiet;
}

}  // namespace vandrelfuzz
