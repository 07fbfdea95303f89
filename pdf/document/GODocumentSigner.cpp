/*
 * Supplies the signer for a signed save: Load builds one from a PKCS#12 file and its password,
 * unless a test has installed its own loader. The signer keeps the opened identity for its
 * lifetime and makes each signature from it.
 */
#include "pdf/document/GODocumentSigner.h"

#include <atomic>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "base/pki/GPKCS12Identity.h"
#include "base/pki/GPKCS7.h"

namespace {

// Atomic, so that a test may swap the loader while another thread is in Load.
std::atomic<GODocumentSigner::Loader> loaderForTesting{nullptr};

// The digest name that signs with the key's default digest.
const GString& DefaultDigest() {
    static const GString name("SHA-1");
    return name;
}

class GOPKCS12Signer final : public GODocumentSigner {
public:
    // The file is read here, so a bad file or password fails in Load and not later at signing
    // time.
    GOPKCS12Signer(const GPathName& path, const GBuffer& password) : identity(path, password) {}

    GBuffer Sign(GInStream& data) override {
        const GPKCS7 signature(data, DefaultDigest(), identity.GetPrivateKey(), identity.GetCertificate(),
                               further);
        return signature.GetEncoded();
    }

    // Takes the same digest, key and certificates as Sign; if the two differed, the space reserved
    // from this size might not fit the signature.
    int64_t GetSignatureSize() override {
        return GPKCS7::GetSignatureSize(DefaultDigest(), identity.GetPrivateKey(), identity.GetCertificate(),
                                        further);
    }

    GBuffer GetIssuerName() override {
        return identity.GetCertificate().GetIssuerName().GetCommonName().ToBuffer(GEncoding::GetUTF8());
    }

private:
    GPKCS12Identity identity;
    const GArray<GX509Certificate> further;
};

}  // namespace

GODocumentSigner::~GODocumentSigner() = default;

std::unique_ptr<GODocumentSigner> GODocumentSigner::Load(const GPathName& path, const GBuffer& password) {
    // Loaded once into a local, so the pointer tested is the one called even if it is replaced
    // meanwhile.
    if (const Loader loader = loaderForTesting.load()) return loader(path, password);
    return std::make_unique<GOPKCS12Signer>(path, password);
}

void GODocumentSigner::SetLoaderForTesting(Loader loader) { loaderForTesting.store(loader); }
