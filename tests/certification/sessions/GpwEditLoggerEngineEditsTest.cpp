#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwEditLogger.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/interactive/GOAnnotation.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The categories of every report.
class TouchRecorder : public GpwCertifyWorkflowInterface {
public:
    int32_t GetOwnApplicationId() const override { return 0; }
    bool AddEditLogRecord(const GADoc&, const GpwEditLogRecord&, int32_t) override { return true; }
    void TouchEditCategories(const GADoc&, uint32_t categories) override { touches.push_back(categories); }
    void SuspendEditLogging(const GADoc&) override {}
    void ResumeEditLogging(const GADoc&) override {}

    std::vector<uint32_t> touches;
};

// Two pages, a square on each, and the workflow's audit-trail widget on the
// second.
std::string Edited() {
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R] >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /F 4 /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Square /Rect [10 10 20 20] /F 4 /P 4 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Orvanta Preflight) /Rect [-10 -10 -10 -10] /F 4 "
        "/P 4 0 R >>",
    });
}

class GpwEditLoggerEngineEditsTest : public PdfDocTest {
protected:
    GpwEditLoggerEngineEditsTest() : PdfDocTest("editloggeredits") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        GpwCoreLayer::Start();
        auto owned = std::make_unique<TouchRecorder>();
        facade = owned.get();
        GpwCertifyWorkflowInterface::SetInstance(std::move(owned));
        path = Write("edited.pdf", Edited());
        source = Write("source.pdf",
                       ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [5 0 R] >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                   "<< /Type /Annot /Subtype /Square /Rect [1 1 9 9] /F 4 /P 3 0 R >>"}));
    }
    void TearDown() override {
        GpwCoreLayer::Stop();
        GpwCertifyWorkflowInterface::SetInstance(nullptr);
        GpwApplicationRegistry::Clear();
        PdfDocTest::TearDown();
    }

    std::string path;
    std::string source;
    TouchRecorder* facade = nullptr;
};

struct Expected {
    int32_t text;
    uint32_t categories;
};

// Edits through the engine, as a host makes them: the records they leave,
// with their texts and categories, and the categories reported for each.
TEST_F(GpwEditLoggerEngineEditsTest, EngineEditsBecomeRecordsWithTheirCategories) {
    using Edit = std::function<void(GODocument&, GODocument&)>;
    const Edit insertFirst = [](GODocument& d, GODocument& s) { d.InsertPages(0, s, 0, 1, false, nullptr); };
    const Edit insertBetween = [](GODocument& d, GODocument& s) {
        d.InsertPages(1, s, 0, 2, false, nullptr);
    };
    const Edit insertLast = [](GODocument& d, GODocument& s) { d.InsertPages(2, s, 1, 1, false, nullptr); };
    const Edit square = [](GODocument& d, GODocument&) {
        d.GetPage(0)->GetAnnot(0)->SetRect(GRect(1, 2, 3, 4));
    };
    const Edit otherSquare = [](GODocument& d, GODocument&) {
        d.GetPage(1)->GetAnnot(0)->SetTitle(GString("second page"));
    };
    const Edit trail = [](GODocument& d, GODocument&) {
        d.GetPage(1)->GetAnnot(1)->SetName(GString("sealed"));
    };
    const Expected inserted{1201015, 0x00000004};
    const Expected changed{1201010, 0x00000C00};
    const Expected updated{1201028, 0};
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::vector<Expected> records;
    };
    const std::vector<Case> cases = {
        {"pages inserted first", {insertFirst}, {inserted}},
        {"pages inserted between", {insertBetween}, {inserted}},
        {"a page inserted last", {insertLast}, {inserted}},
        {"two insertions", {insertFirst, insertLast}, {inserted, inserted}},
        {"an annotation edited", {square}, {changed}},
        {"annotations of two pages edited in one run", {square, otherSquare}, {changed}},
        {"an insertion ends a run", {square, insertBetween, otherSquare}, {changed, inserted, changed}},
        {"the audit trail updated", {trail}, {updated}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        facade->touches.clear();
        GODocument document{filetest::P(path)};
        GODocument from{filetest::P(source)};
        GpwEditLog log;
        GpwEditLogger logger(document.GetGADoc(), &log);
        logger.Start();
        for (const Edit& edit : c.edits) edit(document, from);
        // Another document's edits are not this log's.
        from.GetPage(0)->GetAnnot(0)->SetRect(GRect(5, 5, 6, 6));
        from.InsertPages(0, document, 0, 1, false, nullptr);
        logger.Stop();
        ASSERT_EQ(log.GetRecordCount(), static_cast<int32_t>(c.records.size()));
        std::vector<uint32_t> reported;
        for (size_t i = 0; i < c.records.size(); ++i) {
            const GpwEditLogRecord& record = log.GetRecord(static_cast<int32_t>(i));
            GString text;
            record.GetDescriptionText(GString("enUS"), text);
            GString expected;
            GpwEditLogRecord(c.records[i].text).GetDescriptionText(GString("enUS"), expected);
            EXPECT_EQ(text, expected) << i;
            EXPECT_EQ(record.GetCategories(), c.records[i].categories) << i;
            EXPECT_TRUE(record.GetRegions().empty()) << i;
            reported.push_back(c.records[i].categories);
        }
        EXPECT_EQ(facade->touches, reported);
    }
}

}  // namespace
