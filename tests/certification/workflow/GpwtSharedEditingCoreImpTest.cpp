/*
 * Checks the facade through which shared editing reads and sets a document's PDF version, stores
 * its version setting and asks for the version to be restored in the header. The changing calls go
 * through the document's certification tool, so they fail while the document is closing and no
 * tool can be had. Most tests use a new one-page document with sessions in memory. The last one
 * opens a file over the session manager, saves it and inspects the bytes written.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/FacadeTestSupport.h"
#include "certification/workflow/GpwSharedEditing.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
#include "certification/workflow/GpwtSharedEditingCoreImp.h"
#include "certification/workflow/ToolTestSupport.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocSignals.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The shared-editing facade the certification start installs, over a new
// document whose tool keeps its sessions in memory.
class GpwtSharedEditingCoreImpTest : public PdfDocTest {
protected:
    GpwtSharedEditingCoreImpTest() : PdfDocTest("vandrel-shared-editing") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        // Must come before GetInstance, because the start installs the facade; the pointer fetched
        // next is borrowed and serves until the stop.
        certification.Start();
        shared = GpwSharedEditing::GetInstance();
        ASSERT_NE(dynamic_cast<GpwtSharedEditingCoreImp*>(shared), nullptr);
        // Set before the document exists, so the first tool made for it already gets the sessions
        // in memory.
        GpwtProvenateDocumentTool::SetSessionsMaker([](const GADoc& doc, uint32_t mode) {
            return std::make_unique<tooltest::ListSessions>(doc, mode);
        });
        document = std::make_unique<GODocument>();
        document->InsertNewPage(0, GRect{0, 0, 612, 792});
        doc = document->GetGADoc();
    }
    // The extra handle and the document go first, while certification is still running and can
    // clean up after them.
    void TearDown() override {
        doc = GADoc();
        document.reset();
        certification.Stop();
        GpwtProvenateDocumentTool::SetSessionsMaker(nullptr);
        PdfDocTest::TearDown();
    }

    // Reading needs no tool, so this also succeeds on a document that is closing.
    void Version(int32_t& major, int32_t& minor) {
        EXPECT_TRUE(shared->GetDocumentVersion(doc, major, minor));
    }

    facadetest::CertificationScope certification;
    GpwSharedEditingInterface* shared = nullptr;
    std::unique_ptr<GODocument> document;
    GADoc doc;
};

TEST_F(GpwtSharedEditingCoreImpTest, VersionIsReadAndSet) {
    int32_t major = 0;
    int32_t minor = 0;
    // The facade has to report the same version as the document does when asked directly.
    Version(major, minor);
    int32_t expectedMajor = 0;
    int32_t expectedMinor = 0;
    doc.GetVersion(expectedMajor, expectedMinor);
    EXPECT_EQ(major, expectedMajor);
    EXPECT_EQ(minor, expectedMinor);

    EXPECT_TRUE(shared->SetDocumentVersion(doc, 1, 6));
    Version(major, minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 6);
    // The test never asks for a tool itself, so finding one shows that the facade's calls made it.
    EXPECT_NE(GpwtProvenateDocumentToolManager::Instance().FindTool(doc), nullptr);
    EXPECT_TRUE(shared->RestoreHeaderVersion(doc));
}

TEST_F(GpwtSharedEditingCoreImpTest, VersionSettingTakesZeroAndOne) {
    const struct {
        int32_t value;
        bool taken;
        int32_t stored;
    } cases[] = {{1, true, 1}, {2, false, 1}, {0, true, 0}, {-1, false, 0}, {1, true, 1}, {7, false, 1}};
    // The rows depend on their order, since a refused value must leave the last accepted one in
    // place: 1 is stored, 2 is refused and 1 remains, 0 is stored, and -1 is refused and 0
    // remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(shared->SetVersionSetting(doc, c.value), c.taken);
        EXPECT_EQ(doc.GetSettings().GetVersionPolicy(), c.stored);
    }
}

// A closing document gets no tool: neither the sessions nor the version
// change.
TEST_F(GpwtSharedEditingCoreImpTest, ClosingDocumentChangesNothing) {
    int32_t major = 0;
    int32_t minor = 0;
    Version(major, minor);
    // Sends the signal alone, so the document can still be read while it counts as closing.
    GSignal<GADoc>::Instance(GADocSignal::kWillClose)->Send(doc);
    EXPECT_FALSE(shared->SetDocumentVersion(doc, 1, 7));
    EXPECT_FALSE(shared->RestoreHeaderVersion(doc));
    int32_t afterMajor = 0;
    int32_t afterMinor = 0;
    Version(afterMajor, afterMinor);
    EXPECT_EQ(afterMajor, major);
    EXPECT_EQ(afterMinor, minor);
    EXPECT_EQ(GpwtProvenateDocumentToolManager::Instance().FindTool(doc), nullptr);
    GSignal<GADoc>::Instance(GADocSignal::kDidClose)->Send(doc);
    // The same call that failed above now succeeds, so the refusal lasts only as long as the
    // close.
    EXPECT_TRUE(shared->SetDocumentVersion(doc, 1, 7));
}

// Over a file's session manager: the options reach it, and the next save
// writes the version into the header instead of the catalog.
TEST_F(GpwtSharedEditingCoreImpTest, SessionManagerTakesTheOptions) {
    // Clearing the maker before the file's first tool is made gives that tool a session manager
    // instead of the list in memory.
    GpwtProvenateDocumentTool::SetSessionsMaker(nullptr);
    const std::string path = folder.Native("shared.pdf");
    facadetest::WriteGeneratedPdf(path, 1, 1, 4);
    // The first eight bytes are the whole header text, "%PDF-1.4", which makes the change to 1.7
    // visible later.
    ASSERT_EQ(filetest::ReadFile(path).substr(0, 8), "%PDF-1.4");
    auto opened = std::make_unique<GODocument>(filetest::P(path));
    const GADoc file = opened->GetGADoc();
    GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().GetTool(file);
    ASSERT_NE(tool, nullptr);
    GpwSessionManager* manager = tool->GetSessionManager();
    ASSERT_NE(manager, nullptr);
    // Each option is read before and after its call. Restoring the header version must not switch
    // on the key removal too; that comes with setting the version.
    EXPECT_FALSE(manager->GetRestoreHeaderVersion());
    EXPECT_TRUE(shared->RestoreHeaderVersion(file));
    EXPECT_TRUE(manager->GetRestoreHeaderVersion());
    EXPECT_FALSE(manager->GetAlwaysRemoveVersionKey());
    EXPECT_TRUE(shared->SetDocumentVersion(file, 1, 7));
    EXPECT_TRUE(manager->GetAlwaysRemoveVersionKey());

    GpwtCertifyWorkflowCoreImp::Instance()->SaveDocument(file, GString(), 2, GPathName());
    opened.reset();
    EXPECT_EQ(filetest::ReadFile(path).substr(0, 8), "%PDF-1.7");
    GADoc reread(filetest::P(path));
    // A Version entry in the catalog can override the header, so it must be gone for the header
    // alone to state 1.7.
    EXPECT_FALSE(reread.GetRoot().Has(GName("Version")));
    // The outside check runs only where qpdf is available. Its error output is merged into out, so
    // a failure prints the reason.
    if (tooltest::RequireTool("qpdf")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
    }
}

}  // namespace
