#pragma once

#include <cstdint>
#include <string>

#include "base/io/StreamTestSupport.h"
#include "support/ToolTestSupport.h"

namespace cryptotest {

using streamtest::Hex;
using streamtest::Pattern;
using streamtest::ToHex;

inline const uint8_t* U8(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

inline std::string Text(const uint8_t* bytes, size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The openssl tool's answer to a command (arguments only, hexadecimal out
// by the caller's choice), with colons and line ends taken out and letters
// in lower case; false when the tool failed.
inline bool Openssl(const std::string& arguments, std::string& hex) {
    std::string out;
    if (!tooltest::RunTool("openssl " + arguments + " 2>/dev/null", out)) return false;
    hex.clear();
    for (char c : out) {
        if (c == ':' || c == '\n' || c == '\r') continue;
        hex += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    }
    return true;
}

}  // namespace cryptotest
