/*
 * Saves documents through GODocument::Save and checks two things: how an explicit modification
 * date spreads to the other dates, and what happens to signature parameters that arrive while a
 * save is starting. The tests write a small source PDF into the fixture's folder, open it, and
 * save to a second path. They then judge the result by error code, by reopening the file, or with
 * exiftool and qpdf. The date has to be set through Info() before the save, because setting it is
 * what marks it as explicit.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentSave.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GODocumentSigning.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/PageTreePdf.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

using namespace GODocumentKey;

class GODocumentSaveTest : public PdfDocTest {
protected:
    GODocumentSaveTest() : PdfDocTest("godocsave") {}

    // One page; with vt the catalog's packet names PDF/VT-1.
    std::string OnePage(const std::string& name, bool vt) {
        PdfBuilder pdf;
        pdf.AddPage();
        if (!vt) return Write(name, pdf.Build());
        // The stream is added before Build because the catalog entry needs its object number: if
        // AddStream returns 4, the extra catalog text is "/Metadata 4 0 R".
        const int xmp = pdf.AddStream(
            "/Type /Metadata /Subtype /XML",
            "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:pdfvtid=\"http://www.npes.org/pdfvt/ns/id/\">"
            "<pdfvtid:GTS_PDFVTVersion>PDF/VT-1</pdfvtid:GTS_PDFVTVersion></rdf:Description>"
            "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>");
        return Write(name, pdf.Build("/Metadata " + std::to_string(xmp) + " 0 R"));
    }
};

// Asks for the save it hears of to be signed with a field the file lacks.
class SignOnWillSave : public GReceiver<GOSaveMessage> {
public:
    // The connection lasts as long as the object, so the block an instance lives in decides which
    // saves it hears.
    SignOnWillSave() { Connect(GODocumentSignal::kWillSave); }
    ~SignOnWillSave() override { Disconnect(GODocumentSignal::kWillSave); }
    void Receive(int32_t, const GOSaveMessage& message) override {
        ++heard;
        // The message's first member is the document being saved. The field name matches nothing
        // in the file, so the signed save has to end with kSignatureNotFound rather than with an
        // error about the key path.
        message.first->SetSignatureParams(
            GODocSignParams(GString("Missing"), GPathName("/no/id.p12"), GBuffer("pw")));
    }
    int heard = 0;
};

TEST_F(GODocumentSaveTest, AnExplicitModDateIsKeptAndTheOtherDatesFollowIt) {
    struct Case {
        const char* name;
        bool vt;
    };
    for (const Case& c : std::vector<Case>{{"plain", false}, {"PDF/VT", true}}) {
        SCOPED_TRACE(c.name);
        const std::string saved = folder.Native(std::string(c.vt ? "vt" : "plain") + "-saved.pdf");
        {
            // The block closes this document before the saved file is read back and before the
            // second case rewrites source.pdf.
            GODocument doc{filetest::P(OnePage("source.pdf", c.vt))};
            doc.Info().SetInfoValue(kModDate, GString("D:20240506070809Z"));
            doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
            EXPECT_TRUE(doc.Info().HasExplicitModDate()) << "the save keeps the caller's date explicit";
        }
        {
            GODocument reopened{filetest::P(saved)};
            EXPECT_EQ(GOXMPUtf8(reopened.Info().GetInfoDictValue(kModDate)), "D:20240506070809Z");
            GString date;
            // OnePage gives the plain source no packet, so finding the date in that case too means
            // that the save made one.
            EXPECT_EQ(reopened.Info().GetXMPInfoValue(kMetadataDate, date), kGOXMPFound);
            EXPECT_EQ(GOXMPUtf8(date), "D:20240506070809Z");
            // The PDF/VT date belongs only in files whose packet names that standard. Its text is
            // compared in that case alone, since an absent value leaves nothing to compare.
            EXPECT_EQ(reopened.Info().GetXMPInfoValue(kGTSPDFVTModDate, date),
                      c.vt ? kGOXMPFound : kGOXMPAbsent);
            if (c.vt) {
                EXPECT_EQ(GOXMPUtf8(date), "D:20240506070809Z");
            }
        }
        // Without exiftool the loop goes on, so the second case still gets its reopening checks.
        if (!tooltest::RequireTool("exiftool")) continue;
        // -G1 prints the group in brackets, which keeps the Info date apart from the XMP one, and
        // -s prints tag names in place of descriptions. D:20240506070809Z should come out as
        // 2024:05:06 07:08:09Z.
        const std::string out = tooltest::RunCommand(
            "exiftool -a -G1 -s -PDF:ModifyDate -XMP-xmp:MetadataDate '" + saved + "' 2>&1");
        EXPECT_TRUE(std::regex_search(out, std::regex(R"(\[PDF\]\s+ModifyDate\s+: 2024:05:06 07:08:09Z)")))
            << out;
        EXPECT_TRUE(
            std::regex_search(out, std::regex(R"(\[XMP-xmp\]\s+MetadataDate\s+: 2024:05:06 07:08:09Z)")))
            << out;
    }
}

TEST_F(GODocumentSaveTest, AFailedDateWriteLeavesTheSaveUnwritten) {
    GODocument doc{filetest::P(Write("flat.pdf", pagetree::FlatTree(1)))};
    doc.Info().SetInfoValue(GODocumentKey::kModDate, GString("D:20240506070809Z"));
    ASSERT_TRUE(doc.Info().HasExplicitModDate());
    // The explicit date is then spoilt behind the document's back.
    GADict info(doc.GetGADoc().GetInfo());
    // Putting the value straight into the dictionary goes round SetInfoValue. The text "yesterday"
    // lacks the D:YYYYMMDD form, so the save is expected to fail on it.
    info.Put(GODocumentKey::kModDate, GAString(doc.GetGADoc(), GBuffer("yesterday"), kGADirect));
    const std::string target = folder.Native("never.pdf");
    EXPECT_NE(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0)); }), 0);
    EXPECT_FALSE(filetest::Exists(target)) << "nothing is written after a failed date write";
}

TEST_F(GODocumentSaveTest, AReceiverOfTheWillSaveSignalMaySignThatSave) {
    GODocument doc{filetest::P(Write("flat.pdf", pagetree::FlatTree(2)))};
    const std::string target = folder.Native("asked.pdf");
    {
        SignOnWillSave asker;
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0)); }),
                  GOExceptionCode::kSignatureNotFound)
            << "the parameters set while the save starts are that save's";
        // One message in all: the plain save that replaces the signed one sends no second
        // kWillSave, which would have set the parameters again.
        EXPECT_EQ(asker.heard, 1);
    }
    EXPECT_TRUE(filetest::Exists(target)) << "saved plainly in place of the signed save";
    EXPECT_FALSE(doc.Signing().HasParams());
    // The receiver is gone by now, so nothing sets parameters, and the same target is overwritten
    // with code 0.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0)); }), 0)
        << "the next save is a plain one";
    if (!tooltest::RequireTool("qpdf")) return;
    std::string check;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", check)) << check;
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "' 2>&1"), "2");
}

}  // namespace
