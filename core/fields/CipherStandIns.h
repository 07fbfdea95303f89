#pragma once

// The defaults of the cipher's secrets, drawn for each build folder at
// configure time (cmake/CipherStandIns.cmake) and kept out of the sources.
namespace CipherStandIns {
extern const char kPassPhrase[];
extern const char kPackagePassword[];
extern const char kManifestPassPhrase[];
extern const char kPublicKey0[];
extern const char kPublicKey1[];
extern const char kPrivateKey1[];
extern const char kPrivateKeyPassPhrase1[];
extern const char kPrivateKey2[];
extern const char kPrivateKeyPassPhrase2[];
}  // namespace CipherStandIns
