#include "pdf/file/GAFileErrors.h"

#include "base/core/GException.h"

void GAThrowFileError(int32_t code) { throw GSimpleException(code); }
