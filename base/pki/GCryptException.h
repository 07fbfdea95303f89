#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"

// The public-key layer's failures: a code of GCryptErrorCode (10000 to
// 10007) and, for failures inside OpenSSL, OpenSSL's text of the error as
// the detail.
class GCryptException : public GException {
public:
    explicit GCryptException(int32_t code);
    GCryptException(int32_t code, const GBuffer& detail);

    // The base full message, then " (" detail ")" when there is a detail.
    GLocalizedString GetFullMessage() const override;

    const GBuffer& GetDetail() const { return detail; }

    // A GCryptException with the text of the oldest error on the calling
    // thread's OpenSSL queue as its detail (none when the queue is empty).
    // The queue is emptied.
    [[noreturn]] static void ThrowLibraryError(int32_t code);
    // OpenSSL's text of the oldest queued error, taken off the queue; empty
    // when there is none. The rest of the queue is dropped.
    static GBuffer TakeLibraryError();

private:
    GBuffer detail;
};
