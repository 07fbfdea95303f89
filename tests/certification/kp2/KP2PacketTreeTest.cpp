// Packets read through their tree give what the toolkit gives: the same
// container, the same failure, the same own object; packets in forms the
// tree does not take go to the toolkit.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../../../fuzz/KP2FuzzEntries.h"
#include "KP2TestSupport.h"
#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2PacketTree.h"
#include "certification/kp2/KP2Root.h"

namespace {

using kp2test::ToolkitTest;
using Reading = KP2::Root::Reading;

const std::string kOpen = std::string(
                              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:KP2=\"") +
                          KP2::Constants::kNamespaceURI + "\" xmlns:gwg=\"" +
                          KP2::Constants::kGWGNamespaceURI + "\"";
const std::string kClose = "</rdf:Description></rdf:RDF></x:xmpmeta>";

std::string Alt(const std::string& first, const std::string& second = "en-US") {
    return "<rdf:Alt><rdf:li xml:lang=\"x-default\">" + first + "</rdf:li><rdf:li xml:lang=\"" + second +
           "\">" + first + "</rdf:li></rdf:Alt>";
}

std::string Session(const std::string& id, const std::string& extra = "",
                    const std::string& start = "2024-02-29T10:00:00Z") {
    return "<rdf:li rdf:parseType=\"Resource\"><KP2:session_id>" + id + "</KP2:session_id><KP2:start_time>" +
           start +
           "</KP2:start_time><KP2:end_time>2024-02-29T23:30:00Z</KP2:end_time><KP2:start_byte>100</"
           "KP2:start_byte>"
           "<KP2:zones><rdf:Bag><rdf:li>/All/Pages</rdf:li><rdf:li>/All/PDF</rdf:li></rdf:Bag></KP2:zones>"
           "<KP2:comment>" +
           Alt("note " + id) +
           "</KP2:comment><KP2:user_id_ref>u1</KP2:user_id_ref><KP2:data><rdf:Bag><rdf:li "
           "rdf:parseType=\"Resource\"><KP2:tag>t</KP2:tag><KP2:text>a &amp; b "
           "&lt;&gt;&quot;&apos;</KP2:text></rdf:li><rdf:li "
           "rdf:parseType=\"Resource\"><KP2:tag>b</KP2:tag><KP2:base64>aGk=</KP2:base64></rdf:li></rdf:Bag></"
           "KP2:data><KP2:change_desc><rdf:Seq><rdf:li>" +
           Alt("changed") + "</rdf:li></rdf:Seq></KP2:change_desc><KP2:tool_id>tool</KP2:tool_id>" + extra +
           "</rdf:li>";
}

std::string Certificate(const std::string& session, const std::string& extra = "",
                        const std::string& state = "Success") {
    return "<rdf:li rdf:parseType=\"Resource\"><KP2:type_id>check</KP2:type_id><KP2:type_version>1.0</"
           "KP2:type_version><KP2:type_desc>" +
           Alt("Check") +
           "</KP2:type_desc><KP2:impl_id>impl</KP2:impl_id><KP2:impl_version>2</KP2:impl_version>"
           "<KP2:session_id_ref>" +
           session + "</KP2:session_id_ref><KP2:statement_desc>" + Alt("Conforms", "de") +
           "</KP2:statement_desc><KP2:state>" + state +
           "</KP2:state><KP2:zones><rdf:Bag><rdf:li>/All/Pages</rdf:li></rdf:Bag></KP2:zones>"
           "<KP2:fingerprint>f</KP2:fingerprint><KP2:time>2024-03-01T08:15:00Z</KP2:time>" +
           extra + "</rdf:li>";
}

std::string Users() {
    return "<KP2:users><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><KP2:user_id>u1</KP2:user_id><KP2:name>Ann"
           "</KP2:name><KP2:city>K\xc3\xb6ln</KP2:city><KP2:message>" +
           Alt("hi") + "</KP2:message></rdf:li></rdf:Bag></KP2:users>";
}

std::string Packet(const std::string& sessions, const std::string& certificates, const std::string& more = "",
                   const std::string& attributes = "") {
    return kOpen + attributes + ">" + Users() + "<KP2:sessions><rdf:Seq>" + sessions +
           "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq>" + certificates +
           "</rdf:Seq></KP2:certificates>" + more + kClose;
}

std::string Plain() { return Packet(Session("1") + Session("2"), Certificate("1") + Certificate("2")); }

const std::string kTicket =
    " gwg:profile_name=\"Sheetfed\" gwg:profile_creator=\"GWG\" gwg:profile_creator_version=\"1\" "
    "gwg:profile_format_version=\"2\" gwg:preflight_results=\"Success\" "
    "gwg:preflight_results_description=\"ok\" "
    "gwg:preflight_executed_date=\"2024-03-01T08:15:00Z\" gwg:profile_fingerprint=\"fp\"";

struct Case {
    const char* name;
    std::string packet;
    // Whether the tree reads it (else the toolkit does).
    bool tree;
};

std::vector<Case> Cases() {
    const std::string plain = Plain();
    std::string bare = plain.substr(plain.find("<rdf:RDF"));
    bare.resize(bare.size() - std::string("</x:xmpmeta>").size());
    std::string serialised;
    {
        KP2::Root root;
        root.ReadXMP(plain, Reading::kToolkit);
        serialised = root.GetXMP().Serialize(0, 0, "", "", 0);
    }
    const std::string crlf = Packet(Session("1", "<KP2:tool_version>a\r\nb\rc</KP2:tool_version>"), "");
    std::string prefixed = plain;
    for (size_t at = 0; (at = prefixed.find("KP2:", at)) != std::string::npos; at += 3)
        prefixed.replace(at, 4, "k:");
    for (size_t at = 0; (at = prefixed.find("xmlns:KP2=", at)) != std::string::npos;)
        prefixed.replace(at, 10, "xmlns:k=");
    std::string noImpl = Certificate("1");
    const std::string impl = "<KP2:impl_id>impl</KP2:impl_id>";
    noImpl.erase(noImpl.find(impl), impl.size());
    return {
        {"plain", plain, true},
        {"bare rdf:RDF", bare, true},
        {"written by the toolkit", serialised, true},
        {"another prefix", prefixed, true},
        {"line ends", crlf, true},
        {"nested description", Packet(Session("1", "<KP2:appl_desc><rdf:Description/></KP2:appl_desc>"), ""),
         true},
        {"no arrays", kOpen + ">" + kClose, true},
        {"empty arrays", Packet("", ""), true},
        {"ticket attributes", Packet(Session("1"), "", "", kTicket), true},
        {"preflight certificate",
         Packet(Session("1"),
                Certificate("1", "<KP2:class_id>Preflight</KP2:class_id><gwg:no_pop>True</gwg:no_pop>")),
         true},
        // The read's own failures, found through the tree as well.
        {"descending session ids", Packet(Session("2") + Session("1"), ""), true},
        {"negative session id", Packet(Session("-3"), ""), true},
        {"unknown session", Packet(Session("1"), Certificate("7")), true},
        {"bad state", Packet(Session("1"), Certificate("1", "", "Fine")), true},
        {"unknown field", Packet(Session("1", "<KP2:session_id_ref>1</KP2:session_id_ref>"), ""), true},
        {"missing required", Packet(Session("1"), noImpl), true},
        {"wrong array form",
         kOpen + "><KP2:sessions><rdf:Bag>" + Session("1") + "</rdf:Bag></KP2:sessions>" + kClose, true},
        {"field is a struct",
         Packet(Session("1", "<KP2:appl_id rdf:parseType=\"Resource\"><KP2:x>1</KP2:x></KP2:appl_id>"), ""),
         true},
        {"alternative without languages",
         Packet(Session("1", "<KP2:appl_desc><rdf:Alt><rdf:li>x</rdf:li></rdf:Alt></KP2:appl_desc>"), ""),
         true},
        {"empty alternative", Packet(Session("1", "<KP2:appl_desc><rdf:Alt/></KP2:appl_desc>"), ""), true},
        {"bad base64",
         Packet(Session("1", ""),
                Certificate("1",
                            "<KP2:data><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><KP2:tag>x"
                            "</KP2:tag><KP2:base64>!!</KP2:base64></rdf:li></rdf:Bag></KP2:data>")),
         true},
        // Forms the toolkit changes or reads its own way: the toolkit reads them.
        {"x-default last",
         Packet(Session("1",
                        "<KP2:appl_desc><rdf:Alt><rdf:li xml:lang=\"de\">a</rdf:li><rdf:li "
                        "xml:lang=\"x-default\">b</rdf:li></rdf:Alt></KP2:appl_desc>"),
                ""),
         false},
        {"two differing alternatives",
         Packet(Session("1",
                        "<KP2:appl_desc><rdf:Alt><rdf:li xml:lang=\"x-default\">a</rdf:li><rdf:li "
                        "xml:lang=\"de\">b</rdf:li></rdf:Alt></KP2:appl_desc>"),
                ""),
         false},
        {"language case",
         Packet(
             Session(
                 "1",
                 "<KP2:appl_desc><rdf:Alt><rdf:li xml:lang=\"EN-us\">a</rdf:li></rdf:Alt></KP2:appl_desc>"),
             ""),
         false},
        {"repeated language",
         Packet(Session("1",
                        "<KP2:appl_desc><rdf:Alt><rdf:li xml:lang=\"de\">a</rdf:li><rdf:li "
                        "xml:lang=\"de\">b</rdf:li></rdf:Alt></KP2:appl_desc>"),
                ""),
         false},
        {"zone offset", Packet(Session("1", "", "2024-02-29T10:00:00+01:00"), ""), false},
        {"no zone", Packet(Session("1", "", "2024-02-29T10:00:00"), ""), false},
        {"day past the month", Packet(Session("1", "", "2023-02-29T10:00:00Z"), ""), false},
        {"blank before a number", Packet(Session(" 1"), ""), false},
        {"hex number", Packet(Session("0x10"), ""), false},
        {"long number", Packet(Session("12345678901"), ""), false},
        {"empty number", Packet(Session(""), ""), false},
        {"foreign schema",
         Packet(Session("1"), "", "<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">t</dc:title>"),
         false},
        {"repeated property",
         Packet(Session("1"), "",
                "<gwg:profile_name>a</gwg:profile_name><gwg:profile_name>b"
                "</gwg:profile_name>"),
         false},
        {"repeated field", Packet(Session("1", "<KP2:tool_id>again</KP2:tool_id>"), ""), false},
        {"character reference", Packet(Session("1", "<KP2:appl_id>&#x41;&#10;</KP2:appl_id>"), ""), false},
        {"character reference in an attribute", Packet(Session("1"), "", "", " gwg:profile_name=\"&#65;\""),
         false},
        {"comment", Packet(Session("1", "<!-- c -->"), ""), false},
        {"cdata", Packet(Session("1", "<KP2:appl_id><![CDATA[x]]></KP2:appl_id>"), ""), false},
        {"about", kOpen + " rdf:about=\"uuid:1\">" + kClose, false},
        {"resource attribute", Packet(Session("1", "<KP2:appl_id rdf:resource=\"http://x/\"/>"), ""), false},
        {"language on a struct",
         Packet(Session("1", "<KP2:appl_id xml:lang=\"de\" rdf:parseType=\"Resource\"/>"), ""), false},
        {"text beside an array",
         Packet(Session("1", "<KP2:appl_desc>x<rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></KP2:appl_desc>"), ""),
         false},
        {"namespace with a quote", Packet(Session("1", "<q:f xmlns:q=\"http://x/&quot;q\">v</q:f>"), ""),
         false},
        {"latin-1 bytes", Packet(Session("1", "<KP2:appl_id>K\xf6ln</KP2:appl_id>"), ""), false},
        {"utf-16 mark", "\xff\xfe<", false},
        {"utf-8 mark", "\xef\xbb\xbf" + plain, false},
        {"utf-8 mark and another encoding",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + plain, false},
        {"declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + plain, false},
        {"document type",
         "<!DOCTYPE x [<!ENTITY e \"v\">]>" + Packet(Session("1", "<KP2:appl_id>&e;</KP2:appl_id>"), ""),
         false},
        {"not well-formed", plain.substr(0, plain.size() / 2), false},
        {"undeclared prefix", Packet(Session("1", "<zz:f>v</zz:f>"), ""), false},
        {"empty", "", false},
        {"two roots", plain + plain, false},
    };
}

class KP2PacketTreeTest : public ToolkitTest {};

TEST_F(KP2PacketTreeTest, TreeAndToolkitReadTheSame) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        bool pending = false;
        const std::string fast = vandrelfuzz::DescribeKP2Read(c.packet, Reading::kFastest, &pending);
        const std::string toolkit = vandrelfuzz::DescribeKP2Read(c.packet, Reading::kToolkit);
        EXPECT_EQ(fast, toolkit);
        EXPECT_EQ(pending, c.tree);
        // What the tree read is the toolkit's object once it is needed.
        if (!c.tree) continue;
        KP2::Root fromTree;
        KP2::Root fromToolkit;
        try {
            fromTree.ReadXMP(c.packet);
        } catch (const KP2::Exception&) {
        }
        try {
            fromToolkit.ReadXMP(c.packet, Reading::kToolkit);
        } catch (const KP2::Exception&) {
        }
        EXPECT_EQ(fromTree.GetXMP().Serialize(), fromToolkit.GetXMP().Serialize());
        EXPECT_FALSE(fromTree.IsObjectPending());
    }
}

TEST_F(KP2PacketTreeTest, PlainPacketFillsTheContainer) {
    // The equality above is not an empty one.
    KP2::Root root;
    root.ReadXMP(Plain());
    EXPECT_TRUE(root.IsObjectPending());
    ASSERT_EQ(root.GetSessions().size(), 2u);
    ASSERT_EQ(root.GetCertificates().size(), 2u);
    EXPECT_EQ(root.GetUsers().front()->GetCity(), "K\xc3\xb6ln");
    std::string text;
    EXPECT_TRUE(root.GetSessions().front()->GetComment().GetText("x-default", "x-default", text));
    EXPECT_EQ(text, "note 1");
    EXPECT_EQ(root.GetSessions().front()->GetData().at("t").GetRawValue(), "a & b <>\"'");
    // Written back, the packet is the one the toolkit's read writes.
    KP2::Root toolkit;
    toolkit.ReadXMP(Plain(), Reading::kToolkit);
    std::string fromTree;
    std::string fromToolkit;
    root.WriteXMP(fromTree);
    toolkit.WriteXMP(fromToolkit);
    EXPECT_EQ(fromTree, fromToolkit);
}

TEST_F(KP2PacketTreeTest, ObjectsAreReadThroughTheirPacket) {
    // An object the toolkit holds, with a foreign schema the tree skips.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        GXmpMeta parsed;
        try {
            parsed = GXmpMeta::ParseWritable(c.packet);
        } catch (const GXmpError&) {
            continue;
        }
        std::string fromObject;
        std::string fromCopy;
        KP2::Root root;
        KP2::Root copy;
        try {
            root.ReadXMP(parsed);
            fromObject = vandrelfuzz::DescribeKP2Root(root);
        } catch (const KP2::Exception& error) {
            fromObject = error.what();
        }
        try {
            copy.ReadXMP(parsed.Serialize(XMP_SERIAL_OMITPACKETWRAPPER), Reading::kToolkit);
            fromCopy = vandrelfuzz::DescribeKP2Root(copy);
        } catch (const KP2::Exception& error) {
            fromCopy = error.what();
        }
        EXPECT_EQ(fromObject, fromCopy);
    }
}

// A class whose certificates fail halfway through their write.
class FailingClass : public KP2::GenericCertificateClass {
public:
    const std::string& GetClassId() const override {
        static const std::string id = "Failing";
        return id;
    }
    void WriteXMP(const KP2::Certificate& certificate, KP2::Root& container,
                  const std::string& itemPath) const override {
        KP2::GenericCertificateClass::WriteXMP(certificate, container, itemPath);
        throw std::runtime_error("halfway");
    }
};

TEST_F(KP2PacketTreeTest, FailedWriteGoesBackToThePacketRead) {
    KP2::Toolkit::RegisterCertificateClass(std::make_unique<FailingClass>());
    for (Reading reading : {Reading::kFastest, Reading::kToolkit}) {
        KP2::Root root;
        root.ReadXMP(Plain(), reading);
        root.StartSession(false)->SetStartByte(5);
        auto certificate = kp2test::Complete("late");
        certificate->SetClassId("Failing");
        root.AddCertificate(std::move(certificate));
        root.EndSession();
        EXPECT_THROW(root.WriteXMP(), std::runtime_error);
        EXPECT_EQ(root.IsObjectPending(), reading == Reading::kFastest);
        KP2::Root untouched;
        untouched.ReadXMP(Plain(), Reading::kToolkit);
        EXPECT_EQ(root.GetXMP().Serialize(), untouched.GetXMP().Serialize());
    }
}

TEST_F(KP2PacketTreeTest, LookupsTheTreeCannotAnswer) {
    // The prefixes of paths are the toolkit's, as a read registers them.
    KP2::Toolkit::RegisterNamespaces();
    std::unique_ptr<KP2::PacketTree> tree = KP2::PacketTree::Read(Plain(), false);
    ASSERT_TRUE(tree);
    const std::string ns = KP2::Constants::kNamespaceURI;
    std::string value;
    uint32_t options = 0;
    EXPECT_TRUE(tree->GetProperty(ns, "KP2:sessions[2]/KP2:tool_id", &value, &options));
    EXPECT_EQ(value, "tool");
    EXPECT_TRUE(tree->GetProperty(ns, "KP2:sessions[last()]/KP2:comment[1]/?xml:lang", &value, &options));
    EXPECT_EQ(value, "x-default");
    EXPECT_FALSE(tree->GetProperty(ns, "KP2:sessions[3]/KP2:tool_id", &value, &options));
    EXPECT_EQ(tree->CountArrayItems(ns, "KP2:certificates"), 2);
    EXPECT_THROW(tree->GetProperty(ns, "KP2:sessions[?KP2:session_id=\"1\"]", &value, &options),
                 KP2::PacketTree::Unsure);
    EXPECT_THROW(tree->GetProperty(KP2::Constants::kGWGNamespaceURI, "KP2:sessions", &value, &options),
                 KP2::PacketTree::Unsure);
    EXPECT_THROW(tree->GetProperty(ns, "nope:sessions", &value, &options), KP2::PacketTree::Unsure);
    int32_t number = 0;
    EXPECT_THROW(tree->GetPropertyInt32(ns, "KP2:sessions", &number), KP2::PacketTree::Unsure);
}

}  // namespace
