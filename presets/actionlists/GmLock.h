#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GTempFileGuard.h"

class GADict;
class GBuffer;
class GInStream;

// The password lock shared by action lists and profiles, kept byte-exact
// because the sibling preflight product reads it. In the locked form the
// dictionary carries:
// - "Elm": the lock mode, as its unsigned 32-bit value;
// - "Epw": the password check value (RC4 of the password under itself),
//   itself enciphered with the process-wide lock key when "Erl" is true;
// - "Eal": a whole plain file of the list or profile, enciphered with RC4
//   under the check value;
// - "Emd5": the MD5 of the decimal lock mode, the plain check value and
//   the bytes of "Eal".
// This is obfuscation, not secrecy: the key of "Eal" stands beside it, and
// the digest has no key. Nothing relies on it for confidentiality or
// integrity.

// RC4 of data under key into out (emptied first); an empty key throws
// GSimpleException 40017.
void GmRC4Transform(const GBuffer& data, const GBuffer& key, GBuffer& out);
// A stream of the source's bytes enciphered under key; Reset starts over.
std::unique_ptr<GInStream> GmMakeRC4Stream(std::unique_ptr<GInStream> source, const GBuffer& key);
// The 16 bytes of "Emd5" for a lock mode, a check value and the
// enciphered copy.
void ComputeLockDigest(int32_t mode, const GBuffer& check, const GBuffer& enciphered, GBuffer& out);

namespace GmLock {

// "Elm" is a number and "Epw", "Eal" and "Emd5" are streams.
bool HasLockData(const GADict& root);
void RemoveLockData(GADict& root);
// Stores the locked form of plainFile under mode and check (not empty), and
// wraps "Epw" when wrap is set and the process-wide lock key is not empty;
// true when it wrapped.
bool WriteLockedForm(GADict& root, int32_t mode, const GBuffer& check, const GBuffer& plainFile, bool wrap);
// Reads the locked form under mode (not 0): unwraps "Epw" with the
// process-wide lock key when "Erl" says so (wrapped receives "Erl"), checks
// the digest and deciphers "Eal". check receives the stored check value
// whatever follows; false when a stream is missing, too large or empty,
// or the digest differs.
bool ReadLockedForm(GADict& root, int32_t mode, GBuffer& check, GBuffer& plainFile, bool& wrapped);

// A new private file for a plain copy ("tmpDecryptedMutator_NNNNNNN.tmp"
// in the private temporary folder, 0600), deleted when the guard goes.
GTempFileGuard MakePlainCopyFile();
// The whole file.
void ReadFile(const GTempFileGuard& file, GBuffer& out);
void WriteFile(const GTempFileGuard& file, const GBuffer& bytes);

}  // namespace GmLock
