#include "pdf/processing/GOProcessingStarts.h"

#include <exempi/xmp.h>

#include <atomic>

namespace {

std::atomic<bool> traversalReady{false};

}  // namespace

void GOTraversalContext::Initialize() { traversalReady.store(true); }

void GOTraversalContext::Reset() { traversalReady.store(false); }

bool GOTraversalContext::IsInitialized() { return traversalReady.load(); }

void GOContentTokenizer::RegisterStrings() {}

void GOContentTokenizer::Terminate() {}

void GORegisterContentMessages() {}

bool GOXMPToolkit::Initialize() { return xmp_init(); }

void GOXMPToolkit::Terminate() { xmp_terminate(); }
