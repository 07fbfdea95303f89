/*
 * Reads certificates from PEM or DER, creates self-signed ones, and gives out their names,
 * encodings and fingerprints. Reading and creating both end in a GOpenSSLX509CertificateImp, which
 * owns one X509 reference and drops it in its destructor; until that hand-over the X509 must be
 * freed on each failure, by hand or by a smart pointer. GX509Certificate is the handle in front,
 * and its getters pass through Imp, which turns an empty handle into an exception. CertificateOf
 * and Share convert between handles and raw OpenSSL pointers.
 */
#include "base/pki/GX509Certificate.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>

#include "base/crypto/GDigest.h"
#include "base/crypto/GSecureRandom.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GOpenSSLPrivateKeyImp.h"
#include "base/pki/GOpenSSLSupport.h"
#include "base/pki/GOpenSSLX509CertificateImp.h"

namespace {

using namespace GOpenSSL;

// For failures of creation and allocation; reading and encoding throw codes of their own.
[[noreturn]] void Fail() { GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure); }

// Only the first certificate block of the text is read; whatever follows it is ignored.
GRef<GX509CertificateImp> ReadPEM(const GBuffer& pem) {
    ERR_clear_error();
    BIOPtr bio = ReadBIO(pem);
    // Read into a certificate of the library's context; a failed read may
    // have freed it already (and nulled it).
    X509* certificate = X509_new_ex(Library(), nullptr);
    if (!certificate) Fail();
    if (!PEM_read_bio_X509(bio.get(), &certificate, nullptr, nullptr)) {
        X509_free(certificate);
        GCryptException::ThrowLibraryError(GCryptErrorCode::kDecoding);
    }
    return GRef<GX509CertificateImp>(new GOpenSSLX509CertificateImp(certificate));
}

// An empty part adds no entry at all, rather than one with an empty value. The arguments -1 and 0
// append the entry as a new component at the end, so the order of the calls is the order within
// the name.
void AddEntry(X509_NAME* name, int nid, int type, const GBuffer& bytes) {
    if (bytes.GetLength() == 0) return;
    if (X509_NAME_add_entry_by_NID(name, nid, type, reinterpret_cast<const unsigned char*>(bytes.GetData()),
                                   bytes.GetLength(), -1, 0) != 1)
        Fail();
}

// A 64-bit serial from the secure random source, its top bit set so that
// its DER form always takes eight bytes and is positive.
void SetSerial(X509* certificate) {
    unsigned char bytes[8];
    GSecureRandom::Fill(bytes, sizeof bytes);
    // BN_bin2bn takes the first byte as the most significant and the whole as unsigned, so a first
    // byte of 0x1F becomes 0x9F and the number grows instead of turning negative. It also rules
    // out a serial of zero.
    bytes[0] |= 0x80;
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    // Given an existing ASN1_INTEGER, the conversion writes into it, here the certificate's own
    // serial, so only number is left to free.
    const bool done = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate)) != nullptr;
    BN_free(number);
    if (!done) Fail();
}

// Gives the first entry of that kind as UTF-8, whatever string type the certificate stores it in.
// A missing entry and one that cannot be converted both give an empty buffer.
GBuffer Text(const X509_NAME* name, int nid) {
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0) return GBuffer();
    ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, value);
    if (n < 0) {
        // The failure is treated as an absent entry, so its error must not stay in the queue for a
        // later call to find.
        ERR_clear_error();
        return GBuffer();
    }
    GBuffer text(utf8, n);
    OPENSSL_free(utf8);
    return text;
}

GX509Name NameOf(const X509_NAME* name) {
    const GBuffer country = Text(name, NID_countryName);
    auto text = [&](int nid) {
        const GBuffer bytes = Text(name, nid);
        return GString::FromUTF8(bytes.GetData(), bytes.GetLength());
    };
    return GX509Name(text(NID_commonName), text(NID_organizationName), text(NID_organizationalUnitName),
                     country);
}

}  // namespace

GX509CertificateImp::~GX509CertificateImp() = default;

GX509Certificate::GX509Certificate(const GBuffer& pem) : imp(ReadPEM(pem)) {}

GX509Certificate::GX509Certificate(GInStream& pem) {
    GBuffer bytes;
    GStreamUtils::ReadAll(pem, bytes);
    imp = ReadPEM(bytes);
}

GX509Certificate::GX509Certificate(const GX509Name& name, const GPrivateKey& key, int32_t days) {
    // Done first, so that an empty or foreign key throws before anything is allocated.
    EVP_PKEY* pkey = GOpenSSLPrivateKeyImp::KeyOf(key);
    // Zero is accepted and gives a certificate that starts and ends at the same second.
    if (days < 0) throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("negative validity"));
    ERR_clear_error();
    X509Ptr certificate(X509_new_ex(Library(), nullptr));
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1) Fail();
    SetSerial(certificate.get());

    X509_NAME* subject = X509_NAME_new();
    if (!subject) Fail();
    try {
        // The texts as UTF-8 strings, the country as the printable string
        // its two letters are.
        AddEntry(subject, NID_commonName, MBSTRING_UTF8, name.GetCommonName().ToBuffer(GEncoding::GetUTF8()));
        AddEntry(subject, NID_organizationName, MBSTRING_UTF8,
                 name.GetOrganization().ToBuffer(GEncoding::GetUTF8()));
        AddEntry(subject, NID_organizationalUnitName, MBSTRING_UTF8,
                 name.GetOrganizationalUnit().ToBuffer(GEncoding::GetUTF8()));
        AddEntry(subject, NID_countryName, V_ASN1_PRINTABLESTRING, name.GetCountry());
    } catch (...) {
        // subject is a raw pointer, so it has to be freed here when a conversion or AddEntry
        // throws; the certificate has its own smart pointer.
        X509_NAME_free(subject);
        throw;
    }
    // Both setters copy the name, so subject is freed afterwards whether or not they succeeded.
    const bool named = X509_set_subject_name(certificate.get(), subject) == 1 &&
                       X509_set_issuer_name(certificate.get(), subject) == 1;
    X509_NAME_free(subject);
    if (!named) Fail();

    // days × 86,400 s from now, counted in days and seconds so that no
    // product of the two can overflow.
    time_t now = time(nullptr);
    // Both ends are counted from the same now, so the validity is exactly days long. As seconds,
    // 30,000 days would be 2,592,000,000, more than an int32_t holds; passed as a day count, the
    // value needs no multiplication here.
    if (!X509_time_adj_ex(X509_getm_notBefore(certificate.get()), 0, 0, &now) ||
        !X509_time_adj_ex(X509_getm_notAfter(certificate.get()), days, 0, &now) ||
        X509_set_pubkey(certificate.get(), pkey) != 1)
        Fail();
    // Signed with SHA-256 of the library's context.
    DigestContextPtr signing(EVP_MD_CTX_new());
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would invalidate it. X509_sign_ctx returns the signature's length, so success is
    // any value above 0, not just 1.
    if (!signing ||
        EVP_DigestSignInit_ex(signing.get(), nullptr, "SHA2-256", Library(), nullptr, pkey, nullptr) != 1 ||
        X509_sign_ctx(certificate.get(), signing.get()) <= 0)
        Fail();
    // release() gives the reference to the implementation; with get() the certificate would be
    // freed twice.
    imp = GRef<GX509CertificateImp>(new GOpenSSLX509CertificateImp(certificate.release()));
}

GX509Certificate GX509Certificate::FromDER(const GBuffer& der) {
    ERR_clear_error();
    X509Ptr certificate = ReadDER(reinterpret_cast<const unsigned char*>(der.GetData()), der.GetLength());
    if (!certificate) GCryptException::ThrowLibraryError(GCryptErrorCode::kDecoding);
    return GX509Certificate(GRef<GX509CertificateImp>(new GOpenSSLX509CertificateImp(certificate.release())));
}

GX509CertificateImp& GX509Certificate::Imp() const {
    if (!imp) throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("empty certificate"));
    return *imp;
}

GBuffer GX509Certificate::GetEncoded() const { return Imp().GetEncoded(); }

GBuffer GX509Certificate::GetDER() const { return Imp().GetDER(); }

GX509Name GX509Certificate::GetIssuerName() const { return Imp().GetIssuerName(); }

GX509Name GX509Certificate::GetSubjectName() const { return Imp().GetSubjectName(); }

// Computed anew at each call. An empty handle throws in GetDER, so it has no fingerprint.
GBuffer GX509Certificate::GetFingerprint() const {
    GBuffer digest;
    GDigest::Of(GDigest::Kind::kSHA256, GetDER(), digest);
    return digest;
}

GOpenSSLX509CertificateImp::~GOpenSSLX509CertificateImp() { X509_free(certificate); }

GBuffer GOpenSSLX509CertificateImp::GetEncoded() const {
    ERR_clear_error();
    BIOPtr bio = WriteBIO(false);
    if (PEM_write_bio_X509(bio.get(), certificate) != 1)
        GCryptException::ThrowLibraryError(GCryptErrorCode::kEncoding);
    return BytesOf(bio.get());
}

GBuffer GOpenSSLX509CertificateImp::GetDER() const {
    ERR_clear_error();
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the output itself, which is why it is released with
    // OPENSSL_free.
    const int n = i2d_X509(certificate, &der);
    if (n <= 0) GCryptException::ThrowLibraryError(GCryptErrorCode::kEncoding);
    GBuffer bytes(der, n);
    OPENSSL_free(der);
    return bytes;
}

GX509Name GOpenSSLX509CertificateImp::GetIssuerName() const {
    return NameOf(X509_get_issuer_name(certificate));
}

GX509Name GOpenSSLX509CertificateImp::GetSubjectName() const {
    return NameOf(X509_get_subject_name(certificate));
}

// Takes a reference of its own, so the caller keeps theirs and the new handle may outlive it. The
// pointer must not be null.
GX509Certificate GOpenSSLX509CertificateImp::Share(X509* certificate) {
    X509_up_ref(certificate);
    return GX509Certificate(GRef<GX509CertificateImp>(new GOpenSSLX509CertificateImp(certificate)));
}

// Unlike Share, this adds no reference: the handle must stay alive while the pointer is in use.
X509* GOpenSSLX509CertificateImp::CertificateOf(const GX509Certificate& certificate) {
    if (certificate.IsEmpty())
        throw GCryptException(GCryptErrorCode::kInvalidArgument, GBuffer("empty certificate"));
    auto* imp = dynamic_cast<GOpenSSLX509CertificateImp*>(certificate.GetImp());
    if (!imp) throw GCryptException(GCryptErrorCode::kUnsupportedKey);
    return imp->GetCertificate();
}
