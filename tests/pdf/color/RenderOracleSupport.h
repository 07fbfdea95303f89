#pragma once

// What the render oracle tests share: pages that paint one shading, and
// reading the renderers' raster output.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"

namespace rendertest {

// The page's resources and content become shading Sh0 and "/Sh0 sh".
inline void PaintShading(GOPage& page, const GAObject& shading) {
    GADoc doc = page.GetDict().GetDoc();
    GADict shadings(doc, kGADirect);
    shadings.Put(GName("Sh0"), shading);
    GADict resources(doc, kGADirect);
    resources.Put(GName("Shading"), shadings);
    GADict pageDict = page.GetDict();
    pageDict.Put(GName("Resources"), resources);
    pageDict.Put(GName("Contents"),
                 GAStream(doc, GADict(doc, kGADirect), GBuffer("/Sh0 sh"), GArray<GAFilter>(), false));
}

// The samples of a binary PGM (P5, one channel) or PPM (P6, three) file of
// maximum 255, row by row from the top; empty when it is not one.
inline std::vector<uint8_t> ReadNetpbm(const std::string& path, int channels, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    width = height = 0;
    if (bytes.compare(0, 2, channels == 3 ? "P6" : "P5") != 0) return {};
    size_t at = 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            field = field * 10 + (bytes[at++] - '0');
    }
    ++at;
    const size_t count = static_cast<size_t>(fields[0]) * static_cast<size_t>(fields[1]) * channels;
    if (fields[2] != 255 || bytes.size() < at + count) return {};
    width = fields[0];
    height = fields[1];
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

}  // namespace rendertest
