#include "pdf/interactive/GODocSignParams.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace {

std::atomic<const GODocSignParams::SecretAllocator*> secretAllocator{nullptr};

unsigned char* Allocate(size_t size) {
    if (const auto* allocator = secretAllocator.load(std::memory_order_acquire))
        return allocator->allocate(size);
    return new unsigned char[size];
}

// Overwrites the block before it goes back.
void Release(unsigned char* block, size_t size) {
    if (!block) return;
    OPENSSL_cleanse(block, size);
    if (const auto* allocator = secretAllocator.load(std::memory_order_acquire)) {
        allocator->release(block, size);
        return;
    }
    delete[] block;
}

}  // namespace

GODocSignParams::ErrorLogger::~ErrorLogger() = default;

void GODocSignParams::SetSecretAllocatorForTesting(const SecretAllocator* allocator) {
    secretAllocator.store(allocator, std::memory_order_release);
}

GODocSignParams::GODocSignParams() = default;

GODocSignParams::GODocSignParams(const GString& fieldName, const GPathName& keyFile, const GBuffer& password)
    : keyFile(keyFile), fieldName(fieldName) {
    Store(password);
}

GODocSignParams::GODocSignParams(GODocSignParams&& other) noexcept
    : keyFile(std::move(other.keyFile)),
      block(std::exchange(other.block, nullptr)),
      length(std::exchange(other.length, 0)),
      fieldName(std::move(other.fieldName)),
      keyFileMustBePrivate(other.keyFileMustBePrivate),
      errorLogger(std::move(other.errorLogger)) {}

GODocSignParams& GODocSignParams::operator=(GODocSignParams&& other) noexcept {
    if (this == &other) return *this;
    ClearPassword();
    keyFile = std::move(other.keyFile);
    block = std::exchange(other.block, nullptr);
    length = std::exchange(other.length, 0);
    fieldName = std::move(other.fieldName);
    keyFileMustBePrivate = other.keyFileMustBePrivate;
    errorLogger = std::move(other.errorLogger);
    return *this;
}

GODocSignParams::~GODocSignParams() { ClearPassword(); }

void GODocSignParams::SetKeyFile(const GPathName& file, const GBuffer& password) {
    keyFile = file;
    Store(password);
}

void GODocSignParams::Store(const GBuffer& password) {
    ClearPassword();
    const size_t size = static_cast<size_t>(password.GetLength());
    if (size == 0) return;
    block = Allocate(size);
    std::memcpy(block, password.GetData(), size);
    length = size;
}

GBuffer GODocSignParams::GetKeyPassword() const {
    GBuffer view;
    if (block) view.Attach(block, static_cast<int>(length));
    return view;
}

void GODocSignParams::ClearPassword() {
    Release(block, length);
    block = nullptr;
    length = 0;
}

void GODocSignParams::ReportError(const GString& message) const {
    if (errorLogger) errorLogger->ReportError(message);
}
