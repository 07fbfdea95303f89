#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FilterTestSupport.h"

namespace imagetest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A PNM file (P4, P5 or P6): its header values and raster.
struct Pnm {
    int width = 0, height = 0, components = 0;
    std::string raster;
};

inline bool ParsePnm(const std::string& file, Pnm& out) {
    if (file.size() < 2 || file[0] != 'P') return false;
    const char kind = file[1];
    size_t at = 2;
    std::vector<int> values;
    const size_t wanted = kind == '4' ? 2 : 3;
    while (values.size() < wanted && at < file.size()) {
        while (at < file.size() && (std::isspace(static_cast<unsigned char>(file[at])) || file[at] == '#')) {
            if (file[at] == '#') {
                while (at < file.size() && file[at] != '\n') ++at;
            } else {
                ++at;
            }
        }
        int v = 0;
        while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at])))
            v = v * 10 + (file[at++] - '0');
        values.push_back(v);
    }
    ++at;
    out.width = values[0];
    out.height = values[1];
    out.components = kind == '6' ? 3 : 1;
    out.raster = file.substr(at);
    return true;
}

inline std::string PbmFile(int width, int height, const std::string& rows) {
    return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + rows;
}

inline std::string PnmFile(int width, int height, int components, const std::string& raster) {
    return std::string(components == 3 ? "P6\n" : "P5\n") + std::to_string(width) + " " +
           std::to_string(height) + "\n255\n" + raster;
}

// The bytes of the single strip of a little-endian TIFF file (libtiff's
// tools write that byte order on this machine); empty when not found.
inline std::string TiffStrip(const std::string& t) {
    auto u16 = [&](size_t p) { return static_cast<uint32_t>(uint8_t(t[p]) | uint8_t(t[p + 1]) << 8); };
    auto u32 = [&](size_t p) { return u16(p) | u16(p + 2) << 16; };
    if (t.size() < 8 || t[0] != 'I') return "";
    const size_t ifd = u32(4);
    const uint32_t n = u16(ifd);
    uint32_t offset = 0, count = 0, strips = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = u16(e), type = u16(e + 2);
        const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 273) {
            offset = value;
            strips = u32(e + 4);
        }
        if (tag == 279) count = value;
    }
    if (strips != 1 || offset + count > t.size()) return "";
    return t.substr(offset, count);
}

// A bilevel TIFF file around fax data, for libtiff to decode: Compression
// 2 (modified Huffman, byte-aligned rows), 3 (Group 3) or 4 (Group 4).
inline std::string FaxTiff(const std::string& data, int width, int height, int compression, uint32_t options,
                           bool blackIs1) {
    std::string t = "II*";
    t += '\0';
    auto put16 = [&](uint32_t v) {
        t += static_cast<char>(v & 255);
        t += static_cast<char>(v >> 8 & 255);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    struct Tag {
        uint16_t tag, type;
        uint32_t value;
    };
    std::vector<Tag> tags = {{256, 4, uint32_t(width)},
                             {257, 4, uint32_t(height)},
                             {258, 3, 1},
                             {259, 3, uint32_t(compression)},
                             {262, 3, blackIs1 ? 1u : 0u},
                             {273, 4, 0},
                             {277, 3, 1},
                             {278, 4, uint32_t(height)},
                             {279, 4, uint32_t(data.size())}};
    // Group 3 or Group 4 options; modified Huffman (2) has none.
    if (compression == 3 || compression == 4)
        tags.push_back({uint16_t(compression == 3 ? 292 : 293), 4, options});
    const uint32_t ifd = 8;
    const uint32_t dataAt = ifd + 2 + 12 * uint32_t(tags.size()) + 4;
    put32(ifd);
    put16(uint32_t(tags.size()));
    for (Tag& tag : tags) {
        if (tag.tag == 273) tag.value = dataAt;
        put16(tag.tag);
        put16(tag.type);
        put32(1);
        if (tag.type == 3) {
            put16(tag.value);
            put16(0);
        } else {
            put32(tag.value);
        }
    }
    put32(0);
    return t + data;
}

// A one-page PDF showing object 4, an image XObject of the given
// dictionary entries and raw data.
inline std::string PDFWithImage(const std::string& entries, const std::string& raw) {
    const std::string content = "q 10 0 0 10 0 0 cm /Im0 Do Q";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /XObject << /Im0 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image /Length " + std::to_string(raw.size()) + " " + entries +
            " >>\nstream\n" + raw + "\nendstream",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    return ClassicPdf(objects);
}

// The first image poppler's pdfimages extracts from the PDF, as a PNM.
inline bool PdfImagesExtract(const std::string& pdf, Pnm& out) {
    filtertest::ScratchDir dir;
    WriteFile(dir.File("in.pdf"), pdf);
    std::string log;
    if (!tooltest::RunTool("cd " + dir.File("") + " && pdfimages in.pdf img 2>&1", log)) return false;
    for (const char* name : {"img-000.pbm", "img-000.pgm", "img-000.ppm"}) {
        const std::string file = ReadFile(dir.File(name));
        if (!file.empty()) return ParsePnm(file, out);
    }
    return false;
}

}  // namespace imagetest
