#include <gtest/gtest.h>

#include <stdexcept>

#include "KP2TestSupport.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2User.h"

namespace {

using KP2::Certificate;
using KP2::Root;
using KP2::Session;

class KP2RootTest : public kp2test::ToolkitTest {
protected:
    // Starts, stamps and ends a session; its certificates are added while
    // it is open.
    Session* Closed(Root& root, std::vector<std::unique_ptr<Certificate>> certificates = {}) {
        Session* session = root.StartSession(false);
        session->SetStartByte(100);
        for (auto& certificate : certificates) root.AddCertificate(std::move(certificate));
        root.EndSession();
        return session;
    }
};

TEST_F(KP2RootTest, SessionIdsAreOneAboveTheHighest) {
    Root root;
    EXPECT_EQ(root.StartSession(false)->GetId(), 1);
    root.GetActiveSession()->SetStartByte(0);
    root.EndSession();
    // Ids 1, 2, 7 give 8; removing 8 and starting again gives 8 again.
    Closed(root)->SetId(2);
    Closed(root)->SetId(7);
    Session* eighth = root.StartSession(false);
    EXPECT_EQ(eighth->GetId(), 8);
    root.RemoveSession(eighth, false);
    EXPECT_EQ(root.GetActiveSession(), nullptr);
    EXPECT_EQ(root.StartSession(false)->GetId(), 8);

    Root negative;
    Closed(negative)->SetId(-4);
    EXPECT_EQ(negative.StartSession(false)->GetId(), 1);
}

TEST_F(KP2RootTest, RefusedSessionStepsKeepTheContainerAsItWas) {
    struct Case {
        const char* name;
        int32_t code;
        std::string property;
        std::function<void(Root&)> body;
    };
    const std::vector<Case> cases = {
        {"end without session", KP2::Code::kNoActiveSession, "", [](Root& r) { r.EndSession(); }},
        {"touch without session", KP2::Code::kNoActiveSession, "", [](Root& r) { r.TouchZones({"/All"}); }},
        {"add without session", KP2::Code::kNoActiveSession, "",
         [](Root& r) { r.AddCertificate(kp2test::Complete("a")); }},
        {"second start", KP2::Code::kSessionAlreadyActive, "",
         [](Root& r) {
             r.StartSession(false);
             r.StartSession(false);
         }},
        {"end without start byte", KP2::Code::kPropertyMissing, "start_byte",
         [](Root& r) {
             r.StartSession(false);
             r.EndSession();
         }},
        {"end with negative id", KP2::Code::kPropertyMissing, "session_id",
         [](Root& r) {
             r.StartSession(false)->SetId(-1);
             r.EndSession();
         }},
        {"end with an unregistered class", KP2::Code::kNoCertificateClass, "",
         [](Root& r) {
             r.StartSession(false)->SetStartByte(1);
             auto odd = kp2test::Complete("a");
             odd->SetClassId("NoSuchClass");
             r.AddCertificate(std::move(odd));
             r.EndSession();
         }},
        {"end with an incomplete certificate", KP2::Code::kPropertyMissing, "impl_version",
         [](Root& r) {
             r.StartSession(false)->SetStartByte(1);
             auto partial = kp2test::Complete("a");
             partial->SetImplVersion("");
             r.AddCertificate(std::move(partial));
             r.EndSession();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root root;
        try {
            c.body(root);
            ADD_FAILURE() << "nothing thrown";
        } catch (const KP2::PropertyException& error) {
            EXPECT_EQ(error.GetCode(), c.code);
            EXPECT_EQ(error.GetPropertyName(), c.property);
        } catch (const KP2::Exception& error) {
            EXPECT_EQ(error.GetCode(), c.code);
        }
        // A failed end leaves the session open with no end time.
        if (Session* open = root.GetActiveSession()) {
            EXPECT_FALSE(open->HasEndTime());
        }
    }
}

TEST_F(KP2RootTest, EndKeepsAnEndTimeSetBefore) {
    Root root;
    Session* session = root.StartSession(false);
    session->SetStartByte(5);
    std::tm fixed = KP2::ZeroTime();
    fixed.tm_year = 99;
    fixed.tm_mday = 3;
    session->SetEndTime(fixed);
    root.EndSession();
    EXPECT_TRUE(KP2::EqualTimes(session->GetEndTime(), fixed));
    EXPECT_EQ(root.GetActiveSession(), nullptr);
    EXPECT_EQ(root.GetSessions().back(), session);
}

TEST_F(KP2RootTest, IndexErrorsAreOutOfRange) {
    Root root;
    Closed(root);
    root.StartSession(false)->SetStartByte(1);
    EXPECT_THROW(root.RemoveSessionAt(2, false), std::out_of_range);
    EXPECT_THROW(root.StripSessionAt(2), std::out_of_range);
    EXPECT_THROW(root.InsertCertificate(1, kp2test::Complete("a")), std::out_of_range);
    EXPECT_THROW(root.RemoveCertificateAt(0), std::out_of_range);
    EXPECT_EQ(root.GetSessions().size(), 2u);
    EXPECT_TRUE(root.GetCertificates().empty());
}

TEST_F(KP2RootTest, RemovingSessionsByIndex) {
    struct Case {
        size_t index;
        bool earlier;
        std::vector<int64_t> left;
        bool open;
    };
    const Case cases[] = {
        {0, false, {2}, true}, {1, false, {1}, false}, {1, true, {}, false}, {0, true, {2}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.earlier);
        Root root;
        std::vector<std::unique_ptr<Certificate>> first;
        first.push_back(kp2test::Complete("first"));
        Closed(root, std::move(first));
        root.StartSession(false)->SetStartByte(1);
        root.AddCertificate(kp2test::Complete("second"));
        root.RemoveSessionAt(c.index, c.earlier);
        std::vector<int64_t> ids;
        for (Session* s : root.GetSessions()) ids.push_back(s->GetId());
        EXPECT_EQ(ids, c.left);
        EXPECT_EQ(root.GetActiveSession() != nullptr, c.open);
        // The certificates of removed sessions leave the list.
        EXPECT_EQ(root.GetCertificates().size(), c.left.size());
    }
}

TEST_F(KP2RootTest, UsersAreSharedBetweenSessionsByIdentity) {
    Root root;
    auto alice = std::make_unique<KP2::User>();
    alice->SetName("Alice");
    KP2::User* a = alice.get();
    root.SetActiveUser(std::move(alice));
    Session* first = Closed(root);
    EXPECT_EQ(first->GetUser().get(), a);

    // Another user while a session is open replaces the open session's.
    Session* second = root.StartSession(false);
    second->SetStartByte(2);
    auto bob = std::make_unique<KP2::User>();
    bob->SetName("Bob");
    KP2::User* b = bob.get();
    root.SetActiveUser(std::move(bob));
    EXPECT_EQ(second->GetUser().get(), b);
    // Alice again: the earlier session's record is shared, not copied.
    root.SetActiveUser(a);
    EXPECT_EQ(second->GetUser().get(), a);
    EXPECT_EQ(root.GetUsers(), (std::vector<KP2::User*>{a}));
    // Null detaches the open session's user too.
    root.SetActiveUser(static_cast<KP2::User*>(nullptr));
    EXPECT_EQ(second->GetUser(), nullptr);
    EXPECT_EQ(root.GetUsers(), (std::vector<KP2::User*>{a}));

    // Stripping drops the user and the texts, keeps id, start and zones.
    first->GetZones().insert("/All/PDF");
    first->GetComment().Clear("comment");
    first->SetToolId("tool");
    root.StripSession(first);
    EXPECT_TRUE(first->IsStripped());
    EXPECT_EQ(first->GetUser(), nullptr);
    EXPECT_TRUE(first->GetComment().GetPairs().empty());
    EXPECT_TRUE(first->GetToolId().empty());
    EXPECT_EQ(first->GetStartByte(), 100);
    EXPECT_EQ(first->GetZones().count("/All/PDF"), 1u);
    EXPECT_TRUE(first->HasEndTime());
    EXPECT_TRUE(KP2::IsZeroTime(first->GetEndTime()));
    EXPECT_TRUE(root.GetUsers().empty());
}

TEST_F(KP2RootTest, UserCopiesAreNewUsers) {
    KP2::User user;
    user.SetUserId("u1");
    user.SetName("Name");
    user.GetMessage().Clear("hi");
    KP2::User copy(user);
    EXPECT_TRUE(copy.GetUserId().empty());
    EXPECT_EQ(copy, user);
    copy.GetMessage().SetText("de", "de", "hallo");
    EXPECT_NE(copy, user);
}

TEST_F(KP2RootTest, SessionValidationAndCertificateHolding) {
    Session session;
    EXPECT_EQ(kp2test::CodeOf([&] { session.Validate(); }), KP2::Code::kPropertyMissing);
    session.SetId(0);
    try {
        session.Validate();
        FAIL();
    } catch (const KP2::PropertyException& error) {
        EXPECT_EQ(error.GetPropertyName(), "start_byte");
    }
    std::shared_ptr<Certificate> certificate(kp2test::Complete("a"));
    session.AttachCertificate(certificate);
    session.AttachCertificate(certificate);
    EXPECT_EQ(session.GetCertificates().size(), 1u);
    EXPECT_EQ(certificate->GetSession(), &session);
    session.DetachCertificate(nullptr);
    session.DetachCertificate(certificate.get());
    EXPECT_EQ(certificate->GetSession(), nullptr);
    EXPECT_TRUE(session.GetCertificates().empty());

    // An end time that is not set is now on each call, and stays unset.
    std::tm now = session.GetEndTime();
    EXPECT_FALSE(KP2::IsZeroTime(now));
    EXPECT_FALSE(session.HasEndTime());
}

TEST_F(KP2RootTest, CertificateListFollowsTheSessions) {
    Root root;
    std::vector<std::unique_ptr<Certificate>> made;
    made.push_back(kp2test::Complete("a"));
    made.push_back(kp2test::Complete("b"));
    Closed(root, std::move(made));
    root.StartSession(false)->SetStartByte(1);
    root.InsertCertificate(0, kp2test::Complete("c"));
    auto types = [&root] {
        std::vector<std::string> out;
        for (Certificate* c : root.GetCertificates()) out.push_back(c->GetTypeId());
        return out;
    };
    EXPECT_EQ(types(), (std::vector<std::string>{"c", "a", "b"}));

    std::vector<Certificate*> reversed = root.GetCertificates();
    std::reverse(reversed.begin(), reversed.end());
    root.SortCertificates(reversed);
    EXPECT_EQ(types(), (std::vector<std::string>{"b", "a", "c"}));
    // Sorting needs every certificate once, and only those.
    std::vector<Certificate*> missing(reversed.begin(), reversed.end() - 1);
    EXPECT_EQ(kp2test::CodeOf([&] { root.SortCertificates(missing); }), KP2::Code::kSortNeedsAll);
    auto stranger = kp2test::Complete("x");
    std::vector<Certificate*> foreign = {reversed[0], reversed[1], stranger.get()};
    EXPECT_EQ(kp2test::CodeOf([&] { root.SortCertificates(foreign); }), KP2::Code::kSortNeedsAll);
    EXPECT_EQ(types(), (std::vector<std::string>{"b", "a", "c"}));

    root.RemoveCertificateAt(1);
    EXPECT_EQ(types(), (std::vector<std::string>{"b", "c"}));
    root.RemoveCertificate(root.GetCertificates()[0]);
    EXPECT_EQ(types(), (std::vector<std::string>{"c"}));
}

// Changes made on a session directly, between the container's own adds,
// show in the list as if it were gathered anew each time.
TEST_F(KP2RootTest, CertificateListFollowsChangesMadeOnTheSessions) {
    Root root;
    std::vector<std::unique_ptr<Certificate>> made;
    made.push_back(kp2test::Complete("a"));
    made.push_back(kp2test::Complete("b"));
    Session* first = Closed(root, std::move(made));
    Session* open = root.StartSession(false);
    open->SetStartByte(1);
    auto types = [&root] {
        std::string out;
        for (Certificate* c : root.GetCertificates()) out += c->GetTypeId();
        return out;
    };
    auto find = [&root](const std::string& type) {
        for (Certificate* c : root.GetCertificates())
            if (c->GetTypeId() == type) return c;
        return static_cast<Certificate*>(nullptr);
    };
    root.AddCertificate(kp2test::Complete("c"));
    EXPECT_EQ(types(), "abc");
    first->DetachCertificate(find("b"));
    EXPECT_EQ(types(), "ac");
    root.AddCertificate(kp2test::Complete("d"));
    EXPECT_EQ(types(), "acd");
    // Attached on a session: it joins at the end.
    std::shared_ptr<Certificate> e(kp2test::Complete("e"));
    first->AttachCertificate(e);
    EXPECT_EQ(types(), "acde");
    root.InsertCertificate(1, kp2test::Complete("f"));
    EXPECT_EQ(types(), "afcde");
    // Moved from one session to another, it keeps its place.
    std::shared_ptr<Certificate> c = open->FindCertificate(find("c"));
    open->DetachCertificate(c.get());
    first->AttachCertificate(c);
    root.AddCertificate(kp2test::Complete("g"));
    EXPECT_EQ(types(), "afcdeg");
    root.RemoveCertificate(find("d"));
    root.AddCertificate(kp2test::Complete("h"));
    EXPECT_EQ(types(), "afcegh");
    // The certificates of a removed session go; a new session's adds follow.
    root.RemoveSessionAt(0, false);
    EXPECT_EQ(types(), "fgh");
    root.EndSession();
    root.StartSession(false)->SetStartByte(2);
    root.AddCertificate(kp2test::Complete("i"));
    EXPECT_EQ(types(), "fghi");
    root.Clear();
    EXPECT_EQ(types(), "");
}

TEST_F(KP2RootTest, TouchZonesInvalidatesWhatEarlierSessionsStated) {
    struct Case {
        std::set<std::string> zones;
        bool touched;
        // A second touch of "/All/PDF/PageProperties/PageBoxes".
        bool second;
    };
    // Touching "/All/PDF/Metadata/XMP", as the certificate's zones.
    const Case cases[] = {
        {{"/All"}, true, false},
        {{"/All/PDF/Metadata"}, true, false},
        {{"/All/PDF/Metadata/XMP/Deeper"}, true, false},
        {{"/All/PDF/PageProperties"}, false, true},
        {{"/All/PDF/Meta"}, true, false},  // a character prefix, not a segment
        {{}, false, false},
        {{""}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.zones.empty() ? "(none)" : *c.zones.begin()));
        Root root;
        std::vector<std::unique_ptr<Certificate>> made;
        made.push_back(kp2test::Complete("old", c.zones));
        Closed(root, std::move(made));
        root.StartSession(false)->SetStartByte(1);
        auto mine = kp2test::Complete("mine", {"/All/PDF/Metadata"});
        mine->SetState(KP2::kStateSuccess);
        Certificate* open = mine.get();
        root.AddCertificate(std::move(mine));
        EXPECT_TRUE(root.TouchZones({"/All/PDF/Metadata/XMP"}));  // the open one resets
        EXPECT_EQ(open->GetState(), KP2::kStateUnknown);
        Certificate* old = root.GetCertificates()[0];
        EXPECT_EQ(old->IsTouched(), c.touched);
        // Touched once is not counted again.
        open->SetState(KP2::kStateSuccess);
        EXPECT_EQ(root.TouchZones({"/All/PDF/PageProperties/PageBoxes"}), c.second);
        EXPECT_EQ(open->GetState(), KP2::kStateSuccess);
    }
    Root root;
    root.StartSession(false)->SetStartByte(1);
    EXPECT_FALSE(root.TouchZones({}));
    EXPECT_TRUE(root.GetActiveSession()->GetZones().empty());
}

TEST_F(KP2RootTest, ZoneOverlapTable) {
    struct Case {
        const char* a;
        const char* b;
        bool overlap;
    };
    const Case cases[] = {
        {"/All", "/All/PDF", true},
        {"/All/Pages", "/All/PagesX", true},
        {"/All/PDF/Metadata", "/All/PDF/PageProperties", false},
        {"", "/All", true},
        {"/All/PDF", "", true},
        {"/All/PDF", "/All/PDF", true},
        {"/B", "/A", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KP2::ZonesOverlap(std::string(c.a), std::string(c.b)), c.overlap) << c.a << " " << c.b;
        EXPECT_EQ(KP2::ZonesOverlap(std::set<std::string>{c.a}, std::set<std::string>{c.b}), c.overlap);
        EXPECT_EQ(KP2::ZonesOverlap(std::set<std::string>{c.b}, std::set<std::string>{c.a}), c.overlap);
    }
    // Sets: one pair is enough; an empty set overlaps nothing.
    EXPECT_TRUE(
        KP2::ZonesOverlap(std::set<std::string>{"/A/x", "/B"}, std::set<std::string>{"/C", "/A/x/y"}));
    EXPECT_TRUE(KP2::ZonesOverlap(std::set<std::string>{"/A", "/Ab", "/Ac"}, std::set<std::string>{"/Ab/q"}));
    EXPECT_TRUE(KP2::ZonesOverlap(std::set<std::string>{"/Ab", "/Ac"}, std::set<std::string>{"/A", "/B"}));
    EXPECT_FALSE(
        KP2::ZonesOverlap(std::set<std::string>{"/Ab/x", "/Ac"}, std::set<std::string>{"/Ab/y", "/Ad"}));
    EXPECT_FALSE(KP2::ZonesOverlap(std::set<std::string>{}, std::set<std::string>{"/All"}));
}

TEST_F(KP2RootTest, GenericCertificateDefaultsAndTouch) {
    KP2::GenericCertificate certificate;
    EXPECT_EQ(certificate.GetClassVersion(), "1");
    EXPECT_EQ(certificate.GetState(), KP2::kStateUnknown);
    EXPECT_EQ(certificate.GetZones(), (std::set<std::string>{"/All"}));
    EXPECT_FALSE(KP2::IsZeroTime(certificate.GetTime()));
    certificate.GetZones() = {"/All/PDF/PageProperties"};
    EXPECT_TRUE(certificate.Touch({"/All/PDF/PageProperties/PageContent"}));
    EXPECT_FALSE(certificate.Touch({"/All/PDF/PageProperties/PageContent"}));
    EXPECT_TRUE(certificate.IsTouched());
    certificate.SetState(KP2::kStateSuccess);
    EXPECT_FALSE(certificate.IsTouched());
    std::unique_ptr<Certificate> clone = certificate.Clone();
    EXPECT_EQ(clone->GetArrayIndex(), -1);
    EXPECT_EQ(clone->GetSession(), nullptr);
    EXPECT_EQ(clone->GetState(), KP2::kStateSuccess);
}

TEST_F(KP2RootTest, ClassRegistry) {
    KP2::CertificateClassRegistry& registry = KP2::Toolkit::GetCertificateClassRegistry();
    EXPECT_TRUE(registry.Contains(""));
    EXPECT_TRUE(registry.Contains("Preflight"));
    EXPECT_FALSE(registry.Contains("Other"));
    EXPECT_EQ(registry.Find("Other").GetClassId(), "");
    EXPECT_EQ(registry.Find("Preflight").NewCertificate()->GetClassId(), "Preflight");

    // The check order of the generic class.
    struct Case {
        std::function<void(KP2::GenericCertificate&)> breakIt;
        const char* name;
    };
    const Case cases[] = {
        {[](KP2::GenericCertificate& c) { c.SetTypeId(""); }, "type_id"},
        {[](KP2::GenericCertificate& c) { c.SetTypeVersion(""); }, "type_version"},
        {[](KP2::GenericCertificate& c) {
             c.GetTypeDesc().GetPairs() = {{"x-default", ""}};
         },
         "type_desc"},
        {[](KP2::GenericCertificate& c) { c.SetImplId(""); }, "impl_id"},
        {[](KP2::GenericCertificate& c) { c.SetImplVersion(""); }, "impl_version"},
        {[](KP2::GenericCertificate& c) { c.SetSession(nullptr); }, "session_id_ref"},
        {[](KP2::GenericCertificate& c) { c.GetStatementDesc() = KP2::AltText(); }, "statement_desc"},
        {[](KP2::GenericCertificate& c) {
             c.SetTypeVersion("");
             c.SetImplId("");
         },
         "type_version"},
    };
    Session holder;
    for (const Case& c : cases) {
        auto certificate = kp2test::Complete("t");
        certificate->SetSession(&holder);
        c.breakIt(*certificate);
        try {
            registry.Find("").Validate(*certificate);
            ADD_FAILURE() << c.name;
        } catch (const KP2::PropertyException& error) {
            EXPECT_EQ(error.GetCode(), KP2::Code::kPropertyMissing);
            EXPECT_EQ(error.GetPropertyName(), c.name);
        }
        certificate->SetSession(nullptr);
    }
    auto whole = kp2test::Complete("t");
    whole->SetSession(&holder);
    EXPECT_NO_THROW(registry.Find("").Validate(*whole));
    whole->SetSession(nullptr);
}

TEST_F(KP2RootTest, ClearKeepsUserAndStore) {
    Root root(std::make_unique<kp2test::MemoryStore>());
    auto user = std::make_unique<KP2::User>();
    KP2::User* kept = user.get();
    root.SetActiveUser(std::move(user));
    Closed(root);
    root.StartSession(false)->SetStartByte(3);
    root.AddCertificate(kp2test::Complete("a"));
    root.Clear();
    EXPECT_TRUE(root.GetSessions().empty());
    EXPECT_TRUE(root.GetCertificates().empty());
    EXPECT_EQ(root.GetActiveSession(), nullptr);
    EXPECT_EQ(root.GetActiveUser(), kept);
    EXPECT_NO_THROW(root.GetDataReaderWriter().GetKeys());
    Root plain;
    EXPECT_EQ(kp2test::CodeOf([&] { plain.GetDataReaderWriter().GetKeys(); }), KP2::Code::kNoPrivateData);
}

}  // namespace
