#pragma once

// The page structure's fuzz entry: fuzzed bytes become the one content
// stream of two pages over a fixed set of resources (fonts, an image, a
// form, an ExtGState, a pattern, a shading, a property list), and each page
// is parsed, signed and bounded on its own. Parsing the same bytes twice
// must give equal signatures and the same bounds, bit for bit. The engine
// must run.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "PdfFuzzSupport.h"
#include "base/core/GException.h"
#include "base/core/GRect.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOContentBounds.h"
#include "pdf/processing/GOPageSignature.h"

namespace vandrelfuzz {

// The file: pages 3 and 4 share the content stream 5.
inline std::string PageStructurePdf(const uint8_t* data, size_t size) {
    std::string widths;
    for (int c = 32; c < 127; ++c) widths += "500 ";
    const std::string resources =
        "<< /Font << /F1 6 0 R >> /XObject << /Im1 7 0 R /Fm1 8 0 R >> "
        "/ExtGState << /GS1 << /Type /ExtGState /LW 2 /CA 0.5 /ca 0.5 >> >> "
        "/Pattern << /P1 9 0 R >> /Shading << /Sh1 10 0 R >> /Properties << /MC1 << /Name (one) >> >> "
        "/ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <000000FFFFFF>] >> >>";
    const std::string form = "0 0 5 5 re f";
    const std::string tile = "0 0 2 2 re f";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
            " /Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
            " /Contents 5 0 R >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" + widths +
            "] >>",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Length 2 >>\nstream\n\x00\xff\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length " + std::to_string(form.size()) +
            " >>\nstream\n" + form + "\nendstream",
        "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
        "/Resources << >> /Length " +
            std::to_string(tile.size()) + " >>\nstream\n" + tile + "\nendstream",
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
    };
    objects[4] = "<< /Length " + std::to_string(size) + " >>\nstream\n" +
                 std::string(reinterpret_cast<const char*>(data), size) + "\nendstream";
    TestPdfWriter writer;
    for (const std::string& body : objects) writer.Object(body);
    return writer.Finish();
}

struct PageStructure {
    GOPageSignature signature;
    GRect bounds;
    bool bounded = false;
};

// Signs and bounds one page; a content that fails to parse has no bounds.
inline void MeasurePage(GODocument& doc, int32_t index, PageStructure& out) {
    const GRef<GOPage> page = doc.GetPage(index);
    page->ComputeSignature(out.signature);
    // The objects of a complete signature are those of the content.
    for (int32_t i = 0; i < out.signature.GetCount(); ++i) (void)out.signature.GetObject(i);
    try {
        GOGetContentBounds(out.bounds, *page->GetContent());
        out.bounded = true;
    } catch (const GException&) {
    }
}

inline bool FuzzPageStructure(const uint8_t* data, size_t size) {
    const std::string pdf = PageStructurePdf(data, size);
    const FuzzInputFile input("pagestructurefuzz", reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size());
    if (input.Path().empty()) return true;
    try {
        GODocument doc{GPathName(input.Path().c_str())};
        PageStructure first;
        PageStructure second;
        MeasurePage(doc, 0, first);
        MeasurePage(doc, 1, second);
        if (!(first.signature == second.signature)) return false;
        if (first.signature.GetDroppedCount() != second.signature.GetDroppedCount()) return false;
        if (first.bounded != second.bounded) return false;
        if (std::memcmp(&first.bounds, &second.bounds, sizeof(GRect)) != 0) return false;
        // Every record stands for something known, the brackets close.
        int32_t depth = 0;
        for (int32_t i = 0; i < first.signature.GetCount(); ++i) {
            const int32_t code = first.signature.GetCode(i);
            if (code < 0 || code > GOPageSignature::kInlinePS || code == 4 || code == 5) return false;
            if (code == GOPageSignature::kMarkedContentBegin) ++depth;
            if (code == GOPageSignature::kMarkedContentEnd && --depth < 0) return false;
            if (code == GOPageSignature::kClipAgain &&
                (first.signature.GetValue(i) < 0 || first.signature.GetValue(i) >= i))
                return false;
        }
        if (depth != 0) return false;
    } catch (const GException&) {
    }
    return true;
}

}  // namespace vandrelfuzz
