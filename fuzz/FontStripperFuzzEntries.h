#pragma once

// The bodies of the fuzz targets over the font-file strippers, shared with
// the test that replays their seeds. Each answers false when an invariant
// breaks.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFStripperASCIIHex.h"
#include "fonts/encodings/GFStripperOTFTable.h"
#include "fonts/encodings/GFStripperPFA.h"
#include "fonts/encodings/GFStripperPFB.h"
#include "fonts/encodings/GFStripperTTC.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFLib.h"
#include "fonts/objects/GFParsedStreamFactory.h"

namespace vandrelfuzz {

inline std::unique_ptr<GInStream> FontFuzzInput(const uint8_t* data, size_t size) {
    return std::make_unique<GMemoryInStream>(new GBuffer(data, static_cast<int>(size)));
}

// Reads a stream to its end with read sizes picked from the input; checks
// the read contract and that the output stays within limit bytes.
inline bool FontFuzzDrain(GInStream& stream, const uint8_t* pick, size_t picks, size_t limit,
                          std::string& bytes) {
    GBuffer out;
    for (size_t i = 0;; ++i) {
        const int32_t max = picks > 0 ? 1 + pick[i % picks] * 53 % 5000 : 65536;
        const int32_t got = stream.Read(out, max);
        if (got < 0) return out.GetLength() == 0;
        if (got < 1 || got > max || got != out.GetLength()) return false;
        bytes.append(out.GetData(), static_cast<size_t>(got));
        if (bytes.size() > limit) return false;
    }
}

inline bool FuzzPFBStripper(const uint8_t* data, size_t size) {
    std::string small, large;
    try {
        GFStripperPFB stripper(FontFuzzInput(data, size));
        if (!FontFuzzDrain(stripper, data, size, size, small)) return false;
        stripper.Reset();
        if (!FontFuzzDrain(stripper, nullptr, 0, size, large)) return false;
        (void)GFStripperPFB::IsPFB(*FontFuzzInput(data, size));
    } catch (const GException&) {
        return false;
    }
    return small == large;
}

inline bool FuzzPFAStripper(const uint8_t* data, size_t size) {
    try {
        GFStripperPFA::Sections s;
        const bool found = GFStripperPFA::GetSectionLengths(*FontFuzzInput(data, size), s);
        if (found) {
            if (s.length1 < 0 || s.length2 < 0 || s.length3 < 0 || s.eexecOffset + 5 > s.length1)
                return false;
            if (s.length1 + s.length2 + s.length3 != static_cast<int64_t>(size)) return false;
        }
        GFStripperPFA stripper(FontFuzzInput(data, size));
        std::string bytes;
        if (!FontFuzzDrain(stripper, data, size, size + 1, bytes)) return false;
        const bool passes = !found || !s.hex;
        if (passes && bytes != std::string(reinterpret_cast<const char*>(data), size)) return false;
        if (!passes && static_cast<int64_t>(bytes.size()) > s.eexecOffset + 6 + s.length2 / 2 + 1 + s.length3)
            return false;
    } catch (const GException&) {
        return false;
    }
    return true;
}

inline bool FuzzASCIIHexStripper(const uint8_t* data, size_t size) {
    // The decoding by its rule: digit pairs, an odd last digit padded.
    std::string expected;
    int pending = -1;
    for (size_t i = 0; i < size; ++i) {
        const int c = data[i];
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v < 0) continue;
        if (pending < 0) {
            pending = v;
        } else {
            expected += static_cast<char>(pending * 16 + v);
            pending = -1;
        }
    }
    if (pending >= 0) expected += static_cast<char>(pending * 16);
    try {
        GFStripperASCIIHex stripper(FontFuzzInput(data, size));
        std::string bytes;
        if (!FontFuzzDrain(stripper, data, size, size, bytes)) return false;
        return bytes == expected;
    } catch (const GException&) {
        return false;
    }
}

// The big-endian sum of the bytes padded to 4.
inline uint32_t FontFuzzSum(const std::string& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t j = 0; j < 4; ++j)
            word = word << 8 | (i + j < bytes.size() ? static_cast<uint8_t>(bytes[i + j]) : 0);
        sum += word;
    }
    return sum;
}

// Opens the bytes as a font (every face of a collection) and strips each
// face and one table of it; the output of a rebuilt face is bounded and sums
// to the sfnt magic when it has a 'head'.
inline bool FuzzSfntStripper(const uint8_t* data, size_t size) {
    static const bool started = GFLib::Initialize();
    (void)started;
    for (int32_t face = 0; face < 4; ++face) {
        GRef<GFParsedStreamImp> imp;
        try {
            imp = GFParsedStreamFactory::Parse(std::make_unique<GBuffer>(data, static_cast<int>(size)), face);
        } catch (const GException&) {
            return true;
        }
        auto* font = dynamic_cast<GFFontImp*>(imp.Get());
        if (!font) return true;
        try {
            GFStripperTTC stripper(font->GetFace(), imp);
            std::string bytes;
            if (!FontFuzzDrain(stripper, data, size, 3 * size + 16, bytes)) return false;
            const bool rebuilt = bytes != std::string(reinterpret_cast<const char*>(data), size);
            if (rebuilt && bytes.size() >= 12) {
                const uint32_t n = static_cast<uint8_t>(bytes[4]) << 8 | static_cast<uint8_t>(bytes[5]);
                bool head = false;
                for (uint32_t i = 0; i < n && 12 + 16 * i + 16 <= bytes.size(); ++i) {
                    const char* r = bytes.data() + 12 + 16 * i;
                    const uint32_t length = static_cast<uint32_t>(FontFuzzSum(std::string(r + 12, 4)));
                    head = head || (std::string(r, 4) == "head" && length >= 12 && length <= 4096);
                }
                if (head && FontFuzzSum(bytes) != 0xB1B0AFBAu) return false;
            }
        } catch (const GException&) {
        }
        try {
            const uint32_t tag =
                size >= 4 ? static_cast<uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3]
                          : GFStripperOTFTable::kCFFTag;
            GFStripperOTFTable table(font->GetFace(), tag);
            std::string bytes;
            if (!FontFuzzDrain(table, nullptr, 0, size, bytes)) return false;
        } catch (const GException&) {
        }
        if (font->GetFace()->num_faces <= face + 1) break;
    }
    return true;
}

}  // namespace vandrelfuzz
