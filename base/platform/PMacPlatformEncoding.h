#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GEncoding.h"

// A platform encoding bound to one text-encoding id of the system's numbering
// (0 Mac OS Roman, 1 Mac Japanese, 0x0421 simplified Chinese code page 936,
// ...), converting through the system's converters. Named
// "MacPlatformEncoding_TextEncoding" followed by the id in decimal.
class PMacPlatformEncoding : public GPlatformEncoding {
public:
    static constexpr uint32_t kMacRoman = 0;
    static constexpr uint32_t kMacJapanese = 1;
    static constexpr uint32_t kUnicode = 0x100;
    static constexpr uint32_t kDOSJapanese = 0x0420;
    static constexpr uint32_t kDOSChineseSimplified = 0x0421;

    // Bound to the system encoding at this moment.
    PMacPlatformEncoding();
    explicit PMacPlatformEncoding(uint32_t textEncoding);
    ~PMacPlatformEncoding() override;

    // 1, or 4 when the bytes are not text of this encoding (output empty).
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    const GBuffer& GetName() const override;
    // Stops at the first character this encoding lacks: out holds the prefix
    // and the status is 2, or 4 when not even one character converted.
    int32_t FromUnicode(const GBuffer& unicode, GBuffer& out) const override;
    GBuffer& Normalize(GBuffer& text, bool compatibility) const override;

    uint32_t GetTextEncoding() const { return textEncoding; }

    // The system's default text encoding. Kept at Mac OS Roman so that texts
    // stored by the original platform read the same here.
    static uint32_t GetSystemEncoding();

private:
    uint32_t textEncoding;
    std::unique_ptr<GBuffer> name;
};

// Makes the platform encodings on demand and keeps one per id. Safe to use
// from any thread.
class PMacPlatformEncodingFactory : public GPlatformEncodingFactory {
public:
    PMacPlatformEncodingFactory();
    ~PMacPlatformEncodingFactory() override;

    // The encoding of the system encoding, followed when that changes.
    GPlatformEncoding* GetDefault() override;
    // Mac Japanese (id 1).
    GPlatformEncoding* GetShiftJIS() override;
    // Code page 936 (id 0x0421).
    GPlatformEncoding* GetChineseSimplified() override;
    GPlatformEncoding* GetEncoding(uint32_t id) override;

    // The process-wide factory. Set deletes the factory stored before (null
    // empties the slot); setting the stored factory again changes nothing.
    static GPlatformEncodingFactory* Get();
    static void Set(GPlatformEncodingFactory* factory);

private:
    struct Imp;
    std::unique_ptr<Imp> imp;
};
