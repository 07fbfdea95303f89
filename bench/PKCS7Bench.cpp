// Detached PKCS#7 signing and verification through the public-key layer
// beside libcrypto's CMS API, which is what `openssl cms -sign` and
// `openssl cms -verify` run, called in-process so that no process start is
// timed. Each run is a batch of 1,000 signatures (or verifications) over
// 1 MiB each, with an RSA-2048 key and its self-signed certificate, no
// signed attributes, binary data:
// - Ours: GPKCS7 over a memory stream; verification answers integrity and
//   trust, the certificate being the trust store's anchor.
// - OpensslCMS: CMS_sign (CMS_DETACHED | CMS_BINARY | CMS_NOATTR) into
//   DER; CMS_verify (CMS_BINARY) against an X509_STORE holding the same
//   anchor, the data as a memory BIO.
// Ratios: bench/ratios.py --base OpensslCMS --time cpu (with repetitions).

#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GEncryptionLayer.h"
#include "base/pki/GPKCS7.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "base/startup/GBaseLib.h"

namespace {

constexpr int kBatch = 1000;
constexpr int kSize = 1 << 20;

struct Setup {
    GBuffer data;
    GPrivateKey key;
    GX509Certificate certificate;
    EVP_PKEY* pkey = nullptr;
    X509* x509 = nullptr;
    GBuffer ours;
    std::string theirs;
};

Setup& Get() {
    static Setup* setup = [] {
        GBaseLib::Initialize();
        GEncryptionLayer::Initialize();
        auto* s = new Setup;
        std::string bytes(kSize, '\0');
        uint64_t x = 88172645463325252ull;
        for (char& c : bytes) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>(x);
        }
        s->data.Assign(bytes.data(), kSize);
        s->key = GPrivateKey(GPrivateKey::kRSA, 2048);
        s->certificate =
            GX509Certificate(GX509Name(GString("Bench"), GString(), GString(), GBuffer()), s->key, 30);
        const GBuffer keyPem = s->key.GetEncoded(GString()).ToBuffer(GEncoding::GetUTF8());
        BIO* keyBio = BIO_new_mem_buf(keyPem.GetData(), keyPem.GetLength());
        s->pkey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        BIO_free(keyBio);
        const GBuffer certificatePem = s->certificate.GetEncoded();
        BIO* certificateBio = BIO_new_mem_buf(certificatePem.GetData(), certificatePem.GetLength());
        s->x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
        BIO_free(certificateBio);
        return s;
    }();
    return *setup;
}

GBuffer SignOurs(const Setup& s) {
    GMemoryInStream in(s.data);
    return GPKCS7(in, GString("SHA-256"), s.key, s.certificate, GArray<GX509Certificate>()).GetEncoded();
}

std::string SignTheirs(const Setup& s) {
    BIO* in = BIO_new_mem_buf(s.data.GetData(), s.data.GetLength());
    CMS_ContentInfo* cms = CMS_sign(s.x509, s.pkey, nullptr, in, CMS_DETACHED | CMS_BINARY | CMS_NOATTR);
    BIO_free(in);
    std::string der;
    if (cms) {
        unsigned char* out = nullptr;
        const int n = i2d_CMS_ContentInfo(cms, &out);
        if (n > 0) der.assign(reinterpret_cast<char*>(out), n);
        OPENSSL_free(out);
        CMS_ContentInfo_free(cms);
    }
    return der;
}

void Sign_Ours(benchmark::State& state) {
    Setup& s = Get();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            s.ours = SignOurs(s);
            benchmark::DoNotOptimize(s.ours.GetLength());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * kSize);
}

void Sign_OpensslCMS(benchmark::State& state) {
    Setup& s = Get();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            s.theirs = SignTheirs(s);
            if (s.theirs.empty()) state.SkipWithError("CMS_sign failed");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * kSize);
}

void Verify_Ours(benchmark::State& state) {
    Setup& s = Get();
    if (s.ours.GetLength() == 0) s.ours = SignOurs(s);
    GTrustStore store;
    store.AddAnchor(s.certificate);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            GMemoryInStream in(s.data);
            const GPKCS7Verification answer = GPKCS7(in, s.ours).Verify(store);
            if (!answer.IsValid()) state.SkipWithError("not valid");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * kSize);
}

void Verify_OpensslCMS(benchmark::State& state) {
    Setup& s = Get();
    if (s.theirs.empty()) s.theirs = SignTheirs(s);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, s.x509);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            const auto* at = reinterpret_cast<const unsigned char*>(s.theirs.data());
            CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &at, static_cast<long>(s.theirs.size()));
            BIO* in = BIO_new_mem_buf(s.data.GetData(), s.data.GetLength());
            const int ok = cms ? CMS_verify(cms, nullptr, store, in, nullptr, CMS_BINARY) : 0;
            BIO_free(in);
            CMS_ContentInfo_free(cms);
            if (ok != 1) state.SkipWithError("CMS_verify failed");
        }
    }
    X509_STORE_free(store);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * kSize);
}

}  // namespace

BENCHMARK(Sign_Ours)->Name("Sign/Ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Sign_OpensslCMS)->Name("Sign/OpensslCMS")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Verify_Ours)->Name("Verify/Ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Verify_OpensslCMS)->Name("Verify/OpensslCMS")->Iterations(1)->Unit(benchmark::kMillisecond);
