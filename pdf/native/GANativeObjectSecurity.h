#pragma once

#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GSecretBuffer.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectID.h"

class GANativeCipher;
class GANativeObjectFactory;
class GANativeRecoveryScanner;
class GAObjectImp;
class GAObjectLoader;
class GAStdSecurityHandler;
class GAXRef;

// The security part of a file-backed document's object factory: the
// standard security handler opened from the trailer with the document's
// password, the cipher the objects decrypt with, and which objects read from
// the file are encrypted at all.
class GANativeObjectSecurity {
public:
    // Neither the table nor the scanner is owned; the scanner may be null.
    GANativeObjectSecurity(GAXRef& table, GANativeRecoveryScanner* scanner, const GBuffer& password);
    ~GANativeObjectSecurity();
    GANativeObjectSecurity(const GANativeObjectSecurity&) = delete;
    GANativeObjectSecurity& operator=(const GANativeObjectSecurity&) = delete;

    // Builds the handler again from the trailer; nothing for a trailer
    // without Encrypt. Errors of the handler, 1000123 for a wrong password,
    // pass on.
    void Open(const GADict& trailer);
    // The password the next Open uses.
    void SetPassword(const GBuffer& value) { password = value; }
    // Null for a file without encryption.
    const GAStdSecurityHandler* GetHandler() const { return handler.get(); }
    const GANativeCipher* GetCipher() const { return cipher.get(); }
    // Whether an object read from the file is to be deciphered: not the
    // Encrypt dictionary, not the metadata a handler leaves plain, not a
    // cross-reference stream. The factory resolves the catalog.
    bool NeedsDecryption(const GAObjectImp* object, const GAObjectID& id, const GADict& trailer,
                         GANativeObjectFactory& factory);

private:
    void Reset();

    GAXRef& table;
    GANativeRecoveryScanner* scanner;
    GSecretBuffer password;
    std::unique_ptr<GAStdSecurityHandler> handler;
    std::unique_ptr<GANativeCipher> cipher;
    GAObjectID encryptId;
    std::unique_ptr<GArray<GAObjectID>> xrefStreamIds;
    // Reads what the handler needs (Encrypt, ID) as in-memory objects; it
    // refers to the handler, so it goes first.
    std::unique_ptr<GAObjectLoader> plainLoader;
};
