#pragma once

#include "base/io/GEncoding.h"

// UTF-8, each character one to four bytes; no byte-order mark is written or
// read. Named "UTF-8Encoding".
class GUTF8Encoding : public GEncoding {
public:
    GUTF8Encoding();
    ~GUTF8Encoding() override;

    // Well-formed UTF-8 without a zero byte; an empty text is valid.
    bool IsValid(const GBuffer& text) const override;
    int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const override;
    // Malformed input gives 4 with empty output; a zero character gives 2.
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    // Copies the bytes (status 1).
    int32_t ToUTF8(const GBuffer& text, const GEncoding* utf8, GBuffer& out) const override;
    // One code per character, its UTF-8 bytes.
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetName() const override;
};
