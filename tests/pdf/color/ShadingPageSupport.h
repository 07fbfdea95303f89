#pragma once

// Pages that each paint one shading over the whole page (/Sh0 sh), and the
// two renderers drawing them at 72 dpi without anti-aliasing, as the
// function and shading oracles compare them.

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/core/GName.h"
#include "base/core/GRect.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "support/ToolTestSupport.h"

namespace shadingpage {

// A new page of the box at index whose content paints shading.
inline void AddPage(GODocument& document, int32_t index, const GRect& box, const GAObject& shading) {
    GADoc doc = document.GetGADoc();
    document.InsertNewPage(index, box);
    GRef<GOPage> page = document.GetPage(index);
    GADict shadings(doc, kGADirect);
    shadings.Put(GName("Sh0"), shading);
    GADict resources(doc, kGADirect);
    resources.Put(GName("Shading"), shadings);
    GADict pageDict = page->GetDict();
    pageDict.Put(GName("Resources"), resources);
    pageDict.Put(GName("Contents"),
                 GAStream(doc, GADict(doc, kGADirect), GBuffer("/Sh0 sh"), GArray<GAFilter>(), false));
}

// mutool draws page n of path to mu<n>.<pgm|ppm> and pdftoppm to
// pp-<n>.<pgm|ppm> under prefix (a folder path ending in a separator);
// empty when both ran, else what the failing tool said.
inline std::string Render(const std::string& path, const std::string& prefix, bool gray) {
    std::string out;
    const std::string extension = gray ? "pgm" : "ppm";
    if (!tooltest::RunTool("mutool draw -q -N -A 0 -r 72 -c " + std::string(gray ? "gray" : "rgb") + " -o '" +
                               prefix + "mu%d." + extension + "' '" + path + "' 2>&1",
                           out))
        return "mutool: " + out;
    if (!tooltest::RunTool("pdftoppm -r 72 " + std::string(gray ? "-gray " : "") + "-aaVector no '" + path +
                               "' '" + prefix + "pp' 2>&1",
                           out))
        return "pdftoppm: " + out;
    return "";
}

// The samples of a binary PGM or PPM file of 8-bit samples, row by row;
// width 0 when the file is no such image.
struct Image {
    int width = 0;
    int height = 0;
    std::string samples;
};

inline Image ReadImage(const std::string& path, bool gray) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 2, gray ? "P5" : "P6") != 0) return {};
    size_t at = 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            field = field * 10 + (bytes[at++] - '0');
    }
    // One white-space byte ends the header.
    ++at;
    const size_t size = static_cast<size_t>(fields[0]) * static_cast<size_t>(fields[1]) * (gray ? 1 : 3);
    if (fields[2] != 255 || bytes.size() < at + size) return {};
    return {fields[0], fields[1], bytes.substr(at, size)};
}

}  // namespace shadingpage
