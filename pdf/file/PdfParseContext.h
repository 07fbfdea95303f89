#pragma once

#include <cstdint>

#include "pdf/objects/GAObject.h"

class GInStream;

// One parse as its callers see it: the object it made, how many objects
// that took, and the input (not owned) while it runs.
struct PdfParseContext {
    GAObject result;
    int32_t created = 0;
    GInStream* input = nullptr;
};
