#pragma once

#include "core/runtime/VandrelExport.h"

class QRecursiveMutex;

namespace MXCore {

// The process-wide lock around metadata work with the PDF engine.
class VANDREL_EXPORT PDFLayerSynchronizer {
public:
    PDFLayerSynchronizer() = delete;
    // The same recursive mutex on every call, from its first use to process
    // exit.
    static QRecursiveMutex& mutex();
};

}  // namespace MXCore
