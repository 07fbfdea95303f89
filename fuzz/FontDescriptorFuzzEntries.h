#pragma once

// The body of the font descriptor fuzz target, shared with the test that
// replays its seeds. Answers false when an invariant breaks.
//
// Input: the bytes are a font program (each mode of the descriptor writer
// and the program embedder run over it in a new document) and a font name
// (the subset-tag and name-text operations).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"

namespace vandrelfuzz {

struct FontDescriptorRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool ok = true;
};

inline bool FontDescriptorNumberOk(const GADict& dict, const char* key) {
    const GAObject value = dict.Get(GName(key));
    if (!value.IsValid() || value.GetType() != kGANumberType) return false;
    const double v = GANumber(value).GetValue();
    return std::isfinite(v) && v == std::floor(v);
}

inline void* UseFontDescriptor(void* argument) {
    auto* run = static_cast<FontDescriptorRun*>(argument);
    const int length = static_cast<int>(run->size);
    GBuffer name(run->data, length < 256 ? length : 256);
    GBuffer stripped = name;
    GOFontDictBuilder::StripSubsetTag(stripped);
    // What is left is the end of the name; a tag is taken only from longer names.
    if (stripped.GetLength() > name.GetLength() ||
        name.Mid(name.GetLength() - stripped.GetLength(), stripped.GetLength()) != stripped)
        run->ok = false;
    if (stripped.GetLength() != name.GetLength() && name.GetLength() <= 7) run->ok = false;
    GString text;
    GOFontDictBuilder::FontNameToText(name, text);

    std::unique_ptr<GFFont> font;
    try {
        font = std::make_unique<GFFont>(std::make_unique<GBuffer>(run->data, length));
    } catch (const GException&) {
        return nullptr;
    }
    if (font->IsEmpty()) return nullptr;
    const GName fileKeys[3] = {GName("FontFile"), GName("FontFile2"), GName("FontFile3")};
    for (int32_t mode = 1; mode <= 3 && run->ok; ++mode) {
        try {
            GODocument document;
            GADict descriptor(document.GetGADoc(), kGAIndirect);
            GOFontDictBuilder::FillFontDescriptor(GString("Fuzz"), descriptor, *font, mode, mode == 2);
            const double flags = GANumber(descriptor.Get(GName("Flags"))).GetValue();
            const int64_t bits = static_cast<int64_t>(flags);
            // Exactly one of Symbolic and Nonsymbolic.
            if (((bits & 4) != 0) == ((bits & 32) != 0)) run->ok = false;
            for (const char* key : {"ItalicAngle", "Ascent", "Descent", "CapHeight", "StemV", "MaxWidth"})
                if (!FontDescriptorNumberOk(descriptor, key)) run->ok = false;
            GOFontDictBuilder::EmbedFontProgram(descriptor, *font, mode == 3);
            int files = 0;
            for (const GName& key : fileKeys) files += descriptor.Has(key) ? 1 : 0;
            if (files > 1) run->ok = false;
        } catch (const GException&) {
            // Fonts the engine cannot measure or unwrap are refused.
        }
    }
    return nullptr;
}

inline bool FuzzFontDescriptor(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    if (size > (1 << 20)) return true;
    FontDescriptorRun run;
    run.data = data;
    run.size = size;
    return RunOnSmallStack(UseFontDescriptor, &run) && run.ok;
}

}  // namespace vandrelfuzz
