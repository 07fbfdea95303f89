#include "pdf/color/GOSRGBProfile.h"

#include <cstring>
#include <string>

namespace {

int Nibble(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

}  // namespace

GBuffer GOSRGBProfile::GetBytes() {
    const char* hex = GetHexText();
    const size_t length = std::strlen(hex) / 2;
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(Nibble(hex[2 * i]) * 16 + Nibble(hex[2 * i + 1]));
    return GBuffer(bytes.data(), static_cast<int>(bytes.size()));
}
