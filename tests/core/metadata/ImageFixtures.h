#pragma once

// Image files written for the tests of the image data readers: ICC profiles
// made byte by byte, JPEG and PNG through libjpeg and libpng, TIFF byte by
// byte so that any tag can be left out.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace imagefixtures {

using Bytes = std::vector<unsigned char>;

inline void putBig32(Bytes& b, size_t at, uint32_t v) {
    b[at] = v >> 24;
    b[at + 1] = (v >> 16) & 0xFF;
    b[at + 2] = (v >> 8) & 0xFF;
    b[at + 3] = v & 0xFF;
}

inline void appendBig32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    putBig32(b, b.size() - 4, v);
}

// A display profile of the colour space ("RGB " or "GRAY") whose "desc" tag
// holds the description as textDescriptionType, or as multiLocalizedUnicodeType
// with one record per given language when mluc is set.
inline Bytes iccProfile(const std::string& description, bool mluc = false, const char* space = "RGB ",
                        const std::vector<std::string>& otherRecords = {}) {
    Bytes tag;
    if (!mluc) {
        tag = {'d', 'e', 's', 'c', 0, 0, 0, 0};
        appendBig32(tag, static_cast<uint32_t>(description.size() + 1));
        tag.insert(tag.end(), description.begin(), description.end());
        tag.push_back(0);
        tag.resize(tag.size() + 4 + 4 + 2 + 1 + 67, 0);  // empty Unicode and ScriptCode parts
    } else {
        std::vector<std::string> texts{description};
        texts.insert(texts.end(), otherRecords.begin(), otherRecords.end());
        tag = {'m', 'l', 'u', 'c', 0, 0, 0, 0};
        appendBig32(tag, static_cast<uint32_t>(texts.size()));
        appendBig32(tag, 12);
        uint32_t offset = 16 + 12 * static_cast<uint32_t>(texts.size());
        const char* languages[] = {"enUS", "deDE", "frFR", "itIT"};
        for (size_t i = 0; i < texts.size(); ++i) {
            tag.insert(tag.end(), languages[i % 4], languages[i % 4] + 4);
            appendBig32(tag, static_cast<uint32_t>(texts[i].size() * 2));
            appendBig32(tag, offset);
            offset += static_cast<uint32_t>(texts[i].size() * 2);
        }
        for (const std::string& text : texts)
            for (char c : text) {
                tag.push_back(0);
                tag.push_back(static_cast<unsigned char>(c));
            }
    }
    while (tag.size() % 4) tag.push_back(0);
    // Header, tag table and tag, sized at once.
    Bytes p(132 + 12 + tag.size(), 0);
    std::memcpy(&p[4], "none", 4);
    putBig32(p, 8, 0x02100000);
    std::memcpy(&p[12], "mntr", 4);
    std::memcpy(&p[16], space, 4);
    std::memcpy(&p[20], "XYZ ", 4);
    std::memcpy(&p[36], "acsp", 4);
    // D50 illuminant.
    putBig32(p, 68, 0x0000F6D6);
    putBig32(p, 72, 0x00010000);
    putBig32(p, 76, 0x0000D32D);
    putBig32(p, 128, 1);
    std::memcpy(&p[132], "desc", 4);
    putBig32(p, 136, 144);
    putBig32(p, 140, static_cast<uint32_t>(tag.size()));
    std::copy(tag.begin(), tag.end(), p.begin() + 144);
    putBig32(p, 0, static_cast<uint32_t>(p.size()));
    return p;
}

inline bool writeBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A JPEG of the given components (1 to 4) whose profile goes into APP2
// chunks of at most chunkSize bytes, written in the given sequence order
// (numbers from 1; an order that leaves a number out leaves its chunk out).
inline bool writeJPEG(const std::string& path, int width, int height, int components,
                      const Bytes& profile = {}, size_t chunkSize = 0, std::vector<int> order = {}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1   ? JCS_GRAYSCALE
                       : components == 3 ? JCS_RGB
                       : components == 4 ? JCS_CMYK
                                         : JCS_UNKNOWN;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    if (!profile.empty()) {
        if (chunkSize == 0) chunkSize = profile.size();
        const int count = static_cast<int>((profile.size() + chunkSize - 1) / chunkSize);
        if (order.empty())
            for (int i = 1; i <= count; ++i) order.push_back(i);
        for (int seq : order) {
            const size_t from = (seq - 1) * chunkSize;
            const size_t size = std::min(chunkSize, profile.size() - from);
            Bytes marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
            marker.push_back(static_cast<unsigned char>(seq));
            marker.push_back(static_cast<unsigned char>(count));
            marker.insert(marker.end(), profile.begin() + from, profile.begin() + from + size);
            jpeg_write_marker(&c, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
        }
    }
    std::vector<JSAMPLE> row(static_cast<size_t>(width * components), 128);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// A PNG of the colour type and bit depth, with an iCCP profile and an sRGB
// chunk of the intent when given (intent -1: none).
inline bool writePNG(const std::string& path, int width, int height, int colorType, int bitDepth,
                     const Bytes& profile = {}, int srgbIntent = -1) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 2);
    }
    // The profile is checked by the tests' own reader, not by libpng's.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_benign_errors(png, 1);
    if (!profile.empty())
        png_set_iCCP(png, info, "icc", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                     static_cast<png_uint_32>(profile.size()));
    if (srgbIntent >= 0) png_set_sRGB(png, info, srgbIntent);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 8, 0);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// A little-endian TIFF with one strip of zero bytes and the given tags;
// ASCII and undefined values as bytes, others as SHORT or LONG numbers.
struct TiffTag {
    uint16_t type;  // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED
    std::vector<uint32_t> numbers;
    Bytes bytes;
};

inline Bytes tiffBytes(std::map<uint16_t, TiffTag> tags, uint32_t stripBytes) {
    Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [](Bytes& b, uint16_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
    };
    auto put32 = [](Bytes& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
    };
    tags[273] = {4, {0}, {}};  // StripOffsets, set below
    tags[279] = {4, {stripBytes}, {}};
    const uint32_t ifdSize = 2 + 12 * static_cast<uint32_t>(tags.size()) + 4;
    Bytes extra;
    uint32_t extraAt = 8 + ifdSize;
    std::vector<std::pair<uint16_t, Bytes>> values;
    for (auto& [tag, t] : tags) {
        Bytes v;
        if (t.type == 3)
            for (uint32_t n : t.numbers) put16(v, static_cast<uint16_t>(n));
        else if (t.type == 4)
            for (uint32_t n : t.numbers) put32(v, n);
        else
            v = t.bytes;
        values.emplace_back(tag, v);
    }
    uint32_t stripAt = extraAt;
    for (auto& [tag, v] : values)
        if (v.size() > 4) stripAt += static_cast<uint32_t>((v.size() + 1) & ~size_t(1));
    Bytes ifd;
    put16(ifd, static_cast<uint16_t>(tags.size()));
    for (auto& [tag, v] : values) {
        const TiffTag& t = tags[tag];
        if (tag == 273) {
            v.clear();
            put32(v, stripAt);
        }
        const uint32_t count = t.type == 3   ? static_cast<uint32_t>(t.numbers.size())
                               : t.type == 4 ? static_cast<uint32_t>(t.numbers.size())
                                             : static_cast<uint32_t>(v.size());
        put16(ifd, tag);
        put16(ifd, t.type);
        put32(ifd, count);
        if (v.size() <= 4) {
            Bytes inline4 = v;
            inline4.resize(4, 0);
            ifd.insert(ifd.end(), inline4.begin(), inline4.end());
        } else {
            put32(ifd, extraAt + static_cast<uint32_t>(extra.size()));
            extra.insert(extra.end(), v.begin(), v.end());
            if (extra.size() % 2) extra.push_back(0);
        }
    }
    put32(ifd, 0);
    out.insert(out.end(), ifd.begin(), ifd.end());
    out.insert(out.end(), extra.begin(), extra.end());
    out.resize(out.size() + stripBytes, 0);
    return out;
}

inline TiffTag tiffShort(std::vector<uint32_t> n) { return {3, std::move(n), {}}; }
inline TiffTag tiffLong(std::vector<uint32_t> n) { return {4, std::move(n), {}}; }
inline TiffTag tiffBytesTag(uint16_t type, const Bytes& b) { return {type, {}, b}; }
inline TiffTag tiffText(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return {2, {}, b};
}

// The usual tags of a width x height image of the samples and photometric
// (-1: no PhotometricInterpretation tag; samples 0: no SamplesPerPixel).
inline std::map<uint16_t, TiffTag> tiffTags(uint32_t width, uint32_t height, int samples, int photometric) {
    std::map<uint16_t, TiffTag> tags;
    tags[256] = tiffLong({width});
    tags[257] = tiffLong({height});
    std::vector<uint32_t> bits(samples > 0 ? samples : 1, 8);
    tags[258] = tiffShort(bits);
    tags[259] = tiffShort({1});
    if (photometric >= 0) tags[262] = tiffShort({static_cast<uint32_t>(photometric)});
    if (samples > 0) tags[277] = tiffShort({static_cast<uint32_t>(samples)});
    tags[278] = tiffLong({height});
    return tags;
}

inline uint32_t tiffStripBytes(uint32_t width, uint32_t height, int samples) {
    return width * height * static_cast<uint32_t>(samples > 0 ? samples : 1);
}

}  // namespace imagefixtures
