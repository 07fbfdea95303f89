#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GDateValue.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/QpdfJson.h"

namespace {

using contenttest::FormStream;
using contenttest::Name;
using contenttest::Numbers;

const GName kBBox("BBox");
const GName kMatrix("Matrix");
const GName kGroup("Group");
const GName kS("S");
const GName kCS("CS");
const GName kI("I");
const GName kK("K");
const GName kPieceInfo("PieceInfo");
const GName kLastModified("LastModified");

class GOFormResourceTest : public PdfDocTest {
protected:
    GOFormResourceTest() : PdfDocTest("vandrel-formresource") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        document = std::make_unique<GODocument>();
        doc = document->GetGADoc();
    }
    void TearDown() override {
        doc.Reset();
        document.reset();
        PdfDocTest::TearDown();
    }

    GRef<GOFormResource> Form(const std::function<void(GADict&)>& fill) {
        GAStream stream = FormStream(doc);
        GADict dict = stream.GetDict();
        fill(dict);
        return GMakeRef<GOFormResource>(stream);
    }
    GADict Dict(GAObjectStorage storage = kGADirect) { return GADict(doc, storage); }

    std::unique_ptr<GODocument> document;
    GADoc doc;
};

std::string Text(const GRect& r) {
    return std::to_string(int(r.x0)) + " " + std::to_string(int(r.y0)) + " " + std::to_string(int(r.x1)) +
           " " + std::to_string(int(r.y1));
}

std::string Text(const GMatrix& m) {
    std::string out;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) out += (out.empty() ? "" : " ") + std::to_string(int(v));
    return out;
}

TEST_F(GOFormResourceTest, TheEntriesReadAsTheyStand) {
    struct Case {
        const char* name;
        std::function<void(GADict&)> fill;
        const char* bbox;  // or the code
        int32_t bboxCode;
        const char* matrix;
        int32_t matrixCode;
        int32_t formType;
        bool resources;
        int32_t structParents;  // -1 absent
        int32_t opiType;
    };
    const std::vector<Case> cases = {
        {"plain", [](GADict&) {}, "0 0 10 10", 0, "1 0 0 1 0 0", 0, 1, false, -1, kGANullType},
        {"reversed box, scaling matrix, all entries",
         [&](GADict& d) {
             d.Put(kBBox, Numbers(doc, {10, 20, 0, 5}));
             d.Put(kMatrix, Numbers(doc, {2, 0, 0, 3, 4, 5}));
             d.Put(GName("FormType"), GANumber(doc, kGADirect, 1.0));
             d.Put(GName("Resources"), Dict());
             d.Put(GName("StructParents"), GANumber(doc, kGADirect, 7.0));
             d.Put(GName("OPI"), Dict());
         },
         "0 5 10 20", 0, "2 0 0 3 4 5", 0, 1, true, 7, kGADictType},
        {"matrix no array", [&](GADict& d) { d.Put(kMatrix, Name(doc, "M")); }, "0 0 10 10", 0, "1 0 0 1 0 0",
         0, 1, false, -1, kGANullType},
        {"matrix of names, short box",
         [&](GADict& d) {
             GAArray names(doc, kGADirect);
             for (int i = 0; i < 6; ++i) names.Append(Name(doc, "x"));
             d.Put(kMatrix, names);
             d.Put(kBBox, Numbers(doc, {0, 0, 1}));
             d.Put(GName("StructParents"), GANumber(doc, kGADirect, 1.5));
             d.Put(GName("Resources"), Name(doc, "R"));
         },
         "", 1115000, "", 1115003, 1, false, -1, kGANullType},
        {"no box, short matrix",
         [&](GADict& d) {
             d.Remove(kBBox);
             d.Put(kMatrix, Numbers(doc, {1, 0, 0, 1}));
             d.Put(GName("FormType"), GANumber(doc, kGADirect, 2.0));
         },
         "", 1115000, "", 1115003, 2, false, -1, kGANullType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFormResource> form = Form(c.fill);
        GRect box;
        EXPECT_EQ(testsupport::CodeOf([&] { form->GetBBox(box); }), c.bboxCode);
        if (c.bboxCode == 0) {
            EXPECT_EQ(Text(box), c.bbox);
        }
        GMatrix matrix;
        EXPECT_EQ(testsupport::CodeOf([&] { matrix = form->GetMatrix(); }), c.matrixCode);
        if (c.matrixCode == 0) {
            EXPECT_EQ(Text(matrix), c.matrix);
        }
        if (c.bboxCode != 0 || c.matrixCode != 0) {
            EXPECT_NE(testsupport::CodeOf([&] { form->GetTransformedBBox(box); }), 0);
        }
        EXPECT_EQ(form->GetFormType(), c.formType);
        EXPECT_EQ(form->GetResources().IsValid(), c.resources);
        int32_t parents = -1;
        EXPECT_EQ(form->GetStructParents(parents), c.structParents >= 0);
        EXPECT_EQ(parents, c.structParents);
        EXPECT_EQ(form->GetOPI().GetType(), c.opiType);
    }
}

TEST_F(GOFormResourceTest, TheSettersWriteTheirEntries) {
    GRef<GOFormResource> form = Form([&](GADict& d) { d.Put(kMatrix, Name(doc, "M")); });
    form->SetMatrix({2, 0, 0, 2, 1, 1});
    EXPECT_EQ(form->GetDict().Get(kMatrix).GetType(), kGAArrayType);
    EXPECT_EQ(Text(form->GetMatrix()), "2 0 0 2 1 1");
    // An existing array is refilled, not replaced.
    const GAObject array = form->GetDict().Get(kMatrix);
    form->SetMatrix({1, 0, 0, 1, 0, 0});
    EXPECT_TRUE(form->GetDict().Get(kMatrix).IsSame(array));
    form->SetMatrix({2, 0, 0, 4, 10, 20});
    GRect box;
    form->GetTransformedBBox(box);
    EXPECT_EQ(Text(box), "10 20 30 60");
    form->SetTransformedBBox({10, 20, 50, 100});
    form->GetBBox(box);
    EXPECT_EQ(Text(box), "0 0 20 20");
    // A singular matrix maps nothing back.
    form->SetMatrix({0, 0, 0, 0, 0, 0});
    form->SetTransformedBBox({1, 2, 3, 4});
    form->GetBBox(box);
    EXPECT_EQ(Text(box), "1 2 3 4");

    form->SetOPI(Dict());
    EXPECT_EQ(form->GetOPI().GetType(), kGADictType);
    form->SetOPI(GAObject());
    EXPECT_FALSE(form->GetDict().Has(GName("OPI")));
    form->SetOPI(Dict());
    form->RemoveOPI();
    EXPECT_FALSE(form->GetDict().Has(GName("OPI")));
    form->GetDict().Put(GName("StructParents"), GANumber(doc, kGADirect, 3.0));
    EXPECT_TRUE(form->HasStructParents());
    form->RemoveStructParents();
    EXPECT_FALSE(form->HasStructParents());
}

TEST_F(GOFormResourceTest, GroupEntriesFollowTheirRules) {
    struct Case {
        const char* name;
        std::function<void(GADict&)> fill;
        bool group;
        bool knockout;
        bool isolated;
        bool removed;  // by RemoveTransparencyGroup
    };
    auto group = [&](std::function<void(GADict&)> entries) {
        return [this, entries](GADict& d) {
            GADict g = Dict();
            entries(g);
            d.Put(kGroup, g);
        };
    };
    auto yes = [&] { return GABool(doc, true, kGADirect); };
    const std::vector<Case> cases = {
        {"none", [](GADict&) {}, false, false, false, false},
        {"transparency, I and K true", group([&](GADict& g) {
             g.Put(kS, Name(doc, "Transparency"));
             g.Put(kI, yes());
             g.Put(kK, yes());
         }),
         true, true, true, true},
        {"luminosity with K", group([&](GADict& g) {
             g.Put(kS, Name(doc, "Luminosity"));
             g.Put(kK, yes());
         }),
         false, true, false, false},
        {"no S, I no boolean", group([&](GADict& g) { g.Put(kI, Name(doc, "true")); }), false, false, false,
         false},
        {"group no dictionary", [&](GADict& d) { d.Put(kGroup, Name(doc, "G")); }, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFormResource> form = Form(c.fill);
        EXPECT_EQ(form->IsTransparencyGroup(), c.group);
        EXPECT_EQ(form->IsKnockoutGroup(), c.knockout);
        EXPECT_EQ(form->IsIsolatedGroup(), c.isolated);
        const bool had = form->GetDict().Has(kGroup);
        form->RemoveTransparencyGroup();
        EXPECT_EQ(form->GetDict().Has(kGroup), had && !c.removed);
    }

    // K is always written, I only when true; other entries stay.
    GRef<GOFormResource> form = Form(group([&](GADict& g) {
        g.Put(kS, Name(doc, "Luminosity"));
        g.Put(kI, yes());
        g.Put(GName("Extra"), Name(doc, "kept"));
    }));
    form->SetKnockoutGroup(false);
    GADict g = form->GetGroupAttributes();
    EXPECT_EQ(GAName(g.Get(kS)).GetBytes(), GBuffer("Transparency"));
    EXPECT_EQ(g.Get(kK).GetType(), kGABoolType);
    EXPECT_FALSE(GABool(g.Get(kK)).GetValue());
    EXPECT_TRUE(g.Has(GName("Extra")));
    form->SetIsolatedGroup(false);
    EXPECT_FALSE(g.Has(kI));
    form->SetIsolatedGroup(true);
    EXPECT_TRUE(GABool(g.Get(kI)).GetValue());

    // A new group is an indirect dictionary; a null space makes none.
    GRef<GOFormResource> plain = Form([](GADict&) {});
    plain->SetGroupColorSpace(nullptr);
    EXPECT_FALSE(plain->GetDict().Has(kGroup));
    plain->MakeTransparencyGroup();
    EXPECT_TRUE(plain->GetDict().Get(kGroup).IsIndirect());
    EXPECT_TRUE(plain->IsTransparencyGroup());
    EXPECT_FALSE(plain->IsKnockoutGroup());
}

TEST_F(GOFormResourceTest, TheGroupColorSpaceIsUniformOrNone) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOFormResource> form = Form([&](GADict& d) {
        GADict g = Dict();
        g.Put(kS, Name(doc, "Transparency"));
        g.Put(kCS, Name(doc, "Pattern"));
        d.Put(kGroup, g);
    });
    EXPECT_EQ(form->GetGroupColorSpace(), nullptr);
    GOColorSpaceResource* rgb = factory->GetDeviceRGBSpace();
    form->SetGroupColorSpace(rgb);
    EXPECT_EQ(form->GetGroupColorSpace(), rgb);
    EXPECT_EQ(GAName(form->GetGroupAttributes().Get(kCS)).GetBytes(), GBuffer("DeviceRGB"));
    form->SetGroupColorSpace(nullptr);
    EXPECT_FALSE(form->GetGroupAttributes().Has(kCS));
    EXPECT_TRUE(form->IsTransparencyGroup());
    EXPECT_EQ(form->GetGroupColorSpace(), nullptr);
}

TEST_F(GOFormResourceTest, AGroupThatCannotBeMadeRaisesItsCode) {
    const std::string path = Write("plain.pdf", RawPagesPdf(1, [](int) { return ""; }));
    GADoc readOnly(filetest::P(path), GBuffer(), false);
    // The page's content stream stands in for a form of the file.
    GAStream stream(
        GADict(GADict(readOnly.GetRoot().GetDict(GName("Pages"))).GetArray(GName("Kids")).GetDict(0))
            .Get(GName("Contents")));
    GRef<GOFormResource> form = GMakeRef<GOFormResource>(stream);
    GOColorSpaceResource* rgb = GOObjectFactory::GetInstance()->GetDeviceRGBSpace();
    EXPECT_EQ(testsupport::CodeOf([&] { form->SetGroupColorSpace(rgb); }), 1115006);
    // The other group setters let the object layer's error pass.
    EXPECT_EQ(testsupport::CodeOf([&] { form->SetKnockoutGroup(true); }), GAExceptionCode::kReadOnlyCreate);
    form.Reset();
    stream = GAStream();
    readOnly.Close();
}

TEST_F(GOFormResourceTest, AFormWithoutLastModifiedIsNoFreshEdit) {
    struct Case {
        const char* name;
        std::function<void(GADict&)> fill;
        bool found;
    };
    const std::vector<Case> cases = {
        {"absent", [](GADict&) {}, false},
        {"no string", [&](GADict& d) { d.Put(kLastModified, GANumber(doc, kGADirect, 5.0)); }, false},
        {"no date", [&](GADict& d) { d.Put(kLastModified, GAString(doc, GBuffer("yesterday"), kGADirect)); },
         false},
        {"a date",
         [&](GADict& d) { d.Put(kLastModified, GAString(doc, GBuffer("D:20240102030405Z"), kGADirect)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFormResource> form = Form(c.fill);
        GDateValue date;
        const GDateValue untouched = date;
        EXPECT_EQ(form->GetLastModified(date), c.found);
        if (c.found)
            EXPECT_EQ(date, GDateValue(2, 1, 2024, 3, 4, 5, 0, 0, 0));
        else
            EXPECT_EQ(date, untouched);
    }
}

TEST_F(GOFormResourceTest, PieceInfoErrorsReachTheCaller) {
    GRef<GOFormResource> form = Form([](GADict&) {});
    GArray<GBuffer> keys;
    form->GetPieceInfoKeys(keys);
    EXPECT_EQ(keys.GetCount(), 0);
    form->SetPieceInfo(GBuffer("App"), GANumber(doc, kGADirect, 1.0));
    form->SetPieceInfo(GBuffer("Other"), GANumber(doc, kGADirect, 2.0));
    EXPECT_TRUE(form->GetDict().Get(kPieceInfo).IsIndirect());
    form->GetPieceInfoKeys(keys);
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_EQ(GANumber(form->GetPieceInfo(GBuffer("Other"))).GetValue(), 2.0);
    form->RemovePieceInfo(GBuffer("App"));
    form->GetPieceInfoKeys(keys);
    EXPECT_EQ(keys.GetCount(), 1);
    EXPECT_EQ(form->GetPieceInfo(GBuffer("App")).GetType(), kGANullType);
    form->RemoveAllPieceInfo();
    EXPECT_FALSE(form->HasPieceInfo());

    // A PieceInfo that is no dictionary cannot take the entry: the call
    // says so instead of succeeding.
    GRef<GOFormResource> broken = Form([&](GADict& d) { d.Put(kPieceInfo, GANumber(doc, kGADirect, 4.0)); });
    const int32_t wrongType = GAExWrongObjectType().GetCode();
    EXPECT_EQ(testsupport::CodeOf([&] { broken->SetPieceInfo(GBuffer("App"), Dict()); }), wrongType);
    EXPECT_EQ(testsupport::CodeOf([&] { broken->RemovePieceInfo(GBuffer("App")); }), wrongType);
    EXPECT_EQ(GANumber(broken->GetDict().Get(kPieceInfo)).GetValue(), 4.0);
    EXPECT_EQ(broken->GetPieceInfo(GBuffer("App")).GetType(), kGANullType);
}

TEST_F(GOFormResourceTest, ASavedNewFormShowsItsEntriesInQpdf) {
    GRef<GOFormResource> form = GMakeRef<GOFormResource>(doc, GRect{1, 2, 30, 40});
    form->SetMatrix({1, 0, 0, 1, 5, 6});
    form->SetKnockoutGroup(false);
    form->SetIsolatedGroup(true);
    form->SetGroupColorSpace(GOObjectFactory::GetInstance()->GetDeviceCMYKSpace());
    form->GetDict().Put(GName("StructParents"), GANumber(doc, kGADirect, 2.0));
    form->SetOPI(Dict());
    form->SetPieceInfo(GBuffer("App"), Dict());
    form->TouchLastModified();
    // The entry waits for the save.
    EXPECT_FALSE(form->GetDict().Has(kLastModified));
    GADict root = doc.GetRoot();
    root.Put(GName("TestForm"), form->GetStream());
    const std::string path = folder.Native("form.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    const std::string script = folder.Native("form.py");
    filetest::WriteFile(
        script,
        "import json, re, sys\n"
        "objs = json.load(sys.stdin)['qpdf'][1]\n"
        "def get(v):\n"
        "    if isinstance(v, str) and re.fullmatch(r'\\d+ \\d+ R', v): return objs['obj:' + v]['value']\n"
        "    return v\n"
        "root = get(objs['trailer']['value']['/Root'])\n"
        "ref = root['/TestForm']\n"
        "d = objs['obj:' + ref]['stream']['dict']\n"
        "g = get(d['/Group'])\n"
        "print(d['/Subtype'], d['/FormType'], d['/BBox'], d['/Matrix'], d['/Resources'],\n"
        "      d['/StructParents'], d['/OPI'], d['/LastModified'][:4])\n"
        "print(sorted(g.items()), d['/Group'].endswith(' R'))\n");
    const std::string shown =
        tooltest::RunCommand("qpdf --json --json-key=qpdf '" + path + "' | python3 '" + script + "' 2>&1");
    EXPECT_EQ(shown,
              "/Form 1 [1, 2, 30, 40] [1, 0, 0, 1, 5, 6] {} 2 {} u:D:\n"
              "[('/CS', '/DeviceCMYK'), ('/I', True), ('/K', False), ('/S', '/Transparency')] True");
}

}  // namespace
