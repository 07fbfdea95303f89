#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "base/io/GMemoryInStream.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/workflow/GpwClientMessage.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwtCertificateTool.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
#include "certification/workflow/ToolTestSupport.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GODocument.h"
#include "support/PdfDocTestSupport.h"

namespace {

const char* const kType = "org.test.statement";

// What the listeners under one key heard: "kind" or "kind:id".
class Recorder : public GpwClientListener {
public:
    void ReceiveClientMessage(const GpwClientMessage& message) override {
        std::string entry = std::to_string(message.GetKind());
        if (const auto* single = dynamic_cast<const GpwClientMessageAboutSingleCertificate*>(&message)) {
            const GBuffer& id = single->GetCertificateID();
            entry += ":" + std::string(id.GetData(), static_cast<size_t>(id.GetLength()));
        }
        heard.push_back(entry);
    }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

class Handler : public GpwCertificateTypeHandler {
public:
    explicit Handler(bool* accept) : accept(accept) {}
    void GetCertificateID(GpwCertificateID& record) const override {
        record = GpwCertificateID(GBuffer(kType), GBuffer("1.0"), GString("Statement"),
                                  GpwCertificateKind::kGeneric);
    }
    bool AcceptCertificate(const GADoc&, const GBuffer&) override { return *accept; }
    bool* accept;
};

class GpwtCertifyWorkflowCoreImpDocumentTest : public PdfDocTest {
protected:
    GpwtCertifyWorkflowCoreImpDocumentTest() : PdfDocTest("vandrel-facade") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        GpwHostIdentity::Release();
        GpwHostIdentity::SetSource(&source);
        workflowtest::RegisterProductTexts();
        GpwtCore::Initialize();
        facade = GpwtCertifyWorkflowCoreImp::Instance();
        ASSERT_NE(facade, nullptr);
        GpwtProvenateDocumentTool::SetSessionsMaker([this](const GADoc& doc, uint32_t mode) {
            auto made = std::make_unique<tooltest::ListSessions>(doc, mode);
            sessions = made.get();
            return made;
        });
        typeIndex = facade->RegisterCertificateType(std::make_unique<Handler>(&accept), -1);
        ASSERT_GE(typeIndex, 0);
        document = std::make_unique<GODocument>();
        document->InsertNewPage(0, GRect{0, 0, 612, 792});
        doc = document->GetGADoc();
        facade->AddClientListener(&typed, GBuffer(kType));
        facade->AddClientListener(&other, GBuffer("org.test.other"));
    }
    void TearDown() override {
        facade->RemoveClientListener(&typed, GBuffer(kType));
        facade->RemoveClientListener(&other, GBuffer("org.test.other"));
        doc = GADoc();
        document.reset();
        while (GpwtCore::GetStartCount() > 0) GpwtCore::Terminate();
        GpwtProvenateDocumentTool::SetSessionsMaker(nullptr);
        GpwHostIdentity::SetSource(nullptr);
        GpwHostIdentity::Release();
        PdfDocTest::TearDown();
    }

    GBuffer Add() {
        GBuffer id;
        EXPECT_TRUE(facade->AddCertificate(doc, typeIndex, id));
        return id;
    }
    static std::string Text(const GBuffer& id) {
        return std::string(id.GetData(), static_cast<size_t>(id.GetLength()));
    }

    const GpwHostIdentity::Source source = {workflowtest::Login, workflowtest::Host, workflowtest::Macs};
    GpwtCertifyWorkflowCoreImp* facade = nullptr;
    tooltest::ListSessions* sessions = nullptr;
    bool accept = true;
    int32_t typeIndex = -1;
    std::unique_ptr<GODocument> document;
    GADoc doc;
    Recorder typed;
    Recorder other;
};

// Each certificate operation, with the messages the listeners of the
// certificate's type hear: one modified message for a change, none for a
// getter or a value already in place.
TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, CertificateOperationsAndTheirMessages) {
    const GBuffer id = Add();
    const std::string added = "0:" + Text(id);
    EXPECT_EQ(typed.Take(), std::vector<std::string>{added});
    // Certificate messages go to the type's listeners only.
    EXPECT_TRUE(other.Take().empty());

    const std::string modified = "1:" + Text(id);
    const GpwCertificateID newer(GBuffer(kType), GBuffer("2.0"), GString("Statement 2"),
                                 GpwCertificateKind::kGeneric);
    GBuffer data("payload");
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
        EXPECT_EQ(typed.Take(), c.notifies ? std::vector<std::string>{modified} : std::vector<std::string>{});
        EXPECT_TRUE(other.Take().empty());
    }
    EXPECT_FALSE(facade->HasCertificateData(doc, id, GString("Report")));
}

TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, UnknownCertificateIdsThrowWithTheId) {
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
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i]();
            ADD_FAILURE() << "no exception";
        } catch (const GpwCertificateIDException& e) {
            EXPECT_EQ(e.GetCode(), 1201200);
            EXPECT_EQ(e.GetCertificateID(), unknown);
        }
    }
    // The status the certificates ask for answers false instead.
    GpwSessionState session = GpwSessionState::kCorrupt;
    bool touched = false;
    GpwCertificateState state = GpwCertificateState::kInfo;
    EXPECT_FALSE(facade->GetCertificateStatus(doc, unknown, session, touched, state));
    EXPECT_EQ(state, GpwCertificateState::kInfo);
    EXPECT_TRUE(typed.Take().empty());
}

TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, RemovalSendsExactlyOneRemovedMessage) {
    const GBuffer first = Add();
    const GBuffer second = Add();
    typed.Take();
    std::vector<GBuffer> ids;
    facade->GetCertificateIds(doc, ids);
    EXPECT_EQ(ids, (std::vector<GBuffer>{first, second}));

    facade->RemoveCertificate(doc, first);
    EXPECT_EQ(typed.Take(), std::vector<std::string>{"2:" + Text(first)});
    EXPECT_TRUE(other.Take().empty());
    facade->GetCertificateIds(doc, ids);
    EXPECT_EQ(ids, std::vector<GBuffer>{second});
    // An id that is not there any more removes nothing and sends nothing.
    facade->RemoveCertificate(doc, first);
    EXPECT_TRUE(typed.Take().empty());
    EXPECT_THROW(facade->SetCertificateState(doc, first, GpwCertificateState::kSuccess),
                 GpwCertificateIDException);
}

TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, AddingAsksTheHandlerAndTheDocumentsData) {
    GBuffer id("kept");
    accept = false;
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex, id));
    EXPECT_EQ(id, GBuffer("kept"));
    EXPECT_EQ(sessions->GetCertificateCount(), 0u);
    accept = true;
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex + 7, id));
    EXPECT_FALSE(facade->AddCertificate(doc, -1, id));
    sessions->hasData = false;
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex, id));
    EXPECT_TRUE(typed.Take().empty());
    sessions->hasData = true;
    EXPECT_TRUE(facade->AddCertificate(doc, typeIndex, id));
    std::vector<GpwCertificate*> certificates;
    sessions->GetCertificates(certificates);
    ASSERT_EQ(certificates.size(), 1u);
    EXPECT_EQ(id, certificates[0]->GetInstanceID());
}

// Document messages reach the listeners of every key.
TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, SessionOperationsTellEveryListener) {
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
    facade->TouchEditCategories(doc, 0x1u);
    EXPECT_TRUE(other.Take().empty());

    EXPECT_TRUE(facade->HasCertificationData(doc));
    EXPECT_TRUE(facade->HasCertificationDataCached(doc));
    facade->RemoveCertification(doc);
    EXPECT_EQ(sessions->removals, 1);
    EXPECT_EQ(typed.Take(), (std::vector<std::string>{"2:" + Text(id), "5", "5"}));
    EXPECT_EQ(other.Take(), (std::vector<std::string>{"5", "5"}));
    EXPECT_FALSE(facade->HasCertificationData(doc));
}

// From the start of a document's close until it has closed, the facade
// makes no tool and answers false, 0 or nothing.
TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, ClosingDocumentGetsNoTool) {
    GSignal<GADoc>::Instance(GADocSignal::kWillClose)->Send(doc);
    sessions = nullptr;
    GBuffer id("kept");
    EXPECT_FALSE(facade->AddCertificate(doc, typeIndex, id));
    EXPECT_FALSE(facade->HasCertificationData(doc));
    EXPECT_FALSE(facade->HasCertificationDataCached(doc));
    EXPECT_EQ(facade->GetSessionCount(doc), 0);
    std::vector<GBuffer> ids{GBuffer("x")};
    facade->GetCertificateIds(doc, ids);
    EXPECT_TRUE(ids.empty());
    facade->RestartSession(doc);
    facade->RemoveCertification(doc);
    facade->TouchEditCategories(doc, 0x400u);
    GBuffer proof("p");
    EXPECT_FALSE(facade->GetProofOfPreflightCertificateId(doc, proof));
    EXPECT_EQ(sessions, nullptr);
    EXPECT_FALSE(GpwtProvenateDocumentToolManager::Instance().FindTool(doc));
    EXPECT_TRUE(typed.Take().empty());
    EXPECT_TRUE(other.Take().empty());

    GSignal<GADoc>::Instance(GADocSignal::kDidClose)->Send(doc);
    EXPECT_TRUE(facade->HasCertificationData(doc));
    EXPECT_NE(sessions, nullptr);
}

// A listener that removes itself while it hears a message is not called
// again, and the others of its list still hear it once.
TEST_F(GpwtCertifyWorkflowCoreImpDocumentTest, ListenersMayLeaveDuringANotice) {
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
    facade->RemoveClientListener(&typed, GBuffer(kType));
    facade->AddClientListener(&leaving, GBuffer(kType));
    facade->AddClientListener(&after, GBuffer(kType));
    facade->AddClientListener(&typed, GBuffer(kType));
    const GBuffer id = Add();
    const std::vector<std::string> once{"0:" + Text(id)};
    EXPECT_EQ(leaving.Take(), once);
    EXPECT_EQ(after.Take(), once);
    EXPECT_EQ(typed.Take(), once);
    EXPECT_EQ(facade->GetClientListenerCount(GBuffer(kType)), 2);
    facade->SetCertificateState(doc, id, GpwCertificateState::kErrors);
    EXPECT_TRUE(leaving.Take().empty());
    EXPECT_EQ(after.Take().size(), 1u);
    // The last listener of a key leaving takes the key with it.
    facade->RemoveClientListener(&after, GBuffer(kType));
    facade->RemoveClientListener(&typed, GBuffer(kType));
    EXPECT_EQ(facade->GetClientListenerCount(GBuffer(kType)), 0);
    facade->AddClientListener(&typed, GBuffer(kType));
}

}  // namespace
