#include <gtest/gtest.h>

#include "base/io/GStringFileManager.h"
#include "base/pki/GCryptLib.h"
#include "base/pki/GEncryptionLayer.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/WorkflowTestSupport.h"

namespace {

bool Login(GString& name) {
    name = GString("operator");
    return true;
}
bool Host(GString& name) {
    name = GString("press-room");
    return true;
}
bool Macs(GArray<GString>& addresses) {
    addresses.Append(GString("00:11:22:33:44:55"));
    return true;
}

class Watcher : public GObserverT<> {
public:
    void Update(GSubjectT<>*, int32_t aspect) override { aspects.push_back(aspect); }
    std::vector<int32_t> aspects;
};

class CountingFacade : public GpwCertifyWorkflowInterface {
public:
    explicit CountingFacade(bool* deleted) : deleted(deleted) {}
    ~CountingFacade() override { *deleted = true; }
    int32_t GetOwnApplicationId() const override { return 1; }
    bool AddEditLogRecord(const GADoc&, const GpwEditLogRecord&, int32_t) override { return true; }
    void TouchEditCategories(const GADoc&, uint32_t) override {}
    void SuspendEditLogging(const GADoc&) override {}
    void ResumeEditLogging(const GADoc&) override {}
    bool* deleted;
};

class SharedFacade : public GpwSharedEditingInterface {
public:
    explicit SharedFacade(bool* deleted) : deleted(deleted) {}
    ~SharedFacade() override { *deleted = true; }
    bool GetDocumentVersion(const GADoc&, int32_t&, int32_t&) override { return true; }
    bool SetVersionSetting(const GADoc&, int32_t) override { return true; }
    bool SetDocumentVersion(const GADoc&, int32_t, int32_t) override { return true; }
    bool RestoreHeaderVersion(const GADoc&) override { return true; }
    bool* deleted;
};

class GpwCoreLayerTest : public testing::Test {
protected:
    void SetUp() override {
        GpwHostIdentity::Release();
        GpwHostIdentity::SetSource(&source);
        workflowtest::RegisterProductTexts();
    }
    void TearDown() override {
        while (GpwCoreLayer::GetStartCount() > 0) GpwCoreLayer::Stop();
        GpwHostIdentity::SetSource(nullptr);
        GpwHostIdentity::Release();
    }
    const GpwHostIdentity::Source source = {Login, Host, Macs};
};

TEST_F(GpwCoreLayerTest, CountedStartAndStop) {
    EXPECT_EQ(GpwCoreLayer::GetInstance(), nullptr);
    GpwCoreLayer::Start();
    GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    ASSERT_NE(layer, nullptr);
    GpwCoreLayer::Start();
    GpwCoreLayer::Stop();
    EXPECT_EQ(GpwCoreLayer::GetInstance(), layer);
    EXPECT_EQ(KP2::Toolkit::GetStartCount(), 1);
    GpwCoreLayer::Stop();
    EXPECT_EQ(GpwCoreLayer::GetInstance(), nullptr);
    EXPECT_EQ(KP2::Toolkit::GetStartCount(), 0);
    GpwCoreLayer::Stop();
    EXPECT_EQ(GpwCoreLayer::GetStartCount(), 0);
}

TEST_F(GpwCoreLayerTest, RecordsAndIdentity) {
    GpwCoreLayer::Start();
    GpwCoreLayer& layer = *GpwCoreLayer::GetInstance();
    EXPECT_EQ(layer.GetSystemRecord().logonName, GString("operator"));
    EXPECT_EQ(layer.GetSystemRecord().networkName, GString("press-room"));
    EXPECT_EQ(layer.GetSystemRecord().hardwareAddress, GpwHostIdentity::Get()->macAddress);
    EXPECT_TRUE(layer.GetOperatorRecord().IsEmpty());
    // The writer identity of new sessions, the version text empty.
    EXPECT_EQ(KP2::Toolkit::GetApplicationId(), "com.orvanta.vandrel");
    EXPECT_EQ(KP2::Toolkit::GetApplicationVersion(), "4");
    EXPECT_EQ(KP2::Toolkit::GetApplicationDescription().GetDefaultText(), "Vandrel Server 4");

    Watcher watcher;
    layer.Attach(&watcher, 0);
    layer.SetSystemRecord({GString("a"), GString("b"), GString("c")});
    GpwOperatorRecord record;
    record.userName = GString("Olivia Operator");
    record.department = GString("Prepress");
    layer.SetOperatorRecord(record);
    EXPECT_EQ(watcher.aspects, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(GStringFileManager::GetString(2000007), GString("Olivia Operator"));
    EXPECT_EQ(GStringFileManager::GetString(2000008), GString("Prepress"));
    EXPECT_EQ(layer.GetSystemRecord().networkName, GString("b"));
    layer.Detach(&watcher);
}

TEST_F(GpwCoreLayerTest, TextsInEnglishAndTheirFallback) {
    GpwCoreLayer::Start();
    EXPECT_EQ(GpwCoreLayer::GetTextCount(), 45);
    EXPECT_EQ(GStringFileManager::GetString(1201022), GString("Page content has been modified"));
    EXPECT_EQ(GStringFileManager::GetString(1201090), GString("Orvanta Preflight Certificate v%1"));
    EXPECT_EQ(GStringFileManager::GetString(1201200), GString("Non-existing certificate ID"));
    GString previous;
    GStringFileManager::SetCurrentLanguage(GString("de"), previous);
    EXPECT_EQ(GStringFileManager::GetString(1201107), GString("Preflighted successfully"));
    GStringFileManager::SetCurrentLanguage(previous);
}

TEST_F(GpwCoreLayerTest, SharedEditingCountOutlivesTheCoreLayer) {
    bool facadeGone = false;
    bool sharedGone = false;
    GpwCoreLayer::Start();
    // The workflow's own start holds a raise of the count.
    GpwSharedEditingStart();
    GpwCertifyWorkflowInterface::SetInstance(std::make_unique<CountingFacade>(&facadeGone));
    GpwSharedEditing::SetInstance(std::make_unique<SharedFacade>(&sharedGone));
    EXPECT_EQ(GpwSharedEditingCount(), 2);
    GpwCoreLayer::Stop();
    EXPECT_EQ(GpwSharedEditingCount(), 1);
    EXPECT_TRUE(GpwSharedEditing::Exists());
    EXPECT_FALSE(facadeGone);
    GpwSharedEditingStop();
    EXPECT_TRUE(facadeGone);
    EXPECT_TRUE(sharedGone);
    EXPECT_FALSE(GpwSharedEditing::Exists());
    EXPECT_EQ(GpwCertifyWorkflowInterface::GetInstance(), nullptr);
}

TEST_F(GpwCoreLayerTest, TheWorkflowStartMakesIt) {
    const int32_t keys = GCryptLib::GetStartCount();
    GpwtCore::Initialize();
    EXPECT_NE(GpwCoreLayer::GetInstance(), nullptr);
    // The public-key layer runs with the workflow, engine or not (the
    // action-list layer's start of the PDF engine counts one more).
    EXPECT_GE(GCryptLib::GetStartCount(), keys + 1);
    EXPECT_TRUE(GEncryptionLayer::HasBIOMethods());
    GpwtCore::Terminate();
    EXPECT_EQ(GpwCoreLayer::GetInstance(), nullptr);
    EXPECT_EQ(GCryptLib::GetStartCount(), keys);
}

}  // namespace
