#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/color/GOFunction.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAException.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOForm.h"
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

const GName kS("S");
const GName kG("G");
const GName kBC("BC");
const GName kTR("TR");

class GOSoftMaskDictTest : public PdfDocTest {
protected:
    GOSoftMaskDictTest() : PdfDocTest("vandrel-softmask") {}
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

    GADict Dict() { return GADict(doc, kGADirect); }
    GADict Function(double type) {
        GADict function = Dict();
        function.Put(GName("FunctionType"), GANumber(doc, kGADirect, type));
        return function;
    }

    std::unique_ptr<GODocument> document;
    GADoc doc;
};

TEST_F(GOSoftMaskDictTest, TheEntriesReadAsTheyStand) {
    struct Case {
        const char* name;
        std::function<void(GADict&)> fill;
        int32_t alphaCode;  // 1 alpha, 0 luminosity, else the error
        std::vector<double> backdrop;
        int32_t backdropCode;
        const char* transfer;  // "none", "identity", "function" or the code
        int32_t transferCode;
        int32_t groupCode;
    };
    const int32_t wrongType = GAExWrongObjectType().GetCode();
    const std::vector<Case> cases = {
        {"luminosity, all entries",
         [&](GADict& d) {
             d.Put(kS, Name(doc, "Luminosity"));
             d.Put(kBC, Numbers(doc, {0.2, 0.4, 0.6}));
             d.Put(kTR, Function(2));
             d.Put(kG, FormStream(doc));
         },
         0,
         {0.2, 0.4, 0.6},
         0,
         "function",
         0,
         0},
        {"alpha, identity",
         [&](GADict& d) {
             d.Put(kS, Name(doc, "Alpha"));
             d.Put(kTR, Name(doc, "Identity"));
         },
         1,
         {},
         0,
         "identity",
         0,
         wrongType},
        {"BC no array",
         [&](GADict& d) { d.Put(kBC, GANumber(doc, kGADirect, 1.0)); },
         wrongType,
         {},
         0,
         "none",
         0,
         wrongType},
        {"BC of a name",
         [&](GADict& d) {
             GAArray backdrop = Numbers(doc, {1});
             backdrop.Append(Name(doc, "x"));
             d.Put(kBC, backdrop);
         },
         wrongType,
         {},
         wrongType,
         "none",
         0,
         wrongType},
        {"TR Default",
         [&](GADict& d) { d.Put(kTR, Name(doc, "Default")); },
         wrongType,
         {},
         0,
         "",
         1122001,
         wrongType},
        {"TR another name",
         [&](GADict& d) { d.Put(kTR, Name(doc, "Foo")); },
         wrongType,
         {},
         0,
         "",
         1122001,
         wrongType},
        {"TR of type 7",
         [&](GADict& d) { d.Put(kTR, Function(7)); },
         wrongType,
         {},
         0,
         "",
         1122001,
         wrongType},
        {"TR a number",
         [&](GADict& d) { d.Put(kTR, GANumber(doc, kGADirect, 1.0)); },
         wrongType,
         {},
         0,
         "",
         1122001,
         wrongType},
        {"S and G of other kinds",
         [&](GADict& d) {
             d.Put(kS, GANumber(doc, kGADirect, 1.0));
             d.Put(kG, Dict());
         },
         wrongType,
         {},
         0,
         "none",
         0,
         wrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GADict dict = Dict();
        c.fill(dict);
        auto mask = GMakeRef<GOSoftMaskDict>(dict);
        int32_t alpha = 0;
        try {
            alpha = mask->IsAlpha() ? 1 : 0;
        } catch (const GException& e) {
            alpha = e.GetCode();
        }
        EXPECT_EQ(alpha, c.alphaCode);
        std::vector<double> backdrop = {9};
        EXPECT_EQ(testsupport::CodeOf([&] { mask->GetBackdrop(backdrop); }), c.backdropCode);
        if (c.backdropCode == 0) {
            EXPECT_EQ(backdrop, c.backdrop);
        }
        GOFunction* function = nullptr;
        EXPECT_EQ(testsupport::CodeOf([&] { function = mask->GetTransferFunction(); }), c.transferCode);
        if (c.transferCode == 0) {
            const std::string kind = function == nullptr      ? "none"
                                     : function->IsIdentity() ? "identity"
                                                              : "function";
            EXPECT_EQ(kind, c.transfer);
            // Cached from then on.
            EXPECT_EQ(mask->GetTransferFunction(), function);
        }
        GOFormResource* group = nullptr;
        EXPECT_EQ(testsupport::CodeOf([&] { group = mask->GetGroup(); }), c.groupCode);
        if (c.groupCode == 0) {
            EXPECT_TRUE(group->GetObject().IsSame(dict.Get(kG)));
            EXPECT_EQ(group, GOObjectFactory::GetInstance()->GetFormResource(GAStream(dict.Get(kG))).Get());
        }
    }
}

TEST_F(GOSoftMaskDictTest, TheSettersWriteTheEntries) {
    GADict dict = Dict();
    auto mask = GMakeRef<GOSoftMaskDict>(dict);
    mask->SetAlpha(false);
    EXPECT_EQ(GAName(dict.Get(kS)).GetBytes(), GBuffer("Luminosity"));
    EXPECT_FALSE(mask->IsAlpha());
    mask->SetAlpha(true);
    EXPECT_TRUE(mask->IsAlpha());
    mask->SetBackdrop({0.5, 1});
    std::vector<double> backdrop;
    mask->GetBackdrop(backdrop);
    EXPECT_EQ(backdrop, (std::vector<double>{0.5, 1}));
    mask->SetBackdrop({});
    EXPECT_FALSE(dict.Has(kBC));
    GRef<GOFunction> function = GMakeRef<GOFunction>(Function(2));
    mask->SetTransferFunction(function.Get());
    EXPECT_TRUE(dict.Get(kTR).IsSame(function->GetObject()));
    EXPECT_EQ(mask->GetTransferFunction(), function.Get());
    mask->SetTransferFunction(nullptr);
    EXPECT_FALSE(dict.Has(kTR));
    EXPECT_EQ(mask->GetTransferFunction(), nullptr);
    GRef<GOFormResource> form = GMakeRef<GOFormResource>(FormStream(doc));
    mask->SetGroup(form.Get());
    EXPECT_TRUE(dict.Get(kG).IsSame(form->GetObject()));
    EXPECT_EQ(mask->GetGroup(), form.Get());
    // Null empties the cache and leaves G.
    mask->SetGroup(nullptr);
    EXPECT_TRUE(dict.Get(kG).IsSame(form->GetObject()));
    // Group attributes go on a copy of the form, which becomes G.
    GADict group = Dict();
    group.Put(kS, Name(doc, "Transparency"));
    mask->SetGroupAttributes(group);
    EXPECT_FALSE(dict.Get(kG).IsSame(form->GetObject()));
    EXPECT_FALSE(form->GetGroupAttributes().IsValid());
    EXPECT_TRUE(mask->GetGroupAttributes().IsSame(group));
}

TEST_F(GOSoftMaskDictTest, ASavedExtGStateShowsItsSoftMaskInQpdf) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    GRef<GOPage> page = document->GetPage(0);
    GADict resources(page->GetDict().Get(GName("Resources")));
    GADict states(doc, kGADirect);
    GADict gs(doc, kGAIndirect);
    gs.Put(GName("Type"), Name(doc, "ExtGState"));
    GADict smask(doc, kGADirect);
    gs.Put(GName("SMask"), smask);
    states.Put(GName("GS0"), gs);
    resources.Put(GName("ExtGState"), states);
    auto mask = GMakeRef<GOSoftMaskDict>(smask);
    mask->SetAlpha(false);
    mask->SetBackdrop({0.25, 0.5, 0.75});
    GRef<GOFormResource> form = GMakeRef<GOFormResource>(FormStream(doc));
    mask->SetGroup(form.Get());
    GRef<GOFunction> identity = GOObjectFactory::GetInstance()->GetFunction(Name(doc, "Identity"));
    mask->SetTransferFunction(identity.Get());
    const std::string path = folder.Native("softmask.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    const std::string list = qpdfjson::ExtGStates(path, folder.Native(""));
    ASSERT_EQ(list.substr(0, 4), "GS0 ") << list;
    const int number = std::stoi(list.substr(4));
    const std::string value = qpdfjson::Object(path, number, folder.Native(""));
    EXPECT_NE(value.find("\"/BC\": [0.25, 0.5, 0.75]"), std::string::npos) << value;
    EXPECT_NE(value.find("\"/S\": \"/Luminosity\""), std::string::npos) << value;
    EXPECT_NE(value.find("\"/TR\": \"/Identity\""), std::string::npos) << value;
    EXPECT_NE(value.find("\"/G\": \""), std::string::npos) << value;
    EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
}

TEST_F(GOSoftMaskDictTest, TheContentDrawsTheGroupInTheKeptState) {
    GADict dict = Dict();
    dict.Put(kG, FormStream(doc));
    auto mask = GMakeRef<GOSoftMaskDict>(dict);
    GOGraphicState place;
    place.SetMatrix({2, 0, 0, 2, 9, 9});
    place.SetFillAlpha(0.5);
    place.SetBlendMode(GBuffer("Multiply"));
    mask->SetGraphicState(place);
    const GOGraphicState& kept = mask->GetGraphicState();
    EXPECT_EQ(kept.GetMatrix(), GMatrix());
    EXPECT_EQ(kept.GetClip(), nullptr);
    EXPECT_EQ(kept.GetTransparencyState()->GetFillAlpha(), 1.0);
    EXPECT_EQ(kept.GetTransparencyState()->GetStrokeAlpha(), 1.0);
    EXPECT_EQ(kept.GetTransparencyState()->GetBlendMode(), GBuffer("Normal"));
    EXPECT_EQ(kept.GetTransparencyState()->GetSoftMask(), nullptr);
    mask->SetInheritedParameters(0x30);

    GOContent* content = mask->GetContent();
    EXPECT_EQ(content, mask->GetContent());
    EXPECT_FALSE(content->IsModified());
    EXPECT_TRUE(content->IsWriteBackEnabled());
    EXPECT_EQ(content->GetKindSet(), GOObjectKindSet(1) | GOObjectKindSet(5) | GOObjectKindSet(10));
    ASSERT_EQ(content->GetCount(), 1);
    ASSERT_TRUE(content->GetObject(0)->GetKindSet().Contains(GOObjectKind::kForm));
    auto* form = static_cast<GOForm*>(content->GetObject(0));
    EXPECT_EQ(form->GetResource(), mask->GetGroup());
    EXPECT_EQ(form->GetTransparencyState(), kept.GetTransparencyState());
    EXPECT_EQ(form->GetInheritedParameters(), 0x30u);
    mask->SetInheritedParameters(0x40);
    EXPECT_EQ(form->GetInheritedParameters(), 0x40u);
    // A new group reaches the form.
    GRef<GOFormResource> other = GMakeRef<GOFormResource>(FormStream(doc, {0, 0, 5, 5}));
    mask->SetGroup(other.Get());
    EXPECT_EQ(form->GetResource(), other.Get());
}

TEST_F(GOSoftMaskDictTest, AnEditInsideTheMaskMarksTheContentThatUsesIt) {
    GADict dict = Dict();
    dict.Put(kG, FormStream(doc));
    auto mask = GMakeRef<GOSoftMaskDict>(dict);
    struct User : GOContent {
        GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
        void Accept(GOVisitor*) override {}
        const GOObjectKindSet& GetKindSet() const override {
            static const GOObjectKindSet kinds = GOContent::GetKindSet() | GOObjectKindSet(6);
            return kinds;
        }
    } user;
    GOContent* content = mask->GetContent();
    {
        GOTraversalScope entered(GOTraversalContext::PushContent(&user));
        GOTraversalScope inMask(GOTraversalContext::PushContent(content));
        content->GetObject(0)->NotifyChanged();
    }
    EXPECT_TRUE(content->IsModified());
    EXPECT_TRUE(user.IsModified());
    // Outside a walk only the mask's content is marked.
    content->ClearModified();
    user.ClearModified();
    content->GetObject(0)->NotifyChanged();
    EXPECT_TRUE(content->IsModified());
    EXPECT_FALSE(user.IsModified());
}

TEST_F(GOSoftMaskDictTest, ACloneSharesOrCopiesTheDictionary) {
    GADict dict(doc, kGAIndirect);
    dict.Put(kG, FormStream(doc));
    dict.Put(kTR, Name(doc, "Identity"));
    auto mask = GMakeRef<GOSoftMaskDict>(dict);
    mask->GetTransferFunction();
    mask->GetContent();
    GOCloneStrategyShallow shallow;
    EXPECT_EQ(mask->Clone(&shallow), mask.Get());
    GODocument target;
    {
        GOCloneStrategyDeepRes deep(target.GetGADoc());
        GRef<GOSoftMaskDict> copy(mask->Clone(&deep));
        ASSERT_NE(copy.Get(), mask.Get());
        EXPECT_FALSE(copy->GetDictionary().IsSame(dict));
        EXPECT_TRUE(copy->GetDictionary().GetDoc().IsSame(target.GetGADoc()));
        // The caches start empty and fill from the copy's entries.
        GOFunction* function = copy->GetTransferFunction();
        ASSERT_NE(function, nullptr);
        EXPECT_TRUE(function->IsIdentity());
        EXPECT_NE(copy->GetGroup(), mask->GetGroup());
        EXPECT_TRUE(copy->GetGroup()->GetObject().GetDoc().IsSame(target.GetGADoc()));
        // An unmodified content is made again from the copy's group.
        EXPECT_NE(copy->GetContent(), mask->GetContent());
    }
}

}  // namespace
