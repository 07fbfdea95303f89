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

// A hold of PDFLayerSynchronizer::mutex() for its scope, or until unlock.
// Qt is not built for ThreadSanitizer, which cannot see the order that the
// mutex gives its holders; a hold also tells it of each taking and release.
class VANDREL_EXPORT PDFEngineHold {
public:
    PDFEngineHold();
    ~PDFEngineHold();
    PDFEngineHold(const PDFEngineHold&) = delete;
    PDFEngineHold& operator=(const PDFEngineHold&) = delete;

    void unlock();

private:
    bool held = true;
};

}  // namespace MXCore
