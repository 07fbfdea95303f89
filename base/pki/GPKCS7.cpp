/*
 * Makes and checks detached PKCS#7 signatures over a stream. An implementation object is built
 * either by signing the stream or by decoding existing DER, and both ways leave the encoded bytes,
 * the OpenSSL structure, the signer's certificate and the further certificates in place for the
 * later calls. Verification reads the stream again from its start, so the stream must outlive the
 * object. Integrity and trust are answered separately. The public handle forwards to the
 * implementation and throws when it is empty.
 */
#include "base/pki/GPKCS7.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GEncryptionLayer.h"
#include "base/pki/GOpenSSLPKCS7Imp.h"
#include "base/pki/GOpenSSLPrivateKeyImp.h"
#include "base/pki/GOpenSSLSupport.h"
#include "base/pki/GOpenSSLX509CertificateImp.h"

namespace {

using namespace GOpenSSL;

// PKCS7_PARTIAL leaves the structure open, so that the signer and certificates can be added before
// PKCS7_final reads the data. PKCS7_BINARY keeps line ends from being converted, and without
// attributes the signature value covers the data's digest directly.
constexpr int kSignFlags = PKCS7_DETACHED | PKCS7_BINARY | PKCS7_NOATTR | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
// PKCS7_NOVERIFY leaves out the certificate chain, which VerifyTrust checks by itself.
constexpr int kVerifyFlags = PKCS7_NOVERIFY | PKCS7_BINARY;

// The digest of a name from the library's context, or null for "SHA-1":
// the key's default digest. Names compare byte for byte.
DigestPtr DigestOf(const GString& name) {
    struct Row {
        const char* name;
        const char* digest;
    };
    static const Row rows[] = {{"SHA-1", nullptr},
                               {"SHA-256", "SHA2-256"},
                               {"SHA-384", "SHA2-384"},
                               {"SHA-512", "SHA2-512"},
                               {"RIPEMD-160", "RIPEMD-160"}};
    const GBuffer bytes = name.ToBuffer(GEncoding::GetUTF8());
    for (const Row& row : rows) {
        if (bytes != GBuffer(row.name)) continue;
        if (!row.digest) return DigestPtr();
        DigestPtr digest(EVP_MD_fetch(Library(), row.digest, nullptr));
        if (!digest) GCryptException::ThrowLibraryError(GCryptErrorCode::kUnsupportedAlgorithm);
        return digest;
    }
    // A name in no row ends here, for example "sha-256" in lower case.
    throw GCryptException(GCryptErrorCode::kUnsupportedAlgorithm);
}

PKCS7_SIGNER_INFO* FirstSignerInfo(PKCS7* signature) {
    STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(signature);
    return infos && sk_PKCS7_SIGNER_INFO_num(infos) > 0 ? sk_PKCS7_SIGNER_INFO_value(infos, 0) : nullptr;
}

// The stack still belongs to the signature and must not be freed. It can be null; sk_X509_num then
// gives -1, so a counting loop does not run.
STACK_OF(X509) * CertificatesOf(PKCS7* signature) {
    return PKCS7_type_is_signed(signature) && signature->d.sign ? signature->d.sign->cert : nullptr;
}

}  // namespace

GPKCS7Imp::~GPKCS7Imp() = default;

GOpenSSLPKCS7Imp::GOpenSSLPKCS7Imp(GInStream& data, const GString& digestName, const GPrivateKey& key,
                                   const GX509Certificate& signer,
                                   const GArray<GX509Certificate>& certificates)
    : data(&data), signerCertificate(signer), further(certificates) {
    // The owner must stay in scope while md is used, since md is only borrowed from it.
    const DigestPtr digest = DigestOf(digestName);
    const EVP_MD* md = digest.get();
    EVP_PKEY* pkey = GOpenSSLPrivateKeyImp::KeyOf(key);
    X509* x509 = GOpenSSLX509CertificateImp::CertificateOf(signer);
    ERR_clear_error();
    // A key that does not match would give a signature that the enclosed certificate cannot
    // verify.
    if (X509_check_private_key(x509, pkey) != 1)
        GCryptException::ThrowLibraryError(GCryptErrorCode::kInvalidArgument);
    // Asks whether a signature algorithm is known for this digest with this key type, before any
    // data is read. A null md skips the question.
    if (md && OBJ_find_sigid_by_algs(nullptr, EVP_MD_get_type(md), EVP_PKEY_get_base_id(pkey)) != 1)
        throw GCryptException(GCryptErrorCode::kUnsupportedAlgorithm);

    // Without a signer this makes only an empty signed structure in the library's context.
    // PKCS7_sign_add_signer then also encloses the signer's certificate, so the loop below adds
    // just the others.
    PKCS7Ptr made(PKCS7_sign_ex(nullptr, nullptr, nullptr, nullptr, kSignFlags, Library(), nullptr));
    if (!made || !PKCS7_sign_add_signer(made.get(), x509, pkey, md, kSignFlags))
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    for (const GX509Certificate& certificate : certificates)
        if (PKCS7_add_certificate(made.get(), GOpenSSLX509CertificateImp::CertificateOf(certificate)) != 1)
            GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);

    // The signature covers the stream from its start, wherever the caller had left it;
    // VerifyIntegrity rewinds likewise.
    data.Reset();
    BIOPtr in(GEncryptionLayer::NewInStreamBIO(data));
    const int done = PKCS7_final(made.get(), in.get(), kSignFlags);
    // Must come before the result is looked at: OpenSSL takes a failed read as the end of the
    // data, so PKCS7_final can succeed over only part of it.
    GEncryptionLayer::CheckInStreamBIO(in.get());
    if (done != 1) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);

    unsigned char* der = nullptr;
    const int n = i2d_PKCS7(made.get(), &der);
    if (n <= 0) GCryptException::ThrowLibraryError(GCryptErrorCode::kEncoding);
    encoded.Assign(der, n);
    OPENSSL_free(der);
    // Handed over last, because the destructor does not run when a constructor throws; until here
    // the owner frees it.
    signature = made.release();
}

GOpenSSLPKCS7Imp::GOpenSSLPKCS7Imp(GInStream& data, const GBuffer& bytes) : data(&data), encoded(bytes) {
    ERR_clear_error();
    const auto* at = reinterpret_cast<const unsigned char*>(encoded.GetData());
    // Read into a signature of the library's context, which its
    // certificates join; a failed read frees it and nulls it.
    PKCS7* into = PKCS7_new_ex(Library(), nullptr);
    if (!into) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    d2i_PKCS7(&into, &at, encoded.GetLength());
    PKCS7Ptr read(into);
    if (!read) GCryptException::ThrowLibraryError(GCryptErrorCode::kDecoding);
    if (!PKCS7_type_is_signed(read.get()) || !read->d.sign)
        throw GCryptException(GCryptErrorCode::kUnsupportedPKCS7);

    // The owner frees the stack alone; the certificates belong to the signature, so Share takes a
    // reference of its own. Only the first signer is used. When none is found the handle stays
    // empty, which is no decoding failure but makes VerifyTrust answer false.
    X509StackPtr signers(PKCS7_get0_signers(read.get(), nullptr, 0));
    if (signers && sk_X509_num(signers.get()) > 0)
        signerCertificate = GOpenSSLX509CertificateImp::Share(sk_X509_value(signers.get(), 0));
    // A signer that was not found leaves an error on the queue, which a later failure would
    // report.
    ERR_clear_error();
    X509* signerX509 =
        signerCertificate.IsEmpty() ? nullptr : GOpenSSLX509CertificateImp::CertificateOf(signerCertificate);
    STACK_OF(X509)* certificates = CertificatesOf(read.get());
    for (int i = 0; i < sk_X509_num(certificates); ++i) {
        X509* certificate = sk_X509_value(certificates, i);
        // Compared by content, so the signer is left out of the further certificates: from signer
        // and CA only the CA is kept.
        if (!signerX509 || X509_cmp(certificate, signerX509) != 0)
            further.Append(GOpenSSLX509CertificateImp::Share(certificate));
    }
    signature = read.release();
}

GOpenSSLPKCS7Imp::~GOpenSSLPKCS7Imp() { PKCS7_free(signature); }

GBuffer GOpenSSLPKCS7Imp::GetEncoded() const { return encoded; }

bool GOpenSSLPKCS7Imp::VerifyIntegrity() const {
    data->Reset();
    BIOPtr in(GEncryptionLayer::NewInStreamBIO(*data));
    ERR_clear_error();
    // No store or extra certificates are given, so the signer's certificate must be among those in
    // the signature.
    const int result = PKCS7_verify(signature, nullptr, nullptr, in.get(), nullptr, kVerifyFlags);
    ERR_clear_error();
    // A stream that failed throws here instead of being reported as data that is not intact.
    GEncryptionLayer::CheckInStreamBIO(in.get());
    return result == 1;
}

bool GOpenSSLPKCS7Imp::VerifyTrust(const GTrustStore& store) const {
    if (signerCertificate.IsEmpty()) return false;
    // A pinned signer needs no chain, so neither anchors nor validity dates are looked at.
    if (store.IsPinned(signerCertificate)) return true;
    if (store.GetAnchors().IsEmpty()) return false;
    ERR_clear_error();
    StorePtr anchors(X509_STORE_new());
    StoreContextPtr context(X509_STORE_CTX_new_ex(Library(), nullptr));
    if (!anchors || !context) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    for (const GX509Certificate& anchor : store.GetAnchors())
        if (X509_STORE_add_cert(anchors.get(), GOpenSSLX509CertificateImp::CertificateOf(anchor)) != 1)
            ERR_clear_error();  // the same anchor twice
    // An anchor the host names is trusted as it stands, self-signed or not.
    X509_STORE_set_flags(anchors.get(), X509_V_FLAG_PARTIAL_CHAIN);
    // The signature's own certificates only help to build the chain; it must still end at one of
    // the anchors.
    if (X509_STORE_CTX_init(context.get(), anchors.get(),
                            GOpenSSLX509CertificateImp::CertificateOf(signerCertificate),
                            CertificatesOf(signature)) != 1)
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    const bool trusted = X509_verify_cert(context.get()) == 1;
    ERR_clear_error();
    return trusted;
}

GPKCS7Verification GOpenSSLPKCS7Imp::Verify(const GTrustStore& store) const {
    GPKCS7Verification answer;
    // Neither answer depends on the other: changed data under a pinned signer gives intact false
    // and trusted true.
    answer.intact = VerifyIntegrity();
    answer.trusted = VerifyTrust(store);
    return answer;
}

GX509Certificate GOpenSSLPKCS7Imp::GetSignerCertificate() const { return signerCertificate; }

GArray<GX509Certificate> GOpenSSLPKCS7Imp::GetCertificates() const { return further; }

int32_t GOpenSSLPKCS7Imp::GetLargestSize() const {
    PKCS7_SIGNER_INFO* info = FirstSignerInfo(signature);
    EVP_PKEY* key = X509_get0_pubkey(GOpenSSLX509CertificateImp::CertificateOf(signerCertificate));
    const int largest = key ? EVP_PKEY_get_size(key) : 0;
    // The length of the signature value really made, which for ECDSA varies from one signing to
    // the next.
    const int actual = info && info->enc_digest ? ASN1_STRING_length(info->enc_digest) : 0;
    // A longer value can lengthen the length fields around it by a byte
    // each (signature value, signer info, its set, the signed data, the
    // content info and its explicit tag).
    constexpr int kLengthFields = 6;
    // An RSA key of 2048 bits has 256 for both, so nothing is added. A P-256 key allows 72; if
    // this value took 70, 72 - 70 + 6 = 8 bytes are added.
    const int extra = largest > actual ? largest - actual + kLengthFields : 0;
    return encoded.GetLength() + extra;
}

GPKCS7::GPKCS7(GInStream& data, const GString& digestName, const GPrivateKey& key,
               const GX509Certificate& signer, const GArray<GX509Certificate>& further)
    : imp(new GOpenSSLPKCS7Imp(data, digestName, key, signer, further)) {}

GPKCS7::GPKCS7(GInStream& data, const GBuffer& encoded) : imp(new GOpenSSLPKCS7Imp(data, encoded)) {}

// The forwarding methods go through here, so an empty handle throws 10006 instead of dereferencing
// null.
GPKCS7Imp& GPKCS7::Imp() const {
    if (!imp) throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("empty signature"));
    return *imp;
}

GBuffer GPKCS7::GetEncoded() const { return Imp().GetEncoded(); }

GPKCS7Verification GPKCS7::Verify(const GTrustStore& store) const { return Imp().Verify(store); }

GX509Certificate GPKCS7::GetSignerCertificate() const { return Imp().GetSignerCertificate(); }

GArray<GX509Certificate> GPKCS7::GetCertificates() const { return Imp().GetCertificates(); }

int32_t GPKCS7::GetSignatureSize(const GString& digestName, const GPrivateKey& key,
                                 const GX509Certificate& signer, const GArray<GX509Certificate>& further) {
    const GBuffer nothing;
    GMemoryInStream empty(nothing);
    // Really signs, over no data, so it uses the key and throws what signing throws. The data is
    // not enclosed in the signature, so its length does not change the size.
    const GOpenSSLPKCS7Imp trial(empty, digestName, key, signer, further);
    return trial.GetLargestSize();
}
