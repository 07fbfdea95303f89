/*
 * Finds the description text of an ICC colour profile by checking the signature, walking the tag
 * table and decoding the first "desc" entry in one of two encodings. Lengths and offsets are read
 * from the profile itself, so fits tests a range before readBig32 or a text read touches it. Table
 * positions count from the start of the profile, while positions inside a tag count from the tag
 * and are held to its size.
 */
#include "core/metadata/ICCProfile.h"

#include <cstdint>
#include <cstring>

namespace MXCore {

namespace {

// A big-endian 32-bit number at offset; the caller has checked the bounds.
uint32_t readBig32(const unsigned char* p, uint64_t offset) {
    p += offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Whether [offset, offset + size) lies in [0, end); 64-bit sums of 32-bit
// numbers never wrap.
bool fits(uint64_t offset, uint64_t size, uint64_t end) { return offset <= end && size <= end - offset; }

constexpr uint64_t kHeaderSize = 128;
constexpr uint64_t kTagEntrySize = 12;

}  // namespace

bool readICCProfileDescription(QString& description, const unsigned char* profile, size_t length) {
    description.clear();
    if (!profile) return false;
    const uint64_t end = length;
    if (!fits(36, 4, end) || std::memcmp(profile + 36, "acsp", 4) != 0) return false;
    if (!fits(kHeaderSize, 4, end)) return false;
    const uint64_t tagCount = readBig32(profile, kHeaderSize);
    // The table starts at 132, right after the count, and an entry is a signature, an offset and a
    // size of 4 bytes each, so entry 2 lies at 132 + 24 = 156. The product is formed in 64 bits,
    // so a huge count fails here instead of wrapping.
    if (tagCount == 0 || !fits(kHeaderSize + 4, tagCount * kTagEntrySize, end)) return false;

    for (uint64_t i = 0; i < tagCount; ++i) {
        const uint64_t entry = kHeaderSize + 4 + i * kTagEntrySize;
        if (std::memcmp(profile + entry, "desc", 4) != 0) continue;
        const uint64_t tag = readBig32(profile, entry + 4);
        const uint64_t tagSize = readBig32(profile, entry + 8);
        // The first "desc" entry decides; later ones are not tried. Four bytes are the least that
        // the type comparison below needs.
        if (!fits(tag, tagSize, end) || tagSize < 4) return false;
        const unsigned char* body = profile + tag;
        // Offsets below are relative to the tag and checked against its size.
        if (std::memcmp(body, "desc", 4) == 0) {
            if (!fits(8, 4, tagSize)) return false;
            const uint64_t count = readBig32(body, 8);
            if (!fits(12, count, tagSize)) return false;
            const char* text = reinterpret_cast<const char*>(body + 12);
            // The count includes the terminating zero byte.
            const void* zero = std::memchr(text, 0, count);
            // A count of 5 for "sRGB" and its zero gives 4 characters; without a zero the whole
            // count is text.
            const size_t used = zero ? static_cast<const char*>(zero) - text : count;
            description = QString::fromLatin1(text, static_cast<qsizetype>(used));
            return true;
        }
        if (std::memcmp(body, "mluc", 4) == 0) {
            if (!fits(8, 4, tagSize)) return false;
            // No records is a valid but nameless profile: true with an empty description.
            if (readBig32(body, 8) == 0) return true;
            if (!fits(16, 12, tagSize)) return false;
            const uint64_t size = readBig32(body, 20);
            const uint64_t offset = readBig32(body, 24);
            // The first record ends at 16 + 12 = 28, so text cannot begin before that.
            if (offset < 28 || size == 0) return true;
            if (!fits(offset, size, tagSize)) return false;
            const unsigned char* text = body + offset;
            QString result;
            result.reserve(static_cast<qsizetype>(size / 2));
            // The text is big-endian UTF-16: the bytes 00 73 give "s". An odd last byte is
            // dropped.
            for (uint64_t j = 0; j + 1 < size; j += 2) {
                const char16_t unit = char16_t((text[j] << 8) | text[j + 1]);
                if (unit == 0) break;
                result.append(QChar(unit));
            }
            description = result;
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace MXCore
