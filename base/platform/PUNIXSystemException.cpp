#include "base/platform/PUNIXSystemException.h"

#include <cerrno>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GString.h"

namespace {

using GExceptionCode::kUNIXSystemError;

// strerror_r comes in two forms; either way the text, or null.
[[maybe_unused]] const char* Described(int result, const char* area) { return result == 0 ? area : nullptr; }
[[maybe_unused]] const char* Described(const char* result, const char*) { return result; }

// The system's text for the error number; empty when the system has none.
// strerror_r, because strerror may share one area between threads.
GString SystemText(int errorNumber) {
    char area[256] = {};
    errno = 0;
    const char* text = Described(strerror_r(errorNumber, area, sizeof area), area);
    if (errno != 0 || !text) return GString();
    for (const char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) return GString::FromUTF8(text);
    }
    return GString(text);  // ASCII is its own UTF-8 and needs no conversion
}

}  // namespace

PUNIXSystemException::PUNIXSystemException(int number)
    : GCustomException(kUNIXSystemError, SystemText(number)), errorNumber(number) {}

void CheckErrno(bool ok) {
    if (ok) return;
    int number = errno;
    if (number != 0) throw PUNIXSystemException(number);
}
