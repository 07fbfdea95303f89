#include "base/crypto/GSecureRandom.h"

#include <openssl/rand.h>

#include <atomic>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"

namespace {

std::atomic<bool> failing{false};

}  // namespace

void GSecureRandom::Fill(void* bytes, int32_t count) {
    if (count <= 0) return;
    if (failing.load(std::memory_order_relaxed) ||
        RAND_bytes(static_cast<unsigned char*>(bytes), count) != 1) {
        throw GCustomException(GExceptionCode::kGeneral,
                               GString::FromUTF8("The system's secure random source failed"));
    }
}

void GSecureRandom::SetFailingForTests(bool fail) { failing.store(fail, std::memory_order_relaxed); }
