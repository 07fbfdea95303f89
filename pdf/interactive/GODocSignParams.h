#pragma once

#include <cstddef>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

// How a document signs one of its signature fields at its next save: the
// key file (PKCS#12) and its password, the full name of the field, and an
// optional logger that hears of failures.
//
// The password lives in one block owned by the set. Sets cannot be copied,
// only moved; the block is overwritten (OPENSSL_cleanse) when it is
// replaced, when the set goes, and by ClearPassword, which the signed save
// calls once it is done. The password never reaches the logger. A set and
// the sets it was moved into are used by one thread at a time.
class GODocSignParams {
public:
    // Hears the failures of a signed save.
    class ErrorLogger {
    public:
        ErrorLogger() = default;
        virtual ~ErrorLogger();
        ErrorLogger(const ErrorLogger&) = delete;
        ErrorLogger& operator=(const ErrorLogger&) = delete;
        virtual void ReportError(const GString& message) = 0;
    };

    // Test seam: where password blocks come from and go. The release gets
    // the block already overwritten. Null restores operator new/delete.
    struct SecretAllocator {
        unsigned char* (*allocate)(size_t size);
        void (*release)(unsigned char* block, size_t size);
    };
    static void SetSecretAllocatorForTesting(const SecretAllocator* allocator);

    // No key file, no password, no field, no logger.
    GODocSignParams();
    GODocSignParams(const GString& fieldName, const GPathName& keyFile, const GBuffer& password);
    GODocSignParams(const GODocSignParams&) = delete;
    GODocSignParams& operator=(const GODocSignParams&) = delete;
    // The moved-from set keeps no password.
    GODocSignParams(GODocSignParams&& other) noexcept;
    GODocSignParams& operator=(GODocSignParams&& other) noexcept;
    ~GODocSignParams();

    // Replaces both; the old password is overwritten.
    void SetKeyFile(const GPathName& keyFile, const GBuffer& password);
    const GPathName& GetKeyFile() const { return keyFile; }
    // A buffer that borrows the set's own block: valid until the password
    // is replaced or cleared or the set goes. It is never copied here.
    GBuffer GetKeyPassword() const;
    bool HasPassword() const { return length > 0; }
    // Overwrites the password and forgets it.
    void ClearPassword();

    // With this on, the signed save refuses a key file that users other than
    // its owner may read or write.
    void SetKeyFileMustBePrivate(bool must) { keyFileMustBePrivate = must; }
    bool IsKeyFileMustBePrivate() const { return keyFileMustBePrivate; }

    void SetFieldName(const GString& name) { fieldName = name; }
    const GString& GetFieldName() const { return fieldName; }

    // Empty drops the logger.
    void SetErrorLogger(std::shared_ptr<ErrorLogger> logger) { errorLogger = std::move(logger); }
    const std::shared_ptr<ErrorLogger>& GetErrorLogger() const { return errorLogger; }
    // Tells the logger; nothing without one.
    void ReportError(const GString& message) const;

private:
    void Store(const GBuffer& password);

    GPathName keyFile;
    unsigned char* block = nullptr;
    size_t length = 0;
    GString fieldName;
    bool keyFileMustBePrivate = false;
    std::shared_ptr<ErrorLogger> errorLogger;
};
