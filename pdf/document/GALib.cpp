#include "pdf/document/GALib.h"

#include <atomic>

#include "base/startup/GBaseLib.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GANativeObjectFactory.h"
#include "pdf/document/GAObjectCache.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeMergeStrategies.h"
#include "pdf/objects/GAScratchDoc.h"
#include "presets/database/GfmModule.h"

namespace {

int32_t starts = 0;
std::atomic<int32_t> tempFileBlockSize{1024};

}  // namespace

int32_t GALib::GetCollectInterval() { return GANativeObjectFactory::GetCollectInterval(); }
void GALib::SetCollectInterval(int32_t value) { GANativeObjectFactory::SetCollectInterval(value); }
int32_t GALib::GetDiscardInterval() { return GANativeObjectFactory::GetDiscardInterval(); }
void GALib::SetDiscardInterval(int32_t value) { GANativeObjectFactory::SetDiscardInterval(value); }
void GALib::SetTempFileBlockSize(int32_t size) { tempFileBlockSize.store(size, std::memory_order_relaxed); }
int32_t GALib::GetTempFileBlockSize() { return tempFileBlockSize.load(std::memory_order_relaxed); }

bool GALib::Initialize() {
    if (starts > 0) {
        ++starts;
        return true;
    }
    if (!GBaseLib::Initialize()) return false;
    if (!GfmModuleInit()) {
        GBaseLib::Terminate();
        return false;
    }
    try {
        GARegisterMessages();
        GADocNativeFactory::SetInstance(new GADocNativeFactory);
        GAObjectCacheRegistry::Create();
        GAOpenScratchDoc();
        GANativeOptiMergeStrategy::SetInstance(new GANativeOptiMergeStrategy);
    } catch (...) {
        GANativeOptiMergeStrategy::SetInstance(nullptr);
        GAObjectCacheRegistry::Destroy();
        GADocNativeFactory::SetInstance(nullptr);
        GfmModuleTerm();
        GBaseLib::Terminate();
        return false;
    }
    starts = 1;
    return true;
}

void GALib::Terminate() {
    if (starts == 0 || --starts > 0) return;
    // The merge patterns hold names of the scratch document.
    GANativeOptiMergeStrategy::SetInstance(nullptr);
    GACloseScratchDoc();
    ReleaseSingletons();
    GfmModuleTerm();
    GBaseLib::Terminate();
}

int32_t GALib::GetStartCount() { return starts; }

void GALib::ReleaseSingletons() {
    GAObjectCacheRegistry::Destroy();
    GADocNativeFactory::SetInstance(nullptr);
}
