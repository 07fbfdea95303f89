#pragma once

// Pages that each paint one shading over the whole page (/Sh0 sh), and the
// two renderers drawing them at 72 dpi without anti-aliasing, as the
// function and shading oracles compare them.

#include <cstdint>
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

}  // namespace shadingpage
