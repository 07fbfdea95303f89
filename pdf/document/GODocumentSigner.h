#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"

class GInStream;
class GPathName;

// The key and certificates a signed save signs with, over the public-key
// layer.
class GODocumentSigner {
public:
    GODocumentSigner() = default;
    virtual ~GODocumentSigner();
    GODocumentSigner(const GODocumentSigner&) = delete;
    GODocumentSigner& operator=(const GODocumentSigner&) = delete;

    // The key, its certificate and the chain of a PKCS#12 file; the public-key
    // layer's exception when the file cannot be read with the password.
    static std::unique_ptr<GODocumentSigner> Load(const GPathName& path, const GBuffer& password);
    // Test seam: replaces Load (null restores it).
    using Loader = std::unique_ptr<GODocumentSigner> (*)(const GPathName& path, const GBuffer& password);
    static void SetLoaderForTesting(Loader loader);

    // The DER bytes of a detached PKCS#7 signature of the stream's bytes,
    // without signed attributes, with the key's default digest.
    virtual GBuffer Sign(GInStream& data) = 0;
    // How many DER bytes a signature by this signer takes at most.
    virtual int64_t GetSignatureSize() = 0;
    // The common name of the signing certificate's issuer, in UTF-8.
    virtual GBuffer GetIssuerName() = 0;
};
