#include "pdf/objects/GAChangeCount.h"

std::atomic<uint64_t> GAChangeCount::count{1};
