#include "base/core/GRelocate.h"

#include "base/core/GException.h"

void GRelocate::ThrowOutOfMemory() { throw GMemoryException(); }
