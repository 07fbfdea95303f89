#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObject.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using testsupport::CodeOf;

const GName kAcroForm("AcroForm");
const GName kAnnots("Annots");
const GName kPerms("Perms");
const GName kKids("Kids");
const GName kPages("Pages");

// The certification workflow's invisible field.
constexpr std::array<int32_t, 4> kHidden{-10, -10, -10, -10};

class GODigitalSignatureSupportTest : public PdfDocumentTest {
protected:
    GODigitalSignatureSupportTest() : PdfDocumentTest("vandrel-signature") {}

    GAName Name(const char* text) { return GAName(Doc(), GBuffer(text), kGADirect); }
    // A widget annotation of a field of type ft.
    GADict Widget(const char* ft) {
        GADict annot(Doc(), kGAIndirect);
        annot.Put(GName("Subtype"), Name("Widget"));
        annot.Put(GName("FT"), Name(ft));
        return annot;
    }
    void Annotate(const GAObject& annot) { Annotate(document->FindPageDict(0), annot); }
    void Annotate(GADict page, const GAObject& annot) {
        if (!page.Has(kAnnots)) page.Put(kAnnots, GAArray(Doc(), kGADirect));
        page.GetArray(kAnnots).Append(annot);
    }
};

TEST_F(GODigitalSignatureSupportTest, AddingAFieldOnAPageThatDoesNotExistRaises) {
    ASSERT_EQ(document->GetPageCount(), 0);
    const GADict root = Doc().GetRoot();
    const int32_t entries = root.GetCount();
    EXPECT_EQ(CodeOf([&] {
                  GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Sig1"), 0, kHidden,
                                                               GAObject());
              }),
              GOExceptionCode::kCouldNotAcquirePage);
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    EXPECT_EQ(CodeOf([&] {
                  GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Sig1"), 1, kHidden,
                                                               GAObject());
              }),
              GOExceptionCode::kCouldNotAcquirePage);
    EXPECT_FALSE(root.Has(kAcroForm));
    EXPECT_EQ(root.GetCount(), entries);
}

TEST_F(GODigitalSignatureSupportTest, WithoutSigningTheFieldOperationsRaiseAndChangeNothing) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    const GADict root = Doc().GetRoot();
    const GADict page = document->FindPageDict(0);
    const int32_t rootEntries = root.GetCount();
    const int32_t pageEntries = page.GetCount();
    const std::function<void()> calls[] = {
        [&] { GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Sig1"), 0, kHidden, GAObject()); },
        [&] {
            GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Sig1"), 0, {0, 0, 50, 20},
                                                         Widget("Sig"));
        },
        [&] { GODigitalSignatureSupport::RemoveSignatureField(Doc(), GString("Sig1")); },
    };
    for (const auto& call : calls) EXPECT_EQ(CodeOf(call), GOExceptionCode::kSignatureNotFound);
    EXPECT_FALSE(root.Has(kAcroForm));
    EXPECT_FALSE(page.Has(kAnnots));
    EXPECT_EQ(root.GetCount(), rootEntries);
    EXPECT_EQ(page.GetCount(), pageEntries);
    EXPECT_FALSE(GODigitalSignatureSupport::HasSignatures(*document));
}

TEST_F(GODigitalSignatureSupportTest, SignaturesAreFoundInPermsOrInASignatureWidget) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    GADict root = Doc().GetRoot();
    EXPECT_FALSE(GODigitalSignatureSupport::HasSignatures(*document));
    root.Put(kPerms, GADict(Doc(), kGADirect));
    EXPECT_FALSE(GODigitalSignatureSupport::HasSignatures(*document)) << "an empty Perms";
    Annotate(Widget("Tx"));
    Annotate(Name("NoAnnotation"));
    EXPECT_FALSE(GODigitalSignatureSupport::HasSignatures(*document)) << "a text field";
    Annotate(Widget("Sig"));
    EXPECT_TRUE(GODigitalSignatureSupport::HasSignatures(*document));
    root.Remove(kPerms);
    GADict perms(Doc(), kGADirect);
    perms.Put(GName("DocMDP"), GADict(Doc(), kGAIndirect));
    root.Put(kPerms, perms);
    document->FindPageDict(0).Remove(kAnnots);
    EXPECT_TRUE(GODigitalSignatureSupport::HasSignatures(*document)) << "a Perms entry";
}

TEST_F(GODigitalSignatureSupportTest, APageTreeThatLoopsIsWalkedOnce) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    const GADict page = document->FindPageDict(0);
    GADict pages = Doc().GetRoot().GetDict(kPages);
    // The tree names itself among its kids, before and after the page.
    pages.GetArray(kKids).Insert(0, pages);
    pages.GetArray(kKids).Append(pages);
    EXPECT_FALSE(GODigitalSignatureSupport::HasSignatures(*document));
    Annotate(page, Widget("Sig"));
    EXPECT_TRUE(GODigitalSignatureSupport::HasSignatures(*document));
}

}  // namespace
