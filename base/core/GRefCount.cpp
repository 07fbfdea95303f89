#include "base/core/GRefCount.h"

// Out of line so the vtables have one home.
GRefCount::~GRefCount() = default;

GThreadSafeRefCount::~GThreadSafeRefCount() = default;
