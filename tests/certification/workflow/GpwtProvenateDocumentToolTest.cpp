/*
 * Exercises the tool that certifies one document, the tools for its single certificates, and the
 * manager and registry through which both are found again. The main fixture puts an in-memory
 * session list, a recording message facade and a type handler with adjustable answers around the
 * tool. A test drives the tool and then compares what the listener heard, which client messages
 * went out and what the session list holds. Manager, registry, facade and preferences are shared
 * by the process, so setup installs them before a document opens and teardown takes them out
 * again. A derived fixture removes the session double and runs over the session manager itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ToolTestSupport.h"
#include "WorkflowTestSupport.h"
#include "base/core/GTraceSettings.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwtCertificateTool.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GADocSignals.h"
#include "support/KP2DocTestSupport.h"

namespace {

using tooltest::Heard;
using tooltest::ListSessions;

// What a listener of the document tool heard, in order: "doc <value>" or
// "cert <kind> <statement>".
class Listener : public GpwtProvenateDocumentListener {
public:
    void DocumentChanged(GpwtProvenateDocumentTool& tool, int32_t value) override {
        heard.push_back("doc " + std::to_string(value));
        // Unregisters from inside the callback, while the tool is still going through its
        // listeners. The notice is recorded first, so the one that triggers the departure still
        // counts.
        if (dropSelf) tool.RemoveListener(this);
    }
    // The statement is read during the call, so the certificate must still be intact when its
    // removal is announced; the removal test depends on this when it expects "cert 3 a".
    void CertificateChanged(GpwtProvenateDocumentTool& tool, int32_t kind,
                            GpwCertificate& certificate) override {
        GString text;
        certificate.GetStatementDescription(text);
        heard.push_back("cert " + std::to_string(kind) + " " + workflowtest::Utf8(text));
        if (dropSelf) tool.RemoveListener(this);
    }
    std::vector<std::string> heard;
    // When set, the first notice of either kind is also the last one this listener receives.
    bool dropSelf = false;
};

// The installed helpers reach back into this object: the handler holds the addresses of accept and
// checks, the facade reports into messages, and the sessions maker captures this. They must be
// uninstalled before the fixture is destroyed, which TearDown does.
class GpwtProvenateDocumentToolTest : public KP2DocTest {
protected:
    GpwtProvenateDocumentToolTest() : KP2DocTest("doctool") {}
    void SetUp() override {
        KP2DocTest::SetUp();
        prefs = new GPrefMemoryModule();
        GPrefManager::AddModule(GPrefManager::kMemory, prefs, true);
        GpwCertifyWorkflowInterface::SetInstance(std::make_unique<tooltest::RecordingFacade>(messages));
        // The raw pointer is noted before ownership passes to the tool. After a tool has been
        // made, made.back() is therefore its session list, usable for as long as that tool lives.
        GpwtProvenateDocumentTool::SetSessionsMaker([this](const GADoc& doc, uint32_t mode) {
            modes.push_back(mode);
            auto sessions = std::make_unique<ListSessions>(doc, mode);
            made.push_back(sessions.get());
            return sessions;
        });
        // The pointer is passed to Register as an lvalue, so it must already have the base type; a
        // unique_ptr to the derived handler could not bind to the reference parameter.
        std::unique_ptr<GpwCertificateTypeHandler> holder =
            std::make_unique<tooltest::Handler>("com.test.proof", &accept, 1, 2, &checks);
        typeIndex = GpwCertificateTypeRegistry::Register(holder, 1);
        // A fatal failure here leaves SetUp early, and the test body is then skipped, so no test
        // runs without its certificate type.
        ASSERT_GE(typeIndex, 0);
        doc.Open();
    }
    // The tools go first, while the document, the type handler and the facade they work with are
    // still in place. The document handle follows, then the hooks, and the base class ends last
    // because it was set up first.
    void TearDown() override {
        GpwtProvenateDocumentToolManager::DeleteInstance();
        GpwtCertificateTool::DeleteRegistry();
        doc = GADoc();
        GpwtProvenateDocumentTool::SetSessionsMaker(nullptr);
        GpwCertificateTypeRegistry::Clear();
        GpwCertifyWorkflowInterface::SetInstance(nullptr);
        GPrefManager::RemoveModule(GPrefManager::kMemory);
        KP2DocTest::TearDown();
    }

    // Writes under the same group that the tool reads, so one RemoveGroupFrom call on that group
    // undoes every value set here.
    void SetPref(const char* key, const char* value) {
        GPrefManager::SetString(GPrefManager::kMemory, GBuffer(GpwtProvenatePrefs::kGroup), GBuffer(key),
                                value);
    }
    // Must equal the key registered in SetUp, otherwise AddCertificate answers -1 as it does for
    // an unregistered type. The local static is initialised once even when several threads arrive
    // together, which the concurrent test needs.
    static const GBuffer& TypeId() {
        static const GBuffer id("com.test.proof");
        return id;
    }
    // The manager makes the tool on the first call for doc and hands back the same one afterwards,
    // so repeated calls within a test share sessions, certificates and listeners.
    GpwtProvenateDocumentTool& Tool() {
        GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
    // Sets the statement on the certificate itself and not through its tool. That way an addition
    // sends just the "added" message: two calls give exactly two messages, with no "modified" ones
    // between them.
    GpwtCertificateTool& Added(GpwtProvenateDocumentTool& tool, const char* statement) {
        const int32_t index = tool.AddCertificate(TypeId());
        EXPECT_GE(index, 0);
        GpwtCertificateTool& certificate = *tool.GetCertificateTool(index);
        certificate.GetCertificate()->SetStatementDescription(GString(statement));
        return certificate;
    }

    GADoc doc;
    GPrefMemoryModule* prefs = nullptr;
    // Collects across the whole test, so a test clears it right before the step whose messages it
    // counts.
    std::vector<Heard> messages;
    // Gets one entry for each session list made; still being empty shows that the tool never asked
    // for sessions.
    std::vector<uint32_t> modes;
    // Borrowed pointers: the tools own the lists. The size also serves as a count of how often a
    // tool with sessions was made.
    std::vector<ListSessions*> made;
    // The handler reads this through its pointer, so a change in mid-test affects the next
    // addition: with false, AddCertificate returns -1.
    bool accept = true;
    // Raised by the handler for checks and rechecks alike, which reveals whether the tool asked it
    // or answered by itself.
    int checks = 0;
    int32_t typeIndex = -1;
};

TEST(GpwClientMessage, KindsAndWhatEachCarries) {
    // This test has no fixture, so it starts and ends the library itself. The inner block makes
    // sure that the messages and document handles are gone before the library ends.
    ASSERT_TRUE(GOLib::Initialize());
    {
        GADoc doc;
        doc.Open();
        const GBuffer id("uuid:1234");
        const GpwClientMessageAddedCertificate added(doc, id);
        const GpwClientMessageModifiedCertificate modified(doc, id);
        const GpwClientMessageRemovedCertificate removed(doc, id);
        const GpwClientMessageCertDoc willSave(doc, kGpwDocumentWillSave);
        const GpwClientMessageCertDoc changed(doc, kGpwDocumentChanged);
        const struct {
            const GpwClientMessage* message;
            int32_t kind;
        } cases[] = {{&added, 0}, {&modified, 1}, {&removed, 2}, {&willSave, 3}, {&changed, 5}};
        // The expected kinds are written as plain numbers, so renumbering the constants would fail
        // here. The values jump from 3 to 5 because the table leaves out one kind.
        for (const auto& c : cases) EXPECT_EQ(c.message->GetKind(), c.kind);
        EXPECT_EQ(removed.GetCertificateID(), id);
        EXPECT_TRUE(removed.GetDocument().IsSame(doc));
        EXPECT_TRUE(changed.GetDocument().IsSame(doc));

        // The message keeps its own reference: the document outlives the
        // caller's handle.
        const GADoc* kept = nullptr;
        std::unique_ptr<GpwClientMessageCertDoc> late;
        {
            GADoc other;
            other.Open();
            late = std::make_unique<GpwClientMessageCertDoc>(other, kGpwDocumentChanged);
            // Points at the handle inside the message, not at the local one, so it stays valid
            // after this block and until late is reset.
            kept = &late->GetDocument();
        }
        EXPECT_NE(kept->GetImp(), nullptr);
        late.reset();
    }
    // By now the block has released every handle the test held, so the sweep and the shutdown find
    // no document in use here.
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
}

// Three tools come to stand for one certificate: the one AddCertificate made, then older, then
// newer. The registry keeps one entry for a document and certificate id, and the latest tool takes
// it over.
TEST_F(GpwtProvenateDocumentToolTest, NewerToolOfThePairSurvivesTheOlderOnesEnd) {
    GpwtProvenateDocumentTool& tool = Tool();
    GpwtCertificateTool& first = Added(tool, "one");
    GpwCertificate& certificate = *first.GetCertificate();
    const GBuffer id = first.GetCertificateId();

    auto older = std::make_unique<GpwtCertificateTool>(certificate);
    auto newer = std::make_unique<GpwtCertificateTool>(certificate);
    EXPECT_EQ(GpwtCertificateTool::Find(doc, id), newer.get());
    // A tool that ends may clear the entry only if the entry still names that tool. Without this
    // check, the end of older would make newer impossible to find.
    older.reset();
    EXPECT_EQ(GpwtCertificateTool::Find(doc, id), newer.get());
    EXPECT_EQ(&GpwFindCertificateTool(doc, id), newer.get());
    newer->SetStatement(GString("changed through the newer tool"));
    GString text;
    certificate.GetStatementDescription(text);
    EXPECT_EQ(workflowtest::Utf8(text), "changed through the newer tool");

    // Its own end removes the entry: the pair is then unknown.
    newer.reset();
    // Caught by hand instead of with EXPECT_THROW, because the code and the id carried by the
    // exception are checked too.
    try {
        GpwFindCertificateTool(doc, id);
        ADD_FAILURE() << "no exception";
    } catch (const GpwCertificateIDException& e) {
        EXPECT_EQ(e.GetCode(), 1201200);
        EXPECT_EQ(e.GetCertificateID(), id);
    }
}

// Even numbers go to doc and odd ones to second, so 300 entries are split evenly. Certificate 0
// must be found under doc and give null under second, which holds only if the document is part of
// the key.
TEST_F(GpwtProvenateDocumentToolTest, RegistryTellsDocumentsApartAndGrows) {
    GADoc second;
    second.Open();
    std::vector<std::unique_ptr<GpwCertificateInSession>> certificates;
    std::vector<std::unique_ptr<GpwtCertificateTool>> tools;
    sessionstest::Host hostA(doc, nullptr);
    sessionstest::Host hostB(second, nullptr);
    const GpwCertificateID type(TypeId(), GBuffer("1.0"), GString("t"), GpwCertificateKind::kGeneric);
    // Counts are compared with this starting value, so the test does not depend on the registry
    // being empty when it begins.
    const int before = GpwtCertificateTool::GetRegisteredCount();
    for (int i = 0; i < 300; ++i) {
        certificates.push_back(std::make_unique<GpwCertificateInSession>(type, i % 2 ? hostB : hostA));
        tools.push_back(std::make_unique<GpwtCertificateTool>(*certificates.back()));
    }
    EXPECT_EQ(GpwtCertificateTool::GetRegisteredCount(), before + 300);
    // Lookups start after the last insertion, so entries stored early are checked again after the
    // registry has grown around them.
    for (int i = 0; i < 300; ++i) {
        const GADoc& own = i % 2 ? second : doc;
        const GADoc& other = i % 2 ? doc : second;
        EXPECT_EQ(GpwtCertificateTool::Find(own, tools[i]->GetCertificateId()), tools[i].get()) << i;
        EXPECT_EQ(GpwtCertificateTool::Find(other, tools[i]->GetCertificateId()), nullptr) << i;
    }
    // Each tool takes its own entry out as it is destroyed, which brings the count back to the
    // starting value.
    tools.clear();
    EXPECT_EQ(GpwtCertificateTool::GetRegisteredCount(), before);
}

TEST_F(GpwtProvenateDocumentToolTest, ChangingOperationsNotifyOnlyWhenTheyChange) {
    GpwtProvenateDocumentTool& tool = Tool();
    GpwtCertificateTool& certificate = Added(tool, "start");
    messages.clear();
    // A copy, taken while the certificate still has its first type record; the "new version" case
    // replaces that record later.
    const GpwCertificateID same = certificate.GetCertificate()->GetCertificateID();
    const GpwCertificateID newer(TypeId(), GBuffer("2.0"), GString("a type"), GpwCertificateKind::kGeneric);
    const uint32_t zones = certificate.GetZones();
    // Picks a mask that is sure to differ from the current one: if zones is 0x00000C00 the other
    // is 0x00000004, and for any other value it is 0x00000C00.
    const uint32_t otherZones = zones == 0x00000C00 ? 0x00000004 : 0x00000C00;
    struct Case {
        const char* what;
        std::function<void()> call;
        size_t notices;
    };
    // The cases run in this order on one certificate and build on each other: "remove data" needs
    // the key that "data" stored, and "same statement" needs the text given at the start. Setting
    // an equal value sends nothing. The "data info" case expects no message either, although it
    // passes non-empty values.
    const Case cases[] = {
        {"same statement", [&] { certificate.SetStatement(GString("start")); }, 0},
        {"new statement", [&] { certificate.SetStatement(GString("other")); }, 1},
        {"same type record", [&] { certificate.SetType(same); }, 0},
        {"new version", [&] { certificate.SetType(newer); }, 1},
        {"same zones", [&] { certificate.SetZones(zones); }, 0},
        {"new zones", [&] { certificate.SetZones(otherZones); }, 1},
        {"state", [&] { certificate.SetState(GpwCertificateState::kErrors); }, 1},
        {"same state text", [&] { certificate.SetStateDesc(GString()); }, 0},
        {"new state text", [&] { certificate.SetStateDesc(GString("two errors")); }, 1},
        {"data", [&] { certificate.SetData(GName("k"), GBuffer("v"), GpwCertificateDataType::kText); }, 1},
        {"remove data", [&] { certificate.RemoveData(GName("k")); }, 1},
        {"data info", [&] { certificate.SetDataInfo(GString("d"), GBuffer("f")); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the expected number covers that single call and not a running
        // total.
        messages.clear();
        c.call();
        ASSERT_EQ(messages.size(), c.notices);
        for (const Heard& h : messages) {
            EXPECT_EQ(h.kind, kGpwCertificateModified);
            EXPECT_EQ(h.key, "com.test.proof");
            EXPECT_EQ(h.id, tooltest::Str(certificate.GetCertificateId()));
            EXPECT_EQ(h.doc, doc.GetImp());
        }
    }
    EXPECT_EQ(certificate.GetCertificate()->GetCertificateID().GetVersion(), GBuffer("2.0"));
    // Starts with a value other than the expected one, so the check below passes only if GetStatus
    // really writes its output.
    GpwSessionState sessionState = GpwSessionState::kCorrupt;
    bool touched = true;
    EXPECT_EQ(certificate.GetStatus(sessionState, touched), GpwCertificateState::kErrors);
    EXPECT_EQ(sessionState, GpwSessionState::kInWorkflow);
}

TEST_F(GpwtProvenateDocumentToolTest, AddRemoveAndRefuseSendTheirMessages) {
    GpwtProvenateDocumentTool& tool = Tool();
    Listener listener;
    tool.AddListener(&listener);
    GpwtCertificateTool& a = Added(tool, "a");
    Added(tool, "b");
    ASSERT_EQ(tool.GetCertificateCount(), 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, kGpwCertificateAdded);
    EXPECT_EQ(messages[0].key, "com.test.proof");
    EXPECT_EQ(messages[0].id, tooltest::Str(a.GetCertificateId()));

    // A refusal leaves the session and the tools as they were.
    accept = false;
    const int registered = GpwtCertificateTool::GetRegisteredCount();
    messages.clear();
    // The refusal comes from the handler, after the type was found. The count in the session list
    // is checked along with the tool's, so a certificate made on trial must not stay behind in
    // either.
    EXPECT_EQ(tool.AddCertificate(TypeId()), -1);
    EXPECT_EQ(tool.GetCertificateCount(), 2);
    EXPECT_EQ(made.back()->GetCertificateCount(), 2u);
    EXPECT_EQ(GpwtCertificateTool::GetRegisteredCount(), registered);
    EXPECT_TRUE(messages.empty());
    // An unknown type gives the same -1 as a refusal; a caller cannot tell the two apart by the
    // result.
    EXPECT_EQ(tool.AddCertificate(GBuffer("com.test.unregistered")), -1);

    // A removal: one kind-2 message under the type id, with the id.
    const GBuffer removedId = a.GetCertificateId();
    messages.clear();
    listener.heard.clear();
    tool.RemoveCertificateAt(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kGpwCertificateRemoved);
    EXPECT_EQ(messages[0].key, "com.test.proof");
    EXPECT_EQ(messages[0].id, tooltest::Str(removedId));
    // Listeners and client messages number a removal differently: the listener hears 3, while the
    // message carries kGpwCertificateRemoved, which is 2.
    EXPECT_EQ(listener.heard, std::vector<std::string>{"cert 3 a"});
    EXPECT_EQ(tool.GetCertificateCount(), 1);
    EXPECT_EQ(made.back()->GetCertificateCount(), 1u);
    EXPECT_THROW(GpwFindCertificateTool(doc, removedId), GpwCertificateIDException);
    // One certificate is left, so index 1 is just past the end and must throw without changing
    // anything.
    EXPECT_THROW(tool.RemoveCertificateAt(1), std::out_of_range);
    // The listener lives on the stack and the tool lasts until TearDown, so it has to be
    // unregistered before the test returns.
    tool.RemoveListener(&listener);
}

// The listener that leaves is placed first on purpose of the check: dropping it in mid-notice
// moves the others up, and a plain walk by index would then skip staying. Both others must hear 7
// as well as 8.
TEST_F(GpwtProvenateDocumentToolTest, ListenerMayLeaveDuringANotice) {
    GpwtProvenateDocumentTool& tool = Tool();
    Listener leaving;
    Listener staying;
    Listener last;
    leaving.dropSelf = true;
    tool.AddListener(&leaving);
    tool.AddListener(&staying);
    tool.AddListener(&last);
    tool.NotifyDocumentChanged(7);
    tool.NotifyDocumentChanged(8);
    EXPECT_EQ(leaving.heard, std::vector<std::string>{"doc 7"});
    EXPECT_EQ(staying.heard, (std::vector<std::string>{"doc 7", "doc 8"}));
    EXPECT_EQ(last.heard, (std::vector<std::string>{"doc 7", "doc 8"}));
    // One client message goes out for each change, however many listeners there are: three heard
    // the first and two the second, yet the total is two.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, kGpwDocumentChanged);
    EXPECT_EQ(messages[0].key, "");
    EXPECT_EQ(messages[0].doc, doc.GetImp());
    tool.RemoveListener(&staying);
    tool.RemoveListener(&last);
}

TEST_F(GpwtProvenateDocumentToolTest, SessionOperationsAndTheirNotices) {
    GpwtProvenateDocumentTool& tool = Tool();
    Added(tool, "a");
    Added(tool, "b");
    Added(tool, "c");
    Listener listener;
    tool.AddListener(&listener);

    // Moving index 0 to 2 turns a, b, c into b, c, a. The tool list has to follow the session
    // order, since both are addressed by the same index.
    tool.MoveCertificate(0, 2);
    std::vector<GpwCertificate*> order;
    tool.GetCertificates(order);
    ASSERT_EQ(order.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tool.GetCertificateTool(i)->GetCertificate(), order[i]) << i;
    EXPECT_EQ(tool.IndexOfCertificate(order[2]), 2);
    GString text;
    order[2]->GetStatementDescription(text);
    EXPECT_EQ(workflowtest::Utf8(text), "a");

    // The restart rebuilds the tools from the session: a certificate found
    // there gets its tool too.
    listener.heard.clear();
    // Put goes straight into the session list, past the tool. Until the restart the session holds
    // four certificates and the tool knows three.
    made.back()->Put(GpwCertificateID(TypeId(), GBuffer("1.0"), GString("t"), GpwCertificateKind::kGeneric));
    tool.RestartSession();
    EXPECT_EQ(made.back()->restarts, 1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"doc 1", "doc 0", "doc 0"}));
    EXPECT_EQ(tool.GetCertificateCount(), 4);
    EXPECT_NE(GpwtCertificateTool::Find(doc, tool.GetCertificateTool(3)->GetCertificateId()), nullptr);

    // Zones: touching categories that no certificate covers changes nothing.
    for (int i = 0; i < tool.GetCertificateCount(); ++i) tool.GetCertificateTool(i)->SetZones(0x00000004);
    listener.heard.clear();
    EXPECT_FALSE(tool.TouchCategories(0x00800000));
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_TRUE(tool.TouchCategories(0x00000004));
    EXPECT_EQ(listener.heard, std::vector<std::string>{"doc 0"});

    // Removing certification takes every certificate out, last first.
    listener.heard.clear();
    messages.clear();
    tool.RemoveCertification();
    EXPECT_EQ(made.back()->removals, 1);
    EXPECT_EQ(tool.GetCertificateCount(), 0);
    int removed = 0;
    // The comparison adds 1 or 0, so messages of other kinds do not disturb the count. Four
    // removals are due: the three added certificates and the one found by the restart.
    for (const Heard& h : messages) removed += h.kind == kGpwCertificateRemoved;
    EXPECT_EQ(removed, 4);
    EXPECT_FALSE(tool.HasCertificationData(false));
    tool.RemoveListener(&listener);
}

TEST_F(GpwtProvenateDocumentToolTest, ChecksAskTheTypesHandler) {
    GpwtProvenateDocumentTool& tool = Tool();
    GpwtCertificateTool& a = Added(tool, "a");
    GpwtCertificateTool& b = Added(tool, "b");
    a.SetState(GpwCertificateState::kSuccess);
    b.SetState(GpwCertificateState::kErrors);
    // Counting starts here, so calls made while the certificates were added do not matter.
    checks = 0;
    // The answers 1 and 2 are the numbers given to the handler in SetUp, for a check and a
    // recheck. The 3 below comes from the tool alone, which is why checks does not move there.
    EXPECT_EQ(tool.CheckCertificate(0), 1);
    EXPECT_EQ(checks, 1);
    // A success is not asked again unless forced.
    EXPECT_EQ(tool.RecheckCertificate(0, 0), 3);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(tool.RecheckCertificate(0, 1), 2);
    EXPECT_EQ(checks, 2);
    // Two certificates, but checks rises only from 2 to 3: the successful one is passed over and
    // the one with errors is asked again.
    EXPECT_EQ(tool.RecheckAllCertificates(), 2);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(tool.GetCertificateState(1), GpwCertificateState::kErrors);
    std::vector<const GpwCertificateID*> types;
    tool.ListCertificateTypes(types);
    // Both certificates have the same type, and the list names it once.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0]->GetTypeId(), TypeId());
}

TEST_F(GpwtProvenateDocumentToolTest, PreferencesGiveTheRecordingMode) {
    struct Case {
        const char* v1;  // null: absent
        const char* v2;
        bool managed;
        uint32_t mode;
    };
    // The mode is a sum: version 1 gives 1 and version 2 gives 2. An absent value counts as
    // "true", so two absent ones give 3, while "no" counts as off, so "no" with "true" gives 2.
    // Mode 0 means that the tool gets no sessions at all.
    const Case cases[] = {
        {nullptr, nullptr, true, 3}, {"true", "true", true, 3},    {"true", "false", true, 1},
        {"false", "true", true, 2},  {"false", "false", false, 0}, {"no", "true", true, 2},
    };
    GBuffer trace;
    auto* settings = new GTraceSettings(std::make_unique<GMemoryOutStream>(trace));
    GTraceGroups groups;
    GHashMap<GString, GString> defaults;
    defaults.Set(GString("LogTime"), GString("0"));
    defaults.Set(GString("LogLocation"), GString("0"));
    groups.Set(GBuffer("Defaults"), defaults);
    settings->ApplySettings(groups);
    GTraceSettings::SetInstance(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.v1 ? c.v1 : "-") + "/" + (c.v2 ? c.v2 : "-"));
        // Values from the previous case must go first, since a null in the table stands for a
        // preference that is absent.
        GPrefManager::RemoveGroupFrom(GPrefManager::kMemory, GBuffer(GpwtProvenatePrefs::kGroup));
        if (c.v1) SetPref(GpwtProvenatePrefs::kWriteVersion1, c.v1);
        if (c.v2) SetPref(GpwtProvenatePrefs::kWriteVersion2, c.v2);
        EXPECT_EQ(GpwtProvenateRecordingMode(), c.mode);
        modes.clear();
        trace.SetLength(0);
        // Built directly and not through the manager, which would return the same tool for doc
        // each time; a new tool has to read the preferences of this case.
        GpwtProvenateDocumentTool tool(doc);
        EXPECT_EQ(tool.GetSessions() != nullptr, c.managed);
        if (c.managed) {
            EXPECT_EQ(modes, std::vector<uint32_t>{c.mode});
            EXPECT_TRUE(tooltest::Str(trace).empty());
        } else {
            // Nothing recorded, nothing to add to, and a warning.
            EXPECT_TRUE(modes.empty());
            EXPECT_FALSE(tool.HasCertificationData(false));
            EXPECT_EQ(tool.AddCertificate(TypeId()), -1);
            EXPECT_FALSE(tool.TouchCategories(0xFFFFFFFF));
            tool.RestartSession();
            tool.RemoveCertification();
            EXPECT_NE(tooltest::Str(trace).find("no certification data is recorded"), std::string::npos)
                << tooltest::Str(trace);
        }
    }
    // The traced settings write into the local buffer, so they are replaced before that buffer
    // goes out of scope.
    GTraceSettings::SetInstance(new GTraceSettings());
}

TEST_F(GpwtProvenateDocumentToolTest, NoToolWhileTheDocumentCloses) {
    GpwtProvenateDocumentToolManager& manager = GpwtProvenateDocumentToolManager::Instance();
    GpwtProvenateDocumentTool* tool = manager.GetTool(doc);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(manager.GetTool(doc), tool);
    // An own copy of the id, still needed for lookups after the closing has dropped the
    // certificate's tool.
    const GBuffer id = Added(*tool, "a").GetCertificateId();
    ASSERT_EQ(made.size(), 1u);

    // Only the signal is sent, so doc itself stays usable and the state between "will close" and
    // "did close" can be examined.
    GASendDocSignal(GADocSignal::kWillClose, doc);
    EXPECT_EQ(manager.FindTool(doc), nullptr);
    EXPECT_TRUE(manager.IsClosing(doc));
    EXPECT_EQ(manager.GetTool(doc), nullptr);
    // Still one session list: asking for a tool during the close must not quietly start a new one.
    // The same count after the lookup by id shows that this path does not either.
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(GpwtCertificateTool::Find(doc, id), nullptr);
    EXPECT_THROW(GpwFindCertificateTool(doc, id), GpwCertificateIDException);
    EXPECT_EQ(made.size(), 1u);

    // Another document is not held up.
    GADoc other;
    other.Open();
    EXPECT_NE(manager.GetTool(other), nullptr);
    EXPECT_EQ(made.size(), 2u);

    GASendDocSignal(GADocSignal::kDidClose, doc);
    EXPECT_FALSE(manager.IsClosing(doc));
    // The end of the close lifts the block, and the same document gets a new tool with new
    // sessions. That makes three lists in total, but two living tools: one for doc and one for
    // other.
    EXPECT_NE(manager.GetTool(doc), nullptr);
    EXPECT_EQ(made.size(), 3u);
    EXPECT_EQ(manager.GetToolCount(), 2);
}

}  // namespace

namespace {

// The base setup must run first because it installs the session double that is removed here. With
// no maker set, the tool works over a GpwSessionManager, and the made and modes fields stay empty.
class GpwtProvenateDocumentToolManagedTest : public GpwtProvenateDocumentToolTest {
protected:
    void SetUp() override {
        GpwtProvenateDocumentToolTest::SetUp();
        GpwtProvenateDocumentTool::SetSessionsMaker(nullptr);
    }
};

TEST_F(GpwtProvenateDocumentToolManagedTest, ToolOverTheDocumentsSessionManager) {
    GpwtProvenateDocumentTool& tool = Tool();
    GpwSessionManager* manager = tool.GetSessionManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(tool.HasCertificationData(false));
    // Having a session manager is not enough: additions are turned down with -1 until
    // StartCertification has run.
    EXPECT_EQ(tool.AddCertificate(TypeId()), -1);

    Listener listener;
    tool.AddListener(&listener);
    manager->StartCertification();
    ASSERT_TRUE(tool.HasCertificationData(false));
    ASSERT_EQ(tool.AddCertificate(TypeId()), 0);
    ASSERT_EQ(tool.GetCertificateCount(), 1);
    const GBuffer id = tool.GetCertificateTool(0)->GetCertificateId();
    std::vector<GpwCertificate*> certificates;
    tool.GetCertificates(certificates);
    ASSERT_EQ(certificates.size(), 1u);
    // The tool and the certificate in the session must carry the same id, since later lookups by
    // id start from either side.
    EXPECT_EQ(certificates[0]->GetInstanceID(), id);

    messages.clear();
    GpwFindCertificateTool(doc, id).SetStatement(GString("checked"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kGpwCertificateModified);
    EXPECT_EQ(messages[0].id, tooltest::Str(id));

    messages.clear();
    tool.RemoveCertificateAt(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kGpwCertificateRemoved);
    EXPECT_EQ(messages[0].key, "com.test.proof");
    EXPECT_THROW(GpwFindCertificateTool(doc, id), GpwCertificateIDException);
    tool.RemoveListener(&listener);

    // The close drops the tool and its manager with the document.
    ASSERT_EQ(tool.AddCertificate(TypeId()), 0);
    GpwtProvenateDocumentToolManager& tools = GpwtProvenateDocumentToolManager::Instance();
    EXPECT_EQ(tools.GetToolCount(), 1);
    // The document is closed outright, with no signals sent by hand, so this also shows that a
    // normal close reaches the manager.
    doc.Close();
    EXPECT_EQ(tools.GetToolCount(), 0);
    EXPECT_EQ(GpwtCertificateTool::GetRegisteredCount(), 0);
}

}  // namespace

namespace {

TEST_F(GpwtProvenateDocumentToolManagedTest, SessionManagerRecordsWhatThePreferencesAsk) {
    struct Case {
        const char* v1;
        const char* v2;
        bool managed;
        bool records1;
        bool records2;
    };
    const Case cases[] = {
        {"true", "true", true, true, true},
        {"true", "false", true, true, false},
        {"false", "true", true, false, true},
        {"false", "false", false, false, false},
    };
    // Every case sets both preferences, so nothing is left over from the one before. The tool
    // lives for one round, and the next one reads the new values.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.v1) + "/" + c.v2);
        SetPref(GpwtProvenatePrefs::kWriteVersion1, c.v1);
        SetPref(GpwtProvenatePrefs::kWriteVersion2, c.v2);
        GpwtProvenateDocumentTool tool(doc);
        GpwSessionManager* manager = tool.GetSessionManager();
        ASSERT_EQ(manager != nullptr, c.managed);
        // With both versions off there is no manager to question, and the assertion above has
        // already confirmed that.
        if (!manager) continue;
        EXPECT_EQ(manager->IsRecordingVersion1(), c.records1);
        EXPECT_EQ(manager->IsRecordingVersion2(), c.records2);
    }
}

}  // namespace

namespace {

TEST_F(GpwtProvenateDocumentToolTest, UnknownCertificateGivesTheCoreLayersText) {
    // Static because its address is handed over below and must stay valid until the source is set
    // back to null.
    static const GpwHostIdentity::Source source = {workflowtest::Login, workflowtest::Host,
                                                   workflowtest::Macs};
    GpwHostIdentity::SetSource(&source);
    // The texts and the identity source are put in place before the core layer starts; the message
    // compared below depends on those texts.
    workflowtest::RegisterProductTexts();
    GpwCoreLayer::Start();
    Added(Tool(), "known");
    const GBuffer unknown("uuid:never-added");
    try {
        GpwFindCertificateTool(doc, unknown);
        ADD_FAILURE() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), GpwCertificateIDException::kCode);
        EXPECT_EQ(workflowtest::Utf8(e.GetMessageText()), "Non-existing certificate ID");
        const auto* typed = dynamic_cast<const GpwCertificateIDException*>(&e);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->GetCertificateID(), unknown);
    }
    // Taken down in reverse: the layer stops while its identity source is still set, and only then
    // is the source cleared and the identity released.
    GpwCoreLayer::Stop();
    GpwHostIdentity::SetSource(nullptr);
    GpwHostIdentity::Release();
}

}  // namespace

namespace {

// The fixture's own document never asks for a tool here, so the manager's count is exactly the 40
// made in the loop.
TEST_F(GpwtProvenateDocumentToolTest, EveryDocumentKeepsItsToolAsTheTableGrows) {
    GpwtProvenateDocumentToolManager& manager = GpwtProvenateDocumentToolManager::Instance();
    std::vector<GADoc> docs(40);
    std::vector<GpwtProvenateDocumentTool*> tools;
    for (GADoc& each : docs) {
        each.Open();
        tools.push_back(manager.GetTool(each));
        ASSERT_NE(tools.back(), nullptr);
    }
    EXPECT_EQ(manager.GetToolCount(), 40);
    // Checked only after all tools exist, so a tool found early must keep its address while the
    // table grows.
    for (size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(manager.FindTool(docs[i]), tools[i]) << i;
        EXPECT_TRUE(tools[i]->GetDocument().IsSame(docs[i])) << i;
    }
    // The table's references keep each document open until it is closed.
    for (GADoc& each : docs) each.Close();
    EXPECT_EQ(manager.GetToolCount(), 0);
}

// Threads certify documents of their own at once: each finds its own tool
// and its certificates' tools, and the tables end empty.
TEST_F(GpwtProvenateDocumentToolTest, ConcurrentDocumentsKeepTheirOwnTools) {
    // The fixture's maker appends to made and modes, which several threads must not do at once.
    // This one captures nothing.
    GpwtProvenateDocumentTool::SetSessionsMaker(
        [](const GADoc& document, uint32_t mode) { return std::make_unique<ListSessions>(document, mode); });
    GpwtProvenateDocumentToolManager& manager = GpwtProvenateDocumentToolManager::Instance();
    constexpr int kThreads = 4;
    constexpr int kDocuments = 10;
    // Each thread writes only its own element, so no lock is needed; the totals are read after the
    // threads have been joined.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int d = 0; d < kDocuments; ++d) {
                GADoc own;
                own.Open();
                GpwtProvenateDocumentTool* tool = manager.GetTool(own);
                if (tool == nullptr || manager.FindTool(own) != tool) {
                    ++wrong[size_t(t)];
                    continue;
                }
                const int32_t index = tool->AddCertificate(TypeId());
                GpwtCertificateTool* certificate = index >= 0 ? tool->GetCertificateTool(index) : nullptr;
                if (certificate == nullptr ||
                    GpwtCertificateTool::Find(own, certificate->GetCertificateId()) != certificate)
                    ++wrong[size_t(t)];
                own.Close();
                // The close has to drop the tool before it returns, since the lookup follows at
                // once on the same thread.
                if (manager.FindTool(own) != nullptr) ++wrong[size_t(t)];
            }
            GADocNativeFactory::GetInstance()->Sweep();
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
    EXPECT_EQ(manager.GetToolCount(), 0);
    EXPECT_EQ(GpwtCertificateTool::GetRegisteredCount(), 0);
}

}  // namespace
