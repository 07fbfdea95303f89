#pragma once

// A stand-in for a font encoding in the subset tests, fuzz targets and
// benchmarks: codes of a fixed width whose value is the glyph, or maps to
// it through a table.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "fonts/encodings/GFSubsetterBase.h"

namespace subsettest {

class EncodingStub : public GFSubsetEncoding {
public:
    EncodingStub(const GFFont* font, int32_t kind, int32_t width) : font(font), kind(kind), width(width) {}

    int32_t GetKind() const override { return kind; }
    bool SplitCodes(const GBuffer& text, GArray<GCharCode>& codes) const override {
        int32_t i = 0;
        for (; i + width <= text.GetLength(); i += width) codes.Append(GCharCode(text.GetData() + i, width));
        return i == text.GetLength();
    }
    int32_t CodeToGID(const GCharCode& code) const override {
        if (table.empty()) return static_cast<int32_t>(code.ToUInt32());
        const auto found = table.find(code.ToUInt32());
        return found == table.end() ? 0 : found->second;
    }
    const GFFont* GetFont() const override { return font; }
    bool UsesBuiltInEncoding() const override { return builtIn; }
    bool HasCIDToGIDMap() const override { return cidToGID; }
    bool HasUnicodeMap() const override { return unicodeMap; }
    bool IsCMapUnicodeBased() const override { return unicodeCMap; }

    const GFFont* font;
    int32_t kind;
    int32_t width;
    std::map<uint32_t, int32_t> table;
    bool builtIn = false;
    bool cidToGID = false;
    bool unicodeMap = false;
    bool unicodeCMap = false;
};

// The text of two-byte codes with these values.
inline GBuffer TwoByteText(const std::vector<int32_t>& values) {
    GBuffer text;
    for (const int32_t v : values) {
        text += static_cast<char>(v >> 8);
        text += static_cast<char>(v);
    }
    return text;
}

}  // namespace subsettest
