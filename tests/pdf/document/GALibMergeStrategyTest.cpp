// The engine's start makes the one merge-candidate strategy of the process
// and its last stop removes it.

#include <gtest/gtest.h>

#include "pdf/document/GALib.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeMergeStrategies.h"
#include "pdf/objects/GAScratchDoc.h"

namespace {

TEST(GALibMergeStrategy, LivesFromTheFirstStartToTheLastStop) {
    ASSERT_EQ(GANativeOptiMergeStrategy::GetInstance(), nullptr);
    ASSERT_TRUE(GOLib::Initialize());
    GANativeOptiMergeStrategy* instance = GANativeOptiMergeStrategy::GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetPatternCount(), 64);
    {
        const GADoc scratch = GAGetScratchDoc();
        GADict page(scratch, kGADirect);
        page.Put(GName("Type"), GAName(scratch, GBuffer("Page"), kGAIndirect));
        EXPECT_FALSE(instance->IsMergeable(page));
        GADict font(scratch, kGADirect);
        font.Put(GName("Type"), GAName(scratch, GBuffer("Font"), kGADirect));
        EXPECT_TRUE(instance->IsMergeable(font));
    }
    // A nested start keeps the instance; only the last stop removes it.
    ASSERT_TRUE(GALib::Initialize());
    EXPECT_EQ(GANativeOptiMergeStrategy::GetInstance(), instance);
    GALib::Terminate();
    EXPECT_EQ(GANativeOptiMergeStrategy::GetInstance(), instance);
    GOLib::Terminate();
    EXPECT_EQ(GANativeOptiMergeStrategy::GetInstance(), nullptr);
}

}  // namespace

TEST(GALibSettings, IntervalsReachTheFactoryAndTheBlockSizeIsKept) {
    EXPECT_EQ(GALib::GetTempFileBlockSize(), 1024);
    const int32_t collect = GALib::GetCollectInterval();
    const int32_t discard = GALib::GetDiscardInterval();
    GALib::SetCollectInterval(77);
    GALib::SetDiscardInterval(5);
    GALib::SetTempFileBlockSize(4096);
    EXPECT_EQ(GANativeObjectFactory::GetCollectInterval(), 77);
    EXPECT_EQ(GANativeObjectFactory::GetDiscardInterval(), 5);
    EXPECT_EQ(GALib::GetTempFileBlockSize(), 4096);
    GALib::SetCollectInterval(collect);
    GALib::SetDiscardInterval(discard);
    GALib::SetTempFileBlockSize(1024);
}
