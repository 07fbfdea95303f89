#pragma once

// The graphics engine started around a benchmark's body, and its documents
// swept before the stop.

#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

namespace pdfbench {

template <class F>
bool WithEngine(F&& body) {
    if (!GOLib::Initialize()) return false;
    const bool ok = body();
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return ok;
}

}  // namespace pdfbench
