/*
 * Checks the annotation classes: which class the factory picks for a Subtype, what the getters
 * return for absent or odd entries, which keys the setters write or remove, and which messages
 * they send. SubtypeRows is the shared table for the tests that run over the subtypes. The
 * fixture's GODocument supplies bare dictionaries for tests without a page; other tests open a
 * generated file, so that annotations have a page and an index. ChangeRecorder turns messages into
 * text such as "312 F 0, 313 F 0", the opening and closing message with the key and the page
 * index, where -1 stands for no page.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "base/io/GStringFileManager.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOAnnotGeometry.h"
#include "pdf/interactive/GOAnnotLink.h"
#include "pdf/interactive/GOAnnotSubtypes.h"
#include "pdf/interactive/GOAnnotWidget.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/objects/GAException.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/AnnotationTestSupport.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using annottest::AnnotatedPagePdf;
using annottest::ChangeRecorder;

// Uses the buffer's own length, so zero bytes inside it are kept.
std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

// Converts a copy to UTF-8 bytes, so that expectations can be written as plain literals and the
// argument is left alone.
std::string Utf8(const GString& s) {
    GString copy = s;
    return Bytes(copy.ToBuffer(GStringFileManager::GetEncodingByName("UTF8Encoding")));
}

// One row per Subtype: the class the factory makes, the flag and the
// display name.
struct SubtypeRow {
    const char* subtype;
    // Held by reference because std::type_info cannot be copied. The objects typeid names live
    // until the program ends, so the reference stays valid.
    const std::type_info& type;
    uint32_t flag;
    int32_t nameID;
    const char* displayName;
};

const std::vector<SubtypeRow>& SubtypeRows() {
    // Built once on first use, so the returned reference holds for the whole run. Several subtypes
    // share a class, as Square and Circle do, and are told apart only by their flag and name. The
    // name numbers do not follow a simple order either: 1130019 belongs to custom annotations and
    // lies between TrapNet and Polygon.
    static const std::vector<SubtypeRow> rows = {
        {"Text", typeid(GOAnnotText), 0x1, 1130000, "Text"},
        {"Link", typeid(GOAnnotLink), 0x2, 1130001, "Hyperlink"},
        {"FreeText", typeid(GOAnnotFreeText), 0x10, 1130002, "Free text"},
        {"Line", typeid(GOAnnotLine), 0x40, 1130003, "Line"},
        {"Square", typeid(GOAnnotSquareCircle), 0x80, 1130004, "Square"},
        {"Circle", typeid(GOAnnotSquareCircle), 0x100, 1130005, "Circle"},
        {"Highlight", typeid(GOAnnotMarkup), 0x400, 1130006, "Highlight"},
        {"Underline", typeid(GOAnnotMarkup), 0x800, 1130007, "Underline"},
        {"Squiggly", typeid(GOAnnotMarkup), 0x10000, 1130008, "Squiggly"},
        {"StrikeOut", typeid(GOAnnotMarkup), 0x200, 1130009, "Strike out"},
        {"Stamp", typeid(GOAnnotStamp), 0x20, 1130010, "Stamp"},
        {"Ink", typeid(GOAnnotInk), 0x1000, 1130011, "Ink"},
        {"Popup", typeid(GOAnnotPopup), 0x4000, 1130012, "Pop-up"},
        {"FileAttachment", typeid(GOAnnotFileAttachment), 0x2000, 1130013, "File attachment"},
        {"Sound", typeid(GOAnnotSound), 0x8, 1130014, "Sound"},
        {"Movie", typeid(GOAnnotMovie), 0x4, 1130015, "Movie"},
        {"Widget", typeid(GOAnnotWidget), 0x40000, 1130016, "Widget"},
        {"PrinterMark", typeid(GOAnnotPrinterMark), 0x20000, 1130017, "Printer Marks"},
        {"TrapNet", typeid(GOAnnotTrapNet), 0x8000, 1130018, "Trapping"},
        {"Polygon", typeid(GOAnnotPolygon), 0x80000, 1130020, "Polygon"},
        {"PolyLine", typeid(GOAnnotPolyLine), 0x100000, 1130021, "PolyLine"},
        {"Caret", typeid(GOAnnotCaret), 0x200000, 1130022, "Caret"},
        {"Screen", typeid(GOAnnotScreen), 0x400000, 1130023, "Screen"},
        {"Watermark", typeid(GOAnnotWatermark), 0x800000, 1130024, "Watermark"},
        {"3D", typeid(GOAnnot3D), 0x1000000, 1130025, "3D"},
        {"Redact", typeid(GOAnnotRedact), 0x2000000, 1130026, "Redaction"},
        {"Projection", typeid(GOAnnotProjection), 0x4000000, 1130027, "Projection"},
        {"RichMedia", typeid(GOAnnotRichMedia), 0x8000000, 1130028, "Rich Media"},
        // Names match byte for byte.
        {"VQTR:Sticker", typeid(GOAnnotCustom), 0x40000000, 1130019, "Custom"},
        {"text", typeid(GOAnnotCustom), 0x40000000, 1130019, "Custom"},
    };
    return rows;
}

class GOAnnotationTest : public PdfDocTest {
protected:
    GOAnnotationTest() : PdfDocTest("vandrel-annotation") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        // The base class sets up first. The document is made anew for each test, so dictionaries
        // of one test do not reach the next.
        document = std::make_unique<GODocument>();
        doc = document->GetGADoc();
    }
    void TearDown() override {
        // The handle is dropped before the document it came from, and both before the base class
        // cleans up.
        doc.Reset();
        document.reset();
        PdfDocTest::TearDown();
    }

    // A direct dictionary of the entries written as name/value pairs.
    GADict Dict(const std::string& subtype) {
        // The dictionary is an indirect object while the entries put into it are direct. The popup
        // test depends on this: its "indirect" parents come from here and can be referred to from
        // a Parent entry.
        GADict dict(doc, kGAIndirect);
        dict.Put(GName("Type"), GAName(doc, GBuffer("Annot"), kGADirect));
        // An empty subtype leaves the entry out altogether, which gives the factory a dictionary
        // without Subtype.
        if (!subtype.empty()) dict.Put(GName("Subtype"), GAName(doc, GBuffer(subtype.c_str()), kGADirect));
        GAArray rect(doc, kGADirect);
        // Gives Rect [10 20 110 70], already in order with the lower-left corner first.
        for (double v : {10, 20, 110, 70}) rect.Append(GANumber(doc, kGADirect, v));
        dict.Put(GName("Rect"), rect);
        return dict;
    }
    GAArray Numbers(const std::vector<double>& values) {
        GAArray array(doc, kGADirect);
        for (double v : values) array.Append(GANumber(doc, kGADirect, v));
        return array;
    }
    GAName Name(const char* text) { return GAName(doc, GBuffer(text), kGADirect); }

    std::unique_ptr<GODocument> document;
    GADoc doc;
};

TEST_F(GOAnnotationTest, AGeneratedPageListsEveryAnnotationAsItsSubtypesClass) {
    std::vector<std::string> annotations;
    // One annotation per row and in the same order, so that index i on the page belongs to row i
    // of the table.
    for (const SubtypeRow& row : SubtypeRows())
        annotations.push_back(std::string("<< /Type /Annot /Subtype /") + row.subtype +
                              " /Rect [0 0 10 10] >>");
    const std::string file = QpdfFixture("all.pdf", AnnotatedPagePdf(annotations), "");
    if (file.empty()) return;
    GODocument opened{filetest::P(file)};
    GRef<GOPage> page = opened.GetPage(0);
    ASSERT_EQ(page->GetAnnotCount(), static_cast<int32_t>(SubtypeRows().size()));
    for (size_t i = 0; i < SubtypeRows().size(); ++i) {
        const SubtypeRow& row = SubtypeRows()[i];
        SCOPED_TRACE(row.subtype);
        GOAnnotation* annotation = page->GetAnnot(static_cast<int32_t>(i));
        // typeid of the dereferenced pointer gives the class of the object itself, so a base class
        // made by mistake would not match.
        EXPECT_EQ(typeid(*annotation), row.type);
        EXPECT_EQ(annotation->GetSubtypeFlag(), row.flag);
        EXPECT_EQ(annotation->GetPage(), page.Get());
        EXPECT_TRUE(annotation->GetKindSet().Contains(GOObjectKind::kAnnotation));
        GBuffer subtype;
        annotation->GetSubtype(subtype);
        EXPECT_EQ(GOAnnotation::GetSubtypeDisplayNameID(subtype), row.nameID);
        EXPECT_EQ(Utf8(GOAnnotation::GetSubtypeDisplayName(subtype)), row.displayName);
    }
    // The same text is also reached by its number alone, without going through a Subtype name.
    EXPECT_EQ(Utf8(GStringFileManager::GetString(1130028)), "Rich Media");
}

TEST_F(GOAnnotationTest, NewAnnotationsOfEveryNameTakeTheirClass) {
    for (const SubtypeRow& row : SubtypeRows()) {
        SCOPED_TRACE(row.subtype);
        // Unlike the wrapped dictionaries of other tests, this annotation builds its own
        // dictionary. It therefore reports itself as new, is indirect from the start and has the
        // given rectangle.
        std::unique_ptr<GOAnnotation> made =
            GOAnnotationFactory::CreateNewAnnotation(doc, GBuffer(row.subtype), GRect{1, 2, 3, 4});
        EXPECT_EQ(typeid(*made), row.type);
        EXPECT_TRUE(made->IsNew());
        EXPECT_TRUE(made->GetDict().IsIndirect());
        EXPECT_EQ(made->GetRect(), (GRect{1, 2, 3, 4}));
        GBuffer subtype;
        made->GetSubtype(subtype);
        // A custom annotation waits for its Subtype.
        EXPECT_EQ(Bytes(subtype),
                  row.type == typeid(GOAnnotCustom) ? std::string() : std::string(row.subtype));
    }
    // Building the class directly shows the missing step: once SetSubtype has stored a name the
    // table of known subtypes does not have, the flag reads as custom.
    auto custom = std::make_unique<GOAnnotCustom>(doc, GRect{0, 0, 1, 1});
    custom->SetSubtype(GBuffer("VQTR:Sticker"));
    EXPECT_EQ(custom->GetSubtypeFlag(), GOAnnotFlag::kCustom);
    auto widget = std::make_unique<GOAnnotWidget>(doc, GRect{0, 0, 1, 1});
    // A new widget starts with an MK dictionary that is present but empty, so code that fills it
    // can rely on finding one.
    ASSERT_EQ(widget->GetDict().Get(GName("MK")).GetType(), kGADictType);
    EXPECT_EQ(GADict(widget->GetDict().Get(GName("MK"))).GetCount(), 0);
    // Without Subtype, or with one of another type, no object is made.
    EXPECT_THROW(GOAnnotationFactory::CreateAnnotation(Dict("")), GAExWrongObjectType);
    // Here Subtype exists but is a number. It is refused with the same exception as a missing one,
    // so callers need to handle a single type.
    GADict numbered = Dict("");
    numbered.Put(GName("Subtype"), GANumber(doc, kGADirect, 3));
    EXPECT_THROW(GOAnnotationFactory::CreateAnnotation(numbered), GAExWrongObjectType);
}

TEST_F(GOAnnotationTest, EveryBaseGetterHasItsDefault) {
    // Uses the base class itself, so the results are the shared defaults and not those of a Square
    // class. The dictionary holds just Type, Subtype and Rect.
    GOAnnotation annotation(Dict("Square"));
    EXPECT_EQ(annotation.GetFlags(), 0);
    EXPECT_EQ(annotation.GetStrokeOpacity(), 1.0);
    EXPECT_EQ(annotation.GetFillOpacity(), 1.0);
    // The outputs start at values that are no defaults, and the dash list with one element. A
    // getter that left them alone would be noticed: it has to write 0, 0 and 1 and empty the list.
    double h = -1, v = -1, w = -1;
    GArray<double> dash;
    dash.Append(3);
    annotation.GetBorder(h, v, w, dash);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(dash.GetCount(), 0);
    GOColor color;
    EXPECT_FALSE(annotation.GetColor(color));
    // When C is absent the getter returns false and does not put a default such as black into the
    // output.
    EXPECT_FALSE(color.HasColorSpace());
    GString text;
    EXPECT_FALSE(annotation.GetTitle(text));
    EXPECT_FALSE(annotation.GetName(text));
    GBuffer bytes;
    EXPECT_FALSE(annotation.GetTitleBytes(bytes));
    EXPECT_FALSE(annotation.GetModDate(bytes));
    EXPECT_FALSE(annotation.GetAppearanceState(bytes));
    GADict dict;
    EXPECT_FALSE(annotation.GetAppearanceDict(dict));
    EXPECT_FALSE(annotation.GetAction(dict));
    EXPECT_FALSE(annotation.GetAdditionalActions(dict));
    EXPECT_EQ(annotation.GetPopup(), nullptr);
    EXPECT_EQ(annotation.GetPage(), nullptr);
    EXPECT_FALSE(annotation.GetViewModeDict().IsValid());
    // Returns false because there is no entry to remove, so the result tells whether anything was
    // changed.
    EXPECT_FALSE(annotation.RemoveStructParent());
    GArray<GQuad> quads;
    EXPECT_FALSE(annotation.GetQuadPoints(quads));
}

TEST_F(GOAnnotationTest, QuadPointsAreReadOnlyInWholeQuadrilaterals) {
    struct Case {
        const char* name;
        // Edits the fresh dictionary before the annotation wraps it. Absent, wrong type, empty,
        // whole and partial lists can so share one loop.
        std::function<void(GADict&)> entry;
        bool result;
        int32_t quads;
    };
    const std::vector<Case> cases = {
        {"absent", [](GADict&) {}, false, 0},
        {"no array", [&](GADict& d) { d.Put(GName("QuadPoints"), GANumber(doc, kGADirect, 8)); }, false, 0},
        {"empty", [&](GADict& d) { d.Put(GName("QuadPoints"), Numbers({})); }, true, 0},
        {"one",
         [&](GADict& d) {
             d.Put(GName("QuadPoints"), Numbers({1, 2, 3, 4, 5, 6, 7, 8}));
         },
         true, 1},
        {"twelve numbers",
         [&](GADict& d) {
             d.Put(GName("QuadPoints"), Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GADict dict = Dict("Highlight");
        c.entry(dict);
        GOAnnotMarkup annotation(dict);
        GArray<GQuad> quads;
        // One element is there before the call, so the expected count is 1 plus the quadrilaterals
        // read. For "one" that makes 2, and the new one is found at index 1.
        quads.Append(GQuad());
        EXPECT_EQ(annotation.GetQuadPoints(quads), c.result);
        // The list is appended to, never emptied.
        ASSERT_EQ(quads.GetCount(), 1 + c.quads);
        if (c.quads == 1) {
            EXPECT_EQ(quads[1].closed, 1);
            // Eight numbers form four x, y pairs in the order written, so the last pair (7, 8)
            // becomes point 3. Twelve numbers would be one and a half quadrilaterals, and then
            // nothing is taken, not even the first eight.
            EXPECT_EQ(quads[1].points[3].x, 7);
            EXPECT_EQ(quads[1].points[3].y, 8);
        }
    }
    GOAnnotMarkup annotation(Dict("Highlight"));
    GArray<GQuad> quads;
    // A quadrilateral made from a rectangle has the corner opposite the first one at point 2. For
    // {1, 2, 3, 4} that is (3, 4), and it has to survive writing and reading.
    quads.Append(GQuad(GRect{1, 2, 3, 4}));
    annotation.SetQuadPoints(quads);
    GArray<GQuad> read;
    ASSERT_TRUE(annotation.GetQuadPoints(read));
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read[0].points[2].x, 3);
    EXPECT_EQ(read[0].points[2].y, 4);
    // An empty list removes the key and does not store an empty array. Afterwards GetQuadPoints
    // would answer false, whereas a stored empty array answers true.
    annotation.SetQuadPoints(GArray<GQuad>());
    EXPECT_FALSE(annotation.GetDict().Has(GName("QuadPoints")));
}

TEST_F(GOAnnotationTest, ViewModeFlagsKeepTheRealFlagsAndShowHidden) {
    ChangeRecorder recorder;
    // F 6 shown; the real flags 4 kept in the view-mode dictionary.
    GADict dict = Dict("Square");
    dict.Put(GName("F"), GANumber(doc, kGADirect, 6));
    GADict view(doc, kGAIndirect);
    view.Put(GName("UsingAltFlags"), GABool(doc, false, kGADirect));
    view.Put(GName("F"), GANumber(doc, kGADirect, 4));
    dict.Put(GName("VQTR:ViewModeSupport"), view);
    // The annotation works on the dictionary that the local handle also refers to, so its edits
    // can be read back through dict.
    GOAnnotation annotation(dict);
    EXPECT_TRUE(annotation.IsUsingAltFlags()) << "the key counts, not its value";
    // While the view mode is in use, the real flags come from the view-mode dictionary: 4, not the
    // 6 stored in F.
    EXPECT_EQ(annotation.GetFlags(), 4);
    EXPECT_EQ(recorder.Text(), "");
    // The new real flags 5 go into the view-mode dictionary, and F gets them with Hidden added: 5
    // | 2 = 7. The three message pairs checked below fit the steps of leaving the mode, setting
    // the flags and entering it again.
    annotation.SetFlags(5);
    EXPECT_EQ(dict.GetNumber(GName("F")).GetInt(), 7);
    const GADict now = annotation.GetViewModeDict();
    ASSERT_TRUE(now.IsValid());
    EXPECT_FALSE(now.IsSame(view)) << "the mode is entered again with a new dictionary";
    EXPECT_EQ(now.GetCount(), 2);
    EXPECT_EQ(now.GetNumber(GName("F")).GetInt(), 5);
    EXPECT_TRUE(now.GetBool(GName("UsingAltFlags")).GetValue());
    EXPECT_EQ(annotation.GetFlags(), 5);
    EXPECT_EQ(recorder.Text(), "312 F -1, 313 F -1, 312 F -1, 313 F -1, 312 F -1, 313 F -1");

    // Out of the mode: the real flags come back.
    EXPECT_TRUE(annotation.RemoveAltFlags());
    // Leaving the mode copies the kept 5 back to F, replacing the 7, and removes the extra
    // dictionary. Without that copy the annotation would stay shown as hidden.
    EXPECT_EQ(dict.GetNumber(GName("F")).GetInt(), 5);
    EXPECT_FALSE(dict.Has(GName("VQTR:ViewModeSupport")));
    // And into it: Hidden shown, the flags kept.
    annotation.ApplyAltFlags();
    EXPECT_EQ(dict.GetNumber(GName("F")).GetInt(), 5 | GOAnnotFlags::kHidden);
    EXPECT_EQ(annotation.GetFlags(), 5);

    // A view-mode dictionary without the marker is not in use and goes at the
    // next edit of the flags.
    GADict plain = Dict("Square");
    plain.Put(GName("F"), GANumber(doc, kGADirect, 4));
    GADict unused(doc, kGAIndirect);
    unused.Put(GName("F"), GANumber(doc, kGADirect, 1));
    plain.Put(GName("VQTR:ViewModeSupport"), unused);
    GOAnnotation other(plain);
    // The flags come from F here, because the extra dictionary, whose F is 1, lacks the
    // UsingAltFlags key.
    EXPECT_EQ(other.GetFlags(), 4);
    // The recorder has been listening since the start of the test, so its earlier entries are
    // cleared to leave just the messages of the next edit.
    recorder.entries.clear();
    other.SetFlags(6);
    EXPECT_FALSE(plain.Has(GName("VQTR:ViewModeSupport")));
    // The mode was not in use, so 6 is stored as given, without Hidden being added by a view mode,
    // and a single pair of messages is enough.
    EXPECT_EQ(plain.GetNumber(GName("F")).GetInt(), 6);
    EXPECT_EQ(recorder.Text(), "312 F -1, 313 F -1");
    EXPECT_FALSE(plain.GetNumber(GName("F")).IsIndirect()) << "F is a direct integer";
    EXPECT_TRUE(plain.GetNumber(GName("F")).IsInteger());
}

TEST_F(GOAnnotationTest, OpacitiesBorderAndColours) {
    GOAnnotation annotation(Dict("Square"));
    // A reference to the annotation's own dictionary, so every check below sees the state after
    // the latest edit.
    const GADict& dict = annotation.GetDict();
    // With ca absent the fill opacity follows CA. Setting only the stroke to 0.3 would drag the
    // fill along, so ca is written as 1.0 to hold it where it was.
    annotation.SetStrokeOpacity(0.3);
    EXPECT_DOUBLE_EQ(dict.GetNumber(GName("CA")).GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(dict.GetNumber(GName("ca")).GetValue(), 1.0) << "the fill opacity stays 1";
    // With equal values CA alone is enough: ca is removed, and GetFillOpacity still returns 0.5
    // because it falls back on CA.
    annotation.SetOpacities(0.5, 0.5);
    EXPECT_DOUBLE_EQ(dict.GetNumber(GName("CA")).GetValue(), 0.5);
    EXPECT_FALSE(dict.Has(GName("ca")));
    EXPECT_DOUBLE_EQ(annotation.GetFillOpacity(), 0.5);
    // Full opacity is the default, so both keys are removed and no 1.0 is stored.
    annotation.SetOpacities(1.0, 1.0);
    EXPECT_FALSE(dict.Has(GName("CA")));
    EXPECT_FALSE(dict.Has(GName("ca")));

    GArray<double> dash;
    dash.Append(3);
    dash.Append(1);
    annotation.SetBorder(1, 2, 0.5, dash);
    double h = 0, v = 0, w = 0;
    GArray<double> read;
    annotation.GetBorder(h, v, w, read);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(w, 0.5);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read[1], 1);
    // Border has three numbers and an optional fourth element, the dash array, at index 3. Without
    // a dash the array must shrink back to three, or the earlier dash would stay in force.
    annotation.SetBorder(0, 0, 2, GArray<double>());
    EXPECT_EQ(dict.GetArray(GName("Border")).GetCount(), 3) << "an empty dash removes element 3";

    // C by its count; anything else reads as no colour.
    struct Case {
        std::vector<double> numbers;
        bool read;
        int32_t family;
    };
    // The number of components picks the colour space: one is gray, three RGB, four CMYK. Zero,
    // two and five match none of them, so the getter returns false.
    const std::vector<Case> cases = {
        {{}, false, 0},
        {{0.5}, true, GOColorSpaceResource::kDeviceGray},
        {{1, 0}, false, 0},
        {{1, 0, 0}, true, GOColorSpaceResource::kDeviceRGB},
        {{0, 0, 0, 1}, true, GOColorSpaceResource::kDeviceCMYK},
        {{1, 2, 3, 4, 5}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.size());
        GADict d = Dict("Square");
        d.Put(GName("C"), Numbers(c.numbers));
        GOAnnotation a(d);
        GOColor color;
        EXPECT_EQ(a.GetColor(color), c.read);
        if (!c.read) {
            EXPECT_FALSE(color.HasColorSpace()) << "the colour stays as it was";
            continue;
        }
        EXPECT_EQ(color.GetFamily(), c.family);
        EXPECT_EQ(color.GetComponents().GetCount(), static_cast<int32_t>(c.numbers.size()));
        // Written back: a direct array of the same numbers.
        GOAnnotation b(Dict("Square"));
        // The colour read from one annotation is stored in another, so the round trip does not
        // depend on an array that was already there.
        b.SetColor(color);
        const GAObject written = b.GetDict().Get(GName("C"));
        EXPECT_FALSE(written.IsIndirect());
        EXPECT_EQ(GAArray(written).GetCount(), static_cast<int32_t>(c.numbers.size()));
        EXPECT_DOUBLE_EQ(GAArray(written).GetNumber(0).GetValue(), c.numbers[0]);
    }
    // A colour without a colour space means no colour, and setting it removes C.
    annotation.SetColor(GOColor());
    EXPECT_FALSE(dict.Has(GName("C")));
}

TEST_F(GOAnnotationTest, TheThreeFormsOfContents) {
    // The subtypes differ in what they do with an absent or mistyped Contents. 3D empties the
    // output and returns false, Caret empties it and returns nothing, and Link leaves it alone,
    // throwing when the entry is no text.
    struct Case {
        const char* subtype;
        const char* entry;  // "", "text" or "number"
        bool result;
        std::string text;
        bool throws;
    };
    // Before each call the output holds "old".
    const std::vector<Case> cases = {
        {"3D", "", false, "", false},
        {"3D", "text", true, "hello", false},
        {"3D", "number", false, "", false},
        {"Caret", "", true, "", false},
        {"Caret", "text", true, "hello", false},
        {"Caret", "number", true, "", false},
        {"Link", "", false, "old", false},
        {"Link", "text", true, "hello", false},
        {"Link", "number", false, "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subtype) + " " + c.entry);
        GADict dict = Dict(c.subtype);
        if (std::string(c.entry) == "text")
            dict.Put(GName("Contents"), GAString(doc, GString("hello"), kGADirect));
        if (std::string(c.entry) == "number") dict.Put(GName("Contents"), GANumber(doc, kGADirect, 1));
        std::unique_ptr<GOAnnotation> annotation = GOAnnotationFactory::CreateAnnotation(dict);
        GString text("old");
        // Stays true for Caret, whose GetContents gives no result to store. That is why the Caret
        // rows expect true even where the text is absent.
        bool result = true;
        bool threw = false;
        try {
            // The object is of exactly one of the three classes, so one cast succeeds and the
            // others give null and are passed over.
            if (auto* a = dynamic_cast<GOAnnot3D*>(annotation.get())) result = a->GetContents(text);
            if (auto* a = dynamic_cast<GOAnnotCaret*>(annotation.get())) a->GetContents(text);
            if (auto* a = dynamic_cast<GOAnnotLink*>(annotation.get())) result = a->GetContents(text);
        } catch (const GAExWrongObjectType&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        // After an exception nothing was assigned to result, so it is compared only when the call
        // returned. The text is checked in both cases, since a throwing getter must leave "old" in
        // place.
        if (!c.throws) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(Utf8(text), c.text);
    }
    GOAnnotSound sound(Dict("Sound"));
    GString text("old");
    // This getter tells an absent entry from an empty one: false with the output untouched when
    // absent, true with an empty text when stored.
    EXPECT_FALSE(sound.GetContentsIfPresent(text));
    EXPECT_EQ(Utf8(text), "old");
    sound.SetContents(GString(""));
    EXPECT_TRUE(sound.GetContentsIfPresent(text)) << "an empty text is stored, not removed";
    EXPECT_EQ(Utf8(text), "");
}

TEST_F(GOAnnotationTest, IconsTextsAndSwitchesOfTheSubtypes) {
    struct Icon {
        const char* subtype;
        const char* fallback;
    };
    for (const Icon& icon : {Icon{"FileAttachment", "PushPin"}, Icon{"Sound", "Speaker"},
                             Icon{"Stamp", "Draft"}, Icon{"Text", "Note"}}) {
        SCOPED_TRACE(icon.subtype);
        std::unique_ptr<GOAnnotation> annotation = GOAnnotationFactory::CreateAnnotation(Dict(icon.subtype));
        // The four classes have no common GetIconName in use here, so the lambda finds the right
        // one by casting. The last cast is to a reference, which throws std::bad_cast if the
        // object is none of the four.
        auto name = [&](GBuffer& out) {
            if (auto* a = dynamic_cast<GOAnnotFileAttachment*>(annotation.get())) return a->GetIconName(out);
            if (auto* a = dynamic_cast<GOAnnotSound*>(annotation.get())) return a->GetIconName(out);
            if (auto* a = dynamic_cast<GOAnnotStamp*>(annotation.get())) return a->GetIconName(out);
            return dynamic_cast<GOAnnotText&>(*annotation).GetIconName(out);
        };
        GBuffer out;
        // False does not mean an empty output: the subtype's fallback name is filled in, and the
        // result only says that it was not read from the file.
        EXPECT_FALSE(name(out));
        EXPECT_EQ(Bytes(out), icon.fallback);
        // Wraps the dictionary in a handle of its own so that it can be written to. The copy
        // refers to the same dictionary, so the annotation sees the new entry.
        GADict(annotation->GetDict()).Put(GName("Name"), Name("Help"));
        EXPECT_TRUE(name(out));
        EXPECT_EQ(Bytes(out), "Help");
    }
    GOAnnotStamp stamp(Dict("Stamp"));
    stamp.SetIconName(GBuffer("Approved"));
    EXPECT_EQ(Bytes(stamp.GetDict().GetName(GName("Name")).GetBytes()), "Approved");

    GOAnnotFreeText freeText(Dict("FreeText"));
    // Starts with other text to show that a missing DA empties the output and does not leave it as
    // it was.
    GBuffer da("junk");
    freeText.GetDefaultAppearance(da);
    EXPECT_EQ(Bytes(da), "");
    EXPECT_EQ(freeText.GetQuadding(), 0);
    freeText.SetDefaultAppearance(GBuffer("/Helv 12 Tf 0 g"));
    freeText.SetQuadding(2);
    freeText.GetDefaultAppearance(da);
    EXPECT_EQ(Bytes(da), "/Helv 12 Tf 0 g");
    EXPECT_EQ(freeText.GetQuadding(), 2);
    // A missing Q reads as 0, but one of the wrong type is not taken for missing and throws.
    GADict(freeText.GetDict()).Put(GName("Q"), Name("x"));
    EXPECT_THROW(freeText.GetQuadding(), GAExWrongObjectType);

    GOAnnotMovie movie(Dict("Movie"));
    // Activation is on by default. Only the value false turns it off, which SetActivation stores
    // in place of the dictionary put there before.
    EXPECT_TRUE(movie.GetActivation());
    GADict(movie.GetDict()).Put(GName("A"), GADict(doc, kGADirect));
    EXPECT_TRUE(movie.GetActivation()) << "an activation dictionary counts as on";
    movie.SetActivation(false);
    EXPECT_FALSE(movie.GetActivation());

    GOAnnotText note(Dict("Text"));
    EXPECT_FALSE(note.IsOpen());
    note.SetOpen(true);
    EXPECT_TRUE(note.IsOpen());
}

TEST_F(GOAnnotationTest, ReadingATextAnnotationWritesNothingUntilItsFirstEdit) {
    const std::string file = QpdfFixture(
        "text.pdf",
        AnnotatedPagePdf({"<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /F 0 /Contents (a) >>"}), "");
    if (file.empty()) return;
    GODocument opened{filetest::P(file)};
    // Created before the page is fetched, so that messages sent while its annotations are listed
    // would be recorded too.
    ChangeRecorder recorder;
    GRef<GOPage> page = opened.GetPage(0);
    auto* text = dynamic_cast<GOAnnotText*>(page->GetAnnot(0));
    ASSERT_NE(text, nullptr);
    GString contents;
    text->GetContents(contents);
    EXPECT_EQ(text->GetFlags(), 0) << "wrapping does not add NoRotate and NoZoom";
    EXPECT_EQ(recorder.Text(), "") << "neither listing nor reading sends messages";
    EXPECT_FALSE(opened.GetGADoc().IsModified());
    // The first edit normalises the flags, inside its own messages.
    text->SetContents(GString("b"));
    // NoRotate and NoZoom make 16 + 8 = 24. They are added during the edit of Contents, and the
    // record shows a single pair for that key with no separate pair for F, so listeners hear of
    // one change.
    EXPECT_EQ(text->GetFlags(), GOAnnotFlags::kNoRotate | GOAnnotFlags::kNoZoom);
    EXPECT_EQ(recorder.Text(), "312 Contents 0, 313 Contents 0");
    text->SetOpen(true);
    EXPECT_EQ(text->GetFlags(), 24) << "once";
    // A new Text annotation keeps its flags as they are.
    GOAnnotText fresh(doc, GRect{0, 0, 1, 1});
    // The flags are adjusted only when a Text annotation was wrapped from an existing dictionary.
    // One built by this constructor keeps 0 even after an edit.
    fresh.SetOpen(true);
    EXPECT_EQ(fresh.GetFlags(), 0);
}

TEST_F(GOAnnotationTest, ListingAndReadingLeaveTheSavedFileAsItWas) {
    std::vector<std::string> annotations;
    for (const SubtypeRow& row : SubtypeRows())
        annotations.push_back(
            std::string("<< /Type /Annot /Subtype /") + row.subtype +
            " /Rect [0 0 10 10] /F 4 /C [1 0 0] /CA 0.5 /Contents (c) /AP << /N 99 0 R >> >>");
    // Annotation objects are numbered from 5. The table has 30 rows, so this Text annotation
    // becomes object 35 and the Popup added next becomes 5 + 30 + 1 = 36. The size is read before
    // push_back adds the element, and the Popup has to follow directly.
    annotations.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup " +
                          std::to_string(5 + annotations.size() + 1) + " 0 R >>");
    annotations.push_back("<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>");
    std::string raw = AnnotatedPagePdf(annotations, {}, "");
    const std::string file = QpdfFixture("read.pdf", raw, "");
    if (file.empty()) return;
    // Opens the file afresh for each save, so the two results differ only in whether the
    // annotations were listed and read in between. Anything a getter wrote to a dictionary would
    // show in the saved bytes.
    auto save = [&](const std::string& name, bool list) {
        GODocument opened{filetest::P(file)};
        GRef<GOPage> page = opened.GetPage(0);
        if (list) {
            ChangeRecorder recorder;
            for (int32_t i = 0; i < page->GetAnnotCount(); ++i) {
                GOAnnotation* a = page->GetAnnot(i);
                (void)a->GetFlags();
                (void)a->GetRect();
                (void)a->GetFillOpacity();
                GOColor color;
                (void)a->GetColor(color);
                GArray<GQuad> quads;
                (void)a->GetQuadPoints(quads);
                (void)a->GetPopup();
                // Loading the appearances belongs to the reading: it fills a cache and must leave
                // the dictionaries as they are.
                a->LoadAppearances();
            }
            EXPECT_EQ(recorder.Text(), "");
        }
        const std::string path = folder.Native(name);
        opened.GetGADoc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        // Every save makes a new second file identifier and stamps its
        // modification date (from the time of the save, so two saves may
        // fall in different seconds); the rest must be the same.
        static const std::regex second(R"((/ID\s*\[\s*<[0-9a-fA-F]*>\s*)<[0-9a-fA-F]*>)");
        static const std::regex stamped(R"(/ModDate\s*\(D:[^)]*\))");
        // Only the second identifier and the date are blanked. The first identifier is put back
        // through $1 and so remains part of the comparison.
        return std::regex_replace(std::regex_replace(filetest::ReadFile(path), second, "$1<>"), stamped,
                                  "/ModDate ()");
    };
    const std::string listed = save("listed.pdf", true);
    // A second boundary between the two saves changes nothing.
    ::sleep(1);
    const std::string untouched = save("untouched.pdf", false);
    // Two empty results would compare equal, so the first one is checked to hold something.
    EXPECT_FALSE(listed.empty());
    // Compared as a condition so that a difference does not print two whole PDF files into the
    // test output.
    EXPECT_TRUE(listed == untouched) << "the saved files differ";
}

TEST_F(GOAnnotationTest, EverySetterAnnouncesItsKeyWithThePageIndex) {
    const std::string file =
        QpdfFixture("edit.pdf",
                    AnnotatedPagePdf({"<< /Type /Annot /Subtype /Line /Rect [0 0 10 10] >>",
                                      "<< /Type /Annot /Subtype /PolyLine /Rect [0 0 10 10] >>",
                                      "<< /Type /Annot /Subtype /Polygon /Rect [0 0 10 10] >>",
                                      "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] >>",
                                      "<< /Type /Annot /Subtype /FreeText /Rect [0 0 10 10] >>",
                                      "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>"}),
                    "");
    if (file.empty()) return;
    GODocument opened{filetest::P(file)};
    GRef<GOPage> page = opened.GetPage(0);
    // The casts are to references, so a wrong class throws at once and no null pointer reaches the
    // edits below. The order must match the list in the fixture.
    auto& line = dynamic_cast<GOAnnotLine&>(*page->GetAnnot(0));
    auto& polyline = dynamic_cast<GOAnnotPolyLine&>(*page->GetAnnot(1));
    auto& polygon = dynamic_cast<GOAnnotPolygon&>(*page->GetAnnot(2));
    auto& ink = dynamic_cast<GOAnnotInk&>(*page->GetAnnot(3));
    auto& freeText = dynamic_cast<GOAnnotFreeText&>(*page->GetAnnot(4));
    auto& popup = dynamic_cast<GOAnnotPopup&>(*page->GetAnnot(5));
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    // Has both a colour space and a value, so setting it writes an array. An empty colour would
    // remove the key.
    const GOColor grey(factory->GetDeviceGraySpace(), std::make_unique<GOTintValue>(0.5));
    struct Case {
        const char* key;
        std::function<void()> edit;
        // When one edit writes two keys.
        const char* messages = nullptr;
    };
    // The cases run in order on the same objects, and most edit the one Line. Edits that have
    // nothing to remove, such as an empty QuadPoints list, still send their pair, so a listener
    // must not take a message as proof of a different value.
    const std::vector<Case> cases = {
        {"Rect",
         [&] {
             line.SetRect(GRect{0, 0, 5, 5});
         }},
        {"QuadPoints", [&] { line.SetQuadPoints(GArray<GQuad>()); }},
        {"M", [&] { line.SetModDate(GBuffer("D:20240101")); }},
        {"Border", [&] { line.SetBorder(0, 0, 1, GArray<double>()); }},
        {"AP", [&] { line.SetAppearanceDict(GADict()); }},
        {"AS", [&] { line.SetAppearanceState(GBuffer("On")); }},
        {"C", [&] { line.SetColor(grey); }},
        {"T", [&] { line.SetTitle(GString("t")); }},
        {"T", [&] { line.SetTitleBytes(GBuffer("t")); }},
        {"NM", [&] { line.SetName(GString("n")); }},
        {"A", [&] { line.SetAction(GADict()); }},
        {"AA", [&] { line.SetAdditionalActions(GADict()); }},
        // The fill opacity that no longer follows from CA is written too.
        {"CA", [&] { line.SetStrokeOpacity(0.5); }, "312 CA 0, 313 CA 0, 312 ca 0, 313 ca 0"},
        {"ca", [&] { line.SetFillOpacity(0.25); }, "312 CA 0, 313 CA 0, 312 ca 0, 313 ca 0"},
        {"F", [&] { line.SetFlags(4); }},
        {"Contents", [&] { line.SetContents(GString("x")); }},
        {"L",
         [&] {
             line.SetLine({1, 2}, {3, 4});
         }},
        {"LE", [&] { line.SetLineEndings(GBuffer("Square"), GBuffer("None")); }},
        {"IC", [&] { line.SetInteriorColor(grey); }},
        {"IC", [&] { polyline.SetInteriorColor(GORGBValue(1, 0, 0)); }},
        {"LE", [&] { polyline.SetLineEndings(GBuffer("None"), GBuffer("OpenArrow")); }},
        {"Vertices", [&] { polyline.SetVertices(GArray<GPoint>()); }},
        {"Vertices", [&] { polygon.SetVertices(GArray<GPoint>()); }},
        {"IT", [&] { polygon.SetIntent(GBuffer("PolygonCloud")); }},
        {"InkList", [&] { ink.SetInkList(GArray<GPathBuffer>()); }},
        {"DA", [&] { freeText.SetDefaultAppearance(GBuffer("0 g")); }},
        {"Q", [&] { freeText.SetQuadding(1); }},
        {"Open", [&] { popup.SetOpen(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new recorder for each case hears only the edit of that case.
        ChangeRecorder recorder;
        c.edit();
        // Unless a row gives its own text, the key is expected once in each message: "Rect" makes
        // "312 Rect 0, 313 Rect 0". The 0 is the index of the page that holds the annotation.
        EXPECT_EQ(recorder.Text(), c.messages != nullptr
                                       ? c.messages
                                       : std::string("312 ") + c.key + " 0, 313 " + c.key + " 0");
    }
    // Without a page the index is -1, and a failing edit still closes.
    GOAnnotLine loose(Dict("Line"));
    // Border is a number here where SetBorder needs an array, which makes the edit throw halfway.
    // The closing 313 must still be sent, or a listener that heard 312 would wait for its end.
    GADict(loose.GetDict()).Put(GName("Border"), GANumber(doc, kGADirect, 1));
    ChangeRecorder recorder;
    EXPECT_THROW(loose.SetBorder(0, 0, 1, GArray<double>()), GAExWrongObjectType);
    EXPECT_EQ(recorder.Text(), "312 Border -1, 313 Border -1");
}

TEST_F(GOAnnotationTest, PopupsLinkToTheirParents) {
    // A popup of another subtype is never held.
    GADict holder = Dict("Text");
    holder.Put(GName("Popup"), Dict("Square"));
    GOAnnotText text(holder);
    // Asked twice, so that both the first answer and the one after it are checked. The popup found
    // after the entry is replaced shows that no lasting "none" was remembered.
    EXPECT_EQ(text.GetPopup(), nullptr);
    EXPECT_EQ(text.GetPopup(), nullptr);
    GADict popupDict = Dict("Popup");
    holder.Put(GName("Popup"), popupDict);
    GOAnnotPopup* held = text.GetPopup();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetSubtypeFlag(), GOAnnotFlag::kPopup);
    EXPECT_EQ(text.GetPopup(), held) << "kept";
    // Handing back the popup held changes nothing and frees nothing.
    text.SetPopup(std::unique_ptr<GOAnnotPopup>(held));
    // The annotation already owned this object, so SetPopup has to recognise its own pointer.
    // Deleting the old popup before taking the new one would destroy the very object handed in.
    EXPECT_EQ(text.GetPopup(), held);
    EXPECT_FALSE(held->IsOpen());

    // A new popup gets Parent when its parent may hold one.
    struct Case {
        const char* parent;
        bool indirect;
        bool linked;
    };
    // Parent must refer to an indirect object, so a direct parent gets no link back. Link and
    // Widget parents get none although they are indirect. Popup is written in every case, so
    // linking back is a separate decision.
    for (const Case& c : {Case{"Square", true, true}, Case{"Link", true, false}, Case{"Square", false, false},
                          Case{"Ink", true, true}, Case{"Widget", true, false}}) {
        SCOPED_TRACE(std::string(c.parent) + (c.indirect ? " indirect" : " direct"));
        GADict dict = c.indirect ? Dict(c.parent) : GADict(doc, kGADirect);
        if (!c.indirect) dict.Put(GName("Subtype"), Name(c.parent));
        std::unique_ptr<GOAnnotation> parent = GOAnnotationFactory::CreateAnnotation(dict);
        auto popup = std::make_unique<GOAnnotPopup>(doc, GRect{0, 0, 1, 1});
        // Ownership moves to the parent in the next call. The plain pointer stays usable because
        // the parent keeps that same object.
        GOAnnotPopup* raw = popup.get();
        parent->SetPopup(std::move(popup));
        EXPECT_EQ(raw->GetDict().Has(GName("Parent")), c.linked);
        EXPECT_TRUE(parent->GetDict().Get(GName("Popup")).IsValid());
        if (c.linked) {
            // GetParent returns a new annotation wrapped around the parent's dictionary, owned by
            // the caller. So the classes are compared here, not the addresses.
            const std::unique_ptr<GOAnnotation> linked = raw->GetParent();
            ASSERT_NE(linked, nullptr);
            EXPECT_EQ(typeid(*linked), typeid(*parent));
        }
    }
    GOAnnotSquareCircle square(Dict("Square"));
    square.SetPopup(nullptr);
    EXPECT_FALSE(square.GetDict().Has(GName("Popup")));
    GOAnnotPopup orphan(Dict("Popup"));
    EXPECT_EQ(orphan.GetParent(), nullptr);
    GADict widget = Dict("Widget");
    // Parent is set by hand to a Widget, which SetPopup would not have linked. Reading it works
    // all the same, because GetParent takes its class from the parent's Subtype.
    GADict(orphan.GetDict()).Put(GName("Parent"), widget);
    const std::unique_ptr<GOAnnotation> parent = orphan.GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(typeid(*parent), typeid(GOAnnotWidget));
}

TEST_F(GOAnnotationTest, PageLinksAndCopies) {
    GODocument withPage;
    GRef<GOPage> page(new GOPage(&withPage, GRect{0, 0, 100, 100}));
    GOAnnotSquareCircle made(withPage.GetGADoc(), GRect{0, 0, 1, 1}, GBuffer("Circle"));
    // This annotation was built new, so attaching it to a page also writes P, the reference to
    // that page. The check accepts either the same dictionary or an equal object number.
    made.SetPage(page.Get());
    EXPECT_TRUE(made.GetDict().Get(GName("P")).IsSame(page->GetDict()) ||
                made.GetDict().Get(GName("P")).GetObjectNumber() == page->GetDict().GetObjectNumber());
    GOAnnotSquareCircle wrapped(Dict("Square"));
    wrapped.SetPage(page.Get());
    EXPECT_FALSE(wrapped.GetDict().Has(GName("P"))) << "a wrapped annotation never gets P";

    GOCloneStrategyShallow same;
    std::unique_ptr<GOObject> copy(wrapped.Clone(&same));
    auto* square = dynamic_cast<GOAnnotSquareCircle*>(copy.get());
    ASSERT_NE(square, nullptr);
    // The copy has a dictionary of its own with the same entries, so editing one leaves the other
    // alone. It belongs to no page until it is given one.
    EXPECT_FALSE(square->GetDict().IsSame(wrapped.GetDict()));
    EXPECT_EQ(square->GetRect(), wrapped.GetRect());
    EXPECT_EQ(square->GetPage(), nullptr);
}

// mutool's reading of the same entries, as a second opinion: its
// rectangles are in page space (y from the top of the 792-point page).
TEST_F(GOAnnotationTest, RectangleColourFlagsAndOpacityAgreeWithMutool) {
    // The second rectangle has its corners reversed, so both readers must put them in order. It
    // also has no CA, so the opacity of 1 comes from the default. The four C arrays cover RGB,
    // gray and CMYK.
    const std::string file = QpdfFixture(
        "mutool.pdf",
        AnnotatedPagePdf({"<< /Type /Annot /Subtype /Square /Rect [10 20 110 70] /F 4 /C [1 0 0] /CA 0.5 >>",
                          "<< /Type /Annot /Subtype /Circle /Rect [300 300 200 200] /F 6 /C [0 0 1] >>",
                          "<< /Type /Annot /Subtype /FreeText /Rect [1 2 3 4] /C [0.5] /CA 0.25 "
                          "/DA (/Helv 12 Tf 0 g) >>",
                          "<< /Type /Annot /Subtype /Square /Rect [40 40 60 60] /F 28 /C [0 1 0 0] >>"}),
        "");
    if (file.empty() || !tooltest::RequireTool("mutool")) return;
    const std::string script =
        Write("read.js",
              "var doc = new PDFDocument(scriptArgs[0]);\n"
              "var annots = doc.loadPage(0).getAnnotations();\n"
              "for (var i = 0; i < annots.length; ++i) {\n"
              "  var a = annots[i];\n"
              "  print(a.getRect().join(' ') + ' ' + a.getFlags() + ' ' + a.getOpacity() +"
              " ' ' + a.getColor().join(' '));\n"
              "}\n");
    std::string theirs;
    if (!tooltest::RunTool("mutool run '" + script + "' '" + file + "' 2>&1", theirs))
        TOOLTEST_ORACLE_UNAVAILABLE("mutool run failed: " + theirs);
    GODocument opened{filetest::P(file)};
    GRef<GOPage> page = opened.GetPage(0);
    std::string ours;
    for (int32_t i = 0; i < page->GetAnnotCount(); ++i) {
        GOAnnotation* a = page->GetAnnot(i);
        const GRect r = a->GetRect();
        GOColor color;
        ASSERT_TRUE(a->GetColor(color));
        char line[160];
        // Page space counts y from the top, so the two y values are subtracted from 792 and change
        // places. The first rectangle, [10 20 110 70], becomes 10 722 110 772, and its line reads
        // "10 722 110 772 4 0.5 1 0 0".
        std::snprintf(line, sizeof line, "%g %g %g %g %d %g", r.x0, 792 - r.y1, r.x1, 792 - r.y0,
                      a->GetFlags(), a->GetStrokeOpacity());
        ours += line;
        const GArray<double> c = color.GetComponents();
        for (int32_t k = 0; k < c.GetCount(); ++k) {
            std::snprintf(line, sizeof line, " %g", c[k]);
            ours += line;
        }
        ours += "\n";
    }
    EXPECT_EQ(ours, theirs);
}

}  // namespace

// C read in documents of their own on threads of their own: each colour is
// in its own document's device space, never in one shared by all.
TEST_F(GOAnnotationTest, ConcurrentColourReadsInSeparateDocuments) {
    // The thread number modulo 3 picks 1, 3 or 4 components. With eight threads, 0, 3 and 6 read
    // gray, 1, 4 and 7 RGB, and 2 and 5 CMYK, so each kind is read by at least two threads at
    // once.
    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<GODocument>> documents;
    std::vector<std::unique_ptr<GOAnnotation>> annotations;
    for (int t = 0; t < kThreads; ++t) {
        documents.push_back(std::make_unique<GODocument>());
        // Each annotation and all its objects belong to a document that no other thread uses. What
        // the threads could still share is state outside the documents.
        const GADoc own = documents.back()->GetGADoc();
        GADict dict(own, kGAIndirect);
        GAArray colour(own, kGADirect);
        const int counts[] = {1, 3, 4};
        for (int i = 0; i < counts[t % 3]; ++i) colour.Append(GANumber(own, kGADirect, 0.25));
        dict.Put(GName("C"), colour);
        annotations.push_back(std::make_unique<GOAnnotation>(dict));
    }
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The latch opens when the last thread has arrived, so the first reads, where anything
            // made on demand would be created, happen close together.
            start.arrive_and_wait();
            for (int round = 0; round < 200; ++round) {
                GOColor colour;
                // A failing ASSERT returns only from this lambda, so it ends one thread's rounds
                // while the others go on.
                ASSERT_TRUE(annotations[static_cast<size_t>(t)]->GetColor(colour));
                const GArray<double> components = colour.GetComponents();
                ASSERT_GT(components.GetCount(), 0);
                EXPECT_DOUBLE_EQ(components[0], 0.25);
            }
        });
    // Every thread must be joined before the vectors are read again or cleared, since the lambdas
    // refer to them.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        GOColor colour;
        ASSERT_TRUE(annotations[static_cast<size_t>(t)]->GetColor(colour));
        const int32_t families[] = {GOColorSpaceResource::kDeviceGray, GOColorSpaceResource::kDeviceRGB,
                                    GOColorSpaceResource::kDeviceCMYK};
        // Uses the same t % 3 as the setup: thread 4 was given three numbers, so its colour must
        // be RGB.
        EXPECT_EQ(colour.GetColorSpace()->GetFamily(), families[t % 3]) << t;
    }
    // The annotations hold handles into the documents, so they go first.
    annotations.clear();
    documents.clear();
}

// A Popup entry that is no popup annotation answers no popup, before a save
// and after it, when the entry (read from the handle held across the save)
// names an object of the saved file's new numbering.
TEST_F(GOAnnotationTest, APopupEntryOfAnotherKindIsNoPopupAcrossASave) {
    struct Case {
        const char* target;  // the value Popup refers to
        bool askedBefore;
    };
    // The kinds an entry can wrongly have: another annotation, a dictionary without Subtype, one
    // whose Subtype is a number, and values that are no dictionary at all.
    const char* targets[] = {"<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>",
                             "<< /Foo 1 >>",
                             "<< /Subtype 3 >>",
                             "(text)",
                             "42",
                             "[1 2]"};
    std::vector<Case> cases;
    // Six targets with two moments each give twelve cases. Asking before the save lets the
    // annotation work with whatever it kept from the first answer, while not asking makes the
    // first lookup happen after the renumbering.
    for (const char* target : targets)
        for (bool before : {true, false}) cases.push_back({target, before});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.askedBefore ? ", asked before" : ", first asked after"));
        // Objects no one reaches (4, 5, 7) are left out of the save, so the
        // saved file numbers the rest anew.
        const std::string file = Write(
            "popup.pdf",
            ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
                        "<< /Unused 1 >>", "<< /Unused 2 >>",
                        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Popup 8 0 R >>", "<< /Unused 3 >>",
                        c.target}));
        // Of the eight objects only 1, 2, 3, 6 and 8 can be reached from the catalog. The Popup
        // target therefore cannot be expected to keep the number 8 in the saved file.
        GODocument opened{filetest::P(file)};
        GRef<GOPage> page = opened.GetPage(0);
        GOAnnotation* link = page->GetAnnot(0);
        if (c.askedBefore) {
            // CodeOf must give 0, meaning that no exception came out, and the inner check wants a
            // null popup. A wrong kind of entry is thus a plain "none" and no error.
            EXPECT_EQ(testsupport::CodeOf([&] { EXPECT_EQ(link->GetPopup(), nullptr); }), 0);
        }
        opened.GetGADoc().Save(GADocSaveParams(0, filetest::P(folder.Native("saved.pdf")), 0, 0));
        // Asks the annotation object opened before the save, not one from the saved file, so its
        // old handle has to follow the entry to the new number.
        EXPECT_EQ(testsupport::CodeOf([&] { EXPECT_EQ(link->GetPopup(), nullptr); }), 0);
    }
}
