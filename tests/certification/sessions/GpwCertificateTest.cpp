/*
 * Tests certificates behind one interface in three forms: stored as a KP2 certificate in a root,
 * mapped onto a version-1 session dictionary, and a composite that forwards to both. Smaller tests
 * cover the state mapping, version parsing and the type registry. The fixture owns the document,
 * the root and a host, and the certificates reach the first two through the host. The legacy tests
 * use a fake session that keeps its values in a dictionary, so they can check what was written as
 * well as what reads back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwCertificate.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwCertificateLegacyPreflight.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionRecord.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmProfile.h"
#include "support/PdfDocTestSupport.h"

namespace {

std::string Text(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// Copies by length and not up to a terminator, so binary values with zero bytes compare in full.
std::string Bytes(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}
GBuffer Buf(const std::string& bytes) { return GBuffer(bytes.data(), static_cast<int>(bytes.size())); }

// Collects the stream in pieces of up to 4096 bytes. A failing read ends the loop just as the end
// of the stream does, and the bytes gathered so far are returned.
std::string ReadAll(GInStream& in) {
    std::string out;
    GBuffer piece;
    for (;;) {
        // Emptied before each read, so a read that delivers nothing leaves length zero and ends
        // the loop instead of adding the previous piece twice.
        piece.SetLength(0);
        if (in.Read(piece, 4096) <= 0 || piece.GetLength() <= 0) break;
        out.append(piece.GetData(), static_cast<size_t>(piece.GetLength()));
    }
    return out;
}

// Smallest host a certificate can work with: it hands out the document and the root, and finds no
// session for either kind of lookup.
class Host : public GpwCertificateHost {
public:
    Host(const GADoc& doc, KP2::Root* root) : doc(doc), root(root) {}
    GADoc GetDocument() const override { return doc; }
    KP2::Root* GetContainer() const override { return root; }
    GpwSession* FindSession(const KP2::Session*) const override { return nullptr; }
    GpwSession* FindSession(const GpwSessionCertify1*) const override { return nullptr; }
    GADoc doc;
    // Borrowed, not owned. The root has to outlive the host, which the order in TearDown() keeps.
    KP2::Root* root;
};

class GpwCertificateTest : public PdfDocTest {
protected:
    GpwCertificateTest() : PdfDocTest("certificates") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        // The tests compare these texts literally. %1 takes an argument: version 1.0 turns the
        // first row into a text ending in "v1.0", and a profile named Sheetfed completes the
        // third.
        const GStringFileManager::StringRow texts[] = {
            {1201090, "Orvanta Preflight Certificate v%1"},
            {1201094, "Conforms to Preflight Profile"},
            {1201095, "Conforms to Preflight Profile %1"},
            {1201096, "Conforms to Preflight Profile (no Preflight Profile set)"},
            {1201105, "Not preflighted"},
            {1201106, "Preflighted with errors"},
            {1201107, "Preflighted successfully"}};
        // The 7 is the number of rows in texts and has to change with the table.
        GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", texts, 7, false);
        doc.Open();
        // The root takes ownership of the reader-writer, which is built on the document opened
        // just before.
        root = std::make_unique<KP2::Root>(std::make_unique<GpwPrivateDataReaderWriter>(doc));
        host = std::make_unique<Host>(doc, root.get());
    }
    // Takes things down in reverse order: the host points into the root, and the root's
    // reader-writer was made on the document. The document handle is dropped before the base class
    // cleans up.
    void TearDown() override {
        host.reset();
        root.reset();
        doc = GADoc();
        PdfDocTest::TearDown();
    }

    GpwCertificateID GenericType() {
        return GpwCertificateID(GBuffer("com.example.check"), GBuffer("2.1"), GString("Example check"),
                                GpwCertificateKind::kGeneric);
    }

    GADoc doc;
    std::unique_ptr<KP2::Root> root;
    std::unique_ptr<Host> host;
};

// Each row is checked in both directions, so the five states have to map one to one. A new state
// needs a row here and a branch in both conversions.
TEST(GpwCertificateStateMapTest, MapsBothWaysThroughTheOnlyConversions) {
    struct Case {
        GpwCertificateState state;
        int32_t kp2;
    };
    const Case cases[] = {{GpwCertificateState::kUnknown, KP2::kStateUnknown},
                          {GpwCertificateState::kErrors, KP2::kStateErrors},
                          {GpwCertificateState::kWarnings, KP2::kStateWarnings},
                          {GpwCertificateState::kSuccess, KP2::kStateSuccess},
                          {GpwCertificateState::kInfo, KP2::kStateInfo}};
    for (const Case& c : cases) {
        EXPECT_EQ(GpwCertificateStateToKP2(c.state), c.kp2);
        EXPECT_EQ(GpwCertificateStateFromKP2(c.kp2), c.state);
    }
    // Numbers outside either scheme are unknown.
    EXPECT_EQ(GpwCertificateStateToKP2(static_cast<GpwCertificateState>(7)), KP2::kStateUnknown);
    EXPECT_EQ(GpwCertificateStateFromKP2(-1), GpwCertificateState::kUnknown);
    EXPECT_EQ(GpwCertificateStateFromKP2(5), GpwCertificateState::kUnknown);
}

// The major number stands before the first point and the minor one after it, up to a second point:
// "2.7.9" gives 2 and 7. A missing or unreadable part counts as 0, so "3" gives 3 and 0, and "x.5"
// gives 0 and 5. A number too large for int32_t also becomes 0 and is not clamped, as
// "99999999999.1" shows with 0 and 1.
TEST(GpwCertificateIDTest, VersionSplitsAtTheFirstPoint) {
    struct Case {
        const char* version;
        int32_t major;
        int32_t minor;
    };
    const Case cases[] = {{"1.0", 1, 0},   {"12.34", 12, 34},      {"3", 3, 0}, {"", 0, 0}, {"x.5", 0, 5},
                          {"2.7.9", 2, 7}, {"99999999999.1", 0, 1}};
    for (const Case& c : cases) {
        GpwCertificateID id(GBuffer("t"), GBuffer(c.version), GString("d"), GpwCertificateKind::kGeneric);
        EXPECT_EQ(id.GetMajorVersion(), c.major) << c.version;
        EXPECT_EQ(id.GetMinorVersion(), c.minor) << c.version;
    }
    GpwCertificateID id(GBuffer("t"), GBuffer("1.0"), GString("d"), GpwCertificateKind::kPreflight);
    // The setters replace one field each; the kind given to the constructor has to survive both.
    id.SetVersion(GBuffer("4.2"));
    id.SetDescription(GString("new"));
    EXPECT_EQ(Bytes(id.GetVersion()), "4.2");
    EXPECT_EQ(Text(id.GetDescription()), "new");
    EXPECT_EQ(id.GetKind(), GpwCertificateKind::kPreflight);
}

// The kind is kept in the KP2 class id: generic leaves it empty, preflight writes "Preflight".
// That is what lets a wrapper around an existing certificate recover the kind without being told.
TEST_F(GpwCertificateTest, NewCertificateTakesTheTypeAndItsClassByKind) {
    GpwCertificateInSession generic(GenericType(), *host);
    EXPECT_EQ(generic.GetKP2Certificate()->GetClassId(), "");
    EXPECT_EQ(generic.GetKP2Certificate()->GetTypeId(), "com.example.check");
    EXPECT_EQ(generic.GetKP2Certificate()->GetTypeVersion(), "2.1");
    // Each new certificate gets an instance id of its own, 32 bytes long; the second one made
    // below must differ from it.
    EXPECT_EQ(Bytes(generic.GetInstanceID()).size(), 32u);

    GpwCertificateInSession preflight(GpwCertificateID(GBuffer("com.example.pf"), GBuffer("1.0"),
                                                       GString("PF"), GpwCertificateKind::kPreflight),
                                      *host);
    EXPECT_EQ(preflight.GetKP2Certificate()->GetClassId(), "Preflight");
    EXPECT_NE(Bytes(preflight.GetInstanceID()), Bytes(generic.GetInstanceID()));

    // Wrapping reads the kind back from the class.
    GpwCertificateInSession wrapped(*preflight.GetKP2Certificate(), *host);
    EXPECT_EQ(wrapped.GetCertificateID().GetKind(), GpwCertificateKind::kPreflight);
    EXPECT_EQ(Bytes(wrapped.GetCertificateID().GetTypeId()), "com.example.pf");

    // States through the interface.
    for (int s = 0; s <= 4; ++s) {
        // The cast relies on the states being numbered 0 to 4 without a gap.
        generic.SetState(static_cast<GpwCertificateState>(s));
        EXPECT_EQ(static_cast<int>(generic.GetState()), s);
    }
    generic.SetState(static_cast<GpwCertificateState>(7));
    EXPECT_EQ(generic.GetKP2Certificate()->GetState(), KP2::kStateUnknown);
}

// With kAutomatic the value decides how it is stored: valid UTF-8 of up to 100 bytes becomes text,
// a short value that is not valid UTF-8 becomes binary, and a longer one becomes a reference. Any
// other given type is kept as it is, even where the automatic choice would differ.
TEST_F(GpwCertificateTest, SetDataChoosesItsKindAutomatically) {
    root->StartSession(false);
    GpwCertificateInSession certificate(GenericType(), *host);
    struct Case {
        const char* key;
        std::string value;
        GpwCertificateDataType given;
        GpwCertificateDataType stored;
    };
    // The limit counts bytes, not characters: 98 letters and one two-byte character are 99
    // characters but exactly 100 bytes, the longest value still stored as text. The 101 bytes of
    // the next case are one too many.
    const std::string utf8Of100 = std::string(98, 'a') + "\xC3\xA9";  // 100 bytes
    // The byte FF cannot occur in UTF-8, so these 50 bytes are short enough for text but not valid
    // as text.
    const std::string bad50 = std::string(49, 'b') + "\xFF";
    // The "truncated" value ends in the first two bytes of a three-byte UTF-8 sequence, so a check
    // of lead bytes alone would wrongly take it for text. The three "xyz" rows would all be text
    // under kAutomatic and show that the given type wins.
    const Case cases[] = {
        {"text100", utf8Of100, GpwCertificateDataType::kAutomatic, GpwCertificateDataType::kText},
        {"long101", std::string(101, 'c'), GpwCertificateDataType::kAutomatic,
         GpwCertificateDataType::kReference},
        {"bin50", bad50, GpwCertificateDataType::kAutomatic, GpwCertificateDataType::kBinary},
        {"truncated", std::string(10, 'd') + "\xE2\x82", GpwCertificateDataType::kAutomatic,
         GpwCertificateDataType::kBinary},
        {"forcedText", "xyz", GpwCertificateDataType::kText, GpwCertificateDataType::kText},
        {"forcedBinary", "xyz", GpwCertificateDataType::kBinary, GpwCertificateDataType::kBinary},
        {"forcedRef", "xyz", GpwCertificateDataType::kReference, GpwCertificateDataType::kReference},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        certificate.SetData(GName(c.key), Buf(c.value), c.given);
        GBuffer out;
        // Starts as kAutomatic, which no row expects back, so a match proves that GetData() set
        // the type.
        GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
        certificate.GetData(GName(c.key), out, type);
        EXPECT_EQ(type, c.stored);
        EXPECT_EQ(Bytes(out), c.value);
        EXPECT_TRUE(certificate.HasData(GName(c.key)));
    }
    // An absent key empties the value and keeps the type.
    GBuffer out("stale");
    GpwCertificateDataType type = GpwCertificateDataType::kBinary;
    certificate.GetData(GName("absent"), out, type);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(type, GpwCertificateDataType::kBinary);

    // Removed singly while the other keys remain, so that RemoveAllData() still has entries to
    // clear.
    certificate.RemoveData(GName("bin50"));
    EXPECT_FALSE(certificate.HasData(GName("bin50")));
    certificate.RemoveAllData();
    EXPECT_TRUE(certificate.GetKP2Certificate()->GetData().empty());
}

// A certificate of a closed session must not change any more. The first write that really alters a
// value therefore clones the certificate into the open session, puts the clone in the original's
// place in the root's list and points the wrapper at it. Pointers taken from GetKP2Certificate()
// before such a write still mean the old certificate, so callers have to fetch them again.
TEST_F(GpwCertificateTest, ChangingAClosedSessionsCertificateClonesItIntoTheOpenSession) {
    KP2::ToolkitScope toolkit;
    KP2::Session* first = root->StartSession(false);
    first->SetStartByte(0);
    // Gives both certificates the same descriptive fields. The first then gets its own state and
    // statement, so that its values can be recognised in the clone.
    auto fill = [](KP2::Certificate& c, const char* id) {
        c.SetTypeId(id);
        c.SetTypeVersion("1.0");
        c.GetTypeDesc().Clear("type");
        c.SetImplId("com.example.tool");
        c.SetImplVersion("1");
        c.GetStatementDesc().Clear("statement");
    };
    auto made = std::make_unique<KP2::GenericCertificate>();
    fill(*made, "com.example.check");
    made->SetState(KP2::kStateErrors);
    made->GetStatementDesc().Clear("old statement");
    // Taken before the move, since made is null once the root owns the certificate.
    KP2::Certificate* original = made.get();
    root->AddCertificate(std::move(made));
    auto other = std::make_unique<KP2::GenericCertificate>();
    fill(*other, "com.example.second");
    root->AddCertificate(std::move(other));
    root->EndSession();
    KP2::Session* second = root->StartSession(false);
    second->SetStartByte(100);
    // The rest of the test depends on this: the certificate belongs to the closed session although
    // another one is open now.
    ASSERT_EQ(original->GetSession(), first);

    // Kept alive to see that the change never reached it.
    const std::shared_ptr<KP2::Certificate> kept = first->FindCertificate(original);
    GpwCertificateInSession wrapper(*original, *host);
    // Building the sessions may have marked the document as modified. The flag is cleared so that
    // the check below sees only what the wrapper does.
    doc.SetModified(false);
    // Reads and equal values change nothing.
    GString text;
    wrapper.GetStatementDescription(text);
    wrapper.SetStatementDescription(text);
    // The certificate already has this state, so the setter has to notice the equal value and
    // return without cloning.
    wrapper.SetState(GpwCertificateState::kErrors);
    uint32_t zones = 0;
    wrapper.GetZones(zones);
    wrapper.SetZones(zones);
    EXPECT_EQ(wrapper.GetKP2Certificate(), original);
    EXPECT_FALSE(doc.IsModified());

    wrapper.SetStatementDescription(GString("new statement"));
    KP2::Certificate* clone = wrapper.GetKP2Certificate();
    // Stops the test here if no clone was made, because the checks below would otherwise compare
    // the original with itself.
    ASSERT_NE(clone, original);
    EXPECT_EQ(clone->GetSession(), second);
    // The clone takes over index 0 and the count stays at 2, so it replaced the original in the
    // list and was not appended.
    EXPECT_EQ(root->GetCertificates().at(0), clone);
    EXPECT_EQ(root->GetCertificates().size(), 2u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(clone->GetStatementDesc().GetDefaultText(), "new statement");
    // Only the statement was written; the state has to come across with the clone.
    EXPECT_EQ(clone->GetState(), KP2::kStateErrors);
    // The closed session's certificate is as it was.
    EXPECT_EQ(kept->GetStatementDesc().GetDefaultText(), "old statement");
    EXPECT_EQ(kept->GetState(), KP2::kStateErrors);

    // A second change works on the clone in place.
    wrapper.SetState(GpwCertificateState::kSuccess);
    EXPECT_EQ(wrapper.GetKP2Certificate(), clone);
    EXPECT_EQ(clone->GetState(), KP2::kStateSuccess);
}

// Writes every description request and its own destruction to a log, which shows when the registry
// asks a handler and when it lets go of it. The log belongs to the test and has to outlive the
// handlers.
class RecordingHandler : public GpwCertificateTypeHandler {
public:
    RecordingHandler(std::string id, GpwCertificateKind kind, std::vector<std::string>* log)
        : id(std::move(id)), kind(kind), log(log) {}
    ~RecordingHandler() override { log->push_back("delete " + id); }
    void GetCertificateID(GpwCertificateID& record) const override {
        log->push_back("describe " + id);
        record = GpwCertificateID(Buf(id), GBuffer("1.0"), GString("type"), kind);
    }
    std::string id;
    GpwCertificateKind kind;
    std::vector<std::string>* log;
};

// An index names a slot for good. After a, b and c take 0, 1 and 2 and slot 1 is emptied, d gets 3
// and not the free 1. Registering a again empties slot 0 and gives 4. Indices held by callers thus
// never come to mean another type until Clear().
TEST(GpwCertificateTypeRegistryTest, IndicesStayStableOverAddRemoveAndAdd) {
    std::vector<std::string> log;
    // Register() gets the holder by reference: it takes the handler on success and leaves it in
    // place when it refuses.
    auto add = [&log](const char* id, GpwCertificateKind kind, int32_t app) {
        std::unique_ptr<GpwCertificateTypeHandler> holder =
            std::make_unique<RecordingHandler>(id, kind, &log);
        return GpwCertificateTypeRegistry::Register(holder, app);
    };
    // The registry is static and shared by the whole process, so handlers left by earlier code
    // would shift the indices expected below.
    GpwCertificateTypeRegistry::Clear();
    EXPECT_EQ(add("a", GpwCertificateKind::kGeneric, 1), 0);
    EXPECT_EQ(add("b", GpwCertificateKind::kPreflight, 2), 1);
    EXPECT_EQ(add("c", GpwCertificateKind::kGeneric, 3), 2);
    EXPECT_EQ(GpwCertificateTypeRegistry::Unregister(1), 1);
    EXPECT_EQ(GpwCertificateTypeRegistry::GetRecord(1), nullptr);
    EXPECT_EQ(GpwCertificateTypeRegistry::Find(GBuffer("b")), -1);
    EXPECT_EQ(GpwCertificateTypeRegistry::GetApplication(GBuffer("b")), -1);
    EXPECT_EQ(GpwCertificateTypeRegistry::Find(GBuffer("c")), 2);
    EXPECT_EQ(add("d", GpwCertificateKind::kGeneric, 4), 3);
    std::vector<const GpwCertificateID*> records;
    // The list skips the empty slot, so a position in it is not an index: d is at position 2 here
    // but has index 3.
    GpwCertificateTypeRegistry::List(records, true);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Bytes(records[2]->GetTypeId()), "d");

    // The same type id again: the old slot empties, a new index at the end.
    EXPECT_EQ(add("a", GpwCertificateKind::kGeneric, 5), 4);
    EXPECT_EQ(GpwCertificateTypeRegistry::GetRecord(0), nullptr);
    EXPECT_EQ(GpwCertificateTypeRegistry::Find(GBuffer("a")), 4);
    EXPECT_EQ(GpwCertificateTypeRegistry::GetApplication(GBuffer("a")), 5);
    EXPECT_NE(GpwCertificateTypeRegistry::GetHandler(GBuffer("a")), nullptr);
    EXPECT_EQ(GpwCertificateTypeRegistry::GetApplication(GBuffer("never")), -1);

    // Kind 0: not registered, the handler stays with the caller.
    std::unique_ptr<GpwCertificateTypeHandler> holder =
        std::make_unique<RecordingHandler>("other", GpwCertificateKind::kOther, &log);
    EXPECT_EQ(GpwCertificateTypeRegistry::Register(holder, 6), -1);
    EXPECT_NE(holder, nullptr);
    // Destroyed here by the caller, which puts "delete other" in the log ahead of the entries made
    // by Clear().
    holder.reset();
    // An empty or outside index does nothing.
    EXPECT_EQ(GpwCertificateTypeRegistry::Unregister(1), 1);
    EXPECT_EQ(GpwCertificateTypeRegistry::Unregister(99), 99);

    // Has to run before log goes out of scope, because the destructors of the remaining handlers
    // still write to it.
    GpwCertificateTypeRegistry::Clear();
    EXPECT_EQ(GpwCertificateTypeRegistry::GetRecord(2), nullptr);
    // Each handler is described once, when it is registered; Find() and List() work from the
    // stored record. On the repeated registration the new a is described before the old one is
    // deleted. Clear() deletes from the last slot to the first: a at 4, d at 3, c at 2.
    const std::vector<std::string> expected = {"describe a",   "describe b", "describe c", "delete b",
                                               "describe d",   "describe a", "delete a",   "describe other",
                                               "delete other", "delete a",   "delete d",   "delete c"};
    EXPECT_EQ(log, expected);
}

// The version-1 session a legacy certificate reads and writes.
class LegacySession : public GpwSessionCertify1, public GpwLegacyPreflightStore {
public:
    // Serves as both the session and the store, which is why the tests pass the same object twice
    // to the legacy certificate.
    LegacySession(GADoc doc) : GpwSessionCertify1(nullptr, nullptr), doc(doc), dict(doc, kGADirect) {}

    GpwDocState GetDocState() const override { return state; }
    void GetComment(GString&) const override {}
    bool GetStartTime(GDateValue&) const override { return false; }
    bool GetEndTime(GDateValue&) const override { return false; }
    void GetEnvironment(GpwSessionRecord& record) const override { record.Clear(); }
    void GetOperator(GpwContactInfo& info) const override { info = GpwContactInfo(); }
    void GetApplication(GString& text) const override { text = GString("Legacy App 2.0"); }
    const GpwContactInfo* GetJobInfo() const override { return nullptr; }
    const GpwEditLog* GetEditLog() const override { return nullptr; }
    GADict GetSessionDict() const override { return dict; }

    GADoc GetDocument() const override { return doc; }
    void SetDocState(GpwDocState value) override {
        if (value != state) ++changes;
        state = value;
    }
    // Puts the database under the key for its kind; a kind other than the first two goes to
    // SignOffDatabase. A null stream does not remove the key but leaves the name Deleted there, so
    // a reader has to look at the value, not just the key, to tell a removed database from a
    // stored one.
    void SetDatabase(GpwSessionCertify1::DatabaseKind kind, std::unique_ptr<GInStream> stream) override {
        const char* key = kind == kProfileDB        ? "ProfileDB"
                          : kind == kReportDatabase ? "ReportDatabase"
                                                    : "SignOffDatabase";
        if (!stream) {
            dict.Put(key, GAName(doc, GBuffer("Deleted"), kGADirect));
            return;
        }
        const std::string bytes = ReadAll(*stream);
        GArray<GAFilter> none;
        dict.Put(key, GAStream(doc, GADict(doc, kGADirect), Buf(bytes), none, false));
    }
    // Takes the bytes as the name of a new profile instead of parsing a profile file: "Sheetfed"
    // makes a profile of that name. A null stream sets an empty dictionary handle in place of the
    // profile.
    void SetProfile(std::unique_ptr<GInStream> stream) override {
        if (!stream) {
            SetOwnProfile(true, GADict());
            return;
        }
        GmProfile made(doc);
        made.SetName(GString::FromUTF8(ReadAll(*stream).c_str()));
        SetOwnProfile(true, made.GetDict());
    }
    // Reverses SetProfile() by giving the name back as UTF-8. Without a profile name it returns
    // false and leaves bytes as they were.
    bool GetProfileFile(GBuffer& bytes) const override {
        GString name;
        if (!GetProfileName(name)) return false;
        bytes = name.ToBuffer(GEncoding::GetUTF8());
        return true;
    }

    GADoc doc;
    GADict dict;
    GpwDocState state = GpwDocState::kDefault;
    int changes = 0;
};

// Five states share three DocStates, so two of them do not survive a round trip: kWarnings comes
// back as kSuccess, and kInfo comes back as kUnknown because it is stored as kDefault.
TEST_F(GpwCertificateTest, LegacyStateFollowsTheDocStateAndWarningsReadBackAsSuccess) {
    LegacySession session(doc);
    GpwCertificateLegacyPreflight legacy(session, session, host.get());
    struct Case {
        GpwCertificateState set;
        GpwDocState docState;
        GpwCertificateState read;
        const char* description;
    };
    const Case cases[] = {
        {GpwCertificateState::kErrors, GpwDocState::kPreflightErrors, GpwCertificateState::kErrors,
         "Preflighted with errors"},
        // The version-1 format has no warnings: stored as success.
        {GpwCertificateState::kWarnings, GpwDocState::kPreflightSuccess, GpwCertificateState::kSuccess,
         "Preflighted successfully"},
        {GpwCertificateState::kSuccess, GpwDocState::kPreflightSuccess, GpwCertificateState::kSuccess,
         "Preflighted successfully"},
        {GpwCertificateState::kInfo, GpwDocState::kDefault, GpwCertificateState::kUnknown, "Not preflighted"},
        {GpwCertificateState::kUnknown, GpwDocState::kDefault, GpwCertificateState::kUnknown,
         "Not preflighted"},
    };
    for (const Case& c : cases) {
        // The rows run on one certificate, so each also has to overwrite the state left by the row
        // before.
        legacy.SetState(c.set);
        EXPECT_EQ(session.state, c.docState);
        EXPECT_EQ(legacy.GetState(), c.read);
        GString text;
        legacy.GetStateDescription(text);
        EXPECT_EQ(Text(text), c.description);
    }
    // Read over the other DocStates.
    const GpwDocState others[] = {GpwDocState::kRecordedAfterwards, GpwDocState::kUnverified};
    for (GpwDocState state : others) {
        // Set directly in the fake, since no row above leads to these two values through
        // SetState().
        session.state = state;
        EXPECT_EQ(legacy.GetState(), GpwCertificateState::kUnknown);
    }
    GString statement;
    legacy.GetStatementDescription(statement);
    EXPECT_EQ(Text(statement), "Conforms to Preflight Profile (no Preflight Profile set)");
    EXPECT_EQ(Bytes(legacy.GetCertificateID().GetTypeId()), KP2::Constants::kLegacyPreflightTypeId);
    EXPECT_EQ(Text(legacy.GetCertificateID().GetDescription()), "Orvanta Preflight Certificate v1.0");
    // A legacy certificate has no instance id, unlike one in a KP2 session.
    EXPECT_EQ(legacy.GetInstanceID().GetLength(), 0);
}

// The legacy certificate keeps its data in the session under fixed keys, whose names can differ:
// ReportDatabase1 is stored as ProfileDB, while ReportDatabase2 and SignOffDatabase2 only lose
// their digit.
TEST_F(GpwCertificateTest, LegacyDataKeysMapOntoTheSessionDictionary) {
    LegacySession session(doc);
    GpwCertificateLegacyPreflight empty(session, session, host.get());
    // Clearing an empty session must not write anything, not even the name Deleted that the fake
    // stores for a null stream.
    empty.RemoveAllData();
    EXPECT_EQ(session.dict.Has("ProfileDB") || session.dict.Has("ReportDatabase"), false);

    struct Case {
        const char* key;
        const char* dictKey;
    };
    const Case cases[] = {{"ReportDatabase1", "ProfileDB"},
                          {"ReportDatabase2", "ReportDatabase"},
                          {"SignOffDatabase2", "SignOffDatabase"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The dictionary is not cleared between rows, so ReportDatabase2 is stored while
        // ReportDatabase1 is still there. The checks after the loop build on that.
        empty.SetData(GName(c.key), GBuffer("db bytes"), GpwCertificateDataType::kAutomatic);
        EXPECT_TRUE(session.dict.Has(c.dictKey));
        EXPECT_TRUE(empty.HasData(GName(c.key)));
        GBuffer out;
        GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
        empty.GetData(GName(c.key), out, type);
        // A database is reported as a reference whatever its length; in a KP2 certificate these
        // eight bytes would be stored as text.
        EXPECT_EQ(type, GpwCertificateDataType::kReference);
        EXPECT_EQ(Bytes(out), "db bytes");
    }
    // Both databases in one session: kind 2 wins.
    EXPECT_TRUE(empty.HasData(GName("ReportDatabase2")));
    EXPECT_FALSE(empty.HasData(GName("ReportDatabase1")));
    GBuffer out("x");
    GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
    empty.GetData(GName("ReportDatabase1"), out, type);
    // A known key without a value still reports kReference with an empty buffer, while an unknown
    // key sets the type to kAutomatic. The KP2 certificate behaves differently and leaves the type
    // alone for an absent key.
    EXPECT_EQ(type, GpwCertificateDataType::kReference);
    EXPECT_EQ(out.GetLength(), 0);
    empty.GetData(GName("Unknown"), out, type);
    EXPECT_EQ(type, GpwCertificateDataType::kAutomatic);

    empty.SetData(GName("PDFProfile"), GBuffer("Sheetfed"), GpwCertificateDataType::kAutomatic);
    EXPECT_TRUE(empty.HasData(GName("PDFProfile")));
    // A second certificate on the same session sees the profile written through the first, because
    // the data lives in the session.
    GpwCertificateLegacyPreflight named(session, session, host.get());
    GString text;
    named.GetStatementDescription(text);
    EXPECT_EQ(Text(text), "Conforms to Preflight Profile Sheetfed");
    named.GetDataDescription(text);
    EXPECT_EQ(Text(text), "Sheetfed");
    named.GetImplementationDescription(text);
    EXPECT_EQ(Text(text), "Legacy App 2.0");

    named.RemoveAllData();
    EXPECT_FALSE(named.HasData(GName("PDFProfile")));
    EXPECT_FALSE(named.HasData(GName("ReportDatabase2")));
    EXPECT_FALSE(named.HasData(GName("SignOffDatabase2")));
}

// The composite sends keys that the legacy format knows to the legacy part and other keys to the
// KP2 part, while a state goes to both.
TEST_F(GpwCertificateTest, CompositeRoutesLegacyKeysToTheLegacyPart) {
    root->StartSession(false);
    LegacySession session(doc);
    GpwCertificateLegacyPreflight legacy(session, session, host.get());
    GpwCertificateInSession inSession(GenericType(), *host);
    // Both parts are locals declared earlier, so they outlive the composite, which only borrows
    // them.
    GpwCertificateComposite composite(&legacy, &inSession);

    composite.SetData(GName("ReportDatabase2"), GBuffer("report"), GpwCertificateDataType::kAutomatic);
    composite.SetData(GName("Custom"), GBuffer("value"), GpwCertificateDataType::kAutomatic);
    EXPECT_TRUE(session.dict.Has("ReportDatabase"));
    // The legacy key must not be stored a second time in the KP2 certificate.
    EXPECT_EQ(inSession.GetKP2Certificate()->GetData().count("ReportDatabase2"), 0u);
    EXPECT_EQ(inSession.GetKP2Certificate()->GetData().count("Custom"), 1u);

    composite.SetState(GpwCertificateState::kErrors);
    EXPECT_EQ(session.state, GpwDocState::kPreflightErrors);
    EXPECT_EQ(inSession.GetState(), GpwCertificateState::kErrors);
    // The id comes from the KP2 part, since the legacy part has an empty one.
    EXPECT_EQ(Bytes(composite.GetInstanceID()), Bytes(inSession.GetInstanceID()));
    EXPECT_FALSE(composite.IsTouched());

    // The copy carries state, data and descriptions across.
    GpwCertificateInSession copy(GenericType(), *host);
    inSession.SetStatementDescription(GString("statement"));
    // Source first, destination second. The copy starts without data, state or statement of its
    // own, so the values checked below can only come from inSession.
    GpwCopyCertificate(inSession, copy, true);
    GBuffer value;
    GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
    copy.GetData(GName("Custom"), value, type);
    EXPECT_EQ(Bytes(value), "value");
    EXPECT_EQ(copy.GetState(), GpwCertificateState::kErrors);
    GString text;
    copy.GetStatementDescription(text);
    EXPECT_EQ(Text(text), "statement");
}

}  // namespace
