#pragma once

// The bodies of the fuzz targets over the font subsetters, shared with the
// test that replays their seeds. An input is a header of 33 bytes (a flags
// byte, then 16 glyph indexes of two bytes) and the font program. Each
// answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFSubsetterCFF.h"
#include "fonts/encodings/GFSubsetterTT.h"
#include "fonts/encodings/GFTTStream.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFLib.h"
#include "support/SubsetEncodingStub.h"

namespace vandrelfuzz {

constexpr size_t kSubsetHeader = 33;

// The encoding the header asks for: flags bit 0 composite, bit 1 a
// CID-to-GID map, bit 2 a Unicode map, bit 3 the built-in encoding.
inline subsettest::EncodingStub SubsetEncoding(const uint8_t* data, const GFFont* font) {
    subsettest::EncodingStub encoding(
        font, (data[0] & 1) ? GFSubsetEncoding::kComposite : GFSubsetEncoding::kSimple, 2);
    encoding.cidToGID = (data[0] & 2) != 0;
    encoding.unicodeMap = (data[0] & 4) != 0;
    encoding.builtIn = (data[0] & 8) != 0;
    return encoding;
}

inline GBuffer SubsetText(const uint8_t* data) {
    return GBuffer(reinterpret_cast<const char*>(data) + 1, static_cast<int>(kSubsetHeader - 1));
}

// Adds the header's glyphs and writes the subset; false when nothing is
// written.
inline bool RunSubset(GFSubsetterBase& subsetter, const uint8_t* data, const GFFont& font,
                      std::string& bytes) {
    GFReport report;
    const subsettest::EncodingStub encoding = SubsetEncoding(data, &font);
    subsetter.AddGlyphs(SubsetText(data), encoding, report);
    GName kind;
    std::unique_ptr<GInStream> out = subsetter.WriteSubset(GBuffer("ABCDEF+Fuzz"), kind, report);
    if (!out) return false;
    GBuffer read;
    GStreamUtils::ReadAll(*out, read);
    bytes.assign(read.GetData(), read.GetLength());
    return true;
}

// The bytes of a table of the sfnt; empty without it.
inline std::string SfntTableOf(const std::string& bytes, const char* tag) {
    auto be = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(at + i < bytes.size() ? bytes[at + i] : 0);
        return v;
    };
    const uint32_t tables = be(4) >> 16;
    for (uint32_t i = 0; i < tables && 12 + 16 * i + 16 <= bytes.size(); ++i) {
        if (bytes.compare(12 + 16 * i, 4, tag) != 0) continue;
        const uint32_t offset = be(12 + 16 * i + 8), length = be(12 + 16 * i + 12);
        return offset + static_cast<uint64_t>(length) <= bytes.size() ? bytes.substr(offset, length)
                                                                      : std::string();
    }
    return std::string();
}

// Whether every Unicode and Windows map of a subset's 'cmap' is in format 4
// or 12, the formats validators read for them.
inline bool UnicodeMapsInWideFormats(const std::string& cmap) {
    auto be16 = [&](size_t at) {
        return at + 2 <= cmap.size() ? static_cast<uint32_t>(static_cast<uint8_t>(cmap[at]) << 8 |
                                                             static_cast<uint8_t>(cmap[at + 1]))
                                     : 0xFFFFFFFFu;
    };
    if (cmap.empty()) return true;
    for (uint32_t i = 0; i < be16(2); ++i) {
        const size_t record = 4 + 8 * i;
        const uint32_t platform = be16(record);
        const uint32_t offset = be16(record + 4) << 16 | be16(record + 6);
        if (platform != 0 && platform != 3) continue;
        const uint32_t format = be16(offset);
        if (format != 4 && format != 12) return false;
    }
    return true;
}

inline std::string ReadProgram(GInStream& stream) {
    GBuffer bytes;
    GStreamUtils::ReadAll(stream, bytes);
    return std::string(bytes.GetData(), bytes.GetLength());
}

// Subsets the font program as TrueType, then reads the subset again: it
// sums to the checksum magic, has as many 'loca' entries as the font, keeps
// its Unicode and Windows maps in format 4 or 12 and opens again without
// harm.
inline bool FuzzTrueTypeSubset(const uint8_t* data, size_t size) {
    static const bool started = GFLib::Initialize();
    (void)started;
    if (size < kSubsetHeader) return true;
    std::unique_ptr<GFFontTrueType> font;
    try {
        font = std::make_unique<GFFontTrueType>(
            std::make_unique<GBuffer>(data + kSubsetHeader, static_cast<int>(size - kSubsetHeader)));
    } catch (const GException&) {
        return true;
    }
    if (font->IsEmpty()) return true;
    GFReport report;
    GFSubsetterTT subsetter(*font, report);
    std::string bytes;
    if (!RunSubset(subsetter, data, *font, bytes)) return true;
    if (bytes.size() % 4 != 0 || bytes.size() < 12) return false;
    const bool hasHead = SfntTableOf(bytes, "head").size() > 11;
    if (hasHead &&
        GFTTStream::Checksum(bytes.data(), static_cast<int64_t>(bytes.size())) != GFTTStream::kChecksumMagic)
        return false;
    const std::string loca = SfntTableOf(bytes, "loca");
    if (loca.size() != static_cast<size_t>(subsetter.GetLocationCount()) * 2 &&
        loca.size() != static_cast<size_t>(subsetter.GetLocationCount()) * 4)
        return false;
    if (!UnicodeMapsInWideFormats(SfntTableOf(bytes, "cmap"))) return false;
    try {
        const GFFontTrueType again(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())));
        if (!again.IsEmpty()) again.GetGlyphCount();
    } catch (const GException&) {
    }
    return true;
}

// Whether the CFF bytes read as a font.
inline bool ReadsAsCFF(const uint8_t* start, size_t size, std::unique_ptr<GFCFFFontData>* font = nullptr) {
    GFCFFReader reader(start, start + size, true, 0);
    GFReport report;
    std::unique_ptr<GFCFFFontData> read = reader.ReadFont(&report);
    const bool ok = read != nullptr;
    if (font) *font = std::move(read);
    return ok;
}

// Subsets the font program as CFF; a subset written is read back whenever
// the font itself, written without subsetting, reads back (the writer's
// own round trip is the CFF fuzz targets' business).
inline bool FuzzCFFSubset(const uint8_t* data, size_t size) {
    static const bool started = GFLib::Initialize();
    (void)started;
    if (size < kSubsetHeader) return true;
    std::unique_ptr<GFFontCFF> font;
    try {
        font = std::make_unique<GFFontCFF>(
            GFFont(std::make_unique<GBuffer>(data + kSubsetHeader, static_cast<int>(size - kSubsetHeader))));
    } catch (const GException&) {
        return true;
    }
    if (font->IsEmpty()) return true;
    GFReport report;
    GFSubsetterCFF subsetter(*font, report);
    std::string bytes;
    if (!RunSubset(subsetter, data, *font, bytes)) return true;
    if (ReadsAsCFF(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return true;
    std::unique_ptr<GFCFFFontData> whole;
    if (!ReadsAsCFF(data + kSubsetHeader, size - kSubsetHeader, &whole)) return true;
    std::unique_ptr<GFMemoryInStream> written;
    GFReport writeReport;
    if (!GFCFFToCFF(whole.get()).Write(written, &writeReport)) return true;
    const std::string plain = ReadProgram(*written);
    return !ReadsAsCFF(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
}

}  // namespace vandrelfuzz
