#pragma once

// The body of the font resource fuzz target, shared with the test that
// replays its seeds. Answers false when an invariant breaks.
//
// Input: a PDF file. Each font of the first pages' Font resources becomes a
// font resource whose values, widths and encoding are asked; its program is
// then embedded again and unembedded, in memory only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOSimpleFontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

struct FontResourceRun {
    const std::string* path = nullptr;
    bool ok = true;
};

// Runs f; a GException it throws is an answer, not a fault.
template <class F>
void FontTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

inline void AskFont(GOFontResource& font, bool& ok) {
    FontTolerant([&] {
        GString name;
        font.GetFontName(name, true);
    });
    FontTolerant([&] {
        const int32_t state = font.GetEmbeddingState();
        if (state < 0 || state > 3) ok = false;
    });
    FontTolerant([&] {
        GString name;
        const int32_t source = font.GetFontSource(name);
        if (source < 0 || source > 4) ok = false;
    });
    FontTolerant([&] { (void)font.GetFontFlags(); });
    FontTolerant([&] {
        GRect box;
        font.GetFontBBox(box);
        GMatrix matrix;
        font.GetFontMatrix(matrix);
    });
    FontTolerant([&] { (void)font.GetMHeight(); });
    FontTolerant([&] { (void)font.GetSpaceWidth(); });
    FontTolerant([&] { (void)font.IsFullyEncoded(); });
    FontTolerant([&] { (void)font.GetUnderlinePosition(); });
    FontTolerant([&] { (void)font.IsInstalledFontAvailable(); });
    FontTolerant([&] {
        for (int32_t code = 0; code < 256; ++code) {
            double widths[2] = {0, 0};
            font.GetWidths(GCharCode(static_cast<uint8_t>(code)), widths);
            (void)font.GetCodeState(GCharCode(static_cast<uint8_t>(code)));
            double width = 0;
            GRect box;
            font.GetGlyphMetrics(code, width, box);
        }
    });
    FontTolerant([&] { (void)font.HasMissingCodes(GBuffer("Fuzz text")); });
    if (font.GetKindSet().Contains(GOObjectKind::kSimpleFontResource)) {
        auto& simple = static_cast<GOSimpleFontResource&>(font);
        FontTolerant([&] {
            GRef<GFEncodingSimple> encoding = simple.GetEncoding();
            for (int32_t code = 0; code < 256; ++code) {
                GBuffer name;
                encoding->ByteToGlyphName(static_cast<uint8_t>(code), name);
            }
            GArray<GBuffer> names;
            simple.GetGlyphNames(GBuffer("AZaz09 "), names);
            if (names.GetCount() > 7) ok = false;
        });
        FontTolerant([&] {
            const uint8_t first = simple.GetFirstChar();
            const uint8_t last = simple.GetLastChar();
            (void)first;
            (void)last;
        });
    }
    if (font.GetKindSet().Contains(GOObjectKind::kType1FontResource)) {
        auto& type1 = static_cast<GOType1FontResource&>(font);
        FontTolerant([&] {
            if (type1.HasCharSet() && !type1.IsGlyphInCharSet(GBuffer(".notdef"))) ok = false;
        });
    }
    // The program embedded again, then taken out.
    FontTolerant([&] {
        GFFont program;
        if (!font.GetFont(program)) return;
        font.EmbedFontProgram(program);
        (void)font.GetEmbeddingState();
    });
    FontTolerant([&] {
        if (font.Unembed() && font.GetFontDict().Get(GName("FontDescriptor")).GetType() == kGADictType) {
            const GADict descriptor(font.GetFontDict().Get(GName("FontDescriptor")));
            if (descriptor.Has(GName("FontFile")) || descriptor.Has(GName("FontFile2")) ||
                descriptor.Has(GName("FontFile3")))
                ok = false;
        }
    });
}

inline void* UseFontResources(void* argument) {
    auto* run = static_cast<FontResourceRun*>(argument);
    try {
        GODocument doc{GPathName(run->path->c_str())};
        const int32_t pages = doc.GetPageCount();
        for (int32_t i = 0; i < pages && i < 8; ++i) {
            FontTolerant([&] {
                GRef<GOPage> page = doc.GetPage(i);
                const GAObject resources = page->GetDict().Get(GName("Resources"));
                if (resources.GetType() != kGADictType) return;
                const GAObject fonts = GADict(resources).Get(GName("Font"));
                if (fonts.GetType() != kGADictType) return;
                GADictIterator it{GADict(fonts)};
                GName key;
                GAObject value;
                int32_t count = 0;
                while (count++ < 32 && it.Next(key, value)) {
                    if (value.GetType() != kGADictType) continue;
                    FontTolerant([&] {
                        GRef<GOFontResource> font =
                            GOObjectFactory::GetInstance()->GetFontResource(GADict(value));
                        if (font) AskFont(*font, run->ok);
                    });
                }
            });
        }
        doc.ClearCachedState(true);
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzFontResources(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    if (size > (1 << 20)) return true;
    const FuzzInputFile input("fontresfuzz", data, size);
    if (input.Path().empty()) return true;
    FontResourceRun run;
    run.path = &input.Path();
    return RunOnSmallStack(UseFontResources, &run) && run.ok;
}

}  // namespace vandrelfuzz
