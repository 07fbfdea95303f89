#pragma once

// The Type 3 font fuzz entry: the bytes are a PDF file. Every Type 3 font
// of the first pages' Font resources has each of its glyphs parsed, its
// widths and bounds taken; then one glyph is edited and the font walked,
// which writes it back into a copy. The walked font's dictionary must stay
// as it was, the copy's procedure must read back to the edited glyph's
// metrics, and a second walk must find nothing to write. Runs on the small
// stack; the engine must run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GCharCode.h"
#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GRect.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "pdf/content/GOException.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/fontresources/GOType3FontResource.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOContentSyntax.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"

namespace vandrelfuzz {

// Pages and fonts looked at per input.
constexpr int32_t kType3FuzzPages = 4;
constexpr int32_t kType3FuzzFonts = 8;

class Type3FuzzStrategy : public GOProcessingStrategyDefault {
public:
    void ResourceReplaced(GOResource* old, GOResource* replacement, bool forget) override {
        replacements.push_back(GRef<GOResource>(replacement));
        GOProcessingStrategyDefault::ResourceReplaced(old, replacement, forget);
    }
    std::vector<GRef<GOResource>> replacements;
};

class Type3FuzzWalker : public GOVDefault {
public:
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    Type3FuzzStrategy strategy;
    GODefaultExHandler handler;
};

inline std::string Type3FuzzText(const GAObject& object) {
    GBuffer out;
    GOContentSyntax::AppendInlineObject(out, object);
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

inline bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// False when an invariant breaks.
inline bool FuzzType3Font(GODocument& document, const GADict& dict) {
    GRef<GOType3FontResource> font = GMakeRef<GOType3FontResource>(dict);
    GOType3GlyphContent* edited = nullptr;
    GBuffer editedName;
    for (int32_t code = 0; code < 256; ++code) {
        const auto c = static_cast<uint8_t>(code);
        try {
            GOType3GlyphContent* glyph = font->GetGlyphContent(c);
            double width = 0;
            font->GetGlyphWidth(c, width);
            GRect box;
            font->GetGlyphBounds(c, box);
            if (glyph != nullptr && glyph->GetWidth() != width && !std::isnan(width)) return false;
            if (edited == nullptr && glyph != nullptr && glyph->IsWriteBackEnabled() &&
                !glyph->IsIncomplete()) {
                edited = glyph;
                GBuffer name;
                font->GetEncoding()->CodeToGlyphName(GCharCode(c), name);
                editedName = name;
            }
        } catch (const GException&) {
        }
    }
    if (edited == nullptr) return true;
    const double width = edited->GetWidth() + 1;
    const bool colored = edited->IsColored();
    edited->SetWidth(width);
    if (edited->GetCount() > 0) edited->DeleteAt(0);
    const std::string before = Type3FuzzText(dict);
    Type3FuzzWalker walker;
    try {
        GOTraversalScope scope(GOTraversalContext::PushDocument(&document));
        font->Accept(&walker);
    } catch (const GException&) {
        return true;
    }
    if (Type3FuzzText(dict) != before) return false;
    if (walker.strategy.replacements.size() > 1) return false;
    if (walker.strategy.replacements.empty()) return true;
    auto* copy = static_cast<GOType3FontResource*>(walker.strategy.replacements[0].Get());
    try {
        GOType3GlyphContent* written = copy->GetGlyphContentForGlyphName(editedName);
        if (written == nullptr || written->IsColored() != colored) return false;
        // Numbers written in their text form come back as they were.
        if (std::fabs(width) < 1e6 && !SameNumber(written->GetWidth(), width)) return false;
    } catch (const GException&) {
        // The copy's other entries may be as broken as the source's.
    }
    Type3FuzzWalker second;
    try {
        GOTraversalScope scope(GOTraversalContext::PushDocument(&document));
        font->Accept(&second);
    } catch (const GException&) {
        return true;
    }
    return second.strategy.replacements.empty();
}

struct Type3FuzzRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool ok = true;
};

inline void* UseType3Fonts(void* argument) {
    auto* run = static_cast<Type3FuzzRun*>(argument);
    const FuzzInputFile input("type3fuzz", run->data, run->size);
    if (input.Path().empty()) return nullptr;
    GOTraversalContext::Initialize();
    try {
        GODocument document{GPathName(input.Path().c_str())};
        int32_t fonts = 0;
        const int32_t pages = document.GetPageCount();
        for (int32_t i = 0; i < pages && i < kType3FuzzPages && run->ok; ++i) {
            try {
                GRef<GOPage> page = document.GetPage(i);
                const GADict resources =
                    GADict(page->GetDict()).GetDict(GName("Resources")).GetDict(GName("Font"));
                GADictIterator it(resources);
                GName key;
                GAObject value;
                while (it.Next(key, value) && fonts < kType3FuzzFonts && run->ok) {
                    if (value.GetType() != kGADictType) continue;
                    const GADict dict(value);
                    const GAObject subtype = dict.Get(GName("Subtype"));
                    if (subtype.GetType() != kGANameType || GAName(subtype).GetBytes() != GBuffer("Type3"))
                        continue;
                    ++fonts;
                    if (!FuzzType3Font(document, dict)) run->ok = false;
                }
            } catch (const GException&) {
            }
        }
    } catch (const GException&) {
    }
    GOTraversalContext::Terminate();
    return nullptr;
}

inline bool FuzzType3Fonts(const uint8_t* data, size_t size) {
    Type3FuzzRun run{data, size, true};
    return RunOnSmallStack(UseType3Fonts, &run) && run.ok;
}

}  // namespace vandrelfuzz
