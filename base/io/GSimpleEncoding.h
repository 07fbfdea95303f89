#pragma once

#include <memory>

#include "base/io/GEncoding.h"

// A 256-entry single-byte table encoding: per code an optional glyph name and
// an optional Unicode value. The concrete encodings fill the tables in their
// constructors; afterwards an encoding is read-only and may be shared.
//
// The reverse maps (glyph name to code, Unicode value to code) keep their
// first entry, so where several codes share a name or a value the code
// defined first is the one found.
class GSimpleEncoding : public GCustomEncoding {
public:
    // The kind name of table encodings, for other modules.
    static constexpr const char* kTypeName = "SimpleEncoding";

    // Every code starts without glyph name and without Unicode value.
    explicit GSimpleEncoding(const char* name);
    ~GSimpleEncoding() override;

    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    // One one-byte code per byte; always true.
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    // Only one-byte codes that have a glyph name.
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetName() const override;
    // Each unit is looked up alone; surrogates and multi-unit values are not
    // recombined.
    int32_t FromUnicode(const GBuffer& unicode, GBuffer& out) const override;

    // The one filling operation. A glyph name is stored when force is set or
    // the name is not empty; a Unicode value (big-endian UTF-16 units) when it
    // is not empty. Redefining overwrites the code's own entries, the
    // reverse maps keep their first ones.
    void DefineCode(uint8_t code, const GBuffer& glyphName, const GCharCode& unicode, bool force);
    void DefineCode(uint8_t code, const GBuffer& glyphName, uint16_t unicode);
    void DefineCode(uint8_t code, const GBuffer& glyphName);
    void DefineCode(uint8_t code, const GCharCode& unicode);
    void DefineCode(uint8_t code, uint16_t unicode);
    // The code has a glyph name (even a forced empty one) or a Unicode value.
    bool IsCodeDefined(uint8_t code) const;

private:
    struct Imp;
    std::unique_ptr<Imp> imp;
};
