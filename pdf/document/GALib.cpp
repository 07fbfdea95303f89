#include "pdf/document/GALib.h"

#include <atomic>

#include "base/io/GPartialInStream.h"
#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/native/GAStreamNativeImp.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeMergeStrategies.h"
#include "pdf/objects/GAScratchDoc.h"
#include "presets/database/GfmModule.h"

namespace {

// Hosts may start and stop the layer on any thread.
GStartCount starts;
std::atomic<int32_t> tempFileBlockSize{1024};

GAObject MakeParsedStream(const GADict& dict, std::unique_ptr<GPartialInStream> data) {
    return GAObject(static_cast<GAObjectImp*>(new GAStreamNativeImp(dict, std::move(data))));
}

bool StartFirst() {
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
        PdfObjectParser::SetStreamMaker(&MakeParsedStream);
    } catch (...) {
        GANativeOptiMergeStrategy::SetInstance(nullptr);
        GAObjectCacheRegistry::Destroy();
        GADocNativeFactory::SetInstance(nullptr);
        GfmModuleTerm();
        GBaseLib::Terminate();
        return false;
    }
    return true;
}

void StopLast() {
    PdfObjectParser::SetStreamMaker(nullptr);
    // The merge patterns hold names of the scratch document.
    GANativeOptiMergeStrategy::SetInstance(nullptr);
    GACloseScratchDoc();
    GALib::ReleaseSingletons();
    GfmModuleTerm();
    GBaseLib::Terminate();
}

}  // namespace

int32_t GALib::GetCollectInterval() { return GANativeObjectFactory::GetCollectInterval(); }
void GALib::SetCollectInterval(int32_t value) { GANativeObjectFactory::SetCollectInterval(value); }
int32_t GALib::GetDiscardInterval() { return GANativeObjectFactory::GetDiscardInterval(); }
void GALib::SetDiscardInterval(int32_t value) { GANativeObjectFactory::SetDiscardInterval(value); }
void GALib::SetTempFileBlockSize(int32_t size) { tempFileBlockSize.store(size, std::memory_order_relaxed); }
int32_t GALib::GetTempFileBlockSize() { return tempFileBlockSize.load(std::memory_order_relaxed); }

bool GALib::Initialize() { return starts.Start(StartFirst); }

void GALib::Terminate() { starts.Stop(StopLast); }

int32_t GALib::GetStartCount() { return starts.Count(); }

void GALib::ReleaseSingletons() {
    GAObjectCacheRegistry::Destroy();
    GADocNativeFactory::SetInstance(nullptr);
}
