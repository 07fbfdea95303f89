#include "core/runtime/platform/PDFLayerSynchronizer.h"

#include <QRecursiveMutex>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PDF_ENGINE_HOLD_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PDF_ENGINE_HOLD_TSAN 1
#endif

#ifdef PDF_ENGINE_HOLD_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace MXCore {

QRecursiveMutex& PDFLayerSynchronizer::mutex() {
    static QRecursiveMutex lock;
    return lock;
}

PDFEngineHold::PDFEngineHold() {
    PDFLayerSynchronizer::mutex().lock();
#ifdef PDF_ENGINE_HOLD_TSAN
    __tsan_acquire(&PDFLayerSynchronizer::mutex());
#endif
}

PDFEngineHold::~PDFEngineHold() { unlock(); }

void PDFEngineHold::unlock() {
    if (!held) return;
    held = false;
#ifdef PDF_ENGINE_HOLD_TSAN
    __tsan_release(&PDFLayerSynchronizer::mutex());
#endif
    PDFLayerSynchronizer::mutex().unlock();
}

}  // namespace MXCore
