#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObject.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/ToolTestSupport.h"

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
    void Annotate(const GAObject& annot) { Annotate(document->Pages().FindPageDict(0), annot); }
    void Annotate(GADict page, const GAObject& annot) {
        if (!page.Has(kAnnots)) page.Put(kAnnots, GAArray(Doc(), kGADirect));
        page.GetArray(kAnnots).Append(annot);
    }
};

// The signature-field messages, as "id" in order.
struct FieldMessages : GReceiver<GADocDigSignatureMessage> {
    FieldMessages() {
        Connect(747);
        Connect(748);
    }
    void Receive(int32_t id, const GADocDigSignatureMessage&) override { seen.push_back(id); }
    std::vector<int32_t> seen;
};

// Without the page there is nothing to put the widget on: the call makes no
// object, changes nothing and tells nobody.
TEST_F(GODigitalSignatureSupportTest, AddingAFieldOnAPageThatDoesNotExistDoesNothing) {
    {
        ASSERT_EQ(document->GetPageCount(), 0);
        const int32_t entries = Doc().GetRoot().GetCount();
        FieldMessages messages;
        EXPECT_EQ(CodeOf([&] {
                      GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Sig1"), 0, kHidden,
                                                                   GAObject());
                  }),
                  0);
        EXPECT_TRUE(messages.seen.empty());
        EXPECT_FALSE(Doc().GetRoot().Has(kAcroForm));
        EXPECT_EQ(Doc().GetRoot().GetCount(), entries);
    }
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    const std::string path = folder.Native("one-page.pdf");
    document->Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    document.reset();
    const std::string before = filetest::ReadFile(path);
    // The numbers of the file's objects, as qpdf lists them.
    const std::string listing = "qpdf --show-xref '" + path + "' | cut -d: -f1";
    const std::string objects = tooltest::RunCommand(listing);
    for (const uint32_t index : {1u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        GODocument opened{filetest::P(path)};
        GADoc doc = opened.GetGADoc();
        ASSERT_FALSE(doc.IsModified());
        const int32_t entries = doc.GetRoot().GetCount();
        FieldMessages messages;
        EXPECT_EQ(CodeOf([&] {
                      GODigitalSignatureSupport::AddSignatureField(doc, GString("Sig1"), index, kHidden,
                                                                   GAObject());
                  }),
                  0);
        EXPECT_TRUE(messages.seen.empty());
        EXPECT_FALSE(doc.IsModified());
        EXPECT_FALSE(doc.GetRoot().Has(kAcroForm));
        EXPECT_EQ(doc.GetRoot().GetCount(), entries);
        EXPECT_FALSE(opened.Pages().FindPageDict(0).Has(kAnnots));
        // An update would hold whatever the call made (the Info dictionary
        // is written again with its dates).
        opened.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        EXPECT_EQ(filetest::ReadFile(path).substr(0, before.size()), before);
        if (tooltest::RequireTool("qpdf")) {
            EXPECT_EQ(tooltest::RunCommand(listing), objects);
        }
    }
}

TEST_F(GODigitalSignatureSupportTest, FieldsAreAddedAndRemovedAndOtherToolsListThem) {
    for (int32_t i = 0; i < 2; ++i) document->InsertNewPage(i, GRect{0, 0, 100, 100});
    GADict root = Doc().GetRoot();
    FieldMessages messages;
    GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Hidden"), 0, kHidden, GAObject());
    GODigitalSignatureSupport::AddSignatureField(Doc(), GString("Visible"), 1, {10, 10, 110, 40}, GAObject());
    EXPECT_EQ(messages.seen, (std::vector<int32_t>{747, 747}));
    const GADict form = root.GetDict(kAcroForm);
    EXPECT_EQ(form.GetArray(GName("Fields")).GetCount(), 2);
    EXPECT_EQ(form.GetNumber(GName("SigFlags")).GetInt(), 1) << "a field, not yet a signature";
    EXPECT_EQ(document->Pages().FindPageDict(1).GetArray(kAnnots).GetCount(), 1);
    EXPECT_TRUE(GODigitalSignatureSupport::HasSignatures(*document));

    const std::string path = folder.Native("fields.pdf");
    document->Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    if (tooltest::RequireTool("pdfsig")) {
        std::string out;
        tooltest::RunTool("pdfsig -nocert '" + path + "' 2>&1", out);
        EXPECT_NE(out.find("Signature #1"), std::string::npos) << out;
        EXPECT_NE(out.find("Signature #2"), std::string::npos) << out;
        EXPECT_NE(out.find("Hidden"), std::string::npos) << out;
        EXPECT_NE(out.find("Visible"), std::string::npos) << out;
    }

    GODigitalSignatureSupport::RemoveSignatureField(Doc(), GString("Nobody"));
    EXPECT_EQ(messages.seen.size(), 2u) << "no field of that name: nothing sent";
    GODigitalSignatureSupport::RemoveSignatureField(Doc(), GString("Visible"));
    EXPECT_EQ(messages.seen.back(), 748);
    EXPECT_FALSE(document->Pages().FindPageDict(1).Has(kAnnots)) << "its widget left the page";
    // The save reopened the document: its catalog as read back.
    EXPECT_EQ(Doc().GetRoot().GetDict(kAcroForm).GetArray(GName("Fields")).GetCount(), 1);
    GODigitalSignatureSupport::RemoveSignatureField(Doc(), GString("Hidden"));
    EXPECT_FALSE(Doc().GetRoot().Has(kAcroForm)) << "the last field takes the AcroForm along";
    EXPECT_FALSE(document->Pages().FindPageDict(0).Has(kAnnots));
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
    document->Pages().FindPageDict(0).Remove(kAnnots);
    EXPECT_TRUE(GODigitalSignatureSupport::HasSignatures(*document)) << "a Perms entry";
}

TEST_F(GODigitalSignatureSupportTest, APageTreeThatLoopsIsWalkedOnce) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    const GADict page = document->Pages().FindPageDict(0);
    GADict pages = Doc().GetRoot().GetDict(kPages);
    // The tree names itself among its kids, before and after the page.
    pages.GetArray(kKids).Insert(0, pages);
    pages.GetArray(kKids).Append(pages);
    EXPECT_FALSE(GODigitalSignatureSupport::HasSignatures(*document));
    Annotate(page, Widget("Sig"));
    EXPECT_TRUE(GODigitalSignatureSupport::HasSignatures(*document));
}

}  // namespace
