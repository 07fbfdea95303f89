#include "base/crypto/GSecureRandom.h"

#include <openssl/rand.h>

#include <atomic>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/crypto/GCryptoContext.h"

namespace {

std::atomic<bool> failing{false};

}  // namespace

void GSecureRandom::Fill(void* bytes, int32_t count) {
    if (count <= 0) return;
    bool filled = false;
    if (!failing.load(std::memory_order_relaxed)) {
        try {
            filled = RAND_bytes_ex(GCryptoContext::Get(), static_cast<unsigned char*>(bytes),
                                   static_cast<size_t>(count), 0) == 1;
        } catch (const GException&) {
        }
    }
    if (!filled)
        throw GCustomException(GExceptionCode::kGeneral,
                               GString::FromUTF8("The system's secure random source failed"));
}

void GSecureRandom::SetFailingForTests(bool fail) { failing.store(fail, std::memory_order_relaxed); }
