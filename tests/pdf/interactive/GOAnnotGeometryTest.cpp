/*
 * Checks how annotation geometry entries are read, defaulted and written back, using tables of raw
 * PDF text. RunTable turns each table into a one-page PDF with two annotations per row, one
 * holding the raw entry and one without it. A check lambda reads the first through its typed
 * getter and passes the same value to the setter of the second. The helpers at the top turn values
 * and PDF objects into short strings, so that a row can state its expectations as text. The
 * getters' output variables mostly start with odd values, which shows whether a getter overwrites
 * them or leaves them alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/interactive/GOAnnotGeometry.h"
#include "pdf/objects/GAException.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "support/AnnotationTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using annottest::AnnotatedPagePdf;
using annottest::ChangeRecorder;

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

// %g drops trailing zeros, so 10 prints as "10" and 0.25 as "0.25", the same spelling the tables
// use for raw numbers. It keeps six significant digits, so table values must stay within that.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The PDF text of numbers, names and arrays of them; "" for an absent entry.
std::string Text(const GAObject& object) {
    // An absent key and an explicit null both give an empty text, so an empty written column means
    // that the setter left no value under the key.
    if (!object.IsValid() || object.GetType() == kGANullType) return "";
    switch (object.GetType()) {
        case kGANumberType:
            return Number(GANumber(object).GetValue());
        case kGANameType:
            return "/" + Bytes(GAName(object).GetBytes());
        case kGAArrayType: {
            const GAArray array(object);
            std::string out = "[";
            // Recursion handles nested arrays such as ink lists: two strokes come out as "[[10 20]
            // [1 2]]", with one space between elements and none inside the brackets.
            for (int32_t i = 0; i < array.GetCount(); ++i) out += (i ? " " : "") + Text(array.Get(i));
            return out + "]";
        }
        default:
            // Strings, dictionaries and other kinds collapse to one mark, which differs from the
            // text of a number, a name or an array.
            return "?";
    }
}

// Points are written as "x,y" with a space between them, so (1,2) and (3,4) give "1,2 3,4" and an
// empty array gives an empty text.
std::string Points(const GArray<GPoint>& points) {
    std::string out;
    for (int32_t i = 0; i < points.GetCount(); ++i)
        out += (i ? " " : "") + Number(points[i].x) + "," + Number(points[i].y);
    return out;
}

// "M x,y L x,y ..." per stroke, strokes joined by " | ".
std::string Strokes(const GArray<GPathBuffer>& strokes) {
    std::string out;
    for (int32_t s = 0; s < strokes.GetCount(); ++s) {
        // The separator depends on the stroke index alone, so a stroke without points would still
        // show up as an empty part between separators.
        if (s) out += " | ";
        const int32_t n = strokes[s].CountAnchorPoints();
        for (int32_t i = 0; i < n; ++i) {
            GPoint p;
            strokes[s].GetAnchorPoint(i, p);
            // The first anchor point of a stroke gets M and later ones L, so the text shows where
            // a new stroke begins.
            out += (i ? " L" : "M") + Number(p.x) + "," + Number(p.y);
        }
    }
    return out;
}

std::string Colour(const GOColor& color) {
    // A colour that was not set has no family to switch on, so this case is answered first. The
    // interior colour tables rely on "none" for a failed read.
    if (!color.HasColorSpace()) return "none";
    std::string out;
    switch (color.GetFamily()) {
        case GOColorSpaceResource::kDeviceGray:
            out = "grey";
            break;
        case GOColorSpaceResource::kDeviceRGB:
            out = "rgb";
            break;
        case GOColorSpaceResource::kDeviceCMYK:
            out = "cmyk";
            break;
        default:
            out = "other";
    }
    // The components follow the family name, so an RGB red becomes "rgb 1 0 0". The text thus
    // checks both the chosen space and the order of the numbers.
    const GArray<double> c = color.GetComponents();
    for (int32_t i = 0; i < c.GetCount(); ++i) out += " " + Number(c[i]);
    return out;
}

// One row: the raw entry as written in the file, what the getter reads and
// what its setter writes back from that value.
struct Row {
    std::string raw;
    std::string read;
    std::string written;
};

class GOAnnotGeometryTest : public PdfDocTest {
protected:
    GOAnnotGeometryTest() : PdfDocTest("vandrel-geometry") {}

    // Runs every row over an annotation of subtype whose key holds the raw
    // entry; check reads, writes back into a new annotation of the page and
    // answers both texts.
    using Check = std::function<std::pair<std::string, std::string>(GOAnnotation& read, GOAnnotation& write)>;
    // Row i uses annotations 2i and 2i+1 of the page: row 3 reads annotation 6 and writes to
    // annotation 7. Keeping source and target apart means that the written text must come from the
    // setter, not from the raw entry left in place.
    void RunTable(const char* subtype, const char* key, const std::vector<Row>& rows, const Check& check) {
        std::vector<std::string> annotations;
        for (const Row& row : rows) {
            std::string a = std::string("<< /Type /Annot /Subtype /") + subtype + " /Rect [0 0 10 10]";
            // An empty raw text leaves the key out altogether, which is a different case from an
            // empty array.
            if (!row.raw.empty()) a += std::string(" /") + key + " " + row.raw;
            annotations.push_back(a + " >>");
            annotations.push_back(std::string("<< /Type /Annot /Subtype /") + subtype +
                                  " /Rect [0 0 10 10] >>");
        }
        // The file name joins subtype and key, so a test that runs two tables, such as LE for Line
        // and PolyLine, gives each its own file.
        const std::string file =
            QpdfFixture(std::string(subtype) + key + ".pdf", AnnotatedPagePdf(annotations), "");
        // Without a file there is nothing to open, and the table ends before any row is compared.
        if (file.empty()) return;
        GODocument opened{filetest::P(file)};
        GRef<GOPage> page = opened.GetPage(0);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(key) + " " + rows[i].raw);
            GOAnnotation* target = page->GetAnnot(static_cast<int32_t>(2 * i + 1));
            // The recorder is made anew for each row and before check calls the setter, so its
            // text covers this row's write and not those of earlier rows.
            ChangeRecorder recorder;
            const std::pair<std::string, std::string> got =
                check(*page->GetAnnot(static_cast<int32_t>(2 * i)), *target);
            EXPECT_EQ(got.first, rows[i].read);
            // The result is taken straight from the target's dictionary instead of through the
            // getter, so a mistake shared by getter and setter can't cancel itself out. The second
            // text of the pair is the change record expected from the write.
            EXPECT_EQ(Text(target->GetDict().Get(GName(key))), rows[i].written);
            EXPECT_EQ(recorder.Text(), got.second);
        }
    }
};

// An odd last number is dropped: [10 20 30 40 50] keeps two points. A stroke that yields no point
// ends the list, so in [[10 20 30 40] [5] [7 8]] the valid third stroke is not read either.
// Writing an empty list stores an empty array and does not remove the key.
TEST_F(GOAnnotGeometryTest, InkListsReadTheStrokesBeforeTheFirstBrokenOne) {
    RunTable(
        "Ink", "InkList",
        {
            {"", "", "[]"},
            {"[[10 20 30 40 50 60] [1 2]]", "M10,20 L30,40 L50,60 | M1,2", "[[10 20 30 40 50 60] [1 2]]"},
            {"[[10 20 30 40 50]]", "M10,20 L30,40", "[[10 20 30 40]]"},
            {"[[1 2 3]]", "M1,2", "[[1 2]]"},
            {"[[10 20 30 40] [5] [7 8]]", "M10,20 L30,40", "[[10 20 30 40]]"},
            {"[[1 2] 3 [4 5]]", "M1,2", "[[1 2]]"},
            {"[[]]", "", "[]"},
            {"[[[1 2]]]", "", "[]"},
            {"[[1 /x 3 4]]", "", "[]"},
            {"7", "", "[]"},
        },
        [](GOAnnotation& read, GOAnnotation& write) {
            GArray<GPathBuffer> strokes;
            dynamic_cast<GOAnnotInk&>(read).GetInkList(strokes);
            dynamic_cast<GOAnnotInk&>(write).SetInkList(strokes);
            return std::make_pair(Strokes(strokes), std::string("312 InkList 0, 313 InkList 0"));
        });
}

// Reading stops at the first element that is not a number, and the remaining coordinates are zero:
// [1 /x 3 4] gives 1,0 0,0, although 3 and 4 are numbers. A fifth number is ignored.
TEST_F(GOAnnotGeometryTest, LinesKeepTheNumbersReadSoFar) {
    RunTable("Line", "L",
             {
                 {"", "0,0 0,0", "[0 0 0 0]"},
                 {"[1 2 3]", "1,2 3,0", "[1 2 3 0]"},
                 {"[1 2 3 4]", "1,2 3,4", "[1 2 3 4]"},
                 {"[1 2 3 4 5]", "1,2 3,4", "[1 2 3 4]"},
                 {"[1 /x 3 4]", "1,0 0,0", "[1 0 0 0]"},
                 {"(1 2 3 4)", "0,0 0,0", "[0 0 0 0]"},
             },
             [](GOAnnotation& read, GOAnnotation& write) {
                 // Starting at -1 proves that the getter also sets both points when the entry is
                 // absent, since that row expects 0,0 0,0.
                 GPoint start{-1, -1}, end{-1, -1};
                 dynamic_cast<GOAnnotLine&>(read).GetLine(start, end);
                 dynamic_cast<GOAnnotLine&>(write).SetLine(start, end);
                 GArray<GPoint> both;
                 both.Append(start);
                 both.Append(end);
                 return std::make_pair(Points(both), std::string("312 L 0, 313 L 0"));
             });
}

// The result is true only in the rows with two names. [/Butt 3] keeps Butt for the start, takes
// None for the end and answers false; the setter then writes both names out.
TEST_F(GOAnnotGeometryTest, LineEndingsDefaultToNoneAndPassUnknownNames) {
    const std::vector<Row> rows = {
        {"", "None None false", "[/None /None]"},
        {"[/Square]", "Square None false", "[/Square /None]"},
        {"[/Square /OpenArrow]", "Square OpenArrow true", "[/Square /OpenArrow]"},
        {"[/VQTR:Feather /Rhombus]", "VQTR:Feather Rhombus true", "[/VQTR:Feather /Rhombus]"},
        {"[/Butt 3]", "Butt None false", "[/Butt /None]"},
        {"/Square", "None None false", "[/None /None]"},
    };
    // The generic parameters let one lambda serve the line and polyline classes, so the same rows
    // hold both to the same behaviour.
    auto check = [](auto* reader, auto* writer) {
        // Neither x nor y appears in the expected texts, so a None there must have been put in by
        // the getter.
        GBuffer start("x"), end("y");
        const bool both = reader->GetLineEndings(start, end);
        writer->SetLineEndings(start, end);
        return std::make_pair(Bytes(start) + " " + Bytes(end) + (both ? " true" : " false"),
                              std::string("312 LE 0, 313 LE 0"));
    };
    RunTable("Line", "LE", rows, [&](GOAnnotation& read, GOAnnotation& write) {
        return check(&dynamic_cast<GOAnnotLine&>(read), &dynamic_cast<GOAnnotLine&>(write));
    });
    RunTable("PolyLine", "LE", rows, [&](GOAnnotation& read, GOAnnotation& write) {
        return check(&dynamic_cast<GOAnnotPolyLine&>(read), &dynamic_cast<GOAnnotPolyLine&>(write));
    });
}

// One number means grey, three RGB and four CMYK. Other counts, such as the two in [1 0], answer
// false without an exception.
TEST_F(GOAnnotGeometryTest, InteriorColoursTakeTheirSpaceFromTheirCount) {
    // The colour read starts as "none"; an unread colour stays so, and
    // setting it removes IC.
    const std::vector<Row> rows = {
        {"", "false none", ""},
        {"[]", "false none", ""},
        {"[0.5]", "true grey 0.5", "[0.5]"},
        {"[1 0]", "false none", ""},
        {"[1 0 0]", "true rgb 1 0 0", "[1 0 0]"},
        {"[0 1 0 0]", "true cmyk 0 1 0 0", "[0 1 0 0]"},
        {"[1 2 3 4 5]", "false none", ""},
        {"/DeviceRGB", "false none", ""},
    };
    auto check = [](auto* reader, auto* writer) {
        GOColor color;
        const bool read = reader->GetInteriorColor(color);
        writer->SetInteriorColor(color);
        return std::make_pair(std::string(read ? "true " : "false ") + Colour(color),
                              std::string("312 IC 0, 313 IC 0"));
    };
    RunTable("Line", "IC", rows, [&](GOAnnotation& read, GOAnnotation& write) {
        return check(&dynamic_cast<GOAnnotLine&>(read), &dynamic_cast<GOAnnotLine&>(write));
    });
    RunTable("Square", "IC", rows, [&](GOAnnotation& read, GOAnnotation& write) {
        return check(&dynamic_cast<GOAnnotSquareCircle&>(read), &dynamic_cast<GOAnnotSquareCircle&>(write));
    });
    // A number among the components is a wrong type, not an absent colour.
    GODocument document;
    // This dictionary is built in memory and holds nothing but IC. Its three elements match the
    // RGB count, so the getter goes on to the components and throws at the name in the middle.
    GADict dict(document.GetGADoc(), kGAIndirect);
    GAArray ic(document.GetGADoc(), kGADirect);
    ic.Append(GANumber(document.GetGADoc(), kGADirect, 1));
    ic.Append(GAName(document.GetGADoc(), GBuffer("x"), kGADirect));
    ic.Append(GANumber(document.GetGADoc(), kGADirect, 1));
    dict.Put(GName("IC"), ic);
    GOAnnotLine line(dict);
    GOColor color;
    EXPECT_THROW(line.GetInteriorColor(color), GAExWrongObjectType);
}

// The polyline getter fills a plain RGB value and differs from the one for lines: with four
// numbers it takes the first three, and with a name among them it answers false and does not
// throw.
TEST_F(GOAnnotGeometryTest, PolylineInteriorColoursReadAsRGB) {
    RunTable("PolyLine", "IC",
             {
                 {"", "false 9 9 9", "[9 9 9]"},
                 {"[1 0 0 0]", "true 1 0 0", "[1 0 0]"},
                 {"[0.25 0.5 0.75]", "true 0.25 0.5 0.75", "[0.25 0.5 0.75]"},
                 {"[0.5]", "false 9 9 9", "[9 9 9]"},
                 {"[0.5 /x 1]", "false 9 9 9", "[9 9 9]"},
             },
             [](GOAnnotation& read, GOAnnotation& write) {
                 // The value 9 9 9 survives a failed read untouched, even for [0.5 /x 1], where
                 // the first component was readable. The setter then writes it as it stands,
                 // without limiting it to the range 0 to 1.
                 GORGBValue rgb(9, 9, 9);
                 const bool got = dynamic_cast<GOAnnotPolyLine&>(read).GetInteriorColor(rgb);
                 dynamic_cast<GOAnnotPolyLine&>(write).SetInteriorColor(rgb);
                 double r = 0, g = 0, b = 0;
                 rgb.GetRGB(r, g, b);
                 return std::make_pair(
                     std::string(got ? "true " : "false ") + Number(r) + " " + Number(g) + " " + Number(b),
                     std::string("312 IC 0, 313 IC 0"));
             });
}

// A pair with a wrong element becomes 0,0 as a whole: [1 2 /x 4] gives 1,2 0,0 and not 0,4. The
// point count is kept, so later vertices would not move up. A single number left at the end is
// dropped.
TEST_F(GOAnnotGeometryTest, VerticesKeepTheirPlacesWhenANumberIsMissing) {
    const std::vector<Row> rows = {
        {"", "", "[]"},
        {"[]", "", "[]"},
        {"[1 2 3 4 5]", "1,2 3,4", "[1 2 3 4]"},
        {"[1 2 /x 4]", "1,2 0,0", "[1 2 0 0]"},
        {"[1 2 3 4 5 6]", "1,2 3,4 5,6", "[1 2 3 4 5 6]"},
    };
    RunTable("Polygon", "Vertices", rows, [](GOAnnotation& read, GOAnnotation& write) {
        GArray<GPoint> points;
        // This point must be gone after the call, which shows that GetVertices replaces the
        // array's contents and does not append to them.
        points.Append(GPoint{7, 7});
        dynamic_cast<GOAnnotPolygon&>(read).GetVertices(points);
        dynamic_cast<GOAnnotPolygon&>(write).SetVertices(points);
        return std::make_pair(Points(points), std::string("312 Vertices 0, 313 Vertices 0"));
    });
    RunTable("PolyLine", "Vertices", rows, [](GOAnnotation& read, GOAnnotation& write) {
        GArray<GPoint> points;
        dynamic_cast<GOAnnotPolyLine&>(read).GetVertices(points);
        dynamic_cast<GOAnnotPolyLine&>(write).SetVertices(points);
        return std::make_pair(Points(points), std::string("312 Vertices 0, 313 Vertices 0"));
    });
}

// Only a name counts as an intent. The string (PolygonCloud) has the right letters but reads as
// the default with a false result, and the setter then writes that default out as a name.
TEST_F(GOAnnotGeometryTest, IntentsDefaultToPolygon) {
    RunTable("Polygon", "IT",
             {
                 {"", "Polygon false", "/Polygon"},
                 {"/PolygonCloud", "PolygonCloud true", "/PolygonCloud"},
                 {"(PolygonCloud)", "Polygon false", "/Polygon"},
             },
             [](GOAnnotation& read, GOAnnotation& write) {
                 GBuffer intent("x");
                 const bool got = dynamic_cast<GOAnnotPolygon&>(read).GetIntent(intent);
                 dynamic_cast<GOAnnotPolygon&>(write).SetIntent(intent);
                 return std::make_pair(Bytes(intent) + (got ? " true" : " false"),
                                       std::string("312 IT 0, 313 IT 0"));
             });
}

}  // namespace
