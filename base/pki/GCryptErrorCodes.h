#pragma once

#include <cstdint>

// The public-key layer's message codes. 10000 to 10007 are the codes of
// GCryptException; 10050 to 10057 are the texts of the key-file loader's
// failures, which it throws as GCustomException 2450.
namespace GCryptErrorCode {

constexpr int32_t kCryptFailure = 10000;
constexpr int32_t kUnsupportedPKCS7 = 10001;
constexpr int32_t kUnsupportedKey = 10002;
constexpr int32_t kUnsupportedAlgorithm = 10003;
constexpr int32_t kDecoding = 10004;
constexpr int32_t kUnknownObjectID = 10005;
constexpr int32_t kInvalidArgument = 10006;
constexpr int32_t kEncoding = 10007;

// "%1 : %2": a loader text and OpenSSL's text of the failure.
constexpr int32_t kWithLibraryText = 10050;
constexpr int32_t kKeyFileOpen = 10051;
constexpr int32_t kKeyFileNotPKCS12 = 10052;
constexpr int32_t kKeyFileParse = 10053;
constexpr int32_t kKeyFileKeyParse = 10054;
constexpr int32_t kKeyFileNoKey = 10055;
constexpr int32_t kKeyFileCertificateParse = 10056;
constexpr int32_t kKeyFileNoCertificate = 10057;

}  // namespace GCryptErrorCode
