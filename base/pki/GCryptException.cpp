/*
 * Builds the layer's exceptions: a message code plus an optional detail, which can be taken from
 * the calling thread's OpenSSL error queue and is shown in brackets after the base message.
 */
#include "base/pki/GCryptException.h"

#include <openssl/err.h>

#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"

GCryptException::GCryptException(int32_t code) : GException(code) {}

GCryptException::GCryptException(int32_t code, const GBuffer& detail) : GException(code), detail(detail) {}

GLocalizedString GCryptException::GetFullMessage() const {
    GLocalizedString full = GException::GetFullMessage();
    if (detail.GetLength() == 0) return full;
    GBuffer text(" (");
    text += detail;
    text += ")";
    full.Append(GLocalizedString(GString(text)));
    return full;
}

GBuffer GCryptException::TakeLibraryError() {
    const unsigned long error = ERR_get_error();
    GBuffer text;
    if (error != 0) {
        char line[256];
        ERR_error_string_n(error, line, sizeof line);
        text = line;
    }
    // ERR_get_error took only the oldest entry; those left behind would be reported as the cause
    // of this thread's next failure.
    ERR_clear_error();
    return text;
}

void GCryptException::ThrowLibraryError(int32_t code) { throw GCryptException(code, TakeLibraryError()); }
