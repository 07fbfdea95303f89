#pragma once

#include "base/io/GEncoding.h"

// 7-bit ASCII; the bytes 7 to 127 are text, the others are not. Named
// "ASCIIEncoding".
class GASCIIEncoding : public GEncoding {
public:
    GASCIIEncoding();
    ~GASCIIEncoding() override;

    bool IsValid(const GBuffer& text) const override;
    int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const override;
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetName() const override;
};
