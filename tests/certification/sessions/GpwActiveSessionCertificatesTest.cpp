#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../kp2/KP2TestSupport.h"
#include "CertificateHostSupport.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Root.h"
#include "certification/sessions/GpwActiveSessionCertificates.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwCertificateLegacyPreflight.h"
#include "support/KP2DocTestSupport.h"

namespace {

using sessionstest::Host;

// The version-1 side: its legacy certificate is a free-standing
// certificate of the legacy type.
class Side : public GpwLegacyCertificateSide {
public:
    explicit Side(GpwCertificateHost& host) : host(host) {}
    GpwCertificate* GetLegacyPreflightCertificate(bool create) override {
        if (!legacy && create) Make();
        return legacy.get();
    }
    void RemoveLegacyPreflightCertificate() override {
        legacy.reset();
        state = GpwDocState::kDefault;
    }
    void SetDocState(GpwDocState value) override { state = value; }
    void DropUnreportedEditRecords() override { ++drops; }

    GpwCertificate& Make() {
        legacy =
            std::make_unique<GpwCertificateInSession>(GpwCertificateLegacyPreflight::GetLegacyType(), host);
        legacy->SetState(GpwCertificateState::kSuccess);
        legacy->SetStatementDescription(GString("checked against the profile"));
        legacy->SetData(GName("PDFProfile"), GBuffer("profile bytes"), GpwCertificateDataType::kBinary);
        return *legacy;
    }

    GpwCertificateHost& host;
    std::unique_ptr<GpwCertificateInSession> legacy;
    GpwDocState state = GpwDocState::kPreflightSuccess;
    int drops = 0;
};

class GpwActiveSessionCertificatesTest : public KP2DocTest {
protected:
    GpwActiveSessionCertificatesTest() : KP2DocTest("actcerts") {}
    void SetUp() override {
        KP2DocTest::SetUp();
        const GStringFileManager::StringRow texts[] = {{1201090, "Orvanta Preflight Certificate v%1"}};
        GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", texts, 1, false);
        Fresh();
    }
    void TearDown() override {
        Drop();
        KP2DocTest::TearDown();
    }
    // A new document with an open session and nothing in it.
    void Fresh() {
        Drop();
        doc = GADoc();
        doc.Open();
        root = std::make_unique<KP2::Root>(std::make_unique<kp2test::MemoryStore>());
        host = std::make_unique<Host>(doc, root.get());
        root->StartSession(false);
        part2 = std::make_unique<GpwActiveSessionCertify2>(*host);
        side = std::make_unique<Side>(*host);
        list = std::make_unique<GpwActiveSessionCertificates>(*host, *part2, *side);
    }
    void Drop() {
        list.reset();
        part2.reset();
        side.reset();
        host.reset();
        root.reset();
    }

    std::unique_ptr<GpwCertificateInSession> Face(const std::string& type, uint32_t zones = 0) {
        auto face = std::make_unique<GpwCertificateInSession>(
            GpwCertificateID(GBuffer(type.c_str()), GBuffer("1.0"), GString("t"),
                             GpwCertificateKind::kGeneric),
            *host);
        face->SetStatementDescription(GString(type.c_str()));
        if (zones != 0) face->SetZones(zones);
        face->SetState(GpwCertificateState::kSuccess);
        return face;
    }
    // A container certificate of the legacy type, marked as mirror or not.
    void AddLegacyType(bool mirror, const char* statement) {
        auto face =
            std::make_unique<GpwCertificateInSession>(GpwCertificateLegacyPreflight::GetLegacyType(), *host);
        face->SetStatementDescription(GString(statement));
        if (mirror) GpwActiveSessionCertificates::SetMirrorMark(*face);
        part2->AddCertificate(std::move(face));
    }
    std::vector<GpwCertificate*> List() {
        std::vector<GpwCertificate*> out;
        list->GetCertificates(out);
        return out;
    }
    int MirrorCount() {
        int count = 0;
        std::vector<GpwCertificateInSession*> faces;
        part2->GetCertificates(faces);
        for (GpwCertificateInSession* face : faces)
            count += GpwActiveSessionCertificates::HasMirrorMark(*face);
        return count;
    }
    static std::string Statement(const GpwCertificate& certificate) {
        GString text;
        certificate.GetStatementDescription(text);
        const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }

    GADoc doc;
    std::unique_ptr<KP2::Root> root;
    std::unique_ptr<Host> host;
    std::unique_ptr<GpwActiveSessionCertify2> part2;
    std::unique_ptr<Side> side;
    std::unique_ptr<GpwActiveSessionCertificates> list;
};

TEST_F(GpwActiveSessionCertificatesTest, LegacyCertificateGetsItsMirrorOnFirstUseWithoutUnsavedChanges) {
    part2->AddCertificate(Face("a"));
    side->Make();
    doc.SetModified(false);
    const std::vector<GpwCertificate*> shown = List();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_NE(list->GetComposite(), nullptr);
    EXPECT_EQ(shown[1], list->GetComposite());
    EXPECT_EQ(list->GetComposite()->GetLegacy(), side->legacy.get());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(list->GetCertificateCount(), 2u);
    EXPECT_EQ(MirrorCount(), 1);
    // The mirror takes the legacy certificate's state and statement.
    EXPECT_EQ(shown[1]->GetState(), GpwCertificateState::kSuccess);
    EXPECT_EQ(Statement(*shown[1]), "checked against the profile");
    // Legacy keys route to the legacy certificate.
    GBuffer value;
    GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
    shown[1]->GetData(GName("PDFProfile"), value, type);
    EXPECT_EQ(value, GBuffer("profile bytes"));

    // A move keeps the list and the container in one order.
    EXPECT_EQ(list->MoveCertificate(1, 1), 0u);
    EXPECT_EQ(List()[0], list->GetComposite());
    EXPECT_EQ(root->GetCertificates()[0], list->GetComposite()->GetInSession()->GetKP2Certificate());

    // Built again, the mirror is found by its mark: no second one.
    list->ResetCertificates();
    EXPECT_EQ(List().size(), 2u);
    EXPECT_EQ(list->GetCertificateCount(), 2u);
    EXPECT_EQ(MirrorCount(), 1);
    EXPECT_EQ(List()[0], list->GetComposite());
}

TEST_F(GpwActiveSessionCertificatesTest, OnlyTheFirstMirrorJoinsTheComposite) {
    struct Case {
        const char* what;
        std::vector<int> container;  // 0 plain other type, 1 legacy type, 2 legacy type with mirror mark
        bool legacy;
        int compositeAt;  // -1: none
        size_t count;
    };
    const Case cases[] = {
        {"no legacy anywhere", {0, 1}, false, -1, 2},
        {"two mirrors", {0, 2, 2}, true, 1, 3},
        {"plain legacy type before the mirror", {1, 2}, true, 1, 2},
        {"legacy without mirror gets one at the end", {1, 0}, true, 2, 3},
        {"mirror without legacy certificate", {2}, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        for (int kind : c.container) {
            if (kind == 0)
                part2->AddCertificate(Face("other"));
            else
                AddLegacyType(kind == 2, "mirror");
        }
        if (c.legacy) side->Make();
        const std::vector<GpwCertificate*> shown = List();
        ASSERT_EQ(shown.size(), c.count);
        EXPECT_EQ(list->GetCertificateCount(), c.count);
        for (size_t i = 0; i < shown.size(); ++i) {
            const bool isComposite = static_cast<int>(i) == c.compositeAt;
            EXPECT_EQ(shown[i] == list->GetComposite() && shown[i] != nullptr, isComposite) << i;
        }
        if (c.compositeAt < 0) {
            EXPECT_EQ(list->GetComposite(), nullptr);
        }
        // A mirror found in the container without a legacy certificate
        // makes one.
        if (c.compositeAt >= 0) {
            EXPECT_NE(side->legacy, nullptr);
        }
        int64_t firstOfType = -1;
        for (size_t i = 0; i < c.container.size() && firstOfType < 0; ++i)
            if (c.container[i] != 0) firstOfType = static_cast<int64_t>(i);
        EXPECT_EQ(list->FindCertificateOfType(GpwCertificateLegacyPreflight::GetLegacyType()), firstOfType);
    }
}

TEST_F(GpwActiveSessionCertificatesTest, ClosingTheVersion1SideLeavesTheCompositeFirstOfItsType) {
    // Composite already first of its type: nothing changes.
    part2->AddCertificate(Face("other"));
    side->Make();
    ASSERT_EQ(List().size(), 2u);
    EXPECT_FALSE(list->CloseCertificatesVersion1());
    EXPECT_EQ(List()[1], list->GetComposite());

    // A plain legacy-type certificate in front: the composite takes its
    // place and its data, the plain one takes the composite's.
    Fresh();
    AddLegacyType(false, "plain first");
    part2->AddCertificate(Face("other"));
    side->Make();
    ASSERT_EQ(List().size(), 3u);
    doc.SetModified(false);
    EXPECT_TRUE(list->CloseCertificatesVersion1());
    EXPECT_FALSE(doc.IsModified());
    const std::vector<GpwCertificate*> shown = List();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], list->GetComposite());
    EXPECT_EQ(Statement(*shown[0]), "plain first");
    EXPECT_EQ(Statement(*shown[2]), "checked against the profile");
    EXPECT_FALSE(GpwActiveSessionCertificates::HasMirrorMark(*shown[2]));
    EXPECT_EQ(MirrorCount(), 1);
    EXPECT_TRUE(GpwActiveSessionCertificates::HasMirrorMark(*list->GetComposite()->GetInSession()));
    // The container's order follows the list.
    EXPECT_EQ(root->GetCertificates()[0], list->GetComposite()->GetInSession()->GetKP2Certificate());
    EXPECT_FALSE(list->CloseCertificatesVersion1());

    // No composite, a legacy-type certificate: it becomes the composite.
    Fresh();
    part2->AddCertificate(Face("other"));
    AddLegacyType(false, "only plain");
    ASSERT_EQ(List().size(), 2u);
    ASSERT_EQ(list->GetComposite(), nullptr);
    EXPECT_TRUE(list->CloseCertificatesVersion1());
    EXPECT_EQ(List()[1], list->GetComposite());
    EXPECT_EQ(Statement(*List()[1]), "only plain");
    EXPECT_NE(side->legacy, nullptr);
    EXPECT_EQ(MirrorCount(), 1);
    EXPECT_EQ(list->GetCertificateCount(), 2u);
}

TEST_F(GpwActiveSessionCertificatesTest, ClosingTheVersion2SideDropsMirrorAndLegacy) {
    part2->AddCertificate(Face("other"));
    side->Make();
    ASSERT_EQ(List().size(), 2u);
    doc.SetModified(false);
    EXPECT_TRUE(list->CloseCertificatesVersion2());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(list->GetComposite(), nullptr);
    EXPECT_EQ(side->legacy, nullptr);
    EXPECT_EQ(MirrorCount(), 0);
    const std::vector<GpwCertificate*> shown = List();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(Statement(*shown[1]), "checked against the profile");
    EXPECT_EQ(root->GetCertificates().size(), 2u);
    EXPECT_FALSE(list->CloseCertificatesVersion2());
    // No certificate of the legacy type: version 1 closes as version 2.
    Fresh();
    part2->AddCertificate(Face("other"));
    EXPECT_FALSE(list->CloseCertificatesVersion1());
    EXPECT_EQ(MirrorCount(), 0);
}

TEST_F(GpwActiveSessionCertificatesTest, RemovingTheCompositeParksItAndResetsTheDocState) {
    part2->AddCertificate(Face("other"));
    side->Make();
    GpwCertificate* composite = List()[1];
    list->RemoveCertificate(1);
    EXPECT_EQ(side->state, GpwDocState::kDefault);
    EXPECT_EQ(side->legacy, nullptr);
    EXPECT_EQ(List().size(), 1u);
    EXPECT_EQ(list->GetCertificateCount(), 1u);
    // The parked composite still answers from its copy.
    EXPECT_EQ(Statement(*composite), "checked against the profile");
    GBuffer value;
    GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
    composite->GetData(GName("PDFProfile"), value, type);
    EXPECT_EQ(value, GBuffer("profile bytes"));
    // A plain element goes without touching the state.
    side->state = GpwDocState::kPreflightSuccess;
    list->RemoveCertificate(0);
    EXPECT_EQ(side->state, GpwDocState::kPreflightSuccess);
    EXPECT_EQ(list->GetCertificateCount(), 0u);
    EXPECT_THROW(list->RemoveCertificate(0), std::out_of_range);
}

TEST_F(GpwActiveSessionCertificatesTest, TouchZonesResetsExactlyTheOverlappingCertificates) {
    const struct {
        const char* type;
        uint32_t zones;
    } certificates[] = {
        {"bbox", 0x00000400},  {"annot", 0x00000800},  {"compo", 0x00000004},
        {"boxes", 0x00000020}, {"colour", 0x00001000}, {"pageprops", 0x00000100},
    };
    side->Make();
    for (const auto& c : certificates) list->AddCertificate(Face(c.type, c.zones));
    ASSERT_EQ(List().size(), 7u);
    ASSERT_EQ(List()[0], list->GetComposite());
    list->GetComposite()->SetZones(0x00000020);
    struct Case {
        uint32_t categories;
        std::vector<std::string> touched;
        bool docStateReset;
    };
    const Case cases[] = {
        {0x00000C00, {"bbox", "annot", "pageprops"}, false},
        {0x00000004, {"compo"}, false},
        {0x00000020, {"composite", "boxes", "pageprops"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories);
        for (GpwCertificate* element : List()) element->SetState(GpwCertificateState::kSuccess);
        list->GetComposite()->GetInSession()->SetState(GpwCertificateState::kSuccess);
        side->state = GpwDocState::kPreflightSuccess;
        const int drops = side->drops;
        EXPECT_TRUE(list->TouchZones(c.categories));
        std::vector<std::string> touched;
        for (GpwCertificate* element : List()) {
            // The composite's state is the legacy one: look at its container half.
            GpwCertificate* v2 =
                element == list->GetComposite() ? list->GetComposite()->GetInSession() : element;
            if (v2->GetState() != GpwCertificateState::kUnknown) continue;
            touched.push_back(element == list->GetComposite() ? "composite" : Statement(*element));
        }
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(side->state == GpwDocState::kDefault, c.docStateReset);
        EXPECT_EQ(side->drops - drops, c.docStateReset ? 1 : 0);
    }
}

}  // namespace

TEST_F(GpwActiveSessionCertificatesTest, ProofOfPreflightIsTheListElementAtTheContainersPlace) {
    KP2::ProofOfPreflight ticket;
    ticket.profileName = "MagazineAds_1v4";
    ticket.profileCreator = "a preflight tool";
    ticket.profileCreatorVersion = "9.1";
    ticket.profileFormatVersion = "2.0";
    ticket.profileFingerprint = "0123456789abcdef";
    ticket.resultsDescription = "no problems";
    ticket.executedDate.tm_year = 125;
    ticket.executedDate.tm_mon = 4;
    ticket.executedDate.tm_mday = 7;
    ticket.executedDate.tm_hour = 9;
    ticket.results = KP2::kStateSuccess;
    struct Case {
        const char* what;
        bool proof;
        bool legacy;
        uint32_t touch;  // categories touched afterwards; 0 none
        int expected;    // list index, -1 for null
    };
    const Case cases[] = {
        {"no ticket", false, false, 0, -1},
        {"ticket between two others", true, false, 0, 1},
        {"ticket before the legacy composite", true, true, 0, 1},
        {"a touched ticket is no proof", true, false, 0x00000004, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        part2->AddCertificate(Face("a"));
        if (c.proof) {
            std::unique_ptr<KP2::Certificate> made = root->MakeProofOfPreflightCertificate(ticket);
            ASSERT_NE(made, nullptr);
            root->AddCertificate(std::move(made));
        }
        part2->AddCertificate(Face("b"));
        if (c.legacy) side->Make();
        if (c.touch != 0) list->TouchZones(c.touch);
        const std::vector<GpwCertificate*> shown = List();
        GpwCertificate* proof = list->GetProofOfPreflightCertificate();
        if (c.expected < 0) {
            EXPECT_EQ(proof, nullptr);
            continue;
        }
        ASSERT_LT(static_cast<size_t>(c.expected), shown.size());
        EXPECT_EQ(proof, shown[c.expected]);
        ASSERT_NE(proof, nullptr);
        const GBuffer& typeId = proof->GetCertificateID().GetTypeId();
        EXPECT_EQ(std::string(typeId.GetData(), static_cast<size_t>(typeId.GetLength())),
                  "org.gwg.universalproofofpreflight");
        EXPECT_EQ(c.legacy, list->GetComposite() != nullptr);
    }
}

// The legacy type's description comes from the strings loaded when it is
// asked for, not from whichever were loaded first in the process.
TEST_F(GpwActiveSessionCertificatesTest, LegacyTypeDescribesItselfInTheStringsOfTheCall) {
    const GStringFileManager::StringRow other[] = {{1201090, "Other Preflight v%1"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", other, 1, false);
    EXPECT_EQ(GpwCertificateLegacyPreflight::GetLegacyType().GetDescription(),
              GString("Other Preflight v1.0"));
    const GStringFileManager::StringRow texts[] = {{1201090, "Orvanta Preflight Certificate v%1"}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", texts, 1, false);
    EXPECT_EQ(GpwCertificateLegacyPreflight::GetLegacyType().GetDescription(),
              GString("Orvanta Preflight Certificate v1.0"));
}
