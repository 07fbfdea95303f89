#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/paths/GAPDFPathSupport.h"
#include "support/GATestDoc.h"

namespace {

using C = GAPDFPathComponent;
using E = GAPDFPathExpression;
using S = GAPDFPathSupport;

// A concrete path from its steps: texts are keys, numbers indices.
struct Step {
    Step(const char* k) : key(k) {}
    Step(int i) : index(i) {}
    const char* key = nullptr;
    int index = 0;
};

E P(std::initializer_list<Step> steps) {
    E path;
    for (const Step& s : steps) path.Append(s.key ? C(s.key) : C(int32_t{s.index}));
    return path;
}

bool Matches(const GArray<GAPDFPathRule>& table, int row, const E& path) {
    return table[row - 1].expression.Matches(path);
}

class PathTablesTest : public testing::Test {
protected:
    GADict Dict(std::initializer_list<std::pair<const char*, GAObject>> entries) {
        GADict d(*doc, kGAInline);
        for (const auto& [key, value] : entries) d.Put(GName(key), value);
        return d;
    }
    GAObject Name(const char* text) { return GAName(*doc, GBuffer(text), kGAInline); }
    GAObject Str(const char* text) { return GAString(*doc, GBuffer(text), kGAInline); }
    GAObject Num(double v) { return GANumber(*doc, kGAInline, v); }
    GAArray Array(std::initializer_list<GAObject> items) {
        GAArray a(*doc, kGAInline);
        for (const GAObject& o : items) a.Append(o);
        return a;
    }
    GADict Root() { return doc->GetRoot(); }
    // Places an annotation dictionary at Root Pages Kids 0 Annots 0.
    void PutAnnotation(const GADict& annotation) {
        Root().Put(GName("Pages"), Dict({{"Kids", Array({Dict({{"Annots", Array({annotation})}})})}}));
    }

    gatest::ScopedDoc doc;
};

TEST_F(PathTablesTest, TablesHaveTheirRows) {
    const auto& text = S::GetTextStringPaths();
    EXPECT_EQ(text.GetCount(), 97);
    EXPECT_EQ(S::GetByteStringPaths().GetCount(), 11);
    EXPECT_EQ(S::GetNameStringPaths().GetCount(), 3);
    EXPECT_EQ(S::GetTextStreamPaths().GetCount(), 3);
    EXPECT_EQ(&S::GetTextStringPaths(), &text);
    const std::vector<int> fromTrailer = {1, 2, 20, 21, 22, 23, 24, 38, 39, 92};
    for (int row = 1; row <= 97; ++row) {
        SCOPED_TRACE(row);
        const C& first = text[row - 1].expression.GetComponents()[0];
        const bool trailer = std::find(fromTrailer.begin(), fromTrailer.end(), row) != fromTrailer.end();
        EXPECT_EQ(first.GetKind(), trailer ? C::Key : C::AnyStep);
        if (trailer) {
            EXPECT_TRUE(first.GetKey() == GName("Root") || first.GetKey() == GName("Info"));
        } else {
            EXPECT_EQ(text[row - 1].expression.GetComponents()[1].GetKind(), C::ZeroOrMore);
        }
    }
}

TEST_F(PathTablesTest, ExamplePathsMatchTheirRows) {
    struct Case {
        const GArray<GAPDFPathRule>* table;
        int row;
        E path;
        bool matches;
    };
    const auto* text = &S::GetTextStringPaths();
    const auto* bytes = &S::GetByteStringPaths();
    const auto* names = &S::GetNameStringPaths();
    const auto* streams = &S::GetTextStreamPaths();
    const E annots = P({"Root", "Pages", "Kids", 0, "Annots", 0, "Contents"});
    const E threeD = P({"Root", "Pages", "Kids", 0, "Annots", 0, "3DD", "Resources", "Names", 0});
    const E threeDTwice = P({"Root", "Pages", "Kids", 0, "Annots", 0, "3DD", "3DD", "Resources", "Names", 0});
    const std::vector<Case> cases = {
        {text, 20, P({"Info", "Title"}), true},
        {text, 2, P({"Info", "Title"}), false},
        {text, 2, P({"Root", "Outlines", "First", "Next", "Next", "First", "Title"}), true},
        {text, 2, P({"Root", "Outlines", "Last", "Title"}), true},
        {text, 2, P({"Root", "Outlines", "Title"}), false},
        {text, 3, annots, true},
        {text, 3, P({"Root", "Pages", "Kids", 0, "Contents"}), true},
        {text, 4, P({"Root", "AcroForm", "Fields", 0, "T"}), true},
        {text, 30, P({"Root", "AcroForm", "Fields", 0, "T"}), true},
        {text, 81, P({"Root", "AcroForm", "Fields", 0, "T"}), true},
        {text, 81, P({"Root", "X", "T", 2}), true},
        {text, 68, P({"Root", "OCProperties", "D", "Order", 3, 0}), true},
        {text, 68, P({"Root", "OCProperties", "D", "Order", 3, 1}), false},
        {text, 38, P({"Root", "StructTreeRoot", "Namespaces", 0, "NS"}), true},
        {text, 37, P({"Root", "StructTreeRoot", "Namespaces", 0, "NS"}), true},
        {text, 38, P({"Root", "StructTreeRoot", "Namespaces", 0, "RoleMapNS", "P", 1, "NS"}), true},
        {text, 37, P({"Root", "StructTreeRoot", "Namespaces", 0, "RoleMapNS", "P", 1, "NS"}), true},
        {text, 38, P({"Root", "StructTreeRoot", "Namespaces", 0, "RoleMapNS", "P", 0, "NS"}), false},
        {text, 12, P({"Root", "Pages", "Kids", 0, "Annots", 0, "AP", "R", "MarkStyle"}), true},
        {text, 12, P({"Root", "Pages", "Kids", 0, "Annots", 0, "AP", "X", "MarkStyle"}), false},
        {text, 16, P({"Root", "Perms", "UR3", "Location"}), true},
        {text, 19, P({"Root", "Perms", "DocMDP", "Reference", 0, "TransformParams", "Msg"}), true},
        {text, 39, P({"Root", "Requirements", 0, "RH", "Script"}), true},
        {text, 39, P({"Root", "Requirements", 0, "RH", 1, "Script"}), true},
        {text, 92, P({"Root", "PageLabels", "Nums", 1, "P"}), true},
        {text, 92, P({"Info", "PageLabels", "P"}), false},
        {text, 90, P({"Root", "X", "M"}), true},
        {text, 95, P({"Root", "X", "CI", "Field"}), true},
        {text, 97, P({"Encrypt", "U"}), true},
        {bytes, 11, P({"Encrypt", "U"}), true},
        {bytes, 3, P({"Root", "OpenAction", "Win", "F"}), true},
        {bytes, 3, P({"Root", "OpenAction", "F"}), false},
        {bytes, 7, P({"Root", "X", "BE", "C", "V", 2, "U"}), true},
        {bytes, 10, P({"Root", "SpiderInfo", "SI", 0, "AU", "U"}), true},
        {bytes, 1, P({"Root", "SI", "C", "P"}), true},
        {names, 3, P({"Root", "Names", "Renditions", "Kids", 0, "Kids", 2, "Names", 4}), true},
        {names, 3, P({"Root", "Names", "Renditions", "Kids", 0, "Kids", 2, "Names", 4, "N"}), true},
        {names, 3, P({"Root", "Names", "Renditions", "Names", 4}), true},
        {names, 3, P({"Root", "Names", "Renditions", "Kids", "Names", 4}), false},
        {names, 2, threeD, true},
        {names, 2, threeDTwice, true},
        {names, 1, P({"Root", "Names", "EmbeddedFiles", "Names", 1, "UF"}), true},
        {streams, 2, P({"Root", "AcroForm", "Fields", 0, "RC"}), true},
        {streams, 3, P({"Root", "Names", "JavaScript", "Names", 1, "JS"}), true},
        {streams, 1, P({"Root", "RV", 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " case " << (&c - cases.data()));
        EXPECT_EQ(Matches(*c.table, c.row, c.path), c.matches);
    }
}

TEST_F(PathTablesTest, AnnotationTestLooksUpTheSubtype) {
    const E contents = P({"Root", "Pages", "Kids", 0, "Annots", 0, "Contents"});
    const auto& row3 = S::GetTextStringPaths()[2];
    int listed = 0;
    for (const char* subtype :
         {"Text",        "Link",      "FreeText",       "Line",     "Square",    "Circle",     "Polygon",
          "PolyLine",    "Highlight", "Underline",      "Squiggly", "StrikeOut", "Caret",      "Stamp",
          "Ink",         "Popup",     "FileAttachment", "Sound",    "Movie",     "Screen",     "Widget",
          "PrinterMark", "TrapNet",   "Watermark",      "3D",       "Redact",    "Projection", "RichMedia"}) {
        PutAnnotation(Dict({{"Subtype", Name(subtype)}, {"Contents", Str("x")}}));
        listed += S::IsAnnotationAt(*doc, contents, 1);
        EXPECT_TRUE(row3.AppliesAt(*doc, contents)) << subtype;
    }
    EXPECT_EQ(listed, 28);
    struct Case {
        GAObject subtype;
        bool annotation;
    };
    for (const Case& c : {Case{Name("Comment"), false}, Case{Str("Text"), false}, Case{Name("text"), false},
                          Case{GAObject(GANull()), false}, Case{Name("Widget"), true}}) {
        PutAnnotation(Dict({{"Subtype", c.subtype}}));
        EXPECT_EQ(S::IsAnnotationAt(*doc, contents, 1), c.annotation);
    }
    // The page itself is no annotation.
    EXPECT_FALSE(row3.AppliesAt(*doc, P({"Root", "Pages", "Kids", 0, "Contents"})));
    EXPECT_FALSE(S::IsAnnotationAt(*doc, P({"Root"}), 1));
    EXPECT_FALSE(S::IsAnnotationAt(*doc, P({}), 1));

    PutAnnotation(Dict({{"Subtype", Name("Widget")}, {"MK", Dict({{"CA", Str("4")}})}}));
    const E ca = P({"Root", "Pages", "Kids", 0, "Annots", 0, "MK", "CA"});
    EXPECT_TRUE(S::IsAnnotationAt(*doc, ca, 2));
    EXPECT_FALSE(S::IsAnnotationAt(*doc, ca, 1));
    EXPECT_TRUE(S::GetTextStringPaths()[7].AppliesAt(*doc, ca));

    PutAnnotation(Dict({{"Subtype", Name("PrinterMark")}}));
    EXPECT_TRUE(
        S::IsAnnotationAt(*doc, P({"Root", "Pages", "Kids", 0, "Annots", 0, "AP", "N", "MarkStyle"}), 3));
}

TEST_F(PathTablesTest, FormFieldTestFollowsParents) {
    const E filter = P({"Root", "AcroForm", "Fields", 0, "SV", "AppearanceFilter"});
    struct Case {
        GADict field;
        bool isField;
    };
    const std::vector<Case> cases = {
        {Dict({{"FT", Name("Sig")}}), true},
        {Dict({{"FT", Name("Btn")}}), true},
        {Dict({{"FT", Name("Tx")}}), true},
        {Dict({{"FT", Name("Ch")}}), true},
        {Dict({{"Parent", Dict({{"FT", Name("Sig")}})}}), true},
        {Dict({{"Parent", Dict({})}}), false},
        {Dict({{"FT", Name("Foo")}, {"Parent", Dict({{"FT", Name("Sig")}})}}), false},
        {Dict({{"FT", Str("Sig")}, {"Parent", Dict({{"FT", Name("Tx")}})}}), true},
    };
    for (const Case& c : cases) {
        GADict field = c.field;
        field.Put(GName("SV"), Dict({{"AppearanceFilter", Str("f")}}));
        Root().Put(GName("AcroForm"), Dict({{"Fields", Array({field})}}));
        EXPECT_EQ(S::IsFormFieldAt(*doc, filter), c.isField) << (&c - cases.data());
        EXPECT_EQ(S::GetTextStringPaths()[13].AppliesAt(*doc, filter), c.isField);
    }
    // A Parent chain that comes back ends.
    GADict field = Dict({});
    field.Put(GName("Parent"), field);
    Root().Put(GName("AcroForm"), Dict({{"Fields", Array({field})}}));
    EXPECT_FALSE(S::IsFormFieldAt(*doc, filter));
    field.Put(GName("Parent"), GANull());
    EXPECT_FALSE(S::IsFormFieldAt(*doc, P({"Root", "AcroForm"})));
}

TEST_F(PathTablesTest, StructureElementTestFollowsP) {
    const E alt = P({"Root", "StructTreeRoot", "K", 0, "Alt"});
    GADict treeRoot = Dict({{"Type", Name("StructTreeRoot")}});
    struct Case {
        GADict element;
        bool isElement;
    };
    const std::vector<Case> cases = {
        {Dict({{"S", Name("P")}, {"Type", Name("StructElem")}}), true},
        {Dict({{"S", Name("P")}, {"P", treeRoot}}), true},
        {Dict({{"S", Name("P")}, {"P", Dict({{"P", treeRoot}})}}), true},
        {Dict({{"S", Name("URI")}}), false},
        {Dict({{"Type", Name("StructElem")}}), false},
        {Dict({{"S", Str("P")}, {"Type", Name("StructElem")}}), false},
        {Dict({{"S", Name("P")}, {"Type", Name("Action")}, {"P", treeRoot}}), false},
    };
    for (const Case& c : cases) {
        Root().Put(GName("StructTreeRoot"), Dict({{"K", Array({c.element})}}));
        EXPECT_EQ(S::IsStructureElementAt(*doc, alt, 1), c.isElement) << (&c - cases.data());
        EXPECT_EQ(S::GetTextStringPaths()[31].AppliesAt(*doc, alt), c.isElement);
    }
    GADict element = Dict({{"S", Name("P")}});
    element.Put(GName("NS"), Dict({{"NS", Str("http://example.org/ns")}}));
    Root().Put(GName("StructTreeRoot"), Dict({{"K", Array({element})}}));
    element.Put(GName("P"), element);
    EXPECT_FALSE(S::IsStructureElementAt(*doc, alt, 1));
    element.Put(GName("P"), treeRoot);
    EXPECT_TRUE(
        S::GetTextStringPaths()[35].AppliesAt(*doc, P({"Root", "StructTreeRoot", "K", 0, "NS", "NS"})));
}

TEST_F(PathTablesTest, DateAndThreadActionTests) {
    struct Case {
        GAObject value;
        bool date;
    };
    const E m = P({"Root", "X", "M"});
    for (const Case& c :
         {Case{Str("D:20230115120000Z"), true}, Case{Str("20230115120000Z"), true},
          Case{Str("yesterday"), false}, Case{Name("D:20230115120000Z"), false}, Case{Num(2023), false}}) {
        Root().Put(GName("X"), Dict({{"M", c.value}}));
        EXPECT_EQ(S::IsPDFDateAt(*doc, m), c.date);
        for (int row : {90, 94, 95}) EXPECT_EQ(S::GetTextStringPaths()[row - 1].predicate(*doc, m), !c.date);
    }
    const E d = P({"Root", "OpenAction", "D"});
    for (const GAObject& value : {Str("Chapter"), Num(3), GAObject(Dict({}))}) {
        Root().Put(GName("OpenAction"), Dict({{"S", Name("Thread")}, {"D", value}}));
        EXPECT_TRUE(S::IsThreadActionAt(*doc, d));
        EXPECT_TRUE(S::GetTextStringPaths()[95].AppliesAt(*doc, d));
        Root().Put(GName("OpenAction"), Dict({{"S", Name("GoTo")}, {"D", value}}));
        EXPECT_FALSE(S::IsThreadActionAt(*doc, d));
    }
    EXPECT_FALSE(S::IsThreadActionAt(*doc, P({"Root"})));
    // Reading never creates the information dictionary.
    EXPECT_FALSE(S::IsPDFDateAt(*doc, P({"Info", "ModDate"})));
    EXPECT_FALSE(doc->GetInfo().IsValid() && doc->GetInfo().GetType() == kGADictType);
}

TEST(PathTablesThread, ConcurrentFirstCallsShareOneTable) {
    std::vector<const void*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const auto& table = S::GetByteStringPaths();
            seen[t] = &table;
            EXPECT_TRUE(table[10].expression.Matches(P({"Encrypt", "U"})));
        });
    }
    for (std::thread& t : threads) t.join();
    for (const void* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
