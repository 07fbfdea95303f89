#pragma once

#include <cstdint>

#include "base/core/GEncodingRef.h"
#include "base/core/GRefCount.h"

class GBuffer;
class GCharCode;
class GCustomEncoding;
template <class T>
class GArray;

// A named character encoding. Text is held as bytes together with its
// encoding; every conversion between two encodings runs through UTF-16 code
// units in host byte order (the form of GEncoding::GetUnicode).
//
// Conversions return a status made of bits: kConverted (1) clean,
// kReplaced (2) at least one character became the replacement character,
// kFailed (4) the input was malformed and the output is not usable. A two-step
// conversion ors both steps, so 3 occurs; callers take exactly 1 as success.
// Encodings never throw for bad text.
//
// Encodings are immutable once built and counted atomically, so any thread
// may convert with a shared instance.
class GEncoding : public GThreadSafeRefCount {
public:
    static constexpr int32_t kConverted = 1;
    static constexpr int32_t kReplaced = 2;
    static constexpr int32_t kFailed = 4;

    GEncoding() = default;
    GEncoding(const GEncoding&) = delete;
    GEncoding& operator=(const GEncoding&) = delete;
    ~GEncoding() override;

    // True when the bytes are text this encoding represents without loss.
    virtual bool IsValid(const GBuffer& text) const = 0;
    // out becomes text (bytes in source) converted into this encoding.
    virtual int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const = 0;
    // text into UTF-16 units in host order; unicode is the UTF-16 encoding
    // (implementations here do not look at it).
    virtual int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const = 0;

    // Conversions of this encoding's bytes into one of the named encodings;
    // the target instance is passed in. The defaults go through UTF-16.
    virtual int32_t ToUTF8(const GBuffer& text, const GEncoding* utf8, GBuffer& out) const;
    virtual int32_t ToMacRoman(const GBuffer& text, const GEncoding* macRoman, GBuffer& out) const;
    virtual int32_t ToASCII(const GBuffer& text, const GEncoding* ascii, GBuffer& out) const;
    virtual int32_t ToWinAnsi(const GBuffer& text, const GEncoding* winAnsi, GBuffer& out) const;
    virtual int32_t ToPlatform(const GBuffer& text, const GCustomEncoding* platform, GBuffer& out) const;
    virtual int32_t ToPDFDoc(const GBuffer& text, const GEncoding* pdfDoc, GBuffer& out) const;

    // Empties codes and fills it with the character codes of the bytes, in
    // order; false (and an empty array) when they cannot be split.
    virtual bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const;
    // The glyph name of a code; false and an empty name when there is none.
    virtual bool GetGlyphName(const GCharCode& code, GBuffer& name) const = 0;
    // The code of a glyph name; an empty code when there is none.
    virtual void GetCharCode(const GBuffer& name, GCharCode& code) const = 0;
    virtual const GBuffer& GetName() const = 0;
    // GetName equals name byte for byte.
    virtual bool IsNamed(const GBuffer& name) const;
    // Called on text a GString keeps in this encoding unconverted; only the
    // UTF-16 encoding does something (composes to NFC).
    virtual void PrepareKeptText(GBuffer& text) const;
    // Bytes of a terminated text, terminator excluded (a null pointer is 0).
    virtual int32_t TextLength(const void* text) const;

    // The replacement character, 64 ('@') unless changed. Single-byte targets
    // write it as a byte, UTF-16 targets as a unit of that value.
    static uint8_t GetReplacementChar();
    static void SetReplacementChar(uint8_t c);

    // Process-wide instances. A setter adds a reference to the new encoding,
    // then releases the old one (null empties the slot); getters return the
    // pointer without adding a reference.
    static GEncoding* GetASCII();
    static void SetASCII(GEncoding* encoding);
    static GEncoding* GetUnicode();
    static void SetUnicode(GEncoding* encoding);
    static GEncoding* GetUTF8();
    static void SetUTF8(GEncoding* encoding);
    // The platform's Mac OS Roman encoding (not the table encoding of
    // GMacRomanEncoding::Get), made on first request and kept by the platform
    // encoding factory; null while no factory is installed.
    static GEncoding* GetMacRoman();
    // The platform's Japanese encoding; null while no factory is installed.
    static GEncoding* GetShiftJIS();

    // Makes the standard encodings and installs each in its slot, in the
    // order ASCII, MacRoman, PDFDoc, Unicode, MacExpert, Standard, UTF-8,
    // WinAnsi. The glyph-name tables must be built before.
    static void InstallStandardEncodings();
    // Empties the slots in the order WinAnsi, UTF-8, Unicode, Standard,
    // PDFDoc, MacRoman, MacExpert, ASCII.
    static void ReleaseStandardEncodings();

protected:
    // units becomes the host-order UTF-16 of a glyph name; false when the
    // UTF-16 encoding is not installed or knows no such name.
    static bool GetUnicodeOfGlyphName(const GBuffer& name, GBuffer& units);
};

// An encoding that also converts from UTF-16. Its ConvertFrom goes through
// UTF-16 and falls back to glyph names for characters without a Unicode
// counterpart.
class GCustomEncoding : public GEncoding {
public:
    bool IsValid(const GBuffer& text) const override;
    int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const override;
    // UTF-16 units in host order into this encoding.
    virtual int32_t FromUnicode(const GBuffer& unicode, GBuffer& out) const = 0;
};

// An encoding of the operating system; its glyph names are those of the
// Unicode values of its characters.
class GPlatformEncoding : public GCustomEncoding {
public:
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    // Normalises host-order UTF-16 units in place to NFC, or NFKC when
    // compatibility is set; an empty buffer stays as it is. Returns text.
    virtual GBuffer& Normalize(GBuffer& text, bool compatibility) const = 0;

    // The platform encoding factory's default encoding (the system's default
    // text encoding); null while no factory is installed.
    static GPlatformEncoding* GetDefault();

protected:
    int32_t platformFlags = 0;
};

// Makes the platform's encodings and keeps them; the process-wide factory
// sits in the slot of PMacPlatformEncodingFactory (Get/Set).
class GPlatformEncodingFactory {
public:
    virtual GPlatformEncoding* GetDefault() = 0;
    virtual GPlatformEncoding* GetShiftJIS() = 0;
    virtual GPlatformEncoding* GetChineseSimplified() = 0;
    virtual ~GPlatformEncodingFactory() = default;
    // The encoding for a platform text-encoding id, made on first request.
    virtual GPlatformEncoding* GetEncoding(uint32_t id) = 0;
};

// Removes the first language escape (U+001B ... U+001B, both included) from
// host-order UTF-16 units; text with fewer than two escape units stays.
void GStripLanguageEscape(GBuffer& text);
