// Pages made here with every kind of content the model holds, each parsed,
// marked changed, written back by the content generator and saved whole:
// the copy renders pixel for pixel as the original in mutool and pdftoppm.
// One generated page per case; a failing case shows what the renderers and
// qpdf say of the copy, and the content written back.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/ClassicPdf.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"
#include "support/ToolTestSupport.h"

namespace {

// The page of a case: object 1 is the catalog, 2 the Pages node, 3 the page,
// 4 its content, 5 on the extra objects, which the resources name by number.
struct Page {
    Page(std::string content, std::string resources = "", std::vector<std::string> extras = {},
         std::string catalogExtra = "")
        : content(std::move(content)),
          resources(std::move(resources)),
          extras(std::move(extras)),
          catalogExtra(std::move(catalogExtra)) {}

    std::string content;
    std::string resources;
    std::vector<std::string> extras;
    std::string catalogExtra;
    // Resources on the Pages node, inherited by the page.
    std::string pagesResources;
};

std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Build(const Page& page) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + page.catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1" +
            (page.pagesResources.empty() ? "" : " /Resources " + page.pagesResources) + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]" +
            (page.resources.empty() ? "" : " /Resources " + page.resources) + " /Contents 4 0 R >>",
        Stream("", page.content)};
    objects.insert(objects.end(), page.extras.begin(), page.extras.end());
    return ClassicPdf(objects);
}

std::string Widths(int width) {
    std::string widths;
    for (int c = 32; c < 127; ++c) widths += std::to_string(width) + " ";
    return "/FirstChar 32 /LastChar 126 /Widths [" + widths + "]";
}

std::string Descriptor(const std::string& name, const std::string& file) {
    return "/FontDescriptor << /Type /FontDescriptor /FontName /" + name +
           " /Flags 32 /FontBBox [-200 -250 1100 950] /ItalicAngle 0 /Ascent 750 /Descent -250 /CapHeight "
           "700 "
           "/StemV 80" +
           file + " >>";
}

std::string Helvetica() {
    return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding " + Widths(556) +
           " >>";
}

// A Type 1 font file (clear part, binary eexec part, trailer of zeros) as a
// FontFile stream, its three parts measured.
std::string Type1FontFile(const std::string& font) {
    const size_t eexec = font.find("eexec");
    const size_t mark = font.rfind("cleartomark");
    if (eexec == std::string::npos || mark == std::string::npos || mark < eexec) return "";
    size_t start = eexec + 5;
    if (font.compare(start, 2, "\r\n") == 0)
        start += 2;
    else if (start < font.size() && (font[start] == '\r' || font[start] == '\n'))
        ++start;
    size_t trailer = mark;
    while (trailer > start &&
           (font[trailer - 1] == '0' || std::isspace(static_cast<unsigned char>(font[trailer - 1]))))
        --trailer;
    return Stream("/Length1 " + std::to_string(start) + " /Length2 " + std::to_string(trailer - start) +
                      " /Length3 " + std::to_string(font.size() - trailer),
                  font);
}

std::string TrueTypeFontFile() {
    const std::string bytes = fonttest::ReadBytes(fonttest::kDejaVuSans);
    return Stream("/Length1 " + std::to_string(bytes.size()), bytes);
}

// size x size samples of components bytes each, a pattern of the samples'
// places.
std::string Samples(int size, int components) {
    std::string data;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < components; ++c)
                data += static_cast<char>(0x80 + ((x * 37 + y * 11 + c * 53) & 0x7F));
    return data;
}

// An 8 x 8 checker of one bit a sample.
std::string MaskBits() {
    std::string bits;
    for (int y = 0; y < 8; ++y) bits += static_cast<char>(y % 2 ? 0xAA : 0x55);
    return bits;
}

std::string RgbImage() {
    return Stream(
        "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8",
        Samples(8, 3));
}

std::string StencilMask() {
    return Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1",
                  MaskBits());
}

std::string AxialShading() {
    return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 200] /Extend [true true] /Function << "
           "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
}

const char* const kTextLines =
    "BT /F1 14 Tf 10 170 Td (Abc) Tj 1 0 0 rg (def) Tj 0 -20 Td 2 Tc 3 Tw (a b c) Tj 0 -20 Td 0 Tc 0 Tw "
    "130 Tz 3 Ts (up) Tj 100 Tz 0 Ts [(Ke) -250 (rn) 120 (ed)] TJ ET "
    "BT /F1 12 Tf 14 TL 0 0 1 rg 10 80 Td (line one) Tj T* (line two) ' 2 1 (line three) \" ET";

struct Case {
    const char* name;
    Page (*make)();
};

// The case's name where gtest shows the parameter.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"Paths",
     [] {
         return Page{
             "0.2 0.4 0.8 rg 10 10 60 40 re f "
             "1 0 0 RG 3 w 1 J 1 j 80 20 m 120 60 l 160 20 l S "
             "0 0.6 0 RG 2 w 2 J 0 j 10 M [6 3] 2 d 20 80 m 180 80 l S "
             "[] 0 d 0 J 2 j 4 w 0.5 g 0 0 1 RG 30 100 m 60 160 90 100 120 160 c h B "
             "0.9 0.5 0 rg 100 100 m 180 100 l 140 180 l h 100 180 m 180 180 l 140 100 l h f* "
             "0 0 0 RG 1 w 150 150 m 160 190 170 150 v 190 160 180 150 y s "
             "0.3 0.3 0.3 rg 0.1 0.8 0.1 RG 20 120 m 60 190 l 40 130 l h b* "
             "0 0 1 rg 10 60 m 50 60 l 50 70 l 10 70 l B* "
             "1 0 1 RG 0.5 w 2 M 0 j 150 10 m 190 12 l 150 14 l S",
             ""};
     }},
    {"Clips",
     [] {
         return Page{
             "q 20 20 160 160 re W n 0 0 1 rg 0 0 200 200 re f Q "
             "q 100 100 m 190 100 l 145 190 l h 100 190 m 190 190 l 145 100 l h W* n 1 0 0 rg 90 90 110 110 "
             "re f Q "
             "q 10 10 50 50 re W n q 30 30 60 60 re W n 0 1 0 rg 0 0 100 100 re f Q 0.5 g 0 0 20 20 re f Q "
             "q 120 20 60 40 re W 0 0 0 RG 3 w S 0 1 1 rg 0 0 200 200 re f Q",
             ""};
     }},
    {"StandardFontWithWidths",
     [] {
         return Page{kTextLines, "<< /Font << /F1 5 0 R >> >>", {Helvetica()}};
     }},
    {"StandardFontWithoutWidths",
     [] {
         return Page{kTextLines,
                     "<< /Font << /F1 5 0 R >> >>",
                     {"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"}};
     }},
    {"EmbeddedTrueTypeFont",
     [] {
         return Page{kTextLines,
                     "<< /Font << /F1 5 0 R >> >>",
                     {"<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding " +
                          Widths(620) + " " + Descriptor("DejaVuSans", " /FontFile2 6 0 R") + " >>",
                      TrueTypeFontFile()}};
     }},
    {"EmbeddedType1Font",
     [] {
         return Page{kTextLines,
                     "<< /Font << /F1 5 0 R >> >>",
                     {"<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular " + Widths(560) + " " +
                          Descriptor("NimbusSans-Regular", " /FontFile 6 0 R") + " >>",
                      Type1FontFile(fonttest::ReadBytes(fonttest::kUrwType1 + "NimbusSans-Regular.t1"))}};
     }},
    {"CompositeFont",
     [] {
         return Page{
             "BT /F1 16 Tf 10 150 Td <00240025002600270028> Tj 0 -30 Td [<0029> -300 <002A002B> 150 <002C>] "
             "TJ "
             "0 -30 Td 2 Tc 4 Tw <0003002400030025> Tj 1 0 0 rg 2 Tr 0.5 w 0 -30 Td <0030003100320033> Tj ET",
             "<< /Font << /F1 5 0 R >> >>",
             {"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts "
              "[6 0 R] >>",
              "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry "
              "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 /W [36 [684 686 698] 48 50 720] "
              "/CIDToGIDMap /Identity " +
                  Descriptor("DejaVuSans", " /FontFile2 7 0 R") + " >>",
              TrueTypeFontFile()}};
     }},
    {"Type3Font",
     [] {
         return Page{
             "BT /T3 40 Tf 1 0 0 rg 10 120 Td (abab) Tj 0 0 1 rg 0 -60 Td [(ba) -500 (ab)] TJ ET",
             "<< /Font << /T3 5 0 R >> >>",
             {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 800 800] /FontMatrix [0.001 0 0 0.001 0 0] "
              "/CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> "
              "/FirstChar 97 /LastChar 98 /Widths [1000 900] /Resources << >> >>",
              Stream("", "1000 0 0 0 800 800 d1 0 0 m 800 0 l 400 800 l f"),
              Stream("", "900 0 d0 0 1 0 rg 100 100 600 600 re f")}};
     }},
    {"TextRenderModesAndClipText",
     [] {
         // One clipping mode a text object: mutool drops the clip of a text
         // object whose mode changes from one clipping mode to another.
         return Page{
             "BT /F1 24 Tf 0 0 1 rg 1 0 0 RG 0.7 w 0 Tr 10 170 Td (Ab) Tj 1 Tr 45 0 Td (Ab) Tj "
             "2 Tr 45 0 Td (Ab) Tj 3 Tr 45 0 Td (Ab) Tj ET "
             "q BT /F1 24 Tf 4 Tr 10 130 Td (Ab) Tj ET 0 1 0 rg 0 120 200 40 re f Q "
             "q BT /F1 24 Tf 5 Tr 70 130 Td (Cd) Tj ET 1 1 0 rg 60 120 70 40 re f Q "
             "q BT /F1 24 Tf 6 Tr 140 130 Td (Ef) Tj ET 0 1 1 rg 130 120 70 40 re f Q "
             "q BT /F1 60 Tf 7 Tr 10 40 Td (Clip) Tj ET /Sh1 sh Q "
             "BT /F1 12 Tf 3 Tr 10 10 Td (invisible) Tj 0 Tr (shown) Tj ET",
             "<< /Font << /F1 5 0 R >> /Shading << /Sh1 6 0 R >> >>",
             {Helvetica(), AxialShading()}};
     }},
    {"InlineImages",
     [] {
         return Page{"q 40 0 0 40 10 10 cm BI /W 8 /H 8 /CS /RGB /BPC 8 ID " + Samples(8, 3) +
                         " EI Q "
                         "q 60 0 0 30 60 10 cm BI /W 4 /H 2 /CS /G /BPC 8 /F /AHx ID 10f0a030 c0206090> EI Q "
                         "q 50 0 0 50 130 10 cm BI /W 4 /H 4 /CS [/I /RGB 1 <ff000000ff00>] /BPC 1 ID "
                         "\x50\xa0\x50\xa0 EI Q "
                         "q 30 10 -10 30 80 120 cm BI /W 8 /H 8 /CS /CMYK /BPC 8 /I true ID " +
                         Samples(8, 4) + " EI Q",
                     ""};
     }},
    {"ImageXObjects",
     [] {
         return Page{
             "q 60 0 0 60 10 10 cm /Im1 Do Q q 40 0 0 80 90 10 cm /Im2 Do Q "
             "q 0 50 -50 0 190 120 cm /Im1 Do Q q 30 0 0 30 20 150 cm /Im3 Do Q",
             "<< /XObject << /Im1 5 0 R /Im2 6 0 R /Im3 7 0 R >> >>",
             {RgbImage(),
              Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Decode [1 0] /Interpolate false",
                     Samples(8, 1)),
              Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /SMask 8 0 R",
                     Samples(8, 3)),
              Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8",
                     Samples(8, 1))}};
     }},
    // Factors under a common scale (written as the content gave them), a
    // rotation over a scale, paths and text under them, and a scale of
    // zero that no factor can be taken from.
    {"NestedMatrices",
     [] {
         return Page{
             "q 0.12 0 0 0.12 0 0 cm q 1600 0 0 16 20 1600 cm /Im1 Do Q q 1600 0 0 16 20 1584 cm /Im1 Do Q "
             "q 1600 0 0 16 20 1568 cm /Im1 Do Q 0 0 1 rg 100 100 200 150 re f "
             "q 0.5 0.866 -0.866 0.5 900 200 cm 0 0 200 100 re f /Im1 Do Q Q "
             "q 0.7 0 0 0.7 30 30 cm q 1 0 0 1 10 10 cm 1 0 0 RG 2 w 0 0 m 100 40 l S "
             "BT /F1 12 Tf 0 60 Td (Nested) Tj ET Q Q "
             "q 0 0 0 0 0 0 cm q 2 0 0 2 5 5 cm 0 0 10 10 re f Q Q",
             "<< /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >>",
             {RgbImage(), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}};
     }},
    {"StencilMasks",
     [] {
         return Page{
             "1 0 0 rg q 50 0 0 50 10 10 cm /Im Do Q 0.5 g q 50 0 0 50 70 10 cm /Im Do Q "
             "0 1 1 0 k q 50 0 0 50 130 10 cm /Im Do Q "
             "/Pattern cs /P1 scn q 50 0 0 50 10 80 cm /Im Do Q "
             "0 0 1 rg q 50 0 0 50 80 80 cm BI /W 8 /H 8 /IM true ID " +
                 MaskBits() +
                 " EI Q "
                 "0 1 0 rg q 50 0 0 50 140 80 cm BI /W 8 /H 8 /IM true /D [1 0] ID " +
                 MaskBits() + " EI Q",
             "<< /XObject << /Im 5 0 R >> /Pattern << /P1 << /PatternType 2 /Shading 6 0 R >> >> >>",
             {StencilMask(), AxialShading()}};
     }},
    {"NestedForms",
     [] {
         // Fx2 has no Resources of its own: it draws with those of Fx1, which
         // names Fx3.
         return Page{
             "q 1 0 0 1 10 10 cm /Fx1 Do Q 0 0 1 rg 150 150 40 40 re f",
             "<< /XObject << /Fx1 5 0 R >> >>",
             {Stream("/Type /XObject /Subtype /Form /BBox [0 0 180 180] /Resources << /XObject << /Fx2 "
                     "6 0 R /Fx3 7 0 R >> >>",
                     "0 1 0 rg 0 0 20 20 re f q 0.9 0 0 0.9 10 10 cm /Fx2 Do Q"),
              Stream("/Type /XObject /Subtype /Form /BBox [0 0 170 170] /Matrix [1 0 0 1 5 5]",
                     "1 0 0 RG 2 w 0 0 m 170 170 l S /Fx3 Do"),
              Stream("/Type /XObject /Subtype /Form /BBox [0 0 150 150] /Matrix [0.8 0 0 0.8 20 20] "
                     "/Resources << /XObject << /Im 8 0 R >> /Font << /F1 9 0 R >> >>",
                     "q 60 0 0 60 10 10 cm /Im Do Q BT /F1 12 Tf 10 100 Td (deep) Tj ET "
                     "0.5 g 80 80 40 40 re f"),
              RgbImage(), Helvetica()}};
     }},
    {"Shadings",
     [] {
         return Page{
             "q 10 10 80 80 re W n /Sh1 sh Q q 110 10 80 80 re W n /Sh2 sh Q "
             "q 0.5 0 0 0.5 10 110 cm /Sh1 sh Q",
             "<< /Shading << /Sh1 5 0 R /Sh2 6 0 R >> >>",
             {AxialShading(),
              "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [150 50 5 150 50 40] /Extend [false "
              "true] /Function << /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain "
              "[0 1] /C0 [1 1 0] /C1 [0 1 0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 "
              "[0 0 0] /N 2 >>] /Bounds [0.5] /Encode [0 1 0 1] >> >>"}};
     }},
    {"Patterns",
     [] {
         return Page{
             "/Pattern cs /P1 scn 10 10 80 80 re f "
             "/Pattern cs /P2 scn 110 10 80 80 re f "
             "/Cs1 cs 1 0 0 /P3 scn 10 110 80 80 re f "
             "/Pattern CS /P1 SCN 8 w 120 120 m 180 180 l S",
             "<< /Pattern << /P1 << /PatternType 2 /Shading 5 0 R >> /P2 6 0 R /P3 7 0 R >> /ColorSpace "
             "<< /Cs1 [/Pattern /DeviceRGB] >> >>",
             {AxialShading(),
              Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                     "/Resources << >>",
                     "0 0 1 rg 0 0 5 5 re f 1 0 0 rg 5 5 5 5 re f"),
              Stream("/PatternType 1 /PaintType 2 /TilingType 2 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
                     "/Matrix [1 0 0 1 3 3] /Resources << >>",
                     "0 0 m 8 8 l 0 8 m 8 0 l S")}};
     }},
    {"MarkedContent",
     [] {
         return Page{
             "/Span BMC 1 0 0 rg 10 10 50 50 re f EMC "
             "/P << /MCID 0 >> BDC BT /F1 12 Tf 10 100 Td (tagged) Tj ET EMC "
             "/Span /MC0 BDC 0 0 1 rg 80 10 50 50 re f /Inner BMC 0 1 0 rg 90 20 10 10 re f EMC EMC "
             "/Point MP /Point /MC0 DP 0.5 g 150 150 30 30 re f",
             "<< /Font << /F1 5 0 R >> /Properties << /MC0 << /ActualText (x) /Lang (en) >> >> >>",
             {Helvetica()}};
     }},
    {"OptionalContent",
     [] {
         return Page{
             "/OC /oc1 BDC 1 0 0 rg 10 10 80 80 re f EMC /OC /oc2 BDC 0 0 1 rg 50 50 80 80 re f EMC "
             "0 1 0 rg 150 150 30 30 re f",
             "<< /Properties << /oc1 5 0 R /oc2 6 0 R >> >>",
             {"<< /Type /OCG /Name (Shown) >>", "<< /Type /OCG /Name (Hidden) >>"},
             "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /Order [5 0 R 6 0 R] /OFF [6 0 R] >> >>"};
     }},
    {"DefaultColourSpaces",
     [] {
         return Page{
             "1 0 0 rg 10 10 80 80 re f 0.3 g 110 10 80 80 re f 0 0 1 RG 6 w 10 150 m 190 150 l S "
             "q 60 0 0 30 10 100 cm /Im Do Q",
             "<< /ColorSpace << /DefaultRGB [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 "
             "2.2] /Matrix [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>] "
             "/DefaultGray [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>] >> /XObject << /Im 5 "
             "0 R >> >>",
             {RgbImage()}};
     }},
    // The Default space stands in for a device space below a palette, an
    // alternate, a pattern and in a shading, as for a device colour; the
    // Resources shared, so that names go into a private copy.
    {"DefaultSpacesBelow",
     [] {
         return Page{
             "/Sep cs 0.7 sc 10 10 40 40 re f /DN cs 0.3 0.9 sc 60 10 40 40 re f "
             "/Ix cs 1 sc 110 10 40 40 re f /UP cs 0.2 0.5 0.7 /Pt scn 10 60 80 40 re f "
             "q 110 60 80 40 re W n /Sh sh Q q 60 0 0 30 10 110 cm /Im Do Q "
             "0.8 0.4 0.1 rg 110 110 80 30 re f",
             "5 0 R",
             {"<< /ColorSpace << /DefaultRGB [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 "
              "2.2 2.2] /Matrix [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>] "
              "/Sep [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 "
              "[0.9 0.3 0.1] /N 1 >>] /DN [/DeviceN [/A /B] /DeviceRGB 8 0 R] /Ix [/Indexed /DeviceRGB 1 "
              "<20a0e0e06020>] /UP [/Pattern /DeviceRGB] >> "
              "/Pattern << /Pt 6 0 R >> /Shading << /Sh " +
                  AxialShading() + " >> /XObject << /Im 7 0 R >> >>",
              Stream("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                     "/Resources << >>",
                     "0 0 5 5 re f"),
              Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace [/Indexed "
                     "/DeviceRGB 3 <2040a0a04020e0e0e0103070>] /BitsPerComponent 8",
                     std::string(32, '\1') + std::string(32, '\2')),
              Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 2 copy mul }")}};
     }},
    {"ColourSpaces",
     [] {
         return Page{
             "/Cs1 cs 0.2 0.5 0.7 sc 10 10 40 40 re f /Cs2 cs 1 sc 60 10 40 40 re f "
             "/Cs3 cs 1 scn 110 10 40 40 re f 0.1 0.7 0.2 0.1 k 10 60 40 40 re f "
             "/Cs2 CS 0.5 SCN 5 w 60 80 m 190 80 l S 0.2 0.9 0 0 K 60 120 m 190 120 l S",
             "<< /ColorSpace << /Cs1 [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] /Cs2 [/Separation "
             "/Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.8 0.6 0] /N 1 >>] "
             "/Cs3 [/Indexed /DeviceRGB 1 <00ff00ff00ff>] >> >>"};
     }},
    {"ExtGStates",
     [] {
         return Page{
             "/GS1 gs 1 0 0 rg 10 10 80 80 re f 0 0 1 rg 50 50 80 80 re f "
             "/GS2 gs 0 0.5 0 RG 100 100 m 190 190 l S /GS3 gs 0 1 0 rg 120 20 60 60 re f "
             "/GS4 gs 0 0 0 RG 20 150 m 90 190 l 90 150 l S",
             "<< /ExtGState << /GS1 << /Type /ExtGState /ca 0.5 >> /GS2 << /Type /ExtGState /CA 0.3 /LW "
             "6 >> /GS3 << /BM /Multiply /ca 0.8 >> /GS4 << /LW 4 /LC 1 /LJ 1 /D [[4 2] 0] >> >> >>"};
     }},
    {"InheritedResources",
     [] {
         Page page{
             "/Fx Do 0 0 1 rg 150 150 40 40 re f",
             "",
             {Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "q 100 0 0 100 20 20 cm /Im Do Q"),
              RgbImage()}};
         page.pagesResources = "<< /XObject << /Fx 5 0 R /Im 6 0 R >> >>";
         return page;
     }},
    {"TextPositioning",
     [] {
         return Page{
             "BT /F1 10 Tf 10 150 Td (AB) Tj [-3000] TJ /F1 20 Tf (CD) Tj ET "
             "BT /F1 10 Tf 10 100 Td (AB) Tj [(A) -100 (B)] TJ ET "
             "BT /F1 10 Tf 10 50 Td [(AB) -2000] TJ 150 Tz (CD) Tj ET",
             "<< /Font << /F1 5 0 R >> >>",
             {Helvetica()}};
     }},
    {"ImageStripAndMatrices",
     [] {
         std::string strip;
         for (int i = 0; i < 5; ++i)
             strip += "q 35 0 0 30 " + std::to_string(10 + 35 * i) + " 10 cm /Im Do Q ";
         return Page{
             "q 30 0 0 30 10 60 cm /Im Do Q q 30 0 0 30 45 60 cm /Im Do Q q 30 0 0 30 80 60 cm /Im Do Q " +
                 strip +
                 "q 1 0 0 1 0 -1.319946 cm 0.24 0 0 0.24 0 0 cm 3.119854 0 0 3.119854 0 0 cm "
                 "q 40 0 0 40 20 130 cm /Im Do Q Q "
                 "0 0 1 1 re f 2 0 0 2 0 0 cm 60 60 10 10 re f",
             "<< /XObject << /Im 5 0 R >> >>",
             {RgbImage()}};
     }},
};

class PageRoundTripRenderTest : public PdfDocTest, public ::testing::WithParamInterface<Case> {
protected:
    PageRoundTripRenderTest() : PdfDocTest("vandrel-pageround") {}

    // What the tools say of the copy, and its content written back.
    std::string Diagnosis(const std::string& copy) {
        std::string said;
        if (tooltest::HaveTool("mutool")) {
            said += "mutool draw: " +
                    tooltest::RunCommand("mutool draw -q -r 72 -o /dev/null '" + copy + "' 2>&1") + "\n";
            said += "content written back:\n" +
                    tooltest::RunCommand("mutool show -b '" + copy +
                                         "' trailer/Root/Pages/Kids/1/Contents 2>&1") +
                    "\n";
            said +=
                "its resources: " +
                tooltest::RunCommand("mutool show '" + copy + "' trailer/Root/Pages/Kids/1/Resources 2>&1") +
                "\n";
        }
        if (tooltest::HaveTool("qpdf"))
            said += "qpdf --check: " + tooltest::RunCommand("qpdf --check '" + copy + "' 2>&1 | tail -n 5") +
                    "\n";
        return said;
    }
};

TEST_P(PageRoundTripRenderTest, RegeneratedPageRendersAsTheOriginal) {
    if (!fonttest::HaveFont(fonttest::kDejaVuSans) ||
        !fonttest::HaveFont(fonttest::kUrwType1 + "NimbusSans-Regular.t1")) {
        TOOLTEST_ORACLE_UNAVAILABLE("the test's fonts are not installed");
    }
    const std::string name = GetParam().name;
    const std::string original = Write(name + ".pdf", Build(GetParam().make()));
    // The fixture itself draws without errors: a broken font or image would
    // be drawn alike, badly, in both files.
    if (tooltest::RequireTool("mutool")) {
        const std::string said =
            tooltest::RunCommand("mutool draw -q -r 72 -o /dev/null '" + original + "' 2>&1");
        EXPECT_EQ(said.find("error"), std::string::npos) << said;
    }
    const std::string copy = folder.Native(name + "-copy.pdf");
    ASSERT_EQ(rendertest::Regenerate(original, copy), "");
    const std::string difference = rendertest::RenderDifference(original, copy);
    EXPECT_EQ(difference, "") << Diagnosis(copy);
    if (difference.empty() && tooltest::RequireTool("qpdf")) {
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + copy + "' 2>&1", check)) << check;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageRoundTripRenderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
