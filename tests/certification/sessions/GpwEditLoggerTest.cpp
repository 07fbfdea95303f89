#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwEditLogger.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOAnnotWidget.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

// Every report the logger makes, and what the facade does meanwhile.
class RecordingFacade : public GpwCertifyWorkflowInterface {
public:
    int32_t GetOwnApplicationId() const override { return own; }
    bool AddEditLogRecord(const GADoc&, const GpwEditLogRecord&, int32_t) override { return true; }
    void TouchEditCategories(const GADoc& doc, uint32_t categories) override {
        touches.push_back(categories);
        docs.push_back(doc);
        if (onTouch) onTouch();
    }
    // The facade's pause goes to the document's logger, as the workflow's
    // does.
    void SuspendEditLogging(const GADoc&) override {
        if (logger) logger->Suspend();
    }
    void ResumeEditLogging(const GADoc&) override {
        if (logger) logger->Resume();
    }

    GpwEditLogger* logger = nullptr;
    int32_t own = 0;
    std::vector<uint32_t> touches;
    std::vector<GADoc> docs;
    std::function<void()> onTouch;
};

// Two pages; page 1 (object 3) holds a square (5), a text field (6), the
// audit trail (7), a foreign invisible signature (8), a note without P (9)
// and a second text field's widget kid (13 under 12); two layers (10, 11).
std::string FormPdf() {
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R 8 0 R 12 0 R] >> "
        "/OCProperties << /OCGs [10 0 R 11 0 R] /D << /Order [10 0 R 11 0 R] /ON [10 0 R] /OFF [11 0 R] >> "
        ">> >>",
        "<< /Type /Pages /Kids [3 0 R 14 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 13 0 R] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /F 4 /P 3 0 R /C [1 0 0] /T (Ann) >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Olivia) /Rect [10 10 100 30] /F 4 /P 3 0 R "
        ">>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Orvanta Preflight) /Rect [-10 -10 -10 -10] /F 4 "
        "/P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Other) /Rect [0 0 0 0] /F 4 /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (no page) >>",
        "<< /Type /OCG /Name (Layer 1) >>",
        "<< /Type /OCG /Name (Layer 2) >>",
        "<< /FT /Tx /T (Address) /Kids [13 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /Parent 12 0 R /Rect [10 40 100 60] /F 4 /P 3 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    });
}

GString EnglishText(const GpwEditLogRecord& record) {
    GString text;
    record.GetDescriptionText(GString("enUS"), text);
    return text;
}

// Public: the cases' steps take the fixture.
class GpwEditLoggerTest : public PdfDocTest {
public:
    GpwEditLoggerTest() : PdfDocTest("editlogger") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        // The core layer's texts; its stop deletes the facade.
        GpwCoreLayer::Start();
        auto owned = std::make_unique<RecordingFacade>();
        facade = owned.get();
        GpwCertifyWorkflowInterface::SetInstance(std::move(owned));
        path = Write("form.pdf", FormPdf());
        document = std::make_unique<GODocument>(GPathName(path.c_str()));
        doc = document->GetGADoc();
        other.Open();
    }
    void TearDown() override {
        doc = GADoc();
        document.reset();
        other.Close();
        other = GADoc();
        GpwCoreLayer::Stop();
        GpwCertifyWorkflowInterface::SetInstance(nullptr);
        GpwApplicationRegistry::Clear();
        PdfDocTest::TearDown();
    }

    GADict Object(int32_t number) const { return GADict(doc.GetObject(number)); }
    GADict Page() const { return Object(3); }

    // A direct annotation dictionary of doc.
    GADict Annotation(const char* subtype, const GRect& rect, int32_t flags) {
        GADict dict(doc, kGADirect);
        dict.Put(GName("Type"), GAName(doc, GBuffer("Annot"), kGADirect));
        dict.Put(GName("Subtype"), GAName(doc, GBuffer(subtype), kGADirect));
        GAArray array(doc, kGADirect);
        for (double v : {rect.x0, rect.y0, rect.x1, rect.y1}) array.Append(GANumber(doc, kGADirect, v));
        dict.Put(GName("Rect"), array);
        if (flags >= 0) dict.Put(GName("F"), GANumber(doc, kGADirect, flags));
        dict.Put(GName("P"), Page());
        return dict;
    }

    // Edits an annotation of doc through its own class (312, 313).
    static void EditAnnotation(const GADict& dict) {
        std::unique_ptr<GOAnnotation> annotation = GOAnnotationFactory::CreateAnnotation(dict);
        annotation->SetRect(GRect{1, 2, 30, 40});
    }

    std::string path;
    std::unique_ptr<GODocument> document;
    GADoc doc;
    GADoc other;
    RecordingFacade* facade = nullptr;
};

void SendDoc(int32_t id, const GADoc& d) { GASendDocSignal(id, d); }
void SendDict(int32_t id, const GADoc& d, const GADict& dict) {
    GASendDocMessage(id, GPair<GADoc, GADict>{d, dict});
}
void SendObject(int32_t id, const GADoc& d) { GASendDocMessage(id, GPair<GADoc, GAObject>{d, d.GetRoot()}); }
void SendPage(int32_t id, const GADoc& d, int32_t page) {
    GASendDocMessage(id, GPair<GADoc, int32_t>{d, page});
}
void SendPagesChanged(const GADoc& d, int32_t kind) {
    GADocDidChangePagesMessage message;
    message.doc = d;
    message.first = 0;
    message.last = 1;
    message.changeType = kind;
    GASendDocMessage(GADocSignal::kDidChangePages, message);
}
void SendInserted(int32_t id, const GADoc& d) {
    GADocInsertPagesMessage message;
    message.doc = d;
    GASendDocMessage(id, message);
}
void SendAdded(const GADict& page, const GADict& annot, int32_t index) {
    GASendDocMessage(GADocSignal::kDidAddAnnot, GAPageAddAnnotMessage{page, annot, index});
}
void SendRemoved(const GADict& page, int32_t index) {
    GASendDocMessage(GADocSignal::kDidRemoveAnnot, GAPageRemoveAnnotMessage{page, 0, index});
}

TEST_F(GpwEditLoggerTest, EachMessageGivesItsRecordTextAndCategories) {
    struct Case {
        const char* name;
        std::function<void(GpwEditLoggerTest&)> send;
        int32_t text;
        const char* english;
        uint32_t categories;
        int32_t page;  // -1: no region
        int32_t kind;
    };
    const std::vector<Case> cases = {
        {"710", [](auto& t) { SendDoc(710, t.doc); }, 1201017, "Annotations are imported", 0x00000C00, -1, 0},
        {"711", [](auto& t) { SendDict(711, t.doc, t.Object(5)); }, 1201010, "Changed annotation(s)",
         0x00000C00, -1, 2},
        {"711 audit trail", [](auto& t) { SendDict(711, t.doc, t.Object(7)); }, 1201028,
         "Preflight Signature was updated", 0, -1, 2},
        {"711 kid of a field", [](auto& t) { SendDict(711, t.doc, t.Object(13)); }, 1201010,
         "Changed annotation(s)", 0x00000C00, -1, 2},
        {"313 as 711", [](auto& t) { EditAnnotation(t.Object(5)); }, 1201010, "Changed annotation(s)",
         0x00000C00, -1, 2},
        {"313 audit trail", [](auto& t) { EditAnnotation(t.Object(7)); }, 1201028,
         "Preflight Signature was updated", 0, -1, 2},
        {"713", [](auto& t) { SendInserted(713, t.doc); }, 1201015, "Pages are inserted", 0x00000004, -1, 0},
        {"715", [](auto& t) { SendInserted(715, t.doc); }, 1201015, "Pages are inserted", 0x00000004, -1, 0},
        {"716",
         [](auto& t) {
             GASendDocMessage(716, GADocDeletePagesMessage{t.doc, 0, 0});
         },
         1201023, "Pages were deleted", 0x00000004, -1, 0},
        {"718",
         [](auto& t) {
             GASendDocMessage(718, GADocReplacePagesMessage{t.doc, 0, 0});
         },
         1201024, "Pages were replaced", 0x00000004, -1, 0},
        {"721", [](auto& t) { GASendDocMessage(721, GADocMovePagesMessage{t.doc}); }, 1201016,
         "Pages are moved", 0x00000004, -1, 0},
        {"722", [](auto& t) { SendPagesChanged(t.doc, 1); }, 1201027,
         "Pages have changed (deleted, moved or removed)", 0x00000004, -1, 0},
        {"723", [](auto& t) { SendDict(723, t.doc, t.Object(5)); }, 1201011, "Changed bookmark(s)",
         0x00800000, -1, 0},
        {"724", [](auto& t) { SendDict(724, t.doc, t.Object(5)); }, 1201011, "Changed bookmark(s)",
         0x00800000, -1, 0},
        {"725", [](auto& t) { SendDict(725, t.doc, t.Object(5)); }, 1201011, "Changed bookmark(s)",
         0x00800000, -1, 0},
        {"726", [](auto& t) { SendDict(726, t.doc, t.Object(5)); }, 1201011, "Changed bookmark(s)",
         0x00800000, -1, 0},
        {"727", [](auto& t) { SendDict(727, t.doc, t.Object(5)); }, 1201011, "Changed bookmark(s)",
         0x00800000, -1, 0},
        {"728", [](auto& t) { SendDoc(728, t.doc); }, 1201018, "Article thread has been added", 0x01000000,
         -1, 0},
        {"729", [](auto& t) { SendDoc(729, t.doc); }, 1201019, "Article thread has been removed", 0x01000000,
         -1, 0},
        {"730", [](auto& t) { SendDict(730, t.doc, t.Object(5)); }, 1201012, "Changed article thread(s)",
         0x01000000, -1, 0},
        {"731", [](auto& t) { SendDoc(731, t.doc); }, 1201020, "Thumbnails have changed", 0x00400000, -1, 0},
        {"732", [](auto& t) { SendDoc(732, t.doc); }, 1201021, "Page labels have changed", 0x02000000, -1, 0},
        {"733", [](auto& t) { SendObject(733, t.doc); }, 1201013, "Changed name tree", 0x02000000, -1, 0},
        {"734", [](auto& t) { SendObject(734, t.doc); }, 1201013, "Changed name tree", 0x02000000, -1, 0},
        {"735", [](auto& t) { SendObject(735, t.doc); }, 1201014, "Changed num tree", 0x02000000, -1, 0},
        {"736", [](auto& t) { SendObject(736, t.doc); }, 1201014, "Changed num tree", 0x02000000, -1, 0},
        {"737", [](auto& t) { SendPage(737, t.doc, 1); }, 1201022, "Page content has been modified",
         0x0C01F080, 1, 0},
        {"738", [](auto& t) { SendPage(738, t.doc, 0); }, 1201022, "Page content has been modified",
         0x0C01F080, 0, 0},
        {"740", [](auto& t) { SendAdded(t.Page(), t.Object(5), 0); }, 1201025, "Annotation was added",
         0x00000C00, 0, 1},
        {"740 visible widget", [](auto& t) { SendAdded(t.Page(), t.Object(6), 0); }, 1201025,
         "Annotation was added", 0x00000C00, 0, 1},
        {"742", [](auto& t) { SendRemoved(t.Page(), 0); }, 1201026, "Annotation was removed", 0x00000C00, 0,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpwEditLog log;
        GpwEditLogger logger(doc, &log);
        logger.Start();
        // The page conditions ask for unsaved changes.
        doc.SetModified(true);
        facade->touches.clear();
        facade->docs.clear();
        c.send(*this);
        ASSERT_EQ(log.GetRecordCount(), 1);
        const GpwEditLogRecord& record = log.GetRecord(0);
        EXPECT_EQ(EnglishText(record), GString(c.english));
        EXPECT_EQ(EnglishText(record), EnglishText(GpwEditLogRecord(c.text)));
        EXPECT_EQ(record.GetCategories(), c.categories);
        if (c.page < 0) {
            EXPECT_TRUE(record.GetRegions().empty());
        } else {
            ASSERT_EQ(record.GetRegions().size(), 1u);
            EXPECT_EQ(record.GetRegions()[0].page, c.page);
            EXPECT_TRUE(record.GetRegions()[0].rects.empty());
        }
        EXPECT_EQ(logger.GetLastKind(), c.kind);
        EXPECT_EQ(log.GetApplication(record.GetSequenceNumber()), log.GetApplicationAt(0));
        // Reported once, for the session's document, even when 0.
        EXPECT_EQ(facade->touches, std::vector<uint32_t>{c.categories});
        ASSERT_EQ(facade->docs.size(), 1u);
        EXPECT_TRUE(facade->docs[0].IsSame(doc));
    }
}

TEST_F(GpwEditLoggerTest, PagesChangedTakesItsCategoriesFromTheChangeKind) {
    const std::vector<std::pair<int32_t, uint32_t>> cases = {
        {0, 0},     {1, 0x4},        {2, 0x4},        {3, 0x4},        {4, 0x4},         {5, 0x20},
        {6, 0x20},  {7, 0x0C01F080}, {8, 0x0C01F080}, {9, 0x0C01F080}, {10, 0x0C01F080}, {11, 0x20},
        {12, 0x20}, {13, 0x20},      {14, 0x20},      {15, 0x4},       {16, 0},          {-1, 0},
    };
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    doc.SetModified(true);
    for (const auto& [kind, categories] : cases) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(GpwEditLogger::CategoriesOfPagesChange(kind), categories);
        facade->touches.clear();
        const int32_t before = log.GetRecordCount();
        SendPagesChanged(doc, kind);
        // A kind that touches nothing still makes its record.
        ASSERT_EQ(log.GetRecordCount(), before + 1);
        EXPECT_EQ(log.GetRecord(before).GetCategories(), categories);
        EXPECT_EQ(facade->touches, std::vector<uint32_t>{categories});
    }
}

TEST_F(GpwEditLoggerTest, MessagesThatAddNothing) {
    struct Case {
        const char* name;
        bool modified;
        std::function<void(GpwEditLoggerTest&)> send;
    };
    const std::vector<Case> cases = {
        {"another document's 710", true, [](auto& t) { SendDoc(710, t.other); }},
        {"another document's 711", true, [](auto& t) { SendDict(711, t.other, t.Object(5)); }},
        {"another document's 713", true, [](auto& t) { SendInserted(713, t.other); }},
        {"another document's 722", true, [](auto& t) { SendPagesChanged(t.other, 1); }},
        {"another document's 733", true, [](auto& t) { SendObject(733, t.other); }},
        {"another document's 737", true, [](auto& t) { SendPage(737, t.other, 0); }},
        {"another document's 740", true,
         [](auto& t) {
             GADict page(t.other, kGADirect);
             SendAdded(page, GADict(t.other, kGADirect), 0);
         }},
        {"another document's 742", true, [](auto& t) { SendRemoved(GADict(t.other, kGADirect), 0); }},
        {"another document's annotation edit", true,
         [](auto& t) {
             std::unique_ptr<GOAnnotation> annotation =
                 GOAnnotationFactory::CreateNewAnnotation(t.other, GBuffer("Square"), GRect{0, 0, 5, 5});
             annotation->SetRect(GRect{1, 1, 6, 6});
         }},
        {"737 without unsaved changes", false, [](auto& t) { SendPage(737, t.doc, 0); }},
        {"738 without unsaved changes", false, [](auto& t) { SendPage(738, t.doc, 0); }},
        {"722 without unsaved changes", false, [](auto& t) { SendPagesChanged(t.doc, 1); }},
        {"711 without P", true, [](auto& t) { SendDict(711, t.doc, t.Object(9)); }},
        {"edit of an annotation without P", true, [](auto& t) { EditAnnotation(t.Object(9)); }},
        {"ids the table leaves out", true,
         [](auto& t) {
             SendDoc(700, t.doc);
             SendDoc(707, t.doc);
             SendPage(739, t.doc, 0);
             SendDict(741, t.doc, t.Object(5));
             GASendDocMessage(312, GOAnnotChangeMessage{t.Object(5), 0, GName("Rect")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpwEditLog log;
        GpwEditLogger logger(doc, &log);
        logger.Start();
        doc.SetModified(c.modified);
        facade->touches.clear();
        c.send(*this);
        EXPECT_EQ(log.GetRecordCount(), 0);
        EXPECT_TRUE(facade->touches.empty());
    }
}

TEST_F(GpwEditLoggerTest, InvisibleWidgetsAreNeverLogged) {
    struct Case {
        const char* subtype;
        GRect rect;
        int32_t flags;  // -1: no F
        bool logged;
    };
    const std::vector<Case> cases = {
        {"Widget", GRect{0, 0, 0, 0}, 4, false},
        {"Widget", GRect{-10, -10, -10, -10}, 4, false},
        // Within the comparison tolerance.
        {"Widget", GRect{1e-6, 0, -1e-6, 0}, 4, false},
        {"Widget", GRect{-10.000001, -10, -10, -9.999999}, 4, false},
        {"Widget", GRect{0, 0, 0, 0}, 6, true},
        {"Widget", GRect{0, 0, 0, 0}, 0, true},
        {"Widget", GRect{0, 0, 0, 0}, -1, true},
        {"Widget", GRect{-10, -10, -10, -10}, 5, true},
        {"Widget", GRect{0, 0, -10, -10}, 4, true},
        {"Widget", GRect{0, 0, 0, 0.001}, 4, true},
        {"Widget", GRect{10, 10, 100, 30}, 4, true},
        {"Square", GRect{0, 0, 0, 0}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.subtype << " [" << c.rect.x0 << " " << c.rect.y0 << " "
                                          << c.rect.x1 << " " << c.rect.y1 << "] F " << c.flags);
        const GADict annot = Annotation(c.subtype, c.rect, c.flags);
        for (int route = 0; route < 2; ++route) {
            GpwEditLog log;
            GpwEditLogger logger(doc, &log);
            logger.Start();
            facade->touches.clear();
            if (route == 0)
                SendAdded(Page(), annot, 0);
            else
                SendDict(711, doc, annot);
            ASSERT_EQ(log.GetRecordCount(), c.logged ? 1 : 0) << (route == 0 ? "added" : "changed");
            EXPECT_EQ(facade->touches.size(), c.logged ? 1u : 0u);
            if (c.logged) {
                EXPECT_EQ(log.GetRecord(0).GetCategories(), 0x00000C00u);
            }
        }
    }
    // The foreign invisible signature of the file, edited where it stays
    // invisible; moved into sight, it is logged.
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    std::unique_ptr<GOAnnotation> hidden = GOAnnotationFactory::CreateAnnotation(Object(8));
    hidden->SetName(GString("renamed"));
    EXPECT_EQ(log.GetRecordCount(), 0);
    hidden->SetRect(GRect{10, 10, 50, 20});
    EXPECT_EQ(log.GetRecordCount(), 1);
}

TEST_F(GpwEditLoggerTest, AnnotationChangesMakeOneRecordPerRun) {
    struct Case {
        const char* name;
        std::vector<std::function<void(GpwEditLoggerTest&, GpwEditLogger&)>> steps;
        std::vector<int32_t> texts;
    };
    const auto changed = [](GpwEditLoggerTest& t, GpwEditLogger&) { SendDict(711, t.doc, t.Object(5)); };
    const auto edited = [](GpwEditLoggerTest& t, GpwEditLogger&) { EditAnnotation(t.Object(5)); };
    const auto added = [](GpwEditLoggerTest& t, GpwEditLogger&) { SendAdded(t.Page(), t.Object(5), 0); };
    const auto removed = [](GpwEditLoggerTest& t, GpwEditLogger&) { SendRemoved(t.Page(), 0); };
    const auto content = [](GpwEditLoggerTest& t, GpwEditLogger&) { SendPage(737, t.doc, 0); };
    const auto own = [](GpwEditLoggerTest&, GpwEditLogger& logger) {
        logger.AddRecord(0, GpwEditLogRecord(1201029));
    };
    const auto trail = [](GpwEditLoggerTest& t, GpwEditLogger&) { SendDict(711, t.doc, t.Object(7)); };
    const std::vector<Case> cases = {
        {"two changes", {changed, changed}, {1201010}},
        {"two edits", {edited, edited}, {1201010}},
        {"an edit and its dictionary message", {edited, changed}, {1201010}},
        {"the audit trail, then an annotation", {trail, changed}, {1201028}},
        {"added, then changed", {added, changed}, {1201025, 1201010}},
        {"removed, then changed", {removed, changed}, {1201026, 1201010}},
        {"changed, content, changed", {changed, content, changed}, {1201010, 1201022, 1201010}},
        {"a record from outside ends the run", {changed, own, edited}, {1201010, 1201029, 1201010}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpwEditLog log;
        GpwEditLogger logger(doc, &log);
        logger.Start();
        doc.SetModified(true);
        for (const auto& step : c.steps) step(*this, logger);
        std::vector<GString> texts;
        for (int32_t i = 0; i < log.GetRecordCount(); ++i) texts.push_back(EnglishText(log.GetRecord(i)));
        std::vector<GString> expected;
        for (int32_t text : c.texts) expected.push_back(EnglishText(GpwEditLogRecord(text)));
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(GpwEditLoggerTest, SuspendAndResumeNest) {
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    doc.SetModified(true);
    logger.Suspend();
    logger.Suspend();
    SendDoc(710, doc);
    EditAnnotation(Object(5));
    GpwEditLogRecord first(1201029);
    first.SetCategories(0x1);
    GpwEditLogRecord second(1201029);
    second.SetCategories(0x20);
    EXPECT_EQ(logger.AddRecord(0, first), 1);
    logger.Resume();
    EXPECT_EQ(logger.GetSuspendCount(), 1);
    // Still suspended: messages are lost, records wait.
    SendPage(737, doc, 0);
    EXPECT_EQ(logger.AddRecord(0, second), 2);
    EXPECT_EQ(log.GetRecordCount(), 2);
    EXPECT_TRUE(facade->touches.empty());
    logger.Resume();
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0x21});
    // A Resume too many changes nothing.
    logger.Resume();
    EXPECT_EQ(logger.GetSuspendCount(), 0);
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0x21});
    // Messages lost while suspended were not queued.
    EXPECT_EQ(log.GetRecordCount(), 2);
    SendDoc(710, doc);
    EXPECT_EQ(log.GetRecordCount(), 3);
    EXPECT_EQ(facade->touches, (std::vector<uint32_t>{0x21, 0xC00}));

    // The scope nests the same way; a removal made meanwhile is collected.
    facade->touches.clear();
    {
        GpwEditLogger::Suspension outer(logger);
        {
            GpwEditLogger::Suspension inner(logger);
            EXPECT_EQ(logger.GetSuspendCount(), 2);
            EXPECT_TRUE(logger.RemoveRecord(2));
        }
        EXPECT_TRUE(facade->touches.empty());
        logger.ReportCategories(0x100);
    }
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0x120});
    // Nothing collected: a resume reports nothing.
    logger.Suspend();
    logger.Resume();
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0x120});
}

TEST_F(GpwEditLoggerTest, QuietRecordsAndRemovals) {
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    GpwEditLogRecord quiet(1201065);
    quiet.SetQuiet(1);
    quiet.SetCategories(0x40);
    const int32_t a = logger.AddRecord(0, quiet);
    EXPECT_TRUE(facade->touches.empty());
    // A record that sets no categories touches every one.
    const int32_t b = logger.AddRecord(0, GpwEditLogRecord(1201029));
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0xFFFFFFFF});
    EXPECT_EQ(logger.GetLastKind(), GpwEditLogger::kEdit);
    EXPECT_TRUE(logger.RemoveRecord(a));
    EXPECT_EQ(facade->touches, (std::vector<uint32_t>{0xFFFFFFFF, 0x40}));
    EXPECT_FALSE(logger.RemoveRecord(a));
    EXPECT_FALSE(logger.RemoveRecord(999));
    EXPECT_EQ(facade->touches, (std::vector<uint32_t>{0xFFFFFFFF, 0x40, 0, 0}));
    EXPECT_EQ(log.GetRecordCount(), 1);
    EXPECT_EQ(log.GetRecord(0).GetSequenceNumber(), b);

    // The page form: one region without rectangles.
    const int32_t c = logger.LogPageMessage(1201022, 7, 0x80, GpwEditLogger::kEdit);
    ASSERT_NE(log.FindRecord(c), nullptr);
    ASSERT_EQ(log.FindRecord(c)->GetRegions().size(), 1u);
    EXPECT_EQ(log.FindRecord(c)->GetRegions()[0].page, 7);

    // Without a log the categories are still reported.
    GpwEditLogger bare(doc, nullptr);
    facade->touches.clear();
    EXPECT_EQ(bare.LogMessage(1201017, 0xC00, GpwEditLogger::kEdit), 0);
    EXPECT_FALSE(bare.RemoveRecord(1));
    EXPECT_EQ(facade->touches, (std::vector<uint32_t>{0xC00, 0}));
}

TEST_F(GpwEditLoggerTest, RecordsNameTheFacadesOwnApplication) {
    GpwApplicationInfo info;
    info.longName = GString("Orvanta Workflow");
    info.version = GString("3");
    facade->own = GpwApplicationRegistry::Register(info);
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    SendDoc(731, doc);
    ASSERT_EQ(log.GetRecordCount(), 1);
    EXPECT_EQ(log.GetRecord(0).GetApplicationKey(), GpwEditLog::ApplicationKey(facade->own));
    EXPECT_EQ(log.GetApplicationAt(0)->longName, GString("Orvanta Workflow"));
}

TEST_F(GpwEditLoggerTest, StartAndStopSubscribeOnce) {
    GSignal<GADoc>* imported = GSignal<GADoc>::Instance(710);
    GSignal<GOAnnotChangeMessage>* edits = GSignal<GOAnnotChangeMessage>::Instance(313);
    const size_t importedBefore = imported->CountReceivers();
    const size_t editsBefore = edits->CountReceivers();
    GpwEditLog log;
    {
        GpwEditLogger logger(doc, &log);
        EXPECT_FALSE(logger.IsStarted());
        logger.Stop();
        SendDoc(710, doc);
        EXPECT_EQ(log.GetRecordCount(), 0);
        logger.Start();
        logger.Start();
        EXPECT_TRUE(logger.IsStarted());
        EXPECT_EQ(imported->CountReceivers(), importedBefore + 1);
        EXPECT_EQ(edits->CountReceivers(), editsBefore + 1);
        SendDoc(710, doc);
        EXPECT_EQ(log.GetRecordCount(), 1);
        logger.Stop();
        EXPECT_FALSE(logger.IsStarted());
        EXPECT_EQ(imported->CountReceivers(), importedBefore);
        EXPECT_EQ(edits->CountReceivers(), editsBefore);
        SendDoc(710, doc);
        EditAnnotation(Object(5));
        EXPECT_EQ(log.GetRecordCount(), 1);
        logger.Start();
    }
    // The destructor leaves no receiver behind.
    EXPECT_EQ(imported->CountReceivers(), importedBefore);
    EXPECT_EQ(edits->CountReceivers(), editsBefore);
    for (int32_t id : {711, 723, 730}) {
        using Dicts = GSignal<GPair<GADoc, GADict>>;
        EXPECT_EQ(Dicts::Instance(id)->CountReceivers(), 0u);
    }
}

TEST_F(GpwEditLoggerTest, WhatTheFacadeDoesWhileReportedIsNoRecord) {
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    // Marking the touched zones changes the document and adds a record of
    // the facade's own.
    bool once = true;
    facade->onTouch = [&] {
        if (!once) return;
        once = false;
        SendDoc(732, doc);
        EditAnnotation(Object(6));
        GpwEditLogRecord record(1201061);
        record.SetCategories(0x40000);
        logger.AddRecord(0, record);
    };
    SendDoc(710, doc);
    ASSERT_EQ(log.GetRecordCount(), 2);
    EXPECT_EQ(EnglishText(log.GetRecord(0)), GString("Annotations are imported"));
    EXPECT_EQ(log.GetRecord(1).GetCategories(), 0x40000u);
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0xC00});
    // The facade's record is reported with the next report, not lost.
    SendDoc(731, doc);
    EXPECT_EQ(facade->touches, (std::vector<uint32_t>{0xC00, 0x40000 | 0x00400000}));
    EXPECT_EQ(logger.GetSuspendCount(), 0);
}

TEST_F(GpwEditLoggerTest, AFailingReportLeavesTheLoggerAwake) {
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    facade->onTouch = [] { throw std::runtime_error("facade failed"); };
    // The annotation's end of edit comes from a destructor: the failure
    // stays inside the logger, the record is kept.
    EditAnnotation(Object(5));
    EXPECT_EQ(log.GetRecordCount(), 1);
    EXPECT_EQ(logger.GetSuspendCount(), 0);
    // Other messages hand the failure to their sender.
    EXPECT_THROW(SendDoc(731, doc), std::runtime_error);
    EXPECT_EQ(log.GetRecordCount(), 2);
    EXPECT_EQ(logger.GetSuspendCount(), 0);
    facade->onTouch = nullptr;
    SendDoc(732, doc);
    EXPECT_EQ(log.GetRecordCount(), 3);
    // What the failed reports did not deliver comes with the next one.
    EXPECT_EQ(facade->touches.back(), 0x00000C00u | 0x00400000u | 0x02000000u);
    // Also when the failure comes at the end of a suspension.
    facade->onTouch = [] { throw std::runtime_error("facade failed"); };
    {
        GpwEditLogger::Suspension pause(logger);
        logger.ReportCategories(0x8);
    }
    EXPECT_EQ(logger.GetSuspendCount(), 0);
    facade->onTouch = nullptr;
    logger.ReportCategories(0x10);
    EXPECT_EQ(facade->touches.back(), 0x18u);
}

TEST_F(GpwEditLoggerTest, ConcurrentEditsOfAnotherDocumentAddNothing) {
    constexpr int kRounds = 200;
    GpwEditLog log;
    GpwEditLogger logger(doc, &log);
    logger.Start();
    doc.SetModified(true);
    // Each thread edits its own document; the other one's annotation is
    // made here.
    GADict foreign(other, kGAIndirect);
    foreign.Put(GName("Subtype"), GAName(other, GBuffer("Square"), kGADirect));
    foreign.Put(GName("P"), GADict(other, kGADirect));
    std::latch ready(2);
    std::thread editor([&] {
        std::unique_ptr<GOAnnotation> annotation = GOAnnotationFactory::CreateAnnotation(foreign);
        ready.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            annotation->SetRect(GRect{0, 0, 10.0 + i, 10});
            SendPage(737, other, 0);
        }
    });
    std::unique_ptr<GOAnnotation> own = GOAnnotationFactory::CreateAnnotation(Object(5));
    ready.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i) {
        own->SetRect(GRect{0, 0, 10.0 + i, 10});
        SendDoc(731, doc);
        GpwEditLogger::Suspension pause(logger);
        logger.ReportCategories(0x1);
    }
    editor.join();
    // Two records a round (the thumbnails end each run) and three reports;
    // nothing from the other document.
    EXPECT_EQ(log.GetRecordCount(), 2 * kRounds);
    EXPECT_EQ(facade->touches.size(), static_cast<size_t>(3 * kRounds));
    EXPECT_EQ(logger.GetSuspendCount(), 0);
}

TEST_F(GpwEditLoggerTest, TheWorkflowsOwnAuditTrailFieldIsNoRecordButItsUpdateIs) {
    // A document without the audit trail.
    document.reset();
    doc = GADoc();
    const std::string plain =
        Write("plain.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}));
    GODocument opened{filetest::P(plain)};
    GADoc ga = opened.GetGADoc();
    GpwEditLog log;
    GpwEditLogger logger(ga, &log);
    logger.Start();
    facade->logger = &logger;
    GRef<GOInteractiveFormField> field;
    {
        // The session's own bookkeeping around the workflow's: the pauses
        // nest.
        GpwEditLogger::Suspension bookkeeping(logger);
        field = GpwGetAuditTrailSignatureField(ga);
        EXPECT_EQ(logger.GetSuspendCount(), 1);
        SendDoc(710, ga);
    }
    ASSERT_TRUE(field);
    EXPECT_EQ(log.GetRecordCount(), 0);
    EXPECT_TRUE(facade->touches.empty());
    // Found again without a record.
    EXPECT_TRUE(GpwGetAuditTrailSignatureField(ga));
    EXPECT_EQ(log.GetRecordCount(), 0);
    // The signature's widget, updated: the audit trail's own record.
    GOAnnotation* widget = opened.GetPage(0)->GetAnnot(0);
    ASSERT_EQ(widget->GetSubtypeFlag(), GOAnnotFlag::kWidget);
    widget->SetName(GString("sealed"));
    ASSERT_EQ(log.GetRecordCount(), 1);
    EXPECT_EQ(EnglishText(log.GetRecord(0)), GString("Preflight Signature was updated"));
    EXPECT_EQ(facade->touches, std::vector<uint32_t>{0});
    facade->logger = nullptr;
}

TEST_F(GpwEditLoggerTest, OpeningAndListingADocumentAddsNoRecord) {
    document.reset();
    doc = GADoc();
    GpwEditLog log;
    GODocument opened{GPathName(path.c_str())};
    GADoc reopened = opened.GetGADoc();
    GpwEditLogger logger(reopened, &log);
    logger.Start();
    int32_t annotations = 0;
    for (int32_t p = 0; p < opened.GetPageCount(); ++p) {
        GRef<GOPage> page = opened.GetPage(p);
        for (int32_t i = 0; i < page->GetAnnotCount(); ++i) {
            GOAnnotation* annotation = page->GetAnnot(i);
            ++annotations;
            GBuffer subtype;
            annotation->GetSubtype(subtype);
            annotation->GetRect();
            annotation->GetFlags();
            GString text;
            annotation->GetTitle(text);
            annotation->GetName(text);
            GADict ap;
            annotation->GetAppearanceDict(ap);
            annotation->LoadAppearances();
            annotation->GetPopup();
            if (annotation->GetSubtypeFlag() == GOAnnotFlag::kWidget)
                static_cast<GOAnnotWidget*>(annotation)->GetField();
        }
    }
    EXPECT_EQ(annotations, 6);
    GArray<GRef<GOInteractiveFormField>> fields;
    GOObjectFactory::GetInstance()->GetInteractiveFormManager(reopened)->GetFields(fields);
    EXPECT_EQ(fields.GetCount(), 4);
    for (int32_t i = 0; i < fields.GetCount(); ++i) {
        fields[i]->GetFullName();
        fields[i]->GetType();
    }
    GArray<GOOCGroup*> groups;
    ASSERT_NE(opened.Catalog().GetOCProperties(false), nullptr);
    opened.Catalog().GetOCProperties(false)->GetAllGroups(groups);
    EXPECT_EQ(groups.GetCount(), 2);
    for (int32_t i = 0; i < groups.GetCount(); ++i) groups[i]->GetName();
    opened.Catalog().GetOCProperties(false)->GetDefaultConfig();
    EXPECT_EQ(log.GetRecordCount(), 0);
    EXPECT_TRUE(facade->touches.empty());
    // The logger did listen all along.
    GOAnnotation* first = opened.GetPage(0)->GetAnnot(0);
    first->SetRect(GRect{5, 5, 50, 50});
    EXPECT_EQ(log.GetRecordCount(), 1);
}

TEST_F(GpwEditLoggerTest, EditsOfARealDocumentSurviveIncrementalAndFullSaves) {
    document.reset();
    doc = GADoc();
    const std::string sourcePath =
        Write("source.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"}));
    const std::string script = folder.Native("log.py");
    filetest::WriteFile(script,
                        "import json, re, sys\n"
                        "objs = json.load(sys.stdin)['qpdf'][1]\n"
                        "def get(v):\n"
                        "    if isinstance(v, str) and re.fullmatch(r'\\d+ \\d+ R', v):\n"
                        "        return objs['obj:' + v]['value']\n"
                        "    return v\n"
                        "root = get(objs['trailer']['value']['/Root'])\n"
                        "log = get(root['/TestEditLog'])\n"
                        "for r in log['/Records']:\n"
                        "    d = [x for x in r['/Description'] if x['/Language'] == '/enUS'][0]\n"
                        "    print(d['/Desc'][2:], [g['/Page'] for g in r.get('/Regions', [])])\n"
                        "pages = get(root['/Pages'])\n"
                        "print(pages['/Count'], get(get(get(pages['/Kids'][0])['/Annots'])[0])['/Rect'])\n");
    for (const bool incremental : {true, false}) {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        const std::string saved = folder.Native(incremental ? "incremental.pdf" : "full.pdf");
        GpwEditLog log;
        {
            GODocument edited{filetest::P(path)};
            GADoc ga = edited.GetGADoc();
            GpwEditLogger logger(ga, &log);
            logger.Start();
            GOAnnotation* square = edited.GetPage(0)->GetAnnot(0);
            square->SetRect(GRect{1, 2, 30, 40});
            square->SetTitle(GString("same run"));
            // Pages from another file (712, then 713).
            GODocument source{filetest::P(sourcePath)};
            edited.InsertPages(2, source, 0, 1, false, nullptr);
            edited.GetPage(0)->GetAnnot(1)->SetRect(GRect{10, 10, 120, 30});
            {
                // The workflow's own field goes in unrecorded.
                GpwEditLogger::Suspension own(logger);
                GODigitalSignatureSupport::AddSignatureField(ga, GString("Orvanta Preflight"), 1,
                                                             {-10, -10, -10, -10}, GAObject());
            }
            logger.Stop();
            ASSERT_EQ(log.GetRecordCount(), 3);
            GAObject records;
            GAObject applications;
            log.Write(ga, records, applications);
            ga.GetRoot().Put(GName("TestEditLog"), records);
            ga.GetRoot().Put(GName("TestApplications"), applications);
            edited.Save(
                GADocSaveParams(incremental ? GADocSaveParams::kIncremental : 0, filetest::P(saved), 0, 0));
        }
        if (incremental) {
            const std::string before = filetest::ReadFile(path);
            const std::string after = filetest::ReadFile(saved);
            ASSERT_GT(after.size(), before.size());
            EXPECT_EQ(after.compare(0, before.size(), before), 0);
        }

        GADoc reopened(filetest::P(saved));
        GpwEditLog back;
        back.Read(reopened.GetRoot().Get(GName("TestEditLog")),
                  reopened.GetRoot().Get(GName("TestApplications")));
        std::vector<GString> texts;
        for (int32_t i = 0; i < back.GetRecordCount(); ++i) texts.push_back(EnglishText(back.GetRecord(i)));
        EXPECT_EQ(texts,
                  (std::vector<GString>{GString("Changed annotation(s)"), GString("Pages are inserted"),
                                        GString("Changed annotation(s)")}));
        reopened.Close();

        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) continue;
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", out)) << out;
        out = tooltest::RunCommand("qpdf --json --json-key=qpdf '" + saved + "' | python3 '" + script +
                                   "' 2>&1");
        EXPECT_EQ(out,
                  "Changed annotation(s) []\nPages are inserted []\nChanged annotation(s) []\n"
                  "3 [1, 2, 30, 40]");
    }
    std::filesystem::remove(script);
}

}  // namespace
