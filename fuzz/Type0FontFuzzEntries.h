#pragma once

// The body of the Type 0 font fuzz target, shared with the test that
// replays its seeds. The input is a PDF file; every Type 0 font of the
// fonts of its first pages becomes a Type 0 font resource that answers its
// encoding, widths, vertical metrics, CIDSet and reachability, and walks the
// last bytes of the input as a string in the font, code by code and glyph by
// glyph through the text walk. The engine must run.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GException.h"
#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFGlyph.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"

namespace vandrelfuzz {

// Evaluates f; a GException it throws is an answer.
template <class F>
void Type0Answer(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

inline void AskType0Font(GOType0FontResource& font, const GBuffer& text) {
    Type0Answer([&] { (void)font.GetCompositeEncoding(); });
    for (int32_t cid : {0, 1, 2, 100, 65535, 65536, -1}) {
        Type0Answer([&] { (void)font.GetCIDWidth(cid); });
        Type0Answer([&] {
            double w1y = 0, vx = 0, vy = 0;
            font.GetVerticalMetrics(cid, w1y, vx, vy);
        });
        Type0Answer([&] { (void)font.IsCIDInCIDSet(cid); });
        Type0Answer([&] { (void)font.GetCIDCodeState(cid); });
        Type0Answer([&] {
            double l = 0, b = 0, r = 0, t = 0;
            font.GetCIDGlyphBounds(cid, l, b, r, t);
        });
    }
    Type0Answer([&] { (void)font.HasCIDSet(); });
    Type0Answer([&] { (void)font.IsVertical(); });
    Type0Answer([&] { (void)font.IsFullyEncoded(); });
    Type0Answer([&] { (void)font.HasMissingCodes(text); });
    Type0Answer([&] {
        int32_t reason = 0;
        (void)font.CanEmbed(reason);
    });
    // The string code by code, with its advances.
    Type0Answer([&] {
        const GFEncodingComposite& encoding = font.GetCompositeEncoding();
        GArray<GCharCode> codes;
        encoding.SplitCharCodes(text, codes);
        for (int32_t i = 0; i < codes.GetCount(); ++i) {
            Type0Answer([&] {
                double widths[2] = {0, 0};
                font.GetWidths(codes[i], widths);
                (void)font.GetCodeState(codes[i]);
            });
        }
    });
    // The string walked glyph by glyph, with a TJ number and the text state
    // of its bytes.
    Type0Answer([&] {
        GOText run;
        run.SetFont(&font);
        run.SetFontSize(text.GetLength() > 0 ? static_cast<uint8_t>(text.GetData()[0]) - 100.0 : 12);
        run.SetCharSpacing(text.GetLength() > 1 ? static_cast<int8_t>(text.GetData()[1]) : 0);
        run.SetWordSpacing(3);
        run.SetHorizontalScaling(0.75);
        run.AddString(text, GMatrix{1, 0, 0, 1, 10, 700});
        run.AddToTrailingAdjustment(-250);
        run.AddString(text, GMatrix());
        GOTextIterator it(run);
        for (int32_t n = 0; n < 4096 && it.Next(); ++n) {
            (void)it.GetGlyphMatrix();
            (void)it.GetGlyphOutline();
            (void)it.GetGlyphStatus();
        }
        // Read as Unicode, whole, by its first glyph and without its map.
        GString unicode;
        (void)run.GetUnicodeText(unicode);
        (void)run.GetGlyphText(0, unicode);
        (void)run.HasMeaninglessCIDs();
        (void)run.GetCapHeightInOuterSpace();
    });
    // Released and asked again, as the list of recent fonts does.
    font.ReleaseFont();
    Type0Answer([&] { (void)font.GetCIDWidth(1); });
}

struct Type0FontRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::string path;
};

inline void* UseType0Fonts(void* argument) {
    auto* run = static_cast<Type0FontRun*>(argument);
    const size_t tail = run->size < 64 ? run->size : 64;
    const GBuffer text(run->data + run->size - tail, static_cast<int>(tail));
    try {
        GODocument doc{GPathName(run->path.c_str())};
        doc.UpdatePageCount();
        const int32_t pages = doc.GetPageCount() < 4 ? doc.GetPageCount() : 4;
        int32_t fonts = 0;
        for (int32_t p = 0; p < pages && fonts < 8; ++p) {
            Type0Answer([&] {
                const GADict page = doc.GetPage(p)->GetDict();
                const GADict list = page.GetDict(GName("Resources")).GetDict(GName("Font"));
                GADictIterator entries(list);
                GName key;
                GAObject value;
                while (fonts < 8 && entries.Next(key, value)) {
                    Type0Answer([&] {
                        const GADict font(value);
                        if (GAName(font.Get(GName("Subtype"))).GetBytes() != GBuffer("Type0")) return;
                        ++fonts;
                        const GRef<GOType0FontResource> resource(new GOType0FontResource(font));
                        AskType0Font(*resource, text);
                    });
                }
            });
        }
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzType0Fonts(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    if (size > (1 << 20)) return true;
    const FuzzInputFile input("type0fuzz", data, size);
    if (input.Path().empty()) return true;
    Type0FontRun run;
    run.data = data;
    run.size = size;
    run.path = input.Path();
    return RunOnSmallStack(UseType0Fonts, &run);
}

}  // namespace vandrelfuzz
