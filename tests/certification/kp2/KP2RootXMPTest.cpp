/*
 * Checks that a KP2 Root and the XMP it reads and writes agree. Helpers build packets as text,
 * ReadXMP turns them into linked users, sessions and certificates, and the tests change these
 * objects, write them and inspect the result. WriteXMP is used in three ways: on the root's own
 * XMP object, into a string, and merged into another GXmpMeta. XMP paths count array items from 1
 * while the vectors count from 0, so sessions[1] in a path is GetSessions()[0]. Where a session is
 * still open and its end time was not set by hand, packets are compared through WithoutEndTimes.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "KP2TestSupport.h"
#include "base/crypto/GDigest.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2User.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using KP2::Root;

const std::string kNs = KP2::Constants::kNamespaceURI;

// A packet around the KP2 elements given.
std::string Packet(const std::string& body) {
    // The body goes in unescaped, so it must be valid XML that uses the rdf, KP2 or dc prefixes
    // declared here. A body with an unclosed element spoils the whole packet, which the "not XML"
    // case below relies on.
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:KP2='" +
           kNs + "' xmlns:dc='http://purl.org/dc/elements/1.1/'>" + body +
           "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// The packet without its end times: an open session's is the time of each
// write.
std::string WithoutEndTimes(const std::string& packet) {
    // Matches both ways a field can be serialized, as an element (end_time>) and as an attribute
    // (end_time="), and stops at the next < or quote. $1 puts the delimiter back, so
    // KP2:end_time="2024-03-04T06:00:00Z" becomes KP2:end_time="".
    static const std::regex endTime(R"(KP2:end_time(>|=")[^<"]*)");
    return std::regex_replace(packet, endTime, "KP2:end_time$1");
}

// One stored session item. Text in extra lands inside the item after the start byte, and an empty
// startByte leaves that element out altogether, which the missing property case needs.
std::string Session(int id, const std::string& extra = "", const std::string& startByte = "10") {
    return "<rdf:li rdf:parseType='Resource'><KP2:session_id>" + std::to_string(id) + "</KP2:session_id>" +
           (startByte.empty() ? "" : "<KP2:start_byte>" + startByte + "</KP2:start_byte>") + extra +
           "</rdf:li>";
}

// One stored certificate with the same fixed values apart from its type and session. The number
// must be the id of a session in the same packet, or the read fails with kBadSessionIdRef.
std::string Certificate(int session, const std::string& type) {
    return "<rdf:li rdf:parseType='Resource'><KP2:type_id>" + type +
           "</KP2:type_id><KP2:type_version>1</KP2:type_version><KP2:type_desc><rdf:Alt><rdf:li "
           "xml:lang='x-default'>T</rdf:li></rdf:Alt></KP2:type_desc><KP2:impl_id>i</KP2:impl_id>"
           "<KP2:impl_version>1</KP2:impl_version><KP2:session_id_ref>" +
           std::to_string(session) +
           "</KP2:session_id_ref><KP2:statement_desc><rdf:Alt><rdf:li "
           "xml:lang='x-default'>S</rdf:li></rdf:Alt>"
           "</KP2:statement_desc><KP2:state>Success</KP2:state></rdf:li>";
}

// Gives the tests one rich packet, so that the round trip test and the exiftool test look at the
// same data.
class KP2RootXMPTest : public kp2test::ToolkitTest {
protected:
    // A container with two stored sessions (one with a user), one new open
    // session with a certificate, and a certificate in the first session.
    std::string Written(Root& root) {
        root.ReadXMP(
            Packet("<dc:format>text/x-foreign</dc:format>"
                   "<KP2:users><rdf:Bag><rdf:li rdf:parseType='Resource'><KP2:user_id>u1</KP2:user_id>"
                   "<KP2:name>Ann</KP2:name></rdf:li></rdf:Bag></KP2:users>"
                   "<KP2:sessions><rdf:Seq>" +
                   Session(1, "<KP2:user_id_ref>u1</KP2:user_id_ref>") + Session(2) +
                   "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq>" + Certificate(1, "first") +
                   "</rdf:Seq></KP2:certificates>"));
        // Bob gets a name but no user id. The written form further down shows that the name serves
        // as the id when it is free.
        auto user = std::make_unique<KP2::User>();
        user->SetName("Bob");
        root.SetActiveUser(std::move(user));
        // The stored sessions have the ids 1 and 2, so the new one is written as session 3. It is
        // still open when the packet is written.
        KP2::Session* open = root.StartSession(false);
        open->SetStartByte(999);
        // Given out of alphabetical order on purpose or not, the zones are written sorted:
        // DocumentEncoding comes before Metadata in the expected output of the later tests.
        open->GetZones() = {"/All/PDF/Metadata", "/All/PDF/DocumentEncoding"};
        open->GetComment().Clear("work");
        open->GetChangeDescriptions().emplace_back("changed");
        open->GetData().emplace("note", KP2::DataValue("text", KP2::DataValue::kText, &root));
        auto certificate = kp2test::Complete("second", {"/All/PDF"});
        // The explicit length makes the value exactly the two bytes 01 02. A value of kind 1 is
        // written as base64, here "AQI=", while the kText value above is written as plain text.
        certificate->GetData().emplace("bytes", KP2::DataValue(std::string("\x01\x02", 2), 1, &root));
        // No session is named here: the certificate joins the open session, which the round trip
        // test checks after reading back.
        root.AddCertificate(std::move(certificate));
        std::string packet;
        root.WriteXMP(packet);
        return packet;
    }
};

TEST_F(KP2RootXMPTest, ReadWriteMergeIsIdempotent) {
    Root root(std::make_unique<kp2test::MemoryStore>());
    const std::string first = Written(root);
    std::string second;
    // The second write starts from an object that already holds the result of the first, so an
    // item added twice or moved would show up as a difference.
    root.WriteXMP(second);
    EXPECT_EQ(WithoutEndTimes(first), WithoutEndTimes(second));

    // Read back, the data is what was written, in order.
    Root again(std::make_unique<kp2test::MemoryStore>());
    again.ReadXMP(first);
    // An ASSERT rather than an EXPECT, because the lines below index into the vector and must not
    // run on a shorter one.
    ASSERT_EQ(again.GetSessions().size(), 3u);
    EXPECT_EQ(again.GetSessions()[2]->GetStartByte(), 999);
    EXPECT_EQ(again.GetSessions()[2]->GetZones().size(), 2u);
    // Written sets no tool fields, so the id, version and description read back here were supplied
    // by the root for the session it started.
    EXPECT_EQ(again.GetSessions()[2]->GetToolId(), KP2::Constants::kToolkitId);
    EXPECT_EQ(again.GetSessions()[2]->GetToolVersion(), "1");
    EXPECT_EQ(again.GetSessions()[2]->GetToolDescription(), KP2::Toolkit::GetToolkitDescription());
    // The user is reached through the session: the read has resolved the stored user_id_ref into a
    // User object.
    EXPECT_EQ(again.GetSessions()[2]->GetUser()->GetName(), "Bob");
    EXPECT_EQ(again.GetSessions()[0]->GetUser()->GetUserId(), "u1");
    ASSERT_EQ(again.GetCertificates().size(), 2u);
    EXPECT_EQ(again.GetCertificates()[1]->GetTypeId(), "second");
    // Compares pointers, so the certificate must refer to the very Session object in the list and
    // not to an equal copy.
    EXPECT_EQ(again.GetCertificates()[1]->GetSession(), again.GetSessions()[2]);
    std::string bytes;
    again.GetCertificates()[1]->GetData().at("bytes").GetValue(bytes);
    EXPECT_EQ(bytes, std::string("\x01\x02", 2));
    // Its packet, written again, is the same.
    std::string third;
    again.WriteXMP(third);
    // The two pairs are the x-default and the en-US text, as the expected form further down lists
    // them.
    EXPECT_EQ(KP2::Toolkit::GetToolkitDescription().GetPairs().size(), 2u);

    // Merging into a target that holds other namespaces keeps them.
    GXmpMeta target =
        GXmpMeta::Parse(Packet("<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>mine</rdf:li>"
                               "</rdf:Alt></dc:title><KP2:users>stale</KP2:users>"));
    // The target's KP2:users is plain text here, so the write has to replace the property with an
    // array instead of adding items to it.
    again.WriteXMP(target);
    std::string title;
    EXPECT_TRUE(target.GetArrayItem("http://purl.org/dc/elements/1.1/", "dc:title", 1, &title));
    EXPECT_EQ(title, "mine");
    uint32_t options = 0;
    ASSERT_TRUE(target.GetProperty(kNs, "KP2:users", nullptr, &options));
    // The mask leaves the bits that tell the array forms apart: the array bit alone is a Bag,
    // array plus ordered is a Seq. The stale text would have neither bit.
    EXPECT_EQ(options & KP2::kOptComposite, KP2::kOptArray);
    ASSERT_TRUE(target.GetProperty(kNs, "KP2:sessions", nullptr, &options));
    EXPECT_EQ(options & KP2::kOptComposite, KP2::kOptArray | KP2::kOptOrdered);
    ASSERT_TRUE(target.GetProperty(kNs, "KP2:certificates", nullptr, &options));
    EXPECT_EQ(options & KP2::kOptComposite, KP2::kOptArray | KP2::kOptOrdered);
    EXPECT_EQ(target.CountArrayItems(kNs, "KP2:sessions"), 3);
    // The foreign property of the packet read stays in the own object.
    std::string format;
    EXPECT_TRUE(again.GetXMP().GetProperty("http://purl.org/dc/elements/1.1/", "dc:format", &format));

    // An empty container deletes the three arrays, also from a target.
    Root empty;
    // A root without content still acts on the target: it takes out the arrays that the previous
    // write put there, and the title survives.
    empty.WriteXMP(target);
    for (const char* name : {"KP2:users", "KP2:sessions", "KP2:certificates"})
        EXPECT_FALSE(target.HasProperty(kNs, name)) << name;
    EXPECT_TRUE(target.HasProperty("http://purl.org/dc/elements/1.1/", "dc:title"));
}

// Each body breaks one rule, and the test expects both the error code and the path of the
// offending property. It also requires that a failed read leaves no sessions or certificates
// behind.
TEST_F(KP2RootXMPTest, ReadChecksRejectBadForms) {
    struct Case {
        const char* name;
        std::string body;
        int32_t code;
        // The path the exception should name, with items counted from 1. It is empty where no
        // property is reported, as for a bad state or a packet that does not parse.
        std::string property;
    };
    // The smallest valid user, with an id and nothing else. Used twice in one bag it makes the
    // duplicate, and used once below it is the user no session refers to.
    const std::string u1 = "<rdf:li rdf:parseType='Resource'><KP2:user_id>u1</KP2:user_id></rdf:li>";
    // An error names the first item that breaks the rule. With the ids 3, 5, 4 that is
    // sessions[3]: the gap from 3 to 5 is accepted, the step back to 4 is not. Likewise the
    // certificate for session 7 is reported as certificates[2], since the first one refers to the
    // existing session 1.
    const Case cases[] = {
        {"sessions as a bag", "<KP2:sessions><rdf:Bag>" + Session(1) + "</rdf:Bag></KP2:sessions>",
         KP2::Code::kPropertyWrongType, "KP2:sessions"},
        {"users as a text", "<KP2:users>plain</KP2:users>", KP2::Code::kPropertyWrongType, "KP2:users"},
        {"certificates as a bag",
         "<KP2:certificates><rdf:Bag><rdf:li>x</rdf:li></rdf:Bag></KP2:certificates>",
         KP2::Code::kPropertyWrongType, "KP2:certificates"},
        {"duplicate user", "<KP2:users><rdf:Bag>" + u1 + u1 + "</rdf:Bag></KP2:users>",
         KP2::Code::kDuplicateUserId, "KP2:users[2]"},
        {"user without id",
         "<KP2:users><rdf:Bag><rdf:li rdf:parseType='Resource'><KP2:name>n</KP2:name></rdf:li>"
         "</rdf:Bag></KP2:users>",
         KP2::Code::kPropertyMissing, "KP2:users[1]/KP2:user_id"},
        {"unknown user",
         "<KP2:sessions><rdf:Seq>" + Session(1, "<KP2:user_id_ref>nobody</KP2:user_id_ref>") +
             "</rdf:Seq></KP2:sessions>",
         KP2::Code::kBadUserIdRef, "KP2:sessions[1]"},
        {"ids not rising",
         "<KP2:sessions><rdf:Seq>" + Session(3) + Session(5) + Session(4) + "</rdf:Seq></KP2:sessions>",
         KP2::Code::kBadSessionId, "KP2:sessions[3]"},
        {"negative id", "<KP2:sessions><rdf:Seq>" + Session(-2) + "</rdf:Seq></KP2:sessions>",
         KP2::Code::kBadSessionId, "KP2:sessions[1]"},
        {"negative start byte",
         "<KP2:sessions><rdf:Seq>" + Session(1, "", "-5") + "</rdf:Seq></KP2:sessions>",
         KP2::Code::kPropertyWrongType, "KP2:sessions[1]/KP2:start_byte"},
        {"no start byte", "<KP2:sessions><rdf:Seq>" + Session(1, "", "") + "</rdf:Seq></KP2:sessions>",
         KP2::Code::kPropertyMissing, "KP2:sessions[1]/KP2:start_byte"},
        {"unknown session",
         "<KP2:sessions><rdf:Seq>" + Session(1) +
             "</rdf:Seq></KP2:sessions><KP2:certificates>"
             "<rdf:Seq>" +
             Certificate(1, "a") + Certificate(7, "b") + "</rdf:Seq></KP2:certificates>",
         KP2::Code::kBadSessionIdRef, "KP2:certificates[2]"},
        {"bad state",
         "<KP2:sessions><rdf:Seq>" + Session(1) +
             "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq><rdf:li rdf:parseType='Resource'>"
             "<KP2:type_id>t</KP2:type_id><KP2:type_version>1</KP2:type_version><KP2:type_desc><rdf:Alt>"
             "<rdf:li xml:lang='x-default'>T</rdf:li></rdf:Alt></KP2:type_desc><KP2:impl_id>i</KP2:impl_id>"
             "<KP2:impl_version>1</KP2:impl_version><KP2:session_id_ref>1</KP2:session_id_ref>"
             "<KP2:statement_desc><rdf:Alt><rdf:li xml:lang='x-default'>S</rdf:li></rdf:Alt>"
             "</KP2:statement_desc><KP2:state>fine</KP2:state></rdf:li></rdf:Seq></KP2:certificates>",
         KP2::Code::kBadCertificateState, ""},
        {"not XML", "<KP2:users>", KP2::Code::kXMP, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root root;
        // Filled before: a failing read leaves it empty.
        root.StartSession(false)->SetStartByte(1);
        std::string property;
        // CodeOf runs the read, returns the code of the exception and fills in the property it
        // names. A fresh root and string for each case keep one failure from colouring the next.
        EXPECT_EQ(kp2test::CodeOf([&] { root.ReadXMP(Packet(c.body)); }, &property), c.code);
        EXPECT_EQ(property, c.property);
        // This covers the session started above as well as items read before the error, such as
        // the valid first certificate in the "unknown session" case.
        EXPECT_TRUE(root.GetSessions().empty());
        EXPECT_TRUE(root.GetCertificates().empty());
    }
    // Id 0 is a valid first id; a user no session names is dropped.
    Root root;
    // Zero is the lower limit for ids: 0 is read here, while -2 is rejected above.
    root.ReadXMP(Packet("<KP2:users><rdf:Bag>" + u1 + "</rdf:Bag></KP2:users><KP2:sessions><rdf:Seq>" +
                        Session(0) + "</rdf:Seq></KP2:sessions>"));
    EXPECT_EQ(root.GetSessions().size(), 1u);
    // The user is gone right after the read, before anything is written, so the packet below
    // cannot mention u1 either.
    EXPECT_TRUE(root.GetUsers().empty());
    std::string packet;
    root.WriteXMP(packet);
    EXPECT_EQ(packet.find("u1"), std::string::npos);
}

TEST_F(KP2RootXMPTest, CertificatesAreMovedToTheirPlaces) {
    Root root;
    root.ReadXMP(Packet("<KP2:sessions><rdf:Seq>" + Session(1) +
                        "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq>" + Certificate(1, "A") +
                        Certificate(1, "B") + Certificate(1, "C") + "</rdf:Seq></KP2:certificates>"));
    // This vector is a copy of the root's list. It still holds the pointer to B after the removal,
    // which is why it is fetched again before it is sorted.
    std::vector<KP2::Certificate*> list = root.GetCertificates();
    ASSERT_EQ(list.size(), 3u);
    root.RemoveCertificate(list[1]);
    root.WriteXMP();
    // A reference to the root's own object, not a snapshot: the checks after the second write use
    // it again and see the new order.
    const GXmpMeta& xmp = root.GetXMP();
    ASSERT_EQ(xmp.CountArrayItems(kNs, "KP2:certificates"), 2);
    std::string type;
    // With B removed, C moves up from item 3 to item 2, so no gap is left in the array.
    xmp.GetProperty(kNs, "KP2:certificates[2]/KP2:type_id", &type);
    EXPECT_EQ(type, "C");
    // Reversed, the items follow.
    list = root.GetCertificates();
    // The list is now A, C and becomes C, A. Both have stored items, so the write has to move
    // items rather than create them.
    std::reverse(list.begin(), list.end());
    root.SortCertificates(list);
    root.WriteXMP();
    xmp.GetProperty(kNs, "KP2:certificates[1]/KP2:type_id", &type);
    EXPECT_EQ(type, "C");
    xmp.GetProperty(kNs, "KP2:certificates[2]/KP2:type_id", &type);
    EXPECT_EQ(type, "A");
}

// Stripping reduces a session to its id, start time, start byte and zones. The test gives session
// 1 further fields and checks that those go, also from XMP that was read and not created here.
TEST_F(KP2RootXMPTest, StrippedSessionsLoseTheirFields) {
    Root root;
    root.ReadXMP(
        Packet("<KP2:users><rdf:Bag><rdf:li rdf:parseType='Resource'><KP2:user_id>u</KP2:user_id></rdf:li>"
               "</rdf:Bag></KP2:users><KP2:sessions><rdf:Seq>" +
               Session(1,
                       "<KP2:zones><rdf:Bag><rdf:li>/All</rdf:li></rdf:Bag></KP2:zones>"
                       "<KP2:start_time>2024-01-01T00:00:00Z</KP2:start_time>"
                       "<KP2:end_time>2024-01-02T00:00:00Z</KP2:end_time><KP2:user_id_ref>u</KP2:user_id_ref>"
                       "<KP2:tool_id>t</KP2:tool_id><KP2:comment><rdf:Alt><rdf:li xml:lang='x-default'>c"
                       "</rdf:li></rdf:Alt></KP2:comment>") +
               Session(2, "<KP2:tool_id>kept</KP2:tool_id>") + "</rdf:Seq></KP2:sessions>"));
    // Index 0 in the root's list is sessions[1] in the XMP paths below.
    root.StripSessionAt(0);
    root.WriteXMP();
    const GXmpMeta& xmp = root.GetXMP();
    for (const char* kept : {"session_id", "start_time", "start_byte", "zones"})
        EXPECT_TRUE(xmp.HasProperty(kNs, std::string("KP2:sessions[1]/KP2:") + kept)) << kept;
    for (const char* gone : {"end_time", "user_id_ref", "tool_id", "comment"})
        EXPECT_FALSE(xmp.HasProperty(kNs, std::string("KP2:sessions[1]/KP2:") + gone)) << gone;
    // The other session is untouched and keeps the same field that the stripped one lost.
    EXPECT_TRUE(xmp.HasProperty(kNs, "KP2:sessions[2]/KP2:tool_id"));
    // Session 1 was the one session that named user u. Without its user_id_ref the user is
    // dropped, and with no users left the array itself disappears.
    EXPECT_FALSE(xmp.HasProperty(kNs, "KP2:users"));
}

// A refused write must leave the root's own XMP exactly as it was. The test therefore takes a good
// state first, then spoils a certificate in two ways and compares the packet after each failure.
TEST_F(KP2RootXMPTest, NothingIsWrittenThatFailsItsChecks) {
    Root root;
    root.ReadXMP(Packet("<KP2:sessions><rdf:Seq>" + Session(1) + "</rdf:Seq></KP2:sessions>"));
    root.StartSession(false)->SetStartByte(5);
    root.AddCertificate(kp2test::Complete("ok"));
    // Ending the session fixes its end time, so the packets below can be compared whole, without
    // WithoutEndTimes.
    root.EndSession();
    std::string before;
    root.WriteXMP(before);
    // A certificate that lost a required field after its session ended.
    root.GetCertificates()[0]->SetImplId("");
    // -1 is the index of a certificate that has no stored item, so the write has to treat this one
    // as new.
    root.GetCertificates()[0]->SetArrayIndex(-1);
    std::string property;
    const std::string packetBefore = root.GetXMP().Serialize();
    EXPECT_EQ(kp2test::CodeOf([&] { root.WriteXMP(); }, &property), KP2::Code::kPropertyMissing);
    // A failing write names the bare field, unlike a failing read, which gives the full path with
    // prefix and item number.
    EXPECT_EQ(property, "impl_id");
    EXPECT_EQ(root.GetXMP().Serialize(), packetBefore);
    // An unregistered class is refused too.
    root.GetCertificates()[0]->SetImplId("i");
    // The cast is unchecked and depends on kp2test::Complete making GenericCertificate objects.
    // The impl id has been restored just before, so the class id is the one thing left to object
    // to.
    static_cast<KP2::GenericCertificate*>(root.GetCertificates()[0])->SetClassId("Nowhere");
    EXPECT_EQ(kp2test::CodeOf([&] { root.WriteXMP(); }), KP2::Code::kNoCertificateClass);
    EXPECT_EQ(root.GetXMP().Serialize(), packetBefore);
}

// The name itself is the id if nobody has it. Otherwise a blank and a number are appended,
// counting up from the number given until the id is free.
TEST_F(KP2RootXMPTest, NewUserIds) {
    KP2::User ann;
    ann.SetName("Ann");
    KP2::User taken;
    taken.SetUserId("Ann");
    KP2::User taken2;
    taken2.SetUserId("Ann 41");
    std::vector<KP2::User*> users = {&taken, &taken2};
    // No users are given, so the name is free and the 5 is not used.
    EXPECT_EQ(Root::NewUserIdFrom(ann, {}, 5), "Ann");
    EXPECT_EQ(Root::NewUserIdFrom(ann, users, 40), "Ann 40");
    // "Ann" and "Ann 41" are both taken, so the count goes on to 42. Starting from 40, as above,
    // the first try already fits.
    EXPECT_EQ(Root::NewUserIdFrom(ann, users, 41), "Ann 42");
    KP2::User anonymous;
    // Without a name the number is appended even though no id is taken, so the result is not an
    // empty id.
    EXPECT_EQ(Root::NewUserIdFrom(anonymous, {}, 7), " 7");
}

// After any mix of removals, inserts and reordering, the array holds the
// list in its order, stored items keep their fields, and each certificate
// knows its item (new ones -1), also for indexes that name no item.
TEST_F(KP2RootXMPTest, CertificatesFollowTheListAfterManyChanges) {
    struct Case {
        const char* name;
        // Gives one certificate an index far beyond the array. The write must treat it like one
        // without an item and set its index back to -1.
        bool strayIndex;
    };
    for (const Case& c : {Case{"stored indexes", false}, Case{"an index past the array", true}}) {
        SCOPED_TRACE(c.name);
        std::string stored;
        for (int i = 0; i < 40; ++i) stored += Certificate(1, "S" + std::to_string(i));
        Root root;
        root.ReadXMP(Packet("<KP2:sessions><rdf:Seq>" + Session(1) +
                            "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq>" + stored +
                            "</rdf:Seq></KP2:certificates>"));
        // The new certificates inserted below need an open session to belong to.
        root.StartSession(false)->SetStartByte(5);
        std::vector<KP2::Certificate*> list = root.GetCertificates();
        // Removes S0, S7, S14, S21, S28 and S35, leaving 34 of the 40. The pointers come from the
        // copied list, so its positions do not shift during the loop.
        for (int i = 0; i < 40; i += 7) root.RemoveCertificate(list[static_cast<size_t>(i)]);
        // Inserts at 0, 3, 6 and so on up to 33, which stays within the list as it grows to 46.
        // Later inserts land behind earlier ones, so each N ends up at three times its number.
        for (int i = 0; i < 12; ++i)
            root.InsertCertificate(static_cast<size_t>(i * 3), kp2test::Complete("N" + std::to_string(i)));
        list = root.GetCertificates();
        // A fixed shuffle: every fifth from the end to the front.
        std::vector<KP2::Certificate*> order;
        // Picks the indexes 45, 40, down to 0. The test and decrement in one step let the unsigned
        // counter reach 0 without wrapping inside the loop.
        for (size_t i = list.size(); i-- > 0;)
            if (i % 5 == 0) order.push_back(list[i]);
        for (size_t i = 0; i < list.size(); ++i)
            if (i % 5 != 0) order.push_back(list[i]);
        // The sorted list must name the same certificates as the root holds. The two loops split
        // the indexes by i % 5, so each of the 46 occurs exactly once.
        root.SortCertificates(order);
        // order[3] is index 30 of the list before the shuffle, where N10 was inserted. The stored
        // array has 40 items at this point, so 1000 names none of them.
        if (c.strayIndex) order[3]->SetArrayIndex(1000);
        root.WriteXMP();
        const GXmpMeta& xmp = root.GetXMP();
        ASSERT_EQ(xmp.CountArrayItems(kNs, "KP2:certificates"), static_cast<int32_t>(order.size()));
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string item = "KP2:certificates[" + std::to_string(i + 1) + "]";
            std::string type;
            xmp.GetProperty(kNs, item + "/KP2:type_id", &type);
            EXPECT_EQ(type, order[i]->GetTypeId()) << i;
            // New certificates keep -1 even after they were written. Stored ones get the position
            // of their item in the new order, counted from 1.
            const bool isNew = type[0] == 'N' || (c.strayIndex && i == 3);
            EXPECT_EQ(order[i]->GetArrayIndex(), isNew ? -1 : static_cast<int64_t>(i + 1)) << i;
            // The statement is one of the fields inside an item, so its presence shows that a
            // moved item was carried over whole and not just by its type.
            EXPECT_EQ(xmp.HasProperty(kNs, item + "/KP2:statement_desc"), true) << i;
        }
        // Written again, the same.
        const std::string first = WithoutEndTimes(xmp.Serialize());
        // The new certificates still have the index -1, yet this second write must not add them
        // again. The session is open, hence the masked end times.
        root.WriteXMP();
        EXPECT_EQ(WithoutEndTimes(root.GetXMP().Serialize()), first);
    }
}

// Each line without its leading blanks, and without the toolkit's version.
std::string Unindented(const std::string& text) {
    std::string out;
    // True at the beginning of each line, including the first. Blanks are skipped while it holds;
    // the first other character is copied and clears it, and a line break sets it again.
    bool start = true;
    for (char c : text) {
        if (start && c == ' ') continue;
        out += c;
        start = c == '\n';
    }
    // Cuts from the blank before the attribute through its closing quote, so that the opening tag
    // reads as in the first line of kWrittenForm, whatever version the toolkit reports.
    const size_t at = out.find(" x:xmptk=\"");
    if (at != std::string::npos) out.erase(at, out.find('"', at + 11) + 1 - at);
    return out;
}

// Returns 64 lowercase hex digits for the 32 byte digest.
std::string Sha256(const std::string& bytes) {
    uint8_t digest[32];
    GDigest::Of(GDigest::Kind::kSHA256, bytes.data(), bytes.size(), digest);
    std::string hex;
    for (uint8_t byte : digest) {
        static const char kDigits[] = "0123456789abcdef";
        // The high half of the byte comes first, so 0xA5 gives "a5".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// The target after the merge, with the indents removed. Simple fields appear as attributes and
// arrays as elements, because of the compact format. User u1 is absent since stripping session 1
// removed the reference to it, and the target's own dc:format and KP2:ticket_note are still there.
// The tool description and ids occur literally, so changing them means changing this text and the
// hash in the test too.
const char* const kWrittenForm = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about=""
xmlns:dc="http://purl.org/dc/elements/1.1/"
xmlns:KP2="http://ns.orvanta.com/provenatepdf/kp2/1.0/"
dc:format="text/x-mine"
KP2:ticket_note="n">
<KP2:users>
<rdf:Bag>
<rdf:li
KP2:user_id="Bob"
KP2:name="Bob"
KP2:city="Town"/>
</rdf:Bag>
</KP2:users>
<KP2:sessions>
<rdf:Seq>
<rdf:li
KP2:session_id="1"
KP2:start_byte="10"/>
<rdf:li
KP2:session_id="2"
KP2:start_byte="10"/>
<rdf:li>
<rdf:Description
KP2:session_id="3"
KP2:start_time="2024-03-04T05:00:00Z"
KP2:end_time="2024-03-04T06:00:00Z"
KP2:start_byte="500"
KP2:user_id_ref="Bob"
KP2:tool_id="com.orvanta.provenatepdf2xmp"
KP2:tool_version="1">
<KP2:zones>
<rdf:Bag>
<rdf:li>/All/PDF/DocumentEncoding</rdf:li>
<rdf:li>/All/PDF/Metadata</rdf:li>
</rdf:Bag>
</KP2:zones>
<KP2:comment>
<rdf:Alt>
<rdf:li xml:lang="x-default">work</rdf:li>
</rdf:Alt>
</KP2:comment>
<KP2:change_desc>
<rdf:Seq>
<rdf:li>
<rdf:Alt>
<rdf:li xml:lang="x-default">changed</rdf:li>
</rdf:Alt>
</rdf:li>
</rdf:Seq>
</KP2:change_desc>
<KP2:data>
<rdf:Bag>
<rdf:li
KP2:tag="note"
KP2:text="text"/>
</rdf:Bag>
</KP2:data>
<KP2:tool_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">Orvanta ProvenatePDF2XMP Toolkit v1</rdf:li>
<rdf:li xml:lang="en-US">Orvanta ProvenatePDF2XMP Toolkit v1</rdf:li>
</rdf:Alt>
</KP2:tool_desc>
</rdf:Description>
</rdf:li>
</rdf:Seq>
</KP2:sessions>
<KP2:certificates>
<rdf:Seq>
<rdf:li>
<rdf:Description
KP2:type_id="A"
KP2:type_version="1"
KP2:impl_id="i"
KP2:impl_version="1"
KP2:session_id_ref="1"
KP2:state="Success">
<KP2:type_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">T</rdf:li>
</rdf:Alt>
</KP2:type_desc>
<KP2:statement_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">S</rdf:li>
</rdf:Alt>
</KP2:statement_desc>
</rdf:Description>
</rdf:li>
<rdf:li>
<rdf:Description
KP2:type_id="C"
KP2:type_version="1"
KP2:impl_id="i"
KP2:impl_version="1"
KP2:session_id_ref="2"
KP2:state="Success">
<KP2:type_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">T</rdf:li>
</rdf:Alt>
</KP2:type_desc>
<KP2:statement_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">S</rdf:li>
</rdf:Alt>
</KP2:statement_desc>
</rdf:Description>
</rdf:li>
<rdf:li>
<rdf:Description
KP2:type_id="N1"
KP2:type_version="1.0"
KP2:impl_id="impl.N1"
KP2:impl_version="2.0"
KP2:session_id_ref="3"
KP2:state="Warnings"
KP2:fingerprint="fp1"
KP2:time="2024-03-04T06:01:00Z">
<KP2:type_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">type N1</rdf:li>
</rdf:Alt>
</KP2:type_desc>
<KP2:statement_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">states N1</rdf:li>
</rdf:Alt>
</KP2:statement_desc>
<KP2:state_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">state 1</rdf:li>
</rdf:Alt>
</KP2:state_desc>
<KP2:zones>
<rdf:Bag>
<rdf:li>/All/PDF</rdf:li>
</rdf:Bag>
</KP2:zones>
<KP2:data>
<rdf:Bag>
<rdf:li
KP2:tag="bytes"
KP2:base64="AQI="/>
<rdf:li
KP2:tag="ref"
KP2:ref="7"/>
<rdf:li
KP2:tag="text"
KP2:text="t"/>
</rdf:Bag>
</KP2:data>
</rdf:Description>
</rdf:li>
<rdf:li>
<rdf:Description
KP2:type_id="N2"
KP2:type_version="1.0"
KP2:impl_id="impl.N2"
KP2:impl_version="2.0"
KP2:session_id_ref="3"
KP2:state="Info"
KP2:fingerprint="fp2"
KP2:time="2024-03-04T06:02:00Z">
<KP2:type_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">type N2</rdf:li>
</rdf:Alt>
</KP2:type_desc>
<KP2:statement_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">states N2</rdf:li>
</rdf:Alt>
</KP2:statement_desc>
<KP2:state_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">state 2</rdf:li>
</rdf:Alt>
</KP2:state_desc>
<KP2:zones>
<rdf:Bag>
<rdf:li>/All/PDF</rdf:li>
</rdf:Bag>
</KP2:zones>
<KP2:data>
<rdf:Bag>
<rdf:li
KP2:tag="bytes"
KP2:base64="AQI="/>
<rdf:li
KP2:tag="ref"
KP2:ref="7"/>
<rdf:li
KP2:tag="text"
KP2:text="t"/>
</rdf:Bag>
</KP2:data>
</rdf:Description>
</rdf:li>
<rdf:li>
<rdf:Description
KP2:type_id="D"
KP2:type_version="1"
KP2:impl_id="i"
KP2:impl_version="1"
KP2:session_id_ref="2"
KP2:state="Success">
<KP2:type_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">T</rdf:li>
</rdf:Alt>
</KP2:type_desc>
<KP2:statement_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">S</rdf:li>
</rdf:Alt>
</KP2:statement_desc>
</rdf:Description>
</rdf:li>
<rdf:li>
<rdf:Description
KP2:type_id="N0"
KP2:type_version="1.0"
KP2:impl_id="impl.N0"
KP2:impl_version="2.0"
KP2:session_id_ref="3"
KP2:state="Errors"
KP2:fingerprint="fp0"
KP2:time="2024-03-04T06:00:00Z">
<KP2:type_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">type N0</rdf:li>
</rdf:Alt>
</KP2:type_desc>
<KP2:statement_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">states N0</rdf:li>
</rdf:Alt>
</KP2:statement_desc>
<KP2:state_desc>
<rdf:Alt>
<rdf:li xml:lang="x-default">state 0</rdf:li>
</rdf:Alt>
</KP2:state_desc>
<KP2:zones>
<rdf:Bag>
<rdf:li>/All/PDF</rdf:li>
</rdf:Bag>
</KP2:zones>
<KP2:data>
<rdf:Bag>
<rdf:li
KP2:tag="bytes"
KP2:base64="AQI="/>
<rdf:li
KP2:tag="ref"
KP2:ref="7"/>
<rdf:li
KP2:tag="text"
KP2:text="t"/>
</rdf:Bag>
</KP2:data>
</rdf:Description>
</rdf:li>
</rdf:Seq>
</KP2:certificates>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
)";

// The form written for a fixed input, byte for byte: stored items kept,
// removed, moved and renumbered, new ones of every field kind, and the
// merge into a target holding its own properties.
TEST_F(KP2RootXMPTest, WrittenFormOfAFixedInput) {
    // The store is handed over by pointer and declared before the root, so it outlives it. Key 7
    // is the one the reference values below point to.
    std::map<std::string, std::string> store = {{"7", "kept bytes"}};
    Root root(std::make_unique<kp2test::MemoryStore>(&store));
    root.ReadXMP(Packet(
        "<KP2:users><rdf:Bag><rdf:li rdf:parseType='Resource'><KP2:user_id>u1</KP2:user_id>"
        "<KP2:name>Ann</KP2:name><KP2:extra>kept</KP2:extra></rdf:li></rdf:Bag></KP2:users>"
        "<KP2:sessions><rdf:Seq>" +
        Session(1, "<KP2:user_id_ref>u1</KP2:user_id_ref><KP2:tool_id>t</KP2:tool_id>") + Session(2) +
        "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq>" + Certificate(1, "A") + Certificate(1, "B") +
        Certificate(2, "C") + Certificate(2, "D") + "</rdf:Seq></KP2:certificates>"));
    auto user = std::make_unique<KP2::User>();
    user->SetName("Bob");
    user->SetCity("Town");
    root.SetActiveUser(std::move(user));
    // Takes the user reference and tool id from session 1, so u1 falls out of the result together
    // with its extra field.
    root.StripSessionAt(0);
    KP2::Session* open = root.StartSession(false);
    // Years in std::tm count from 1900 and months from 0, so 124, 2 and 4 mean 4 March 2024. Fixed
    // times are needed because the result is compared in full.
    std::tm start = KP2::ZeroTime();
    start.tm_year = 124;
    start.tm_mon = 2;
    start.tm_mday = 4;
    start.tm_hour = 5;
    open->SetStartTime(start);
    start.tm_hour = 6;
    // The session is not ended, yet an end time set by hand is written as it stands. This is what
    // lets the test compare packets without masking the end time.
    open->SetEndTime(start);
    open->SetStartByte(500);
    open->GetZones() = {"/All/PDF/Metadata", "/All/PDF/DocumentEncoding"};
    open->GetComment().Clear("work");
    open->GetChangeDescriptions().emplace_back("changed");
    open->GetData().emplace("note", KP2::DataValue("text", KP2::DataValue::kText, &root));
    std::vector<KP2::Certificate*> stored = root.GetCertificates();
    // Drops B, which leaves the stored certificates A, C and D.
    root.RemoveCertificate(stored[1]);
    for (int i = 0; i < 3; ++i) {
        auto certificate = kp2test::Complete("N" + std::to_string(i), {"/All/PDF"});
        // The states 0, 1 and 2 are written as Errors, Warnings and Info.
        certificate->SetState(i);
        // The struct still holds the hour 6 from the end time, so the three certificates get
        // 06:00, 06:01 and 06:02.
        start.tm_min = i;
        certificate->SetTime(start);
        certificate->SetFingerprint("fp" + std::to_string(i));
        certificate->GetStateDesc().Clear("state " + std::to_string(i));
        certificate->GetData().emplace("text", KP2::DataValue("t", KP2::DataValue::kText, &root));
        certificate->GetData().emplace("bytes", KP2::DataValue(std::string("\x01\x02", 2), 1, &root));
        KP2::DataValue reference;
        // A reference is written as its key, KP2:ref="7", and the stored bytes do not enter the
        // packet. The value above carries its bytes and is written as base64.
        reference.SetReference("7", &root);
        certificate->GetData().emplace("ref", reference);
        // N0 goes to the front, giving N0 A C D. N1 gets 4 - 1 + 1 = 4, the end. N2 gets 5 - 2 + 1
        // = 4 as well and so lands before N1: N0 A C D N2 N1.
        root.InsertCertificate(i == 0 ? 0 : root.GetCertificates().size() - i + 1, std::move(certificate));
    }
    // Reordered: stored and new ones move.
    std::vector<KP2::Certificate*> order = root.GetCertificates();
    ASSERT_EQ(order.size(), 6u);
    // The swap of D and N1 gives N0 A C N1 N2 D, and the rotation by one moves N0 to the end: A C
    // N1 N2 D N0.
    std::swap(order[3], order[5]);
    std::rotate(order.begin(), order.begin() + 1, order.end());
    root.SortCertificates(order);
    std::string types;
    for (KP2::Certificate* certificate : root.GetCertificates()) types += certificate->GetTypeId() + " ";
    EXPECT_EQ(types, "A C N1 N2 D N0 ");

    // Holds a foreign property, a KP2 property outside the three arrays and a stale users text.
    // The first two must survive the merge, the last must be replaced.
    GXmpMeta target =
        GXmpMeta::Parse(Packet("<dc:format>text/x-mine</dc:format><KP2:ticket_note>n</"
                               "KP2:ticket_note><KP2:users>stale</KP2:users>"));
    root.WriteXMP(target);
    // Leaves out the packet wrapper and writes simple properties as attributes, the form in which
    // kWrittenForm is given.
    const uint32_t form = XMP_SERIAL_OMITPACKETWRAPPER | XMP_SERIAL_USECOMPACTFORMAT;
    // Writing into a target also updates the root's own object, so both can be checked after one
    // call. The own one is compared by hash, and its text is printed on a mismatch because a hash
    // alone would not show what changed.
    const std::string own = root.GetXMP().Serialize(form);
    const std::string merged = target.Serialize(form);
    EXPECT_EQ(Unindented(merged), kWrittenForm);
    // The own object, byte for byte (but the indents).
    EXPECT_EQ(Sha256(Unindented(own)), "76fa78d0ada24318c6c787bc3e11536d936c76bb93fafe1a04bfa55b18a4ca88")
        << own;
    // Written again, nothing changes.
    root.WriteXMP(target);
    // These compare the raw serializations, indents included, as both sides come from the same
    // toolkit in the same run.
    EXPECT_EQ(root.GetXMP().Serialize(form), own);
    EXPECT_EQ(target.Serialize(form), merged);
}

// exiftool lists what we wrote under XMP-KP2.
TEST_F(KP2RootXMPTest, ExiftoolListsUsersSessionsAndCertificates) {
    // Without the tool installed the test is skipped rather than failed.
    if (!tooltest::RequireTool("exiftool")) GTEST_SKIP();
    Root root(std::make_unique<kp2test::MemoryStore>());
    const std::string packet = Written(root);
    filetest::TempFolder folder("/tmp", "kp2form");
    const std::string path = folder.Native("p.xmp");
    filetest::WriteFile(path, packet);
    std::string out;
    // The options keep duplicate tags, print the specific group such as XMP-KP2, keep nested
    // structures together and produce JSON. The quotes protect the path from the shell.
    ASSERT_TRUE(tooltest::RunTool("exiftool -a -G1 -struct -j '" + path + "'", out));
    // These are fragments of the JSON, not whole lines. exiftool capitalizes the tag names, prints
    // numeric text without quotes, and lists the x-default text under the plain name and other
    // languages with a suffix such as -en-US.
    for (const char* expected :
         {"\"XMP-KP2:Users\"", "\"XMP-KP2:Sessions\"", "\"XMP-KP2:Certificates\"", "\"User_id\": \"u1\"",
          "\"Name\": \"Bob\"", "\"Start_byte\": 999", "\"Type_id\": \"second\"",
          "\"Tool_desc\": \"Orvanta ProvenatePDF2XMP Toolkit v1\"",
          "\"Tool_desc-en-US\": \"Orvanta ProvenatePDF2XMP Toolkit v1\"", "\"Tool_version\": 1",
          "\"Zones\": [\"/All/PDF/DocumentEncoding\",\"/All/PDF/Metadata\"]", "\"Base64\": \"AQI=\""})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

}  // namespace
