#include "pdf/file/GAFileErrors.h"

#include "pdf/objects/GAException.h"

void GAThrowFileError(int32_t code) { throw GASimpleException(code); }
