/*
 * Tests the parts of the certification facade that need no document: its own application,
 * certificate type registration, the nested workflow switch, save flags, its life between start
 * and stop, and the registered report texts. The fixture starts the certification before each test
 * and stops it after, so the facade and the registries are fresh each time. Some tests end the
 * core themselves and then check that the instance and what it registered are gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/io/GStringFileManager.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/workflow/FacadeTestSupport.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwReportTexts.h"
#include "certification/workflow/GpwSharedEditing.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/WorkflowTestSupport.h"

namespace {

using workflowtest::Utf8;

// A certificate type whose id each test chooses. The optional flag is set by the destructor, which
// lets a test see when the registry destroys a handler it has taken over. The flag must outlive
// the handler.
class TypeHandler : public GpwCertificateTypeHandler {
public:
    explicit TypeHandler(const char* typeId, bool* deleted = nullptr) : typeId(typeId), deleted(deleted) {}
    ~TypeHandler() override {
        if (deleted) *deleted = true;
    }
    void GetCertificateID(GpwCertificateID& record) const override {
        record = GpwCertificateID(GBuffer(typeId), GBuffer("1.0"), GString("Test type"),
                                  GpwCertificateKind::kGeneric);
    }
    const char* typeId;
    bool* deleted;
};

// The facade as the certification start makes it, with the workflow's
// start counted by the core around it.
class GpwtCertifyWorkflowCoreImpTest : public testing::Test {
protected:
    void SetUp() override {
        certification.Start();
        facade = GpwtCertifyWorkflowCoreImp::Instance();
        ASSERT_NE(facade, nullptr);
    }
    void TearDown() override { certification.Stop(); }

    facadetest::CertificationScope certification;
    GpwtCertifyWorkflowCoreImp* facade = nullptr;
};

// The facade has an application of its own in the registry from the start. Others registered
// through it get a different id and can be removed once, the second attempt answering false.
TEST_F(GpwtCertifyWorkflowCoreImpTest, OwnApplicationIsTheProduct) {
    const int32_t own = facade->GetOwnApplicationId();
    const GpwApplicationInfo* info = GpwApplicationRegistry::Find(own);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Utf8(info->longName), "Vandrel Server");

    GpwApplicationInfo other;
    other.longName = GString("Imposer");
    const int32_t id = facade->RegisterApplication(other);
    EXPECT_NE(id, own);
    EXPECT_TRUE(facade->UnregisterApplication(id));
    EXPECT_FALSE(facade->UnregisterApplication(id));
    // -1 names the facade's own application.
    EXPECT_TRUE(facade->UnregisterApplication(-1));
    // Confirms that -1 was resolved to the real id, as the entry itself has left the registry.
    EXPECT_FALSE(GpwApplicationRegistry::Contains(own));
}

// An index returned by the registration leads back to the type, and unknown ids give -1 or null.
// Unregistering destroys the handler at once, so a pointer to it must not be used afterwards.
TEST_F(GpwtCertifyWorkflowCoreImpTest, CertificateTypesAreRegisteredThroughTheFacade) {
    bool deleted = false;
    const int32_t index =
        facade->RegisterCertificateType(std::make_unique<TypeHandler>("org.test.a", &deleted), -1);
    ASSERT_GE(index, 0);
    EXPECT_EQ(facade->FindCertificateType(GBuffer("org.test.a")), index);
    EXPECT_EQ(facade->FindCertificateType(GBuffer("org.test.none")), -1);
    EXPECT_NE(facade->GetCertificateTypeHandler(GBuffer("org.test.a")), nullptr);
    EXPECT_EQ(facade->GetCertificateTypeHandler(GBuffer("org.test.none")), nullptr);
    // The type belongs to the facade's own application.
    EXPECT_EQ(GpwCertificateTypeRegistry::GetApplication(GBuffer("org.test.a")),
              facade->GetOwnApplicationId());

    EXPECT_TRUE(facade->UnregisterCertificateType(index));
    EXPECT_TRUE(deleted);
    // The index is not valid a second time, and one that was never given out, like 999, is refused
    // in the same way.
    EXPECT_FALSE(facade->UnregisterCertificateType(index));
    EXPECT_FALSE(facade->UnregisterCertificateType(999));
    EXPECT_EQ(facade->FindCertificateType(GBuffer("org.test.a")), -1);
}

// Ending the core must take the facade, the shared editing object and the registered types with
// it, so a type left registered still has its handler destroyed.
TEST_F(GpwtCertifyWorkflowCoreImpTest, TheFacadeGoesWithItsRegistries) {
    bool deleted = false;
    facade->RegisterCertificateType(std::make_unique<TypeHandler>("org.test.b", &deleted), -1);
    GpwtCore::Terminate();
    EXPECT_EQ(GpwtCertifyWorkflowCoreImp::Instance(), nullptr);
    EXPECT_FALSE(GpwtCertifyWorkflowCoreImp::Exists());
    EXPECT_FALSE(GpwSharedEditing::Exists());
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GpwCertificateTypeRegistry::Find(GBuffer("org.test.b")), -1);
}

TEST_F(GpwtCertifyWorkflowCoreImpTest, DisablingNests) {
    EXPECT_TRUE(facade->IsWorkflowEnabled());
    // Returns the number of disabling calls still open. Two calls give 1 and 2, the first enabling
    // call brings it back to 1, where the workflow is still off, and only at 0 is it on again.
    EXPECT_EQ(facade->SetWorkflowEnabled(false), 1);
    EXPECT_EQ(facade->SetWorkflowEnabled(false), 2);
    EXPECT_EQ(facade->SetWorkflowEnabled(true), 1);
    EXPECT_FALSE(facade->IsWorkflowEnabled());
    EXPECT_EQ(facade->SetWorkflowEnabled(true), 0);
    EXPECT_TRUE(facade->IsWorkflowEnabled());
}

TEST_F(GpwtCertifyWorkflowCoreImpTest, SaveFlagsGiveTheirModes) {
    // Flags 0 to 3 in the two low bits; higher bits do not count.
    const int32_t expected[] = {3, 1, 2, 0};
    // Runs past 3 to show the masking: flags 5 has the low bits 1, so it gives mode 1 just as
    // flags 1 does.
    for (int32_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(GpwtCertifyWorkflowCoreImp::SaveModeOf(flags), expected[flags & 3]);
    }
}

TEST_F(GpwtCertifyWorkflowCoreImpTest, StartingAgainChangesNothing) {
    // The fixture's start counts as one and this makes two. The first stop leaves one, so the same
    // facade stays, and the second reaches 0 and removes both the facade and the core layer.
    GpwCertificationStart();
    EXPECT_EQ(GpwtCertifyWorkflowCoreImp::Instance(), facade);
    GpwCertificationStop();
    EXPECT_EQ(GpwtCertifyWorkflowCoreImp::Instance(), facade);
    EXPECT_NE(GpwCoreLayer::GetInstance(), nullptr);
    GpwCertificationStop();
    EXPECT_EQ(GpwtCertifyWorkflowCoreImp::Instance(), nullptr);
    EXPECT_EQ(GpwCoreLayer::GetInstance(), nullptr);
    // A stop without a start is ignored.
    GpwCertificationStop();
    EXPECT_EQ(GpwCertificationStartCount(), 0);
}

// The two report tables hold the entries they list, in order, with their
// texts; the start registers them.
TEST_F(GpwtCertifyWorkflowCoreImpTest, ReportTextsAreRegistered) {
    EXPECT_EQ(GpwReportTextCount(0), 49);
    EXPECT_EQ(GpwReportTextCount(1), 64);
    // There are only tables 0 and 1, and any other index must count as empty.
    EXPECT_EQ(GpwReportTextCount(2), 0);
    const struct {
        int32_t id;
        const char* text;
    } rows[] = {
        {1210010, "Edit Log.pdf"},
        {1210011, "%1 Edit Log.pdf"},
        {1210116, "Provenate Preflight Profile"},
        {1210127, "THIS  SESSION  WAS  NOT  PROVENATE"},
        {1210211, "Number of pages"},
        {1210301, "-"},
        {1210306, "Corrupt session (%1)"},
        {310000, "Not Provenate"},
        {310007, "Not preflightable"},
        {310126, "No Preflight Profile selected for this session"},
        {310211, "Number of Pages"},
        {310217, "ACTIVE SESSION"},
        {310300, "EditLogKey"},
    };
    // Looks the texts up through the general string manager and not in the tables, which proves
    // that the start registered them.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Utf8(GStringFileManager::GetString(row.id)), row.text);
    }
    // Ids the tables promise but do not list stay without a text.
    for (const int32_t id : {1210117, 1210126, 310006, 310008}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(GStringFileManager::GetString(id).IsEmpty());
    }
}

}  // namespace
