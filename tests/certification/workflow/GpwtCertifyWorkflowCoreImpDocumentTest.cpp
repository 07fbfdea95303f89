/*
 * Exercises the document side of the certification facade: certificate edits, session operations,
 * edit-log records, closing and signed saves. Most tests call the facade and compare the entries a
 * recorder heard with the ones expected. The fixture runs each test twice, once with sessions held
 * in memory and once over a generated file with a session manager, and tests that need one of the
 * two skip the other. One recorder listens under the certificate type in use and one under an
 * unrelated key, which separates certificate messages from document messages. Reading a recorder
 * empties it, so the order of calls and reads matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "base/pki/PKeyTestSupport.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwEditLogger.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/FacadeTestSupport.h"
#include "certification/workflow/GpwClientMessage.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwtCertificateTool.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
#include "certification/workflow/ToolTestSupport.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocSignals.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The handler reports this id as its type, and the typed recorder is added and removed under the
// same key, so certificate messages reach that recorder only while the two agree.
const char* const kType = "org.test.statement";

// What the listeners under one key heard: "kind" or "kind:id".
class Recorder : public GpwClientListener {
public:
    // The kind is written as its number. A message of kind 1 about certificate "abc" becomes
    // "1:abc", while a message that is not about a single certificate, say of kind 5, becomes
    // plain "5".
    void ReceiveClientMessage(const GpwClientMessage& message) override {
        std::string entry = std::to_string(message.GetKind());
        if (const auto* single = dynamic_cast<const GpwClientMessageAboutSingleCertificate*>(&message)) {
            const GBuffer& id = single->GetCertificateID();
            // The id is copied by its length, so nothing depends on a terminating zero in the
            // buffer.
            entry += ":" + std::string(id.GetData(), static_cast<size_t>(id.GetLength()));
        }
        heard.push_back(entry);
    }
    // Swaps in an empty list and returns the old one, so a second call straight after returns
    // nothing. Tests also call it just to drop the messages of their own preparation.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

// The certificate type under test. It describes itself with fixed values and leaves the decision
// to accept a certificate to a flag outside the object.
class Handler : public GpwCertificateTypeHandler {
public:
    explicit Handler(bool* accept) : accept(accept) {}
    void GetCertificateID(GpwCertificateID& record) const override {
        record = GpwCertificateID(GBuffer(kType), GBuffer("1.0"), GString("Statement"),
                                  GpwCertificateKind::kGeneric);
    }
    bool AcceptCertificate(const GADoc&, const GBuffer&) override { return *accept; }
    // Points at the flag in the fixture and does not own it. Registration takes the handler over
    // as a unique_ptr, so the test has no other way to change its answer afterwards, and the flag
    // must live as long as the handler may be asked.
    bool* accept;
};

// The facade over a document whose tool keeps its sessions in memory, or
// (the parameter set) over a generated file whose session manager started
// certification.
class GpwtCertifyWorkflowCoreImpDocumentTest : public PdfDocTest, public testing::WithParamInterface<bool> {
protected:
    GpwtCertifyWorkflowCoreImpDocumentTest() : PdfDocTest("vandrel-facade") {}

    // The test parameter: false keeps the sessions in memory, true works over a file.
    bool OverFile() const { return GetParam(); }

    // Starts the core, registers the type, opens the document for the chosen mode and adds the
    // listeners last, so messages sent while the document is prepared are not recorded.
    void SetUp() override {
        PdfDocTest::SetUp();
        // The facade's instance exists only while the certification is started, so this has to
        // come before Instance is asked.
        certification.Start();
        facade = GpwtCertifyWorkflowCoreImp::Instance();
        ASSERT_NE(facade, nullptr);
        // The index is kept because adding a certificate names its type by index and not by its
        // id. With -1 the type is registered for the facade's own application.
        typeIndex = facade->RegisterCertificateType(std::make_unique<Handler>(&accept), -1);
        ASSERT_GE(typeIndex, 0);
        if (OverFile()) {
            path = folder.Native("generated.pdf");
            facadetest::WriteGeneratedPdf(path, 2);
            document = std::make_unique<GODocument>(filetest::P(path));
            doc = document->GetGADoc();
            GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
            ASSERT_NE(tool, nullptr);
            ASSERT_NE(tool->GetSessionManager(), nullptr);
            // Certification has to be started on the session manager by hand here. The assertion
            // after it makes sure that each test over a file begins with certification data
            // present.
            tool->GetSessionManager()->StartCertification();
            ASSERT_TRUE(facade->HasCertificationData(doc));
        } else {
            // Has to be set before the document gets its tool, because the tool takes its sessions
            // from this maker. The maker hands the ownership away and keeps a plain pointer in the
            // fixture, through which tests read the counters and change the answers.
            GpwtProvenateDocumentTool::SetSessionsMaker([this](const GADoc& made, uint32_t mode) {
                auto memory = std::make_unique<tooltest::ListSessions>(made, mode);
                sessions = memory.get();
                return memory;
            });
            document = std::make_unique<GODocument>();
            document->InsertNewPage(0, GRect{0, 0, 612, 792});
            doc = document->GetGADoc();
        }
        facade->AddClientListener(&typed, GBuffer(kType));
        facade->AddClientListener(&other, GBuffer("org.test.other"));
    }
    // Undoes the set-up in an order that matters: the listeners leave while the facade still
    // exists, and the document goes before the certification stops.
    void TearDown() override {
        facade->RemoveClientListener(&typed, GBuffer(kType));
        facade->RemoveClientListener(&other, GBuffer("org.test.other"));
        // The handle is let go before the document it came from is destroyed.
        doc = GADoc();
        document.reset();
        certification.Stop();
        // The maker captured this fixture, so it must not stay installed once the test object is
        // gone.
        GpwtProvenateDocumentTool::SetSessionsMaker(nullptr);
        PdfDocTest::TearDown();
    }

    // Tests of what the sessions held in memory were asked.
    bool InMemory() const { return !OverFile(); }

    // Adds one certificate of the registered type and returns the id the facade gave it. It leaves
    // a "0:id" entry with the typed recorder, which tests either check or drop with Take. A
    // failure is reported without ending the test, since a fatal assertion cannot be used in a
    // function that returns a value.
    GBuffer Add() {
        GBuffer id;
        EXPECT_TRUE(facade->AddCertificate(doc, typeIndex, id));
        return id;
    }
    static std::string Text(const GBuffer& id) {
        return std::string(id.GetData(), static_cast<size_t>(id.GetLength()));
    }

    facadetest::CertificationScope certification;
    GpwtCertifyWorkflowCoreImp* facade = nullptr;
    // Borrowed from the tool that owns the sessions. It stays null over a file, and in memory
    // until the maker has run.
    tooltest::ListSessions* sessions = nullptr;
    bool accept = true;
    int32_t typeIndex = -1;
    std::string path;
    std::unique_ptr<GODocument> document;
    GADoc doc;
    Recorder typed;
    Recorder other;
};

// Each certificate operation, with the messages the listeners of the
// certificate's type hear: one modified message for a change, none for a
// getter or a value already in place.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, CertificateOperationsAndTheirMessages) {
    const GBuffer id = Add();
    // Kind 0 announces an added certificate. Kind 1, used for the rows below, announces a modified
    // one.
    const std::string added = "0:" + Text(id);
    EXPECT_EQ(typed.Take(), std::vector<std::string>{added});
    // Certificate messages go to the type's listeners only.
    EXPECT_TRUE(other.Take().empty());

    const std::string modified = "1:" + Text(id);
    const GpwCertificateID newer(GBuffer(kType), GBuffer("2.0"), GString("Statement 2"),
                                 GpwCertificateKind::kGeneric);
    // Lives outside the table because the stream row reads from it when it runs, and a later row
    // compares the value stored under "Log" with it.
    GBuffer data("payload");
    // The rows run from top to bottom on one certificate and build on each other. Each "again" row
    // repeats the value just set, the getters read what an earlier row stored, and "Report" is
    // stored, found and then removed. Moving a row can therefore change what the others should
    // see.
    const struct Case {
        const char* what;
        std::function<void()> call;
        bool notifies;
    } cases[] = {
        {"SetCertificateType", [&] { facade->SetCertificateType(doc, id, newer); }, true},
        {"SetCertificateType again", [&] { facade->SetCertificateType(doc, id, newer); }, false},
        {"GetCertificateType",
         [&] {
             GpwCertificateID type;
             facade->GetCertificateType(doc, id, type);
             EXPECT_EQ(type.GetVersion(), GBuffer("2.0"));
         },
         false},
        {"SetCertificateStatement", [&] { facade->SetCertificateStatement(doc, id, GString("Checked")); },
         true},
        {"SetCertificateStatement again",
         [&] { facade->SetCertificateStatement(doc, id, GString("Checked")); }, false},
        {"GetCertificateStatement",
         [&] {
             GString text;
             facade->GetCertificateStatement(doc, id, text);
             EXPECT_EQ(workflowtest::Utf8(text), "Checked");
         },
         false},
        {"SetCertificateZones", [&] { facade->SetCertificateZones(doc, id, 0x24u); }, true},
        {"SetCertificateZones again", [&] { facade->SetCertificateZones(doc, id, 0x24u); }, false},
        {"GetCertificateZones",
         [&] {
             uint32_t zones = 0;
             facade->GetCertificateZones(doc, id, zones);
             EXPECT_EQ(zones, 0x24u);
         },
         false},
        {"SetCertificateState", [&] { facade->SetCertificateState(doc, id, GpwCertificateState::kWarnings); },
         true},
        {"GetCertificateStatus",
         [&] {
             // The values start out different from the expected ones, so a call that answered true
             // without writing the session and certificate states would not pass.
             GpwSessionState session = GpwSessionState::kCorrupt;
             bool touched = true;
             GpwCertificateState state = GpwCertificateState::kUnknown;
             EXPECT_TRUE(facade->GetCertificateStatus(doc, id, session, touched, state));
             EXPECT_EQ(state, GpwCertificateState::kWarnings);
             EXPECT_EQ(session, GpwSessionState::kInWorkflow);
         },
         false},
        {"SetCertificateStateDesc", [&] { facade->SetCertificateStateDesc(doc, id, GString("2 warnings")); },
         true},
        {"SetCertificateStateDesc again",
         [&] { facade->SetCertificateStateDesc(doc, id, GString("2 warnings")); }, false},
        {"GetCertificateStateDesc",
         [&] {
             GString text;
             facade->GetCertificateStateDesc(doc, id, text);
             EXPECT_EQ(workflowtest::Utf8(text), "2 warnings");
         },
         false},
        {"SetCertificateData",
         [&] {
             facade->SetCertificateData(doc, id, GString("Report"), GBuffer("abc"),
                                        GpwCertificateDataType::kText);
         },
         true},
        {"SetCertificateDataFromStream",
         [&] {
             facade->SetCertificateDataFromStream(doc, id, GString("Log"),
                                                  std::make_unique<GMemoryInStream>(data));
         },
         true},
        {"HasCertificateData",
         [&] {
             EXPECT_TRUE(facade->HasCertificateData(doc, id, GString("Report")));
             EXPECT_FALSE(facade->HasCertificateData(doc, id, GString("Missing")));
         },
         false},
        {"GetCertificateData",
         [&] {
             GBuffer value;
             GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
             facade->GetCertificateData(doc, id, GString("Log"), value, type);
             EXPECT_EQ(value, data);
         },
         false},
        {"RemoveCertificateData", [&] { facade->RemoveCertificateData(doc, id, GString("Report")); }, true},
        {"SetCertificateDataInfo",
         [&] {
             // A setter that is expected to stay silent although its values are new, unlike the
             // setters above. The fingerprint is given with its length of 2 because its bytes are
             // not text.
             facade->SetCertificateDataInfo(doc, id, GString("Preflight report"), GBuffer("\x01\x02", 2));
         },
         false},
        {"GetCertificateDataInfo",
         [&] {
             GString description;
             GBuffer fingerprint;
             facade->GetCertificateDataInfo(doc, id, description, fingerprint);
             EXPECT_EQ(workflowtest::Utf8(description), "Preflight report");
             EXPECT_EQ(fingerprint, GBuffer("\x01\x02", 2));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Compares the whole list, so a change that sent its message twice fails just like one
        // that sent none.
        EXPECT_EQ(typed.Take(), c.notifies ? std::vector<std::string>{modified} : std::vector<std::string>{});
        EXPECT_TRUE(other.Take().empty());
    }
    // The row that removed "Report" ran after the one that found it, so the key must be gone by
    // now.
    EXPECT_FALSE(facade->HasCertificateData(doc, id, GString("Report")));
}

// Calls the certificate operations with an id that no certificate has. Each call in the table must
// throw the id exception with its code and the very id that was passed, so a caller can tell which
// certificate was meant.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, UnknownCertificateIdsThrowWithTheId) {
    // With one certificate present, the failures come from the unknown id and not from a document
    // without certificates.
    Add();
    typed.Take();
    const GBuffer unknown("no-such-certificate");
    GpwCertificateID type;
    GString text;
    uint32_t zones = 0;
    GBuffer value;
    GpwCertificateDataType kind = GpwCertificateDataType::kAutomatic;
    GBuffer data("x");
    const std::function<void()> calls[] = {
        [&] { facade->SetCertificateType(doc, unknown, type); },
        [&] { facade->GetCertificateType(doc, unknown, type); },
        [&] { facade->SetCertificateStatement(doc, unknown, text); },
        [&] { facade->GetCertificateStatement(doc, unknown, text); },
        [&] { facade->SetCertificateZones(doc, unknown, 1); },
        [&] { facade->GetCertificateZones(doc, unknown, zones); },
        [&] { facade->SetCertificateState(doc, unknown, GpwCertificateState::kSuccess); },
        [&] { facade->SetCertificateStateDesc(doc, unknown, text); },
        [&] { facade->GetCertificateStateDesc(doc, unknown, text); },
        [&] { facade->SetCertificateData(doc, unknown, GString("K"), value, kind); },
        [&] {
            facade->SetCertificateDataFromStream(doc, unknown, GString("K"),
                                                 std::make_unique<GMemoryInStream>(data));
        },
        [&] { facade->HasCertificateData(doc, unknown, GString("K")); },
        [&] { facade->GetCertificateData(doc, unknown, GString("K"), value, kind); },
        [&] { facade->RemoveCertificateData(doc, unknown, GString("K")); },
        [&] { facade->SetCertificateDataInfo(doc, unknown, text, value); },
        [&] { facade->GetCertificateDataInfo(doc, unknown, text, value); },
    };
    // The table carries no names, so the index in the trace tells which call failed.
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i]();
            // Records a failure and goes on, so the remaining calls are still tried. An exception
            // of another type is not caught here and ends the test as failed.
            ADD_FAILURE() << "no exception";
        } catch (const GpwCertificateIDException& e) {
            EXPECT_EQ(e.GetCode(), 1201200);
            EXPECT_EQ(e.GetCertificateID(), unknown);
        }
    }
    // The status the certificates ask for answers false instead.
    GpwSessionState session = GpwSessionState::kCorrupt;
    bool touched = false;
    // Starts at a value that must still be there after the false answer, which shows that an
    // unknown id leaves the certificate state alone.
    GpwCertificateState state = GpwCertificateState::kInfo;
    EXPECT_FALSE(facade->GetCertificateStatus(doc, unknown, session, touched, state));
    EXPECT_EQ(state, GpwCertificateState::kInfo);
    EXPECT_TRUE(typed.Take().empty());
}

TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, RemovalSendsExactlyOneRemovedMessage) {
    const GBuffer first = Add();
    const GBuffer second = Add();
    typed.Take();
    std::vector<GBuffer> ids;
    // The ids are expected in the order in which the certificates were added.
    facade->GetCertificateIds(doc, ids);
    EXPECT_EQ(ids, (std::vector<GBuffer>{first, second}));

    facade->RemoveCertificate(doc, first);
    // Kind 2 announces a removed certificate, and the message still carries the id of the
    // certificate that has gone.
    EXPECT_EQ(typed.Take(), std::vector<std::string>{"2:" + Text(first)});
    EXPECT_TRUE(other.Take().empty());
    // The same vector is passed again with two ids in it. Expecting one id afterwards also shows
    // that the call replaces the contents and does not append to them.
    facade->GetCertificateIds(doc, ids);
    EXPECT_EQ(ids, std::vector<GBuffer>{second});
    // An id that is not there any more removes nothing and sends nothing.
    facade->RemoveCertificate(doc, first);
    EXPECT_TRUE(typed.Take().empty());
    // Removing a missing certificate is harmless, but changing one is an error, so code that keeps
    // an id after its removal must expect the exception.
    EXPECT_THROW(facade->SetCertificateState(doc, first, GpwCertificateState::kSuccess),
                 GpwCertificateIDException);
}

TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, AddingAsksTheHandlerAndTheDocumentsData) {
    if (!InMemory()) GTEST_SKIP() << "counts what the sessions held in memory were asked";
    // A recognisable value in the output parameter, so that a refused add can be seen to leave it
    // untouched.
    GBuffer id("kept");
    accept = false;
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex, id));
    EXPECT_EQ(id, GBuffer("kept"));
    EXPECT_EQ(sessions->GetCertificateCount(), 0u);
    accept = true;
    // Neither this index nor -1 names a registered type, so the add fails although the handler
    // would accept.
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex + 7, id));
    EXPECT_FALSE(facade->AddCertificate(doc, -1, id));
    // The type is known and the handler accepts, but a document without certification data takes
    // no certificate.
    sessions->hasData = false;
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex, id));
    // None of the four refused adds above may have sent a message.
    EXPECT_TRUE(typed.Take().empty());
    sessions->hasData = true;
    EXPECT_TRUE(facade->AddCertificate(doc, typeIndex, id));
    std::vector<GpwCertificate*> certificates;
    sessions->GetCertificates(certificates);
    ASSERT_EQ(certificates.size(), 1u);
    // The id handed back is the instance id of the stored certificate, which is what later calls
    // look it up by.
    EXPECT_EQ(id, certificates[0]->GetInstanceID());
}

// Document messages reach the listeners of every key.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, SessionOperationsTellEveryListener) {
    if (!InMemory()) GTEST_SKIP() << "counts what the sessions held in memory were asked";
    const GBuffer id = Add();
    typed.Take();
    // Before, the rebuilt sessions, after.
    facade->RestartSession(doc);
    EXPECT_EQ(sessions->restarts, 1);
    EXPECT_EQ(typed.Take(), (std::vector<std::string>{"5", "5", "5"}));
    EXPECT_EQ(other.Take(), (std::vector<std::string>{"5", "5", "5"}));

    // Touching a zone one of the certificates covers changes the document.
    facade->SetCertificateZones(doc, id, 0x400u);
    typed.Take();
    facade->TouchEditCategories(doc, 0x400u);
    EXPECT_EQ(typed.Take(), std::vector<std::string>{"5"});
    EXPECT_EQ(other.Take(), std::vector<std::string>{"5"});
    // The certificate covers 0x400, which shares no bit with 0x1, so this touch concerns no
    // certificate and sends nothing.
    facade->TouchEditCategories(doc, 0x1u);
    EXPECT_TRUE(other.Take().empty());

    EXPECT_TRUE(facade->HasCertificationData(doc));
    EXPECT_TRUE(facade->HasCertificationDataCached(doc));
    // The certificate's own removal is heard first, by its type's listeners only. Two document
    // messages follow for every key, so the typed recorder holds three entries and the other one
    // two.
    facade->RemoveCertification(doc);
    EXPECT_EQ(sessions->removals, 1);
    EXPECT_EQ(typed.Take(), (std::vector<std::string>{"2:" + Text(id), "5", "5"}));
    EXPECT_EQ(other.Take(), (std::vector<std::string>{"5", "5"}));
    EXPECT_FALSE(facade->HasCertificationData(doc));
}

// From the start of a document's close until it has closed, the facade
// makes no tool and answers false, 0 or nothing.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, ClosingDocumentGetsNoTool) {
    // The signal is sent by hand while the document really stays open, which holds it in the
    // closing state for as long as the calls below need.
    GSignal<GADoc>::Instance(GADocSignal::kWillClose)->Send(doc);
    // Cleared so that the null check further down proves that the maker did not run again. A
    // pointer from an earlier tool must not be used after the close has begun either.
    sessions = nullptr;
    GBuffer id("kept");
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex, id));
    EXPECT_FALSE(facade->HasCertificationData(doc));
    EXPECT_FALSE(facade->HasCertificationDataCached(doc));
    EXPECT_EQ(facade->GetSessionCount(doc), 0);
    // Filled beforehand, so the empty result shows that the list was cleared and not just left
    // alone.
    std::vector<GBuffer> ids{GBuffer("x")};
    facade->GetCertificateIds(doc, ids);
    EXPECT_TRUE(ids.empty());
    facade->RestartSession(doc);
    facade->RemoveCertification(doc);
    facade->TouchEditCategories(doc, 0x400u);
    // Also filled beforehand. Besides answering false, this call must empty its output.
    GBuffer proof("p");
    EXPECT_FALSE(facade->GetProofOfPreflightCertificateId(doc, proof));
    EXPECT_EQ(proof.GetLength(), 0);
    EXPECT_FALSE(facade->RecordExternalSession(doc, GString("Edited elsewhere")));
    EXPECT_FALSE(facade->TakeOverCertification(doc, doc, false));
    // Unlike the proof above, the result of a refused record keeps the value it had, so -5 must
    // still be there.
    int32_t result = -5;
    EXPECT_FALSE(facade->AddEditLogRecord(doc, GpwEditLogRecord(1201022), result, -1));
    EXPECT_EQ(result, -5);
    EXPECT_EQ(facade->RemoveEditLogRecord(doc, 1, -1), 0);
    EXPECT_EQ(facade->GetSessionState(doc, 0), GpwSessionState::kNotInWorkflow);
    EXPECT_EQ(sessions, nullptr);
    EXPECT_FALSE(GpwtProvenateDocumentToolManager::Instance().FindTool(doc));
    EXPECT_TRUE(typed.Take().empty());
    EXPECT_TRUE(other.Take().empty());

    // Ends the closing state, after which a tool can be made for the document again. In memory the
    // query makes the tool, so the maker runs and sets the sessions pointer once more.
    GSignal<GADoc>::Instance(GADocSignal::kDidClose)->Send(doc);
    if (InMemory()) {
        EXPECT_TRUE(facade->HasCertificationData(doc));
        EXPECT_NE(sessions, nullptr);
    } else {
        EXPECT_NE(GpwtProvenateDocumentToolManager::Instance().GetTool(doc), nullptr);
    }
}

// A listener that removes itself while it hears a message is not called
// again, and the others of its list still hear it once.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, ListenersMayLeaveDuringANotice) {
    // Records the message first and then removes itself, so the listener list changes while the
    // facade is still delivering from it.
    struct Leaving : Recorder {
        void ReceiveClientMessage(const GpwClientMessage& message) override {
            Recorder::ReceiveClientMessage(message);
            facade->RemoveClientListener(this, key);
        }
        GpwtCertifyWorkflowCoreImp* facade = nullptr;
        GBuffer key;
    };
    Leaving leaving;
    leaving.facade = facade;
    leaving.key = GBuffer(kType);
    Recorder after;
    // The typed recorder leaves and comes back at the end, which puts the leaving listener first.
    // Its removal then happens with two listeners still to be served, the case where one could be
    // skipped or served twice.
    facade->RemoveClientListener(&typed, GBuffer(kType));
    facade->AddClientListener(&leaving, GBuffer(kType));
    facade->AddClientListener(&after, GBuffer(kType));
    facade->AddClientListener(&typed, GBuffer(kType));
    const GBuffer id = Add();
    const std::vector<std::string> once{"0:" + Text(id)};
    EXPECT_EQ(leaving.Take(), once);
    EXPECT_EQ(after.Take(), once);
    EXPECT_EQ(typed.Take(), once);
    // Three listeners were added under the key and one removed itself, so two remain.
    EXPECT_EQ(facade->GetClientListenerCount(GBuffer(kType)), 2);
    facade->SetCertificateState(doc, id, GpwCertificateState::kErrors);
    EXPECT_TRUE(leaving.Take().empty());
    EXPECT_EQ(after.Take().size(), 1u);
    // The last listener of a key leaving takes the key with it.
    facade->RemoveClientListener(&after, GBuffer(kType));
    facade->RemoveClientListener(&typed, GBuffer(kType));
    EXPECT_EQ(facade->GetClientListenerCount(GBuffer(kType)), 0);
    // Puts the recorder back under its key, where TearDown expects to remove it.
    facade->AddClientListener(&typed, GBuffer(kType));
}

// The save modes a document's saves ask for, first save of each call.
class SaveModes : public GReceiver<GOSaveMessage> {
public:
    // Listens from construction to destruction, so an object of this class has to be in place
    // before the save it should see.
    explicit SaveModes(const GADoc& doc) : doc(doc) { Connect(GODocumentSignal::kWillSave); }
    ~SaveModes() override { Disconnect(GODocumentSignal::kWillSave); }
    // The signal is sent for whichever document is saved. Handles are compared by the
    // implementation behind them, and saves of other documents are passed over.
    void Receive(int32_t, const GOSaveMessage& message) override {
        if (message.first->GetGADoc().GetImp() == doc.GetImp()) modes.push_back(message.second->GetFlags());
    }
    GADoc doc;
    std::vector<int32_t> modes;
};

// One key pair of the site, made by openssl once for the program: the
// audit trail's signer and its only trusted anchor.
class SiteKey {
public:
    // The key is made on the first call and shared by later ones, so the slow key generation runs
    // at most once in the program.
    static SiteKey& Get() {
        static SiteKey key;
        return key;
    }
    // Stays false when openssl or the folder is not available or when a command fails, so it must
    // be checked before the files are used.
    bool ready = false;
    filetest::TempFolder folder{"/tmp", "facade-keys"};

private:
    // The folder is already set up here, because member initialisers run before the constructor
    // body. The first command makes a self-signed certificate with its key, the second packs both
    // into one PKCS#12 file and runs only if the first succeeded. That file is then limited to its
    // owner.
    SiteKey() {
        if (!tooltest::HaveTool("openssl") || !folder.IsValid()) return;
        std::string out;
        ready = pkeytest::Openssl(folder.Native(),
                                  "req -x509 -newkey rsa:2048 -nodes -keyout site.key -out site.pem -days 30 "
                                  "-subj '/CN=Facade Site/O=Press Room'",
                                  &out) &&
                pkeytest::Openssl(
                    folder.Native(),
                    "pkcs12 -export -inkey site.key -in site.pem -out site.p12 -passout pass:secret "
                    "-name site",
                    &out);
        ::chmod(folder.Native("site.p12").c_str(), 0600);
    }
};

// Pausing the edit log of a document the workflow does not drive (a job's
// own signed save pauses it around the audit-trail field) puts it under
// the workflow neither: no tool is made, so its save records no workflow
// session beside its own.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, APauseMakesNoToolForAnUndrivenDocument) {
    // Hides the recorder of the same name in this test. The document is never handed to the tool
    // manager, so it has no tool at the start.
    GODocument other;
    other.InsertNewPage(0, GRect{0, 0, 612, 792});
    GpwtProvenateDocumentToolManager& tools = GpwtProvenateDocumentToolManager::Instance();
    // The count is compared with its earlier value and not with 0, since the fixture's own
    // document may already have a tool.
    const int32_t before = tools.GetToolCount();
    facade->SuspendEditLogging(other.GetGADoc());
    facade->ResumeEditLogging(other.GetGADoc());
    // FindTool only looks a tool up. Asking GetTool here could make the very tool whose absence is
    // being checked.
    EXPECT_EQ(tools.FindTool(other.GetGADoc()), nullptr);
    EXPECT_EQ(tools.GetToolCount(), before);
    // The driven document is paused and resumed through its own tool.
    facade->SuspendEditLogging(doc);
    facade->ResumeEditLogging(doc);
    EXPECT_EQ(tools.GetToolCount(), before);
}

// SaveDocument's flags 0 to 3 save in modes 3, 1, 2 and 0; after each save
// of a certified document the audit trail is valid over the whole file
// and the file is sound.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, SavesInTheFlagsModeWithAValidAuditTrail) {
    if (InMemory()) GTEST_SKIP() << "saves a file";
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl is missing");
    ASSERT_TRUE(SiteKey::Get().ready);
    GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    // The key's folder, file name and password must be known to the layer before the first save,
    // because saving signs the file.
    layer->SetSigningKeyFolder(filetest::P(SiteKey::Get().folder.Native()));
    layer->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, GString("site.p12"));
    layer->SetSigningKeyPassword(GBuffer("secret"));
    GTrustStore trust;
    const std::string pem = filetest::ReadFile(SiteKey::Get().folder.Native("site.pem"));
    // The certificate is self-signed, so the one that signs is also the anchor it is checked
    // against, and no chain is needed.
    trust.AddAnchor(GX509Certificate(GBuffer(pem.data(), static_cast<int>(pem.size()))));
    layer->SetAuditTrailTrust(trust);

    // These two programs judge the file independently of the library. When one is not available,
    // its checks are left out and the rest still run.
    const bool pdfsig = tooltest::RequireTool("pdfsig");
    const bool qpdf = tooltest::RequireTool("qpdf");
    SaveModes seen(doc);
    // The four saves follow one another on the same document, so each one has to keep the sessions
    // and signatures of the earlier ones intact. The first round passes flags 0 and expects mode
    // 3, the last passes 3 and expects mode 0.
    for (int32_t flags = 0; flags < 4; ++flags) {
        SCOPED_TRACE(flags);
        const GBuffer id = Add();
        facade->SetCertificateStatement(doc, id, GString("Checked before save"));
        typed.Take();
        seen.modes.clear();
        // An empty path saves to the document's own file, which is why the checks below read the
        // generated file.
        facade->SaveDocument(doc, GString("Save with flags"), flags, GPathName());
        // Has to be fatal, because reading the front of an empty list is undefined.
        ASSERT_FALSE(seen.modes.empty());
        EXPECT_EQ(seen.modes.front(), GpwtCertifyWorkflowCoreImp::SaveModeOf(flags));
        // The will-save message reaches the listeners of every key.
        const std::vector<std::string> heard = typed.Take();
        // Searched for and not compared with the whole list, since a save may send other messages
        // as well.
        EXPECT_NE(std::find(heard.begin(), heard.end(), "3"), heard.end());
        if (pdfsig) {
            const std::string out = tooltest::RunCommand("pdfsig '" + path + "' 2>&1");
            EXPECT_NE(out.find("Signature is Valid"), std::string::npos) << out;
            // Says that the signature covers the whole file, so nothing was written to it after
            // the signing.
            EXPECT_NE(out.find("Total document signed"), std::string::npos) << out;
        }
        if (qpdf) {
            std::string out;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
        }
        // The next session is open, and no session reads as changed or
        // corrupt.
        const int32_t sessions = facade->GetSessionCount(doc);
        ASSERT_GT(sessions, 0);
        for (int32_t k = 0; k < sessions; ++k) {
            const GpwSessionState state = facade->GetSessionState(doc, k);
            EXPECT_TRUE(state == GpwSessionState::kInWorkflow || state == GpwSessionState::kNotInWorkflow)
                << "session " << k << " state " << static_cast<int>(state);
        }
        // The open session has the last index. With three sessions, index 2 is in the workflow and
        // index 3, equal to the count, is out of range and throws.
        EXPECT_EQ(facade->GetSessionState(doc, sessions - 1), GpwSessionState::kInWorkflow);
        EXPECT_THROW(facade->GetSessionState(doc, sessions), std::out_of_range);
    }
    // A save to another file seals that file.
    const std::string copy = folder.Native("copy.pdf");
    facade->SetCertificateStatement(doc, Add(), GString("Checked before the copy"));
    // With a path given, the signed result is written there, so the same outside checks are now
    // run on the copy.
    facade->SaveDocument(doc, GString("Saved as a copy"), 0, filetest::P(copy));
    if (pdfsig) {
        const std::string out = tooltest::RunCommand("pdfsig '" + copy + "' 2>&1");
        EXPECT_NE(out.find("Signature is Valid"), std::string::npos) << out;
        EXPECT_NE(out.find("Total document signed"), std::string::npos) << out;
    }
    if (qpdf) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + copy + "' 2>&1", out)) << out;
    }
}

// Over the session manager: the restart starts a new open session between
// the document notices, edit-log records go to the open session's logger,
// and its suspension nests.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, SessionManagerRestartsAndLogs) {
    if (InMemory()) GTEST_SKIP() << "needs the session manager";
    // The manager outlives a restart, only its active session is replaced. The pointer can
    // therefore be kept, but the session has to be asked for again each time.
    GpwSessionManager* manager =
        GpwtProvenateDocumentToolManager::Instance().GetTool(doc)->GetSessionManager();
    ASSERT_NE(manager->GetActiveSession(), nullptr);
    facade->RestartSession(doc);
    EXPECT_NE(manager->GetActiveSession(), nullptr);
    EXPECT_TRUE(facade->HasCertificationData(doc));
    const std::vector<std::string> heard = typed.Take();
    // Needs two entries so that the first and the last are different messages. Only these two are
    // fixed, as the messages between them depend on the work of the restart.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), "5");
    EXPECT_EQ(heard.back(), "5");
    // Starts below the valid range, so a result of 0 or more shows that the call assigned a number
    // to the record.
    int32_t sequence = -1;
    EXPECT_TRUE(facade->AddEditLogRecord(doc, GpwEditLogRecord(1201022), sequence, -1));
    EXPECT_GE(sequence, 0);
    // Returns how many records were removed: 1 for the one just added, then 0 because its number
    // is no longer found.
    EXPECT_EQ(facade->RemoveEditLogRecord(doc, sequence, -1), 1);
    EXPECT_EQ(facade->RemoveEditLogRecord(doc, sequence, -1), 0);
    // Suspending nests; the logger counts it.
    facade->SuspendEditLogging(doc);
    facade->SuspendEditLogging(doc);
    // Two suspensions give a count of 2, and it takes two resumes to reach 0. Code that suspends
    // must therefore resume exactly as often.
    EXPECT_EQ(manager->GetActiveSession()->GetEditLogger().GetSuspendCount(), 2);
    facade->ResumeEditLogging(doc);
    facade->ResumeEditLogging(doc);
    EXPECT_EQ(manager->GetActiveSession()->GetEditLogger().GetSuspendCount(), 0);
    EXPECT_TRUE(facade->RecordExternalSession(doc, GString("Edited elsewhere")));
}

// A new document made from a certified one continues its certification.
TEST_P(GpwtCertifyWorkflowCoreImpDocumentTest, NewDocumentTakesOverTheCertification) {
    if (InMemory()) GTEST_SKIP() << "needs the session managers";
    GODocument made;
    made.InsertNewPage(0, GRect{0, 0, 612, 792});
    const GADoc target = made.GetGADoc();
    // Checked first, so that the data found after the takeover must have come from it.
    EXPECT_FALSE(facade->HasCertificationData(target));
    // A document cannot take over from itself, and the refused attempt must not spoil the real one
    // that follows.
    EXPECT_FALSE(facade->TakeOverCertification(doc, doc, false));
    EXPECT_TRUE(facade->TakeOverCertification(doc, target, false));
    EXPECT_TRUE(facade->HasCertificationData(target));
    EXPECT_GT(facade->GetSessionCount(target), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, GpwtCertifyWorkflowCoreImpDocumentTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Becomes the suffix of the test names. GoogleTest requires it to be
                             // unique and made of letters, digits and underscores.
                             return info.param ? "OverTheSessionManager" : "InMemory";
                         });

}  // namespace
