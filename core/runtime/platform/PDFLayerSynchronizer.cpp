#include "core/runtime/platform/PDFLayerSynchronizer.h"

#include <QRecursiveMutex>

namespace MXCore {

QRecursiveMutex& PDFLayerSynchronizer::mutex() {
    static QRecursiveMutex lock;
    return lock;
}

}  // namespace MXCore
