#include <gtest/gtest.h>

#include "KP2TestSupport.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using KP2::Root;

const std::string kGwg = KP2::Constants::kGWGNamespaceURI;

struct Ticket {
    std::string name = "MagazineAds_1v4";
    std::string creator = "Preflight Tool";
    std::string creatorVersion = "8.0";
    std::string formatVersion = "1.4";
    std::string results = "Success";
    std::string description = "No problems";
    std::string date = "2024-01-02T03:04:05Z";
    std::string fingerprint = "9f86d081884c7d65";

    std::string Packet(const std::string& extra = "") const {
        std::string body;
        auto add = [&body](const char* name, const std::string& value) {
            if (!value.empty())
                body += std::string("<gwg_preflight:") + name + ">" + value + "</gwg_preflight:" + name + ">";
        };
        add("profile_name", name);
        add("profile_creator", creator);
        add("profile_creator_version", creatorVersion);
        add("profile_format_version", formatVersion);
        add("preflight_results", results);
        add("preflight_results_description", description);
        add("preflight_executed_date", date);
        add("profile_fingerprint", fingerprint);
        return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
               "rdf:about='' "
               "xmlns:gwg_preflight='" +
               kGwg + "' xmlns:KP2='" + KP2::Constants::kNamespaceURI + "'>" + body + extra +
               "</rdf:Description></rdf:RDF>";
    }
};

class KP2ProofOfPreflightTest : public kp2test::ToolkitTest {};

TEST_F(KP2ProofOfPreflightTest, TicketsAreReadWithTheirChecks) {
    struct Case {
        const char* name;
        std::function<void(Ticket&)> change;
        int32_t code;  // -1: a record
    };
    const Case cases[] = {
        {"whole", [](Ticket&) {}, -1},
        {"no description", [](Ticket& t) { t.description.clear(); }, -1},
        {"only a description",
         [](Ticket& t) {
             t = Ticket();
             t.name = t.creator = t.creatorVersion = t.formatVersion = t.results = t.date = t.fingerprint =
                 "";
         },
         KP2::Code::kTicketPropertyMissing},
        {"no fingerprint", [](Ticket& t) { t.fingerprint.clear(); }, KP2::Code::kTicketPropertyMissing},
        {"no date", [](Ticket& t) { t.date.clear(); }, KP2::Code::kTicketPropertyMissing},
        {"unknown result", [](Ticket& t) { t.results = "Unknown"; }, KP2::Code::kTicketPropertyInvalid},
        {"odd result", [](Ticket& t) { t.results = "Fine"; }, KP2::Code::kTicketPropertyInvalid},
        {"bad date", [](Ticket& t) { t.date = "yesterday"; }, KP2::Code::kTicketPropertyInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ticket ticket;
        c.change(ticket);
        GXmpMeta xmp = GXmpMeta::Parse(ticket.Packet());
        std::unique_ptr<KP2::ProofOfPreflight> record;
        EXPECT_EQ(kp2test::CodeOf([&] { record = KP2::ProofOfPreflight::Read(xmp); }), c.code);
        if (c.code == -1) {
            ASSERT_TRUE(record);
            EXPECT_EQ(record->results, KP2::kStateSuccess);
            EXPECT_EQ(record->executedDate.tm_hour, 3);
            EXPECT_EQ(record->resultsDescription, ticket.description);
        }
    }
    GXmpMeta none;
    EXPECT_EQ(KP2::ProofOfPreflight::Read(none), nullptr);
}

TEST_F(KP2ProofOfPreflightTest, ATicketBecomesAPendingCertificate) {
    Root root;
    Ticket ticket;
    root.ReadXMP(ticket.Packet());
    ASSERT_TRUE(root.HasPendingProofOfPreflightCertificate());
    KP2::Certificate* pending = root.GetPendingProofOfPreflightCertificate();
    EXPECT_EQ(pending->GetClassId(), "Preflight");
    EXPECT_EQ(pending->GetTypeId(), KP2::Constants::kProofOfPreflightTypeId);
    EXPECT_EQ(pending->GetImplId(), KP2::Constants::kProofOfPreflightTypeId);
    EXPECT_EQ(pending->GetStatementDesc().GetDefaultText(),
              "Conforms to the MagazineAds_1v4 preflight profile");
    EXPECT_EQ(pending->GetTypeDesc().GetDefaultText(), "GWG Universal Proof of Preflight ticket");
    EXPECT_EQ(pending->GetDataDesc().GetDefaultText(), ticket.name);
    EXPECT_EQ(pending->GetImplDesc().GetDefaultText(), ticket.creator);
    EXPECT_EQ(pending->GetImplVersion(), ticket.creatorVersion);
    EXPECT_EQ(pending->GetTypeVersion(), ticket.formatVersion);
    EXPECT_EQ(pending->GetFingerprint(), ticket.fingerprint);
    EXPECT_EQ(pending->GetState(), KP2::kStateSuccess);
    EXPECT_EQ(pending->GetZones(), (std::set<std::string>{"/All"}));
    EXPECT_TRUE(KP2::IsProofOfPreflightCertificate(*pending));

    // Started without it, it waits; started with it, it joins last.
    root.StartSession(false)->SetStartByte(1);
    EXPECT_TRUE(root.HasPendingProofOfPreflightCertificate());
    root.RemoveSessionAt(0, false);
    KP2::Session* session = root.StartSession(true);
    session->SetStartByte(10);
    EXPECT_FALSE(root.HasPendingProofOfPreflightCertificate());
    ASSERT_EQ(root.GetCertificates().size(), 1u);
    EXPECT_EQ(root.GetCertificates()[0]->GetSession(), session);
    EXPECT_EQ(root.GetProofOfPreflightCertificate(), root.GetCertificates()[0]);
    root.EndSession();

    // Written back: the same eight properties, and read again no new
    // certificate is made while the proof stands untouched.
    std::string packet;
    root.WriteXMP(packet);
    GXmpMeta written = GXmpMeta::Parse(packet);
    GXmpMeta source = GXmpMeta::Parse(ticket.Packet());
    for (const char* name :
         {"profile_name", "profile_creator", "profile_creator_version", "profile_format_version",
          "preflight_results", "preflight_results_description", "profile_fingerprint"}) {
        std::string ours, theirs;
        EXPECT_TRUE(written.GetProperty(kGwg, std::string("gwg_preflight:") + name, &ours));
        source.GetProperty(kGwg, std::string("gwg_preflight:") + name, &theirs);
        EXPECT_EQ(ours, theirs) << name;
    }
    std::string date;
    written.GetProperty(kGwg, "gwg_preflight:preflight_executed_date", &date);
    EXPECT_EQ(date, ticket.date);
    Root again;
    again.ReadXMP(packet);
    EXPECT_FALSE(again.HasPendingProofOfPreflightCertificate());
    EXPECT_EQ(again.GetCertificates().size(), 1u);

    // A later session touching any zone touches it: a new certificate is
    // made and the generated one removed.
    again.StartSession(false)->SetStartByte(20);
    again.TouchZones({"/All/PDF/Metadata/XMP"});
    again.EndSession();
    std::string touched;
    again.WriteXMP(touched);
    // No valid proof left: the ticket's properties are removed.
    EXPECT_EQ(touched.find("gwg_preflight:profile_name"), std::string::npos);
    Root third;
    third.ReadXMP(GXmpMeta::Parse(ticket.Packet()));
    EXPECT_TRUE(third.HasPendingProofOfPreflightCertificate());
}

TEST_F(KP2ProofOfPreflightTest, WhichCertificateCounts) {
    Root root;
    root.StartSession(false)->SetStartByte(1);
    auto make = [](int hour, bool proof) {
        auto made = std::make_unique<KP2::PreflightCertificate>();
        made->SetTypeId("t");
        made->SetTypeVersion("1");
        made->GetTypeDesc().Clear("T");
        made->SetImplId("i");
        made->SetImplVersion("2");
        made->GetImplDesc().Clear("I");
        made->GetDataDesc().Clear("profile");
        made->GetStatementDesc().Clear("S");
        made->SetFingerprint("f");
        made->SetState(KP2::kStateWarnings);
        std::tm time = KP2::ZeroTime();
        time.tm_year = 124;
        time.tm_mday = 1;
        time.tm_hour = hour;
        made->SetTime(time);
        made->SetHasProofOfPreflight(proof);
        return made;
    };
    root.AddCertificate(make(1, true));
    root.AddCertificate(make(5, true));
    root.AddCertificate(make(9, false));
    KP2::Certificate* later = root.GetCertificates()[1];
    EXPECT_EQ(root.GetProofOfPreflightCertificate(), later);
    EXPECT_TRUE(KP2::CompareCertificateTimes(root.GetCertificates()[1], root.GetCertificates()[0]));
    auto timeless = make(0, true);
    timeless->SetTime(KP2::ZeroTime());
    EXPECT_TRUE(KP2::CompareCertificateTimes(root.GetCertificates()[0], timeless.get()));
    EXPECT_FALSE(KP2::CompareCertificateTimes(timeless.get(), timeless.get()));
    // no_pop: written true for a certificate without proof; read back so.
    root.EndSession();
    std::string packet;
    root.WriteXMP(packet);
    EXPECT_NE(packet.find("gwg_preflight:no_pop>True<"), std::string::npos) << packet;
    Root again;
    again.ReadXMP(packet);
    ASSERT_EQ(again.GetCertificates().size(), 3u);
    auto* third = dynamic_cast<KP2::PreflightCertificate*>(again.GetCertificates()[2]);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->HasProofOfPreflight());
    EXPECT_TRUE(dynamic_cast<KP2::PreflightCertificate*>(again.GetCertificates()[0])->HasProofOfPreflight());
    // Written as the proof: the later one, its state's name.
    std::string results;
    again.GetXMP().GetProperty(kGwg, "gwg_preflight:preflight_results", &results);
    EXPECT_EQ(results, "Warnings");
    // A results description the certificate lacks leaves the target's.
    GXmpMeta target = GXmpMeta::Parse(Ticket().Packet());
    again.WriteProofOfPreflight(target);
    std::string description;
    target.GetProperty(kGwg, "gwg_preflight:preflight_results_description", &description);
    EXPECT_EQ(description, "No problems");
}

TEST_F(KP2ProofOfPreflightTest, CopyAndTakeOver) {
    GXmpMeta source = GXmpMeta::Parse(Ticket().Packet());
    Ticket partial;
    partial.description.clear();
    GXmpMeta target = GXmpMeta::Parse(Ticket().Packet());
    GXmpMeta fromPartial = GXmpMeta::Parse(partial.Packet());
    KP2::CopyProofOfPreflight(fromPartial, target);
    EXPECT_FALSE(target.HasProperty(kGwg, "gwg_preflight:preflight_results_description"));
    EXPECT_TRUE(target.HasProperty(kGwg, "gwg_preflight:profile_name"));
    KP2::CopyProofOfPreflight(target, target);

    Root root;
    EXPECT_TRUE(root.TakeOverProofOfPreflight(source));
    EXPECT_TRUE(root.HasPendingProofOfPreflightCertificate());
    EXPECT_TRUE(root.GetXMP().HasProperty(kGwg, "gwg_preflight:profile_name"));
    // The same ticket again: the own object has it already.
    EXPECT_FALSE(root.TakeOverProofOfPreflight(source));
    // With a session open and nothing pending it joins the session.
    Root open;
    open.StartSession(false)->SetStartByte(1);
    EXPECT_TRUE(open.TakeOverProofOfPreflight(source));
    EXPECT_EQ(open.GetCertificates().size(), 1u);
}

// exiftool reads the ticket we write back as the one we read.
TEST_F(KP2ProofOfPreflightTest, ExiftoolSeesTheSameTicket) {
    if (!tooltest::RequireTool("exiftool")) GTEST_SKIP();
    Root root;
    root.ReadXMP(Ticket().Packet());
    root.StartSession(true)->SetStartByte(3);
    root.EndSession();
    std::string packet;
    root.WriteXMP(packet);
    filetest::TempFolder folder("/tmp", "kp2pop");
    filetest::WriteFile(folder.Native("ours.xmp"), packet);
    filetest::WriteFile(folder.Native("theirs.xmp"), Ticket().Packet());
    std::string ours, theirs;
    const std::string args = "exiftool -q -G1 -s -XMP-gwg_preflight:all '";
    ASSERT_TRUE(tooltest::RunTool(args + folder.Native("ours.xmp") + "'", ours));
    ASSERT_TRUE(tooltest::RunTool(args + folder.Native("theirs.xmp") + "'", theirs));
    EXPECT_EQ(ours, theirs);
    EXPECT_NE(ours.find("Profile_name"), std::string::npos) << ours;
    EXPECT_EQ(std::count(ours.begin(), ours.end(), '\n'), 8) << ours;
}

}  // namespace
