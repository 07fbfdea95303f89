#pragma once

// The body of the composite font dictionary fuzz target, shared with the
// test that replays its seeds. Answers false when an invariant breaks.
//
// Input: the first byte chooses the call (bit 6 composite, bits 4 and 5 the
// writing mode, bit 3 the check flag, bits 0 to 2 all set embed the
// program, bit 7 reads the text as UTF-16 instead of UTF-8); the rest is
// the text shown with DroidSansFallbackFull.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/fontresources/GOCIDMetricsTable.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"

namespace vandrelfuzz {

inline const char* CompositeFontDictFont() {
    return "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
}

struct CompositeFontDictRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    const GFFont* font = nullptr;
    bool ok = true;
};

inline void CompositeFontDictCheck(CompositeFontDictRun& run, const GADict& dict, bool composite) {
    const GBuffer subtype = GAName(dict.Get(GName("Subtype"))).GetBytes();
    if (!composite) {
        if (subtype != GBuffer("TrueType")) run.ok = false;
        return;
    }
    if (subtype != GBuffer("Type0")) run.ok = false;
    const GAArray descendants(dict.Get(GName("DescendantFonts")));
    if (descendants.GetCount() != 1) run.ok = false;
    const GADict cidFont = descendants.GetDict(0);
    if (GAName(cidFont.Get(GName("Subtype"))).GetBytes() != GBuffer("CIDFontType2")) run.ok = false;
    // What was written reads back.
    const GAObject w = cidFont.Get(GName("W"));
    if (w.IsValid() && GOCIDWidthTable::Read(GAArray(w)).IsEmpty()) run.ok = false;
    const GAObject w2 = cidFont.Get(GName("W2"));
    if (w2.IsValid() && GOCIDVerticalTable::Read(GAArray(w2)).IsEmpty()) run.ok = false;
    const GAObject encoding = dict.Get(GName("Encoding"));
    if (encoding.GetType() != kGANameType && encoding.GetType() != kGAStreamType) run.ok = false;
}

inline void* UseCompositeFontDict(void* argument) {
    auto* run = static_cast<CompositeFontDictRun*>(argument);
    if (run->size == 0) return nullptr;
    const uint8_t flags = run->data[0];
    const bool composite = (flags & 0x40) != 0;
    const int32_t writingMode = (flags >> 4) & 3;
    const bool check = (flags & 0x08) != 0;
    const int32_t mode =
        (flags & 7) == 7 ? GOFontDictBuilder::kEmbedProgram : GOFontDictBuilder::kDescriptorOnly;
    GEncoding* textEncoding = (flags & 0x80) != 0 ? GEncoding::GetUnicode() : GEncoding::GetUTF8();
    const GString text(run->data + 1, static_cast<int>(run->size - 1), textEncoding, false);
    try {
        GODocument document;
        const GADict dict = GOFontDictBuilder::CreateFontDictForFont(
            *run->font, document.GetGADoc(), composite, mode, text, GString(), check, writingMode);
        const bool possible = composite ? writingMode <= 1 : writingMode == 0;
        if (!possible && dict.IsValid()) run->ok = false;
        if (!check && possible && !dict.IsValid()) run->ok = false;
        if (dict.IsValid()) CompositeFontDictCheck(*run, dict, composite);
    } catch (const GException&) {
        // Errors of the encoding set-up and the font engine pass on.
    }
    return nullptr;
}

inline bool FuzzCompositeFontDict(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    if (!std::filesystem::exists(CompositeFontDictFont())) return true;
    static const GFFont* font = new GFFont(GPathName(CompositeFontDictFont()));
    if (size > 4096) return true;
    CompositeFontDictRun run;
    run.data = data;
    run.size = size;
    run.font = font;
    return RunOnSmallStack(UseCompositeFontDict, &run) && run.ok;
}

}  // namespace vandrelfuzz
