/*
 * Presents a composite encoding through the GFSubsetEncoding interface by forwarding each question
 * to it, holding nothing but a reference. Where the encoding has no answer, the adapter gives a
 * neutral one: glyph 0 or a null font.
 */
#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFSubsetterBase.h"

// A composite encoding as the subsetters read it: its codes and their
// glyphs. The encoding must outlive the adapter.
class GOCompositeSubsetEncoding : public GFSubsetEncoding {
public:
    explicit GOCompositeSubsetEncoding(const GFEncodingComposite& encoding) : encoding(encoding) {}

    int32_t GetKind() const override { return kComposite; }
    bool SplitCodes(const GBuffer& text, GArray<GCharCode>& codes) const override {
        return encoding.SplitCharCodes(text, codes);
    }
    int32_t CodeToGID(const GCharCode& code) const override {
        // Glyph 0 stands for a code without a glyph, so callers cannot tell it from a code mapped
        // to glyph 0.
        int32_t gid = 0;
        return encoding.CodeToGID(code, gid) ? gid : 0;
    }
    const GFFont* GetFont() const override { return encoding.HasFont() ? &encoding.GetFont() : nullptr; }
    bool HasCIDToGIDMap() const override { return encoding.GetCIDToGIDMap() != nullptr; }
    bool HasUnicodeMap() const override { return encoding.HasUnicodeMap(); }

private:
    const GFEncodingComposite& encoding;
};
