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

GString TextOf(const std::string& utf8) {
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) return GString::FromUTF8(utf8.c_str());
    }
    return GString(utf8.c_str());  // ASCII is its own UTF-8 and needs no conversion
}

}  // namespace

std::string SystemErrorText(int errorNumber) {
    // strerror_r, because strerror may share one area between threads.
    char area[256] = {};
    const int saved = errno;
    errno = 0;
    const char* text = Described(strerror_r(errorNumber, area, sizeof area), area);
    const bool failed = errno != 0 || !text;
    errno = saved;
    return failed ? std::string() : std::string(text);
}

PUNIXSystemException::PUNIXSystemException(int number)
    : GCustomException(kUNIXSystemError, TextOf(SystemErrorText(number))), errorNumber(number) {}

PUNIXSystemException::PUNIXSystemException(int number, const char* operation)
    : GCustomException(kUNIXSystemError, TextOf(std::string(operation) + ": " + SystemErrorText(number))),
      errorNumber(number) {}

void CheckErrno(bool ok) {
    if (ok) return;
    int number = errno;
    if (number != 0) throw PUNIXSystemException(number);
}
