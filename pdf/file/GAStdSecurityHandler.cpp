/*
 * Opens and builds the password encryption of a PDF file and enciphers or deciphers its strings
 * and streams. An Encrypt dictionary is first read into plain values; the opening constructor
 * proves a password against them and derives the file key, while the other constructor and
 * SetPasswords go from passwords to new values. Two schemes run side by side: the older one keeps
 * fileKey and mixes in the object's number, AES-256 keeps fileKey256 and uses it directly. The
 * settled values then steer Crypt and CryptStream, which need the key to be there already.
 */
#include "pdf/file/GAStdSecurityHandler.h"

#include <algorithm>
#include <memory>

#include "base/core/GName.h"
#include "base/core/GSASLPrep.h"
#include "base/core/GSecretBuffer.h"
#include "base/core/GString.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/crypto/GDigest.h"
#include "base/crypto/GMd5.h"
#include "base/crypto/GRC4EnDeCrypt.h"
#include "base/crypto/GSecureRandom.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

// Fills up short passwords in Pad and is also part of what U is made from in CheckUser and
// ComputeClassicValues, so changing one byte breaks both reading and writing.
const unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

[[noreturn]] void Fail(int32_t code) { throw GAExLowLevel(code); }

void Wipe(GBuffer& bytes) { GWipeBuffer(bytes); }

const unsigned char* U8(const GBuffer& b) { return reinterpret_cast<const unsigned char*>(b.GetData()); }

void AppendBytes(GBuffer& out, const void* p, int n) { out.Append(p, n); }

// All the bytes a cipher delivers over in bytes: as many again, and for AES
// a vector and a padding block besides.
void ReadAll(GInStream& stream, const GBuffer& in, GBuffer& out) {
    out.Assign(nullptr, 0);
    GFilterSupport::DecodeAll(stream, out, static_cast<int64_t>(in.GetLength()) + 32);
}

// RC4 is its own inverse, so the same call enciphers and deciphers; data is replaced by the result
// and keeps its length.
void RC4(const GBuffer& key, GBuffer& data) {
    GMemoryInStream source(data);
    GRC4EnDeCrypt rc4(source, key);
    GBuffer out;
    ReadAll(rc4, data, out);
    data = out;
}

// AES over bytes in memory; the CBC vector travels in front of the data as
// the stream reads and writes it.
void AES(const GBuffer& key, int32_t direction, int32_t mode, const GBuffer& vector, bool padding,
         const GBuffer& in, GBuffer& out) {
    GMemoryInStream source(in);
    GAESEnDeCrypt aes(source, key, direction, mode, vector, padding);
    ReadAll(aes, in, out);
}

// CBC with a zero vector and no padding, as the key unwrapping of revision 6
// uses it.
void AESZeroVectorDecrypt(const GBuffer& key, const GBuffer& data, GBuffer& out) {
    // When deciphering, the stream takes the CBC vector from the front of its input, so the zeros
    // are put there: a 32-byte OE goes in as 48 bytes and comes out as 32.
    GBuffer framed;
    framed.SetLength(16);
    std::fill_n(framed.GetWritableData(), 16, '\0');
    framed += data;
    AES(key, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kCBC, GBuffer(), false, framed, out);
}

void Md5(const GBuffer& data, GBuffer& out) { Md5Digest(data, out); }

// The password padded or cut to 32 bytes.
void Pad(const GBuffer& password, GBuffer& out) {
    // A 3-byte password takes the first 29 bytes of kPadding, an empty one takes them all, and one
    // of 32 or more takes none. Padding an already padded password changes nothing, which
    // CheckOwner relies on.
    const int n = std::min(password.GetLength(), 32);
    out.Assign(password.GetData(), n);
    AppendBytes(out, kPadding, 32 - n);
}

void XorKey(const GBuffer& key, int value, GBuffer& out) {
    out = key;
    char* p = out.GetWritableData();
    for (int i = 0; i < out.GetLength(); ++i) p[i] = static_cast<char>(p[i] ^ value);
}

void Sha2(int bits, const GBuffer& in, GBuffer& out) {
    const GDigest::Kind kind = bits == 256   ? GDigest::Kind::kSHA256
                               : bits == 384 ? GDigest::Kind::kSHA384
                                             : GDigest::Kind::kSHA512;
    try {
        GDigest::Of(kind, in, out);
    } catch (const GException&) {
        Fail(GAExceptionCode::kUnknownPassword);
    }
}

// The hash of revision 6 (ISO 32000-2, algorithm 2.B); userKey is the 48
// bytes of U for an owner hash, else empty.
void Hash6(const GBuffer& password, const GBuffer& salt, const GBuffer& userKey, GBuffer& out) {
    // k has 32 bytes at first, then 32, 48 or 64 as each round chooses. Its first 16 bytes are the
    // next AES key and the following 16 the vector, so even the shortest hash is enough.
    GSecretBuffer k, k1, e;
    GBuffer input = password;
    input += salt;
    input += userKey;
    Sha2(256, input, k.bytes);
    Wipe(input);
    for (int round = 0;; ++round) {
        GBuffer block = password;
        block += k.bytes;
        block += userKey;
        k1.bytes.Assign(nullptr, 0);
        // Sixty-four copies make the length a multiple of 16 whatever the password's, so AES can
        // run without padding: 3 password bytes and a 32-byte k give 64 * 35 = 2240 bytes, or 140
        // blocks.
        for (int i = 0; i < 64; ++i) k1.bytes += block;
        Wipe(block);
        AES(k.bytes.Mid(0, 16), GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC, k.bytes.Mid(16, 16), false,
            k1.bytes, e.bytes);
        // The stream delivers the vector first.
        e.bytes.Remove(0, 16);
        // The hash is chosen by the first 16 bytes, read as one big-endian number, modulo 3. Since
        // 256 leaves 1 when divided by 3, the plain sum of the bytes has the same remainder: a sum
        // of 1000 gives 1, hence SHA-384.
        int sum = 0;
        for (int i = 0; i < 16; ++i) sum += U8(e.bytes)[i];
        const int choice = sum % 3;
        Sha2(choice == 0 ? 256 : choice == 1 ? 384 : 512, e.bytes, k.bytes);
        const int last = U8(e.bytes)[e.bytes.GetLength() - 1];
        // At least 64 rounds run. After the 64th the loop ends if the last byte is at most 32,
        // after the 70th if it is at most 38; after 287 rounds the bound is 255, so the loop must
        // end.
        if (round + 1 >= 64 && last <= round + 1 - 32) break;
    }
    out = k.bytes.Mid(0, 32);
}

// A crypt filter without CFM counts as None, but a name outside this list is refused, so that
// enciphered data is not passed on as if it were plain.
int32_t MethodOf(const GAObject& cfm) {
    if (!cfm.IsValid() || cfm.GetType() == kGANullType) return kGACryptNone;
    if (cfm.GetType() != kGANameType) throw GAExWrongObjectType();
    GAName name(cfm);
    if (name == "V2") return kGACryptV2;
    if (name == "AESV2") return kGACryptAESV2;
    if (name == "AESV3") return kGACryptAESV3;
    if (name == "None") return kGACryptNone;
    Fail(GAExceptionCode::kEncryptionTrailer);
}

bool Absent(const GAObject& value) { return !value.IsValid() || value.GetType() == kGANullType; }

const GAObject& Typed(const GAObject& value, GAObjectType type) {
    if (value.GetType() != type) throw GAExWrongObjectType();
    return value;
}

// An absent or null entry leaves out as it was, here and in ReadInt, so callers put the default in
// first; an entry of another type throws.
void ReadString(const GADict& dict, const char* key, GBuffer& out) {
    GAObject value = dict.Get(GName(key));
    if (!Absent(value)) GAString(Typed(value, kGAStringType)).GetBytes(out);
}

void ReadInt(const GADict& dict, const char* key, int32_t& out) {
    GAObject value = dict.Get(GName(key));
    // P is often written unsigned; it is the same 32 bits.
    if (!Absent(value))
        out = static_cast<int32_t>(static_cast<uint32_t>(GANumber(Typed(value, kGANumberType)).GetInt64()));
}

// The crypt filter of CF under the name, or an empty handle.
GADict CryptFilter(const GADict& dict, const GName& name) {
    GAObject cf = dict.Get(GName("CF"));
    if (Absent(cf)) return GADict();
    GAObject filter = GADict(Typed(cf, kGADictType)).Get(name);
    if (Absent(filter)) return GADict();
    return GADict(Typed(filter, kGADictType));
}

GName KeyOf(const GAName& name) {
    GName key;
    key.Assign(name.GetBytes());
    return key;
}

// The name of the crypt filter that StmF, else StrF, names; StdCF when
// neither names one. Writers other than the usual ones give their filter
// a name of their own.
GName DefaultFilterName(const GADict& dict) {
    for (const char* key : {"StmF", "StrF"}) {
        GAObject value = dict.Get(GName(key));
        if (Absent(value)) continue;
        GAName name(Typed(value, kGANameType));
        if (!(name == "Identity")) return KeyOf(name);
    }
    return GName("StdCF");
}

}  // namespace

void GAStdSecurityHandler::ReadCryptFilters(const GADict& dict, int32_t& streamMethod,
                                            int32_t& stringMethod) {
    auto named = [&](const char* key, int32_t& method) {
        GAObject value = dict.Get(GName(key));
        if (Absent(value)) return false;
        GAName name(Typed(value, kGANameType));
        if (name == "Identity") {
            method = kGACryptIdentity;
            return true;
        }
        // Any filter of CF may be named, StdCF or another.
        GADict filter = CryptFilter(dict, KeyOf(name));
        if (!filter.IsValid()) Fail(GAExceptionCode::kEncryptionTrailer);
        method = MethodOf(filter.Get(GName("CFM")));
        return true;
    };
    if (!named("StmF", streamMethod)) streamMethod = kGACryptIdentity;
    if (!named("StrF", stringMethod)) stringMethod = kGACryptIdentity;
}

// V 4 takes the length from the crypt filter, V 2 and 3 from the dictionary itself, in bits. A
// Length of 128 gives 16 bytes either way; in a filter 16 also stays 16, since values up to 16 are
// taken as bytes already.
int32_t GAStdSecurityHandler::GetKeyLength(const GADict& dict, int32_t v) {
    int32_t length = 0;
    switch (v) {
        case 5:
            return 32;
        case 1:
            return 5;
        case 4: {
            GADict std = CryptFilter(dict, DefaultFilterName(dict));
            length = 16;
            if (std.IsValid()) ReadInt(std, "Length", length);
            // Written in bits by many producers.
            if (length > 16) length /= 8;
            break;
        }
        case 2:
        case 3:
            length = 40;
            ReadInt(dict, "Length", length);
            length /= 8;
            break;
        default:
            Fail(GAExceptionCode::kUnknownEncryptionVersion);
    }
    // MD5 gives 16 bytes; RC4 below 40 bits is no key.
    if (length < 5 || length > 16) Fail(GAExceptionCode::kEncryptionTrailer);
    return length;
}

// V is read early because it decides whether the AES-256 strings are read and where the key length
// is found. An absent R, P, O or U keeps what values held before the call; an absent V becomes 0,
// which GetKeyLength refuses.
void GAStdSecurityHandler::ReadEncryptDict(const GADict& dict, GAEncryptValues& values) {
    GAName(Typed(dict.Get(GName("Filter")), kGANameType)).GetBytes(values.filter);
    values.v = 0;
    ReadInt(dict, "V", values.v);
    ReadInt(dict, "R", values.r);
    ReadInt(dict, "P", values.p);
    ReadString(dict, "O", values.o);
    ReadString(dict, "U", values.u);
    if (values.v == 5) {
        ReadString(dict, "OE", values.oe);
        ReadString(dict, "UE", values.ue);
        ReadString(dict, "Perms", values.perms);
        // For V 5, O and U are each a 32-byte hash, an 8-byte validation salt and an 8-byte key
        // salt; filler beyond these 48 bytes is dropped.
        if (values.o.GetLength() > 48) values.o.SetLength(48);
        if (values.u.GetLength() > 48) values.u.SetLength(48);
        // Some writers pad the wrapped keys too; their first 32 bytes count.
        if (values.oe.GetLength() > 32) values.oe.SetLength(32);
        if (values.ue.GetLength() > 32) values.ue.SetLength(32);
    }
    GAObject metadata = dict.Get(GName("EncryptMetadata"));
    if (!Absent(metadata)) values.encryptMetadata = GABool(Typed(metadata, kGABoolType)).GetValue();
    ReadCryptFilters(dict, values.streamMethod, values.stringMethod);
    values.keyLength = GetKeyLength(dict, values.v);
}

GAStdSecurityHandler::GAStdSecurityHandler(const GAEncryptValues& given, const GBuffer& id,
                                           const GBuffer& password)
    : values(given), fileId(id) {
    // If opening throws, the destructor does not run for this half-built object, so the passwords
    // and keys found so far are wiped here before the error goes on.
    try {
        if (values.streamMethod == kGACryptAESV3)
            OpenAES256(password);
        else
            OpenClassic(password);
    } catch (...) {
        Clear();
        throw;
    }
}

GAStdSecurityHandler::GAStdSecurityHandler(const GAStdSecurityHandler& other) = default;

GAStdSecurityHandler& GAStdSecurityHandler::operator=(const GAStdSecurityHandler& other) {
    // Assigning to itself must do nothing, because Clear would wipe the very passwords and keys
    // about to be copied.
    if (this != &other) {
        Clear();
        values = other.values;
        ownerPassword = other.ownerPassword;
        userPassword = other.userPassword;
        userAccess = other.userAccess;
        ownerAccess = other.ownerAccess;
        fileKey = other.fileKey;
        fileId = other.fileId;
        fileKey256 = other.fileKey256;
    }
    return *this;
}

GAStdSecurityHandler::~GAStdSecurityHandler() { Clear(); }

void GAStdSecurityHandler::Clear() {
    Wipe(ownerPassword);
    Wipe(userPassword);
    Wipe(fileKey);
    Wipe(fileKey256);
}

// Runs when a file of the older scheme is opened and again at the end of ApplySettings. It also
// pins the key length where V fixes it, whatever the values said: 5 bytes for V 1, 32 for V 5.
void GAStdSecurityHandler::CheckVersion() {
    if (!(values.filter == GBuffer("Standard"))) Fail(GAExceptionCode::kUnknownSecurityHandler);
    const int32_t v = values.v;
    if (v != 1 && v != 2 && v != 4 && v != 5) Fail(GAExceptionCode::kUnknownEncryptionVersion);
    const int32_t r = values.r;
    if (r != 2 && r != 3 && r != 4 && r != 6) Fail(GAExceptionCode::kUnknownEncryptionRevision);
    if (v == 1) values.keyLength = 5;
    if (v == 5) values.keyLength = 32;
}

// The format fixes the order of the parts: padded password, O, P low byte first, file identifier,
// then four FF bytes if the metadata stays in the clear. A P of -4 adds FC FF FF FF. O and P must
// be final before the call, since a later change would give a different key.
void GAStdSecurityHandler::ComputeFileKey(const GBuffer& password, GBuffer& key) const {
    GSecretBuffer input, digest;
    Pad(password, input.bytes);
    input.bytes += values.o;
    const uint32_t p = static_cast<uint32_t>(values.p);
    const unsigned char pBytes[4] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                     static_cast<unsigned char>(p >> 16),
                                     static_cast<unsigned char>(p >> 24)};
    AppendBytes(input.bytes, pBytes, 4);
    input.bytes += fileId;
    if (values.r >= 4 && !values.encryptMetadata) AppendBytes(input.bytes, "\xFF\xFF\xFF\xFF", 4);
    Md5(input.bytes, digest.bytes);
    // A key length stays within the digest (checked when it was read).
    const int n = std::clamp(values.keyLength, 1, 16);
    if (values.r >= 3) {
        // Only the first n bytes go into each further round here, while OwnerKey and CheckOwner
        // hash the whole digest, so the two loops are not interchangeable.
        for (int i = 0; i < 50; ++i) Md5(digest.bytes.Mid(0, n), digest.bytes);
    }
    key = digest.bytes.Mid(0, values.r == 2 ? 5 : n);
}

// Rebuilds U from the password and compares. Revision 2 enciphers the padding once and compares
// all 32 bytes; later revisions encipher the MD5 of padding and file identifier twenty times, and
// just 16 bytes are compared because the rest of U is filler.
bool GAStdSecurityHandler::CheckUser(const GBuffer& password) const {
    GSecretBuffer key;
    ComputeFileKey(password, key.bytes);
    GBuffer u;
    if (values.r == 2) {
        u.Assign(kPadding, 32);
        RC4(key.bytes, u);
        return u == values.u;
    }
    GBuffer input(reinterpret_cast<const char*>(kPadding), 32);
    input += fileId;
    Md5(input, u);
    RC4(key.bytes, u);
    for (int i = 1; i <= 19; ++i) {
        GSecretBuffer k;
        XorKey(key.bytes, i, k.bytes);
        RC4(k.bytes, u);
    }
    return values.u.GetLength() >= 16 && u.Mid(0, 16) == values.u.Mid(0, 16);
}

// Works backwards: the owner password gives an RC4 key, that key turns O back into the padded user
// password, and CheckUser decides whether the result is right. user is set on success only, to the
// padded form: abc comes back as abc and 29 padding bytes.
bool GAStdSecurityHandler::CheckOwner(const GBuffer& password, GBuffer& user) const {
    GSecretBuffer padded, digest;
    Pad(password, padded.bytes);
    Md5(padded.bytes, digest.bytes);
    if (values.r >= 3) {
        for (int i = 0; i < 50; ++i) Md5(digest.bytes, digest.bytes);
    }
    const int n = values.r == 2 ? 5 : std::clamp(values.keyLength, 1, 16);
    GBuffer key = digest.bytes.Mid(0, n);
    GBuffer candidate = values.o;
    if (values.r == 2) {
        RC4(key, candidate);
    } else {
        for (int i = 19; i >= 0; --i) {
            GSecretBuffer k;
            XorKey(key, i, k.bytes);
            RC4(k.bytes, candidate);
        }
    }
    Wipe(key);
    if (!CheckUser(candidate)) {
        Wipe(candidate);
        return false;
    }
    user = candidate;
    Wipe(candidate);
    return true;
}

// Tries the given password as the user's, then the empty one, then looks for owner access. A file
// with an empty user password therefore opens whatever was given, and the owner check alone
// decides about further rights.
void GAStdSecurityHandler::OpenClassic(const GBuffer& password) {
    CheckVersion();
    if (values.o.GetLength() != 32 || values.u.GetLength() != 32) Fail(GAExceptionCode::kEncryptionTrailer);
    const GBuffer empty;
    if (password.GetLength() > 0 && CheckUser(password)) {
        userPassword = password;
        userAccess = true;
    } else if (CheckUser(empty)) {
        userAccess = true;
    }
    GSecretBuffer fromO;
    if (password.GetLength() > 0 && CheckOwner(password, fromO.bytes)) {
        // The user password recovered from O is padded to 32 bytes. It is kept only when no user
        // password was proved, and serves as well as the original because Pad leaves 32 bytes as
        // they are.
        if (!userAccess) userPassword = fromO.bytes;
        userAccess = true;
        ownerAccess = true;
    } else if (userAccess && CheckOwner(empty, fromO.bytes)) {
        ownerAccess = true;
    }
    if (ownerAccess && !(password == userPassword)) ownerPassword = password;
    if (!userAccess) Fail(GAExceptionCode::kUnknownPassword);
    // Both kinds of access end in the same key, derived from the user password; the owner's
    // password only leads to it through O.
    ComputeFileKey(userPassword, fileKey);
}

void GAStdSecurityHandler::OpenAES256(const GBuffer& given) {
    values.v = 5;
    values.keyLength = 32;
    values.r = 6;
    values.streamMethod = kGACryptAESV3;
    values.stringMethod = kGACryptAESV3;
    GSecretBuffer password;
    // Opening lets through code points that SASLprep counts as unassigned, while
    // ComputeAES256Values refuses them in new passwords. The cut at 127 bytes must be the same in
    // both places, or a longer password set there would not open the file.
    if (!GAPreparePassword(given, password.bytes, true)) Fail(GAExceptionCode::kPasswordSASLPrep);
    if (password.bytes.GetLength() > 127) password.bytes.SetLength(127);
    if (values.o.GetLength() < 48 || values.u.GetLength() < 48) Fail(GAExceptionCode::kUnknownPassword);
    const GBuffer u48 = values.u.Mid(0, 48);
    // The hash over the password and the validation salt at offset 32 must equal the 32 bytes in
    // front of that salt. The owner's check also mixes in the 48 bytes of U, which ties O to this
    // U.
    auto user = [&](const GBuffer& pw) {
        GSecretBuffer h;
        Hash6(pw, values.u.Mid(32, 8), GBuffer(), h.bytes);
        return h.bytes == values.u.Mid(0, 32);
    };
    auto owner = [&](const GBuffer& pw) {
        GSecretBuffer h;
        Hash6(pw, values.o.Mid(32, 8), u48, h.bytes);
        return h.bytes == values.o.Mid(0, 32);
    };
    const GBuffer empty;
    if (password.bytes.GetLength() > 0 && user(password.bytes)) {
        userAccess = true;
        userPassword = password.bytes;
    } else if (user(empty)) {
        userAccess = true;
    }
    if (password.bytes.GetLength() > 0 && owner(password.bytes)) {
        ownerAccess = true;
        ownerPassword = password.bytes;
    } else if (owner(empty)) {
        ownerAccess = true;
    }
    if (!userAccess && !ownerAccess) Fail(GAExceptionCode::kUnknownPassword);
    // The file key, unwrapped with the password that gave the most access.
    GSecretBuffer intermediate;
    // With owner access OE is used even if the user password fits too; both wrap the same file
    // key. The salt at offset 40 goes in here instead of the validation salt, so the hash stored
    // in O or U is not itself the wrapping key.
    if (ownerAccess) {
        if (values.oe.GetLength() != 32) Fail(GAExceptionCode::kEncryptionTrailer);
        Hash6(ownerPassword, values.o.Mid(40, 8), u48, intermediate.bytes);
        AESZeroVectorDecrypt(intermediate.bytes, values.oe, fileKey256);
    } else {
        if (values.ue.GetLength() != 32) Fail(GAExceptionCode::kEncryptionTrailer);
        Hash6(userPassword, values.u.Mid(40, 8), GBuffer(), intermediate.bytes);
        AESZeroVectorDecrypt(intermediate.bytes, values.ue, fileKey256);
    }
    // Perms confirms the key and carries P.
    if (values.perms.GetLength() < 16) Fail(GAExceptionCode::kEncryptionTrailer);
    GSecretBuffer perms;
    AES(fileKey256, GAESEnDeCrypt::kDecrypt, GAESEnDeCrypt::kECB, GBuffer(), false, values.perms.Mid(0, 16),
        perms.bytes);
    // A wrong key shows up here, because bytes 9 to 11 would not read adb, and byte 8 must agree
    // with EncryptMetadata. The deciphered P then replaces the one read from the dictionary.
    const unsigned char* b = U8(perms.bytes);
    if (perms.bytes.GetLength() != 16 || b[9] != 'a' || b[10] != 'd' || b[11] != 'b' ||
        b[8] != (values.encryptMetadata ? 'T' : 'F')) {
        Fail(GAExceptionCode::kEncryptionTrailer);
    }
    const int32_t p =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    values.p = p;
}

// True can come with an empty out, for instance when OpenClassic finds that one password fits both
// roles and records it as the user's alone.
bool GAStdSecurityHandler::GetOwnerPassword(GBuffer& out) const {
    if (!ownerAccess) return false;
    out = ownerPassword;
    return true;
}

bool GAStdSecurityHandler::GetUserPassword(GBuffer& out) const {
    if (!userAccess) return false;
    out = userPassword;
    return true;
}

// Object 258 of generation 0 appends 02 01 00 00 00, low bytes first. The result is 5 bytes longer
// than the file key but never longer than the 16 bytes of MD5: 5 gives 10, 16 stays 16. Number and
// generation must be the ones the object has in the file, or it deciphers to garbage.
void GAStdSecurityHandler::ObjectKey(int32_t number, int32_t generation, bool aes, GBuffer& out) const {
    GSecretBuffer input;
    input.bytes = fileKey;
    const unsigned char id[5] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                                 static_cast<unsigned char>(number >> 16),
                                 static_cast<unsigned char>(generation),
                                 static_cast<unsigned char>(generation >> 8)};
    AppendBytes(input.bytes, id, 5);
    if (aes) AppendBytes(input.bytes, "sAlT", 4);
    Md5(input.bytes, out);
    out.SetLength(std::min(fileKey.GetLength() + 5, 16));
}

// AES adds a 16-byte vector and pads to full blocks, so 20 plain bytes become 16 + 32 = 48; RC4
// keeps the length.
bool GAStdSecurityHandler::ChangesStreamLength() const {
    return (values.v == 4 && values.streamMethod == kGACryptAESV2) ||
           (values.v == 5 && values.streamMethod == kGACryptAESV3);
}

// Under V 4, Identity and None leave the string as it is. V 5 uses the file key itself, so number
// and generation matter only below it, and the direction matters only to AES.
void GAStdSecurityHandler::Crypt(GBuffer& bytes, int32_t number, int32_t generation, bool encrypt) const {
    const int32_t direction = encrypt ? GAESEnDeCrypt::kEncrypt : GAESEnDeCrypt::kDecrypt;
    GSecretBuffer key;
    GBuffer out;
    switch (values.v) {
        case 1:
        case 2:
            ObjectKey(number, generation, false, key.bytes);
            RC4(key.bytes, bytes);
            return;
        case 4:
            if (values.stringMethod == kGACryptV2) {
                ObjectKey(number, generation, false, key.bytes);
                RC4(key.bytes, bytes);
            } else if (values.stringMethod == kGACryptAESV2) {
                ObjectKey(number, generation, true, key.bytes);
                AES(key.bytes, direction, GAESEnDeCrypt::kCBC, GBuffer(), true, bytes, out);
                bytes = out;
            }
            return;
        case 5:
            if (values.stringMethod == kGACryptAESV3) {
                AES(fileKey256, direction, GAESEnDeCrypt::kCBC, GBuffer(), true, bytes, out);
                bytes = out;
            }
            return;
        default:
            Fail(GAExceptionCode::kUnknownEncryptionVersion);
    }
}

void GAStdSecurityHandler::EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const {
    Crypt(bytes, number, generation, true);
}

void GAStdSecurityHandler::DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const {
    Crypt(bytes, number, generation, false);
}

std::unique_ptr<GInStream> GAStdSecurityHandler::CryptStream(std::unique_ptr<GInStream> source,
                                                             int32_t number, int32_t generation,
                                                             bool encrypt) const {
    const int32_t direction = encrypt ? GAESEnDeCrypt::kEncrypt : GAESEnDeCrypt::kDecrypt;
    GSecretBuffer key;
    // The lambda moves source into the new stream, so a path may call it once at most and must not
    // touch source afterwards.
    auto aes = [&](const GBuffer& k) -> std::unique_ptr<GInStream> {
        auto buffered = std::make_unique<GBufferedInStreamDecorator>(std::move(source), kAESBufferSize);
        return std::make_unique<GAESEnDeCrypt>(std::move(buffered), k, direction, GAESEnDeCrypt::kCBC,
                                               GBuffer(), true);
    };
    switch (values.v) {
        case 1:
        case 2:
            ObjectKey(number, generation, false, key.bytes);
            return std::make_unique<GRC4EnDeCrypt>(std::move(source), key.bytes);
        case 4:
            switch (values.streamMethod) {
                case kGACryptIdentity:
                case kGACryptNone:
                    return source;
                case kGACryptV2:
                    ObjectKey(number, generation, false, key.bytes);
                    return std::make_unique<GRC4EnDeCrypt>(std::move(source), key.bytes);
                case kGACryptAESV2:
                    ObjectKey(number, generation, true, key.bytes);
                    return aes(key.bytes);
                default:
                    return nullptr;
            }
        case 5:
            return values.streamMethod == kGACryptAESV3 ? aes(fileKey256) : nullptr;
        default:
            Fail(GAExceptionCode::kUnknownEncryptionVersion);
    }
}

std::unique_ptr<GInStream> GAStdSecurityHandler::EncryptStream(std::unique_ptr<GInStream> source,
                                                               int32_t number, int32_t generation) const {
    return CryptStream(std::move(source), number, generation, true);
}

std::unique_ptr<GInStream> GAStdSecurityHandler::DecryptStream(std::unique_ptr<GInStream> source,
                                                               int32_t number, int32_t generation) const {
    return CryptStream(std::move(source), number, generation, false);
}

// Compares what the file states and leaves passwords and derived keys out, so it makes no
// difference which password opened this handler.
bool GAStdSecurityHandler::IsSame(const GAEncryptValues& o, const GBuffer& otherFileId) const {
    const GAEncryptValues& m = values;
    return m.filter == o.filter && m.o == o.o && m.u == o.u && m.oe == o.oe && m.ue == o.ue &&
           m.perms == o.perms && m.p == o.p && m.r == o.r && m.v == o.v && m.keyLength == o.keyLength &&
           m.encryptMetadata == o.encryptMetadata && m.streamMethod == o.streamMethod &&
           m.stringMethod == o.stringMethod && fileId == otherFileId;
}

namespace {

GBuffer RandomBytes(int32_t count) {
    GBuffer out;
    out.SetLength(count);
    GSecureRandom::Fill(out.GetWritableData(), count);
    return out;
}

// The RC4 key of the owner password (algorithm 3, steps a to d).
void OwnerKey(const GBuffer& password, int32_t revision, int32_t keyLength, GBuffer& key) {
    // Must match the derivation in CheckOwner step for step, or the owner password would no longer
    // open the files written here.
    GSecretBuffer padded, digest;
    Pad(password, padded.bytes);
    Md5(padded.bytes, digest.bytes);
    if (revision >= 3) {
        for (int i = 0; i < 50; ++i) Md5(digest.bytes, digest.bytes);
    }
    key = digest.bytes.Mid(0, revision == 2 ? 5 : std::clamp(keyLength, 1, 16));
}

// AES-256 without padding: CBC with a zero vector (the file key's wrapping)
// or ECB (Perms).
void AESEncryptBlocks(const GBuffer& key, int32_t mode, const GBuffer& data, GBuffer& out) {
    GBuffer vector;
    // The stream puts the CBC vector in front of its output. This one is all zeros and is not
    // stored, so those 16 bytes are cut again and a 32-byte file key stays 32 bytes. ECB has no
    // vector to cut.
    if (mode == GAESEnDeCrypt::kCBC) {
        vector.SetLength(16);
        std::fill_n(vector.GetWritableData(), 16, '\0');
    }
    AES(key, GAESEnDeCrypt::kEncrypt, mode, vector, false, data, out);
    if (mode == GAESEnDeCrypt::kCBC) out.Remove(0, 16);
}

}  // namespace

GAStdSecurityHandler::GAStdSecurityHandler(const GBuffer& user, const GBuffer& owner, const GBuffer& filter,
                                           const GBuffer& id, const GASecuritySettings* settings)
    : fileId(id) {
    values.filter = filter;
    values.p = 0;
    values.r = 0;
    values.v = 0;
    values.streamMethod = kGACryptNone;
    values.stringMethod = kGACryptNone;
    userAccess = true;
    ownerAccess = true;
    // New encryption without a method is AES-256.
    GASecuritySettings chosen = settings ? *settings : GASecuritySettings();
    // Level 0 means no change, and a new handler has nothing to keep: UsesAES256 would say no and
    // V would stay 0.
    if (chosen.GetEncryptionLevel() == 0) chosen.SetEncryptionLevel(4);
    try {
        SetPasswords(&user, &owner, &chosen);
    } catch (...) {
        Clear();
        throw;
    }
}

// Missing settings count as level 0, which keeps the present scheme, so the current stream method
// answers. Another level overrides it: 3 moves an AES-256 handler to the older scheme.
bool GAStdSecurityHandler::UsesAES256(const GASecuritySettings* settings) const {
    const int32_t method = settings ? settings->GetEncryptionLevel() : 0;
    if (method == 4) return true;
    return method == 0 && values.streamMethod == kGACryptAESV3;
}

// A null password keeps the current one, while an empty buffer sets an empty password. Afterwards
// the values and the file key have been made anew, for AES-256 from fresh random bytes, so data
// enciphered under the former key has to be rewritten.
void GAStdSecurityHandler::SetPasswords(const GBuffer* newUser, const GBuffer* newOwner,
                                        const GASecuritySettings* settings) {
    if (!ownerAccess) Fail(GAExceptionCode::kNoPasswordRights);
    if (newOwner) ownerPassword = *newOwner;
    if (newUser) {
        userPassword = *newUser;
        userAccess = true;
    }
    const bool aes256 = UsesAES256(settings);
    if (ownerPassword == userPassword) {
        Wipe(ownerPassword);
        if (aes256) values.p = -1028;
    }
    // Passing newUser has set userAccess above, so this concerns only callers that keep a user
    // password nobody supplied. New values need the password itself, and U holds no more than its
    // hash.
    if (!userAccess) {
        // Opened by the owner password alone: only an empty user password
        // can be kept.
        GSecretBuffer h;
        const GBuffer empty;
        if (values.u.GetLength() < 40) Fail(GAExceptionCode::kOwnerWithoutUser);
        Hash6(empty, values.u.Mid(32, 8), GBuffer(), h.bytes);
        if (!(h.bytes == values.u.Mid(0, 32))) Fail(GAExceptionCode::kOwnerWithoutUser);
        userPassword.Assign(nullptr, 0);
        userAccess = true;
    }
    // The order differs by scheme. Perms needs the new AES-256 file key and seals P and the
    // metadata flag, so it is made after the settings are applied. The older values depend on P,
    // revision and key length throughout, so there the settings come before everything.
    if (aes256) {
        ComputeAES256Values(newUser, newOwner);
        if (settings) ApplySettings(*settings);
        ComputePerms();
    } else {
        if (settings) ApplySettings(*settings);
        ComputeClassicValues();
    }
}

void GAStdSecurityHandler::ComputeClassicValues() {
    // O (algorithm 3): the user password enciphered under the owner key.
    GSecretBuffer key;
    // Without an owner password the user's stands in for it, and then opens the file with owner
    // access as well.
    OwnerKey(ownerPassword.GetLength() > 0 ? ownerPassword : userPassword, values.r, values.keyLength,
             key.bytes);
    GBuffer o;
    Pad(userPassword, o);
    RC4(key.bytes, o);
    if (values.r >= 3) {
        // With the pass above this makes twenty, which CheckOwner undoes from 19 down to 0.
        for (int i = 1; i <= 19; ++i) {
            GSecretBuffer k;
            XorKey(key.bytes, i, k.bytes);
            RC4(k.bytes, o);
        }
    }
    values.o = o;
    // The file key (algorithm 2) depends on O; U (algorithms 4 and 5) on it.
    ComputeFileKey(userPassword, fileKey);
    GBuffer u;
    if (values.r == 2) {
        u.Assign(kPadding, 32);
        RC4(fileKey, u);
    } else {
        GBuffer input(reinterpret_cast<const char*>(kPadding), 32);
        input += fileId;
        Md5(input, u);
        RC4(fileKey, u);
        for (int i = 1; i <= 19; ++i) {
            GSecretBuffer k;
            XorKey(fileKey, i, k.bytes);
            RC4(k.bytes, u);
        }
        // The 16 bytes that fill U to 32 carry nothing.
        static const char kFiller[16] = {};
        // CheckUser ignores these bytes, but OpenClassic refuses a U that is not 32 bytes long.
        u.Append(kFiller, 16);
    }
    values.u = u;
    values.oe.Assign(nullptr, 0);
    values.ue.Assign(nullptr, 0);
    values.perms.Assign(nullptr, 0);
    Wipe(fileKey256);
}

void GAStdSecurityHandler::ComputeAES256Values(const GBuffer* newUser, const GBuffer* newOwner) {
    auto prepare = [](GBuffer& password) {
        GSecretBuffer prepared;
        if (!GAPreparePassword(password, prepared.bytes, false)) Fail(GAExceptionCode::kPasswordSASLPrep);
        if (prepared.bytes.GetLength() > 127) prepared.bytes.SetLength(127);
        password = prepared.bytes;
    };
    if (newOwner) {
        prepare(ownerPassword);
        ownerAccess = true;
    }
    if (newUser) prepare(userPassword);
    fileKey256 = RandomBytes(32);
    // U and UE (algorithm 8), then O and OE over the new U (algorithm 9).
    auto make = [this](const GBuffer& password, const GBuffer& userKey, GBuffer& hashOut, GBuffer& keyOut) {
        // The first 8 random bytes are the validation salt, the last 8 the key salt. The hash and
        // both salts are stored together, 32 + 16 = 48 bytes; a second hash, over the key salt, is
        // the key that wraps the file key into 32 bytes.
        const GBuffer salts = RandomBytes(16);
        GSecretBuffer h, wrapKey;
        Hash6(password, salts.Mid(0, 8), userKey, h.bytes);
        hashOut = h.bytes;
        hashOut += salts;
        Hash6(password, salts.Mid(8, 8), userKey, wrapKey.bytes);
        AESEncryptBlocks(wrapKey.bytes, GAESEnDeCrypt::kCBC, fileKey256, keyOut);
    };
    // U must be finished first, since its 48 bytes enter both owner hashes; changing U later would
    // invalidate O and OE.
    make(userPassword, GBuffer(), values.u, values.ue);
    make(ownerPassword.GetLength() > 0 ? ownerPassword : userPassword, values.u, values.o, values.oe);
    if (values.v < 5) {
        values.v = 5;
        values.r = 6;
        values.keyLength = 32;
        values.streamMethod = kGACryptAESV3;
        values.stringMethod = kGACryptAESV3;
    }
    // One of the two file keys is in force at a time; ComputeClassicValues wipes the other one in
    // turn.
    Wipe(fileKey);
}

void GAStdSecurityHandler::ComputePerms() {
    // Algorithm 10: P low byte first, FF FF FF FF, T or F, "adb", 4 random bytes.
    const uint32_t p = static_cast<uint32_t>(values.p);
    GBuffer block;
    for (int i = 0; i < 4; ++i) block += static_cast<char>((p >> (8 * i)) & 0xFF);
    block.Append("\xFF\xFF\xFF\xFF", 4);
    block += values.encryptMetadata ? 'T' : 'F';
    block.Append("adb", 3);
    block += RandomBytes(4);
    AESEncryptBlocks(fileKey256, GAESEnDeCrypt::kECB, block, values.perms);
    Wipe(block);
}

void GAStdSecurityHandler::ApplySettings(const GASecuritySettings& settings) {
    // Without this return, a record of zeros would still reset P on a handler that has no owner
    // password.
    if (settings.IsUnchanged()) return;
    const int32_t method = settings.GetEncryptionLevel();
    if (settings.GetMetadata() != 0)
        values.encryptMetadata = settings.GetMetadata() == 1 && method != 1;
    else if (method == 1)
        values.encryptMetadata = false;
    switch (method) {
        case 1:
            values.v = 1;
            values.keyLength = 5;
            values.r = 2;
            break;
        case 2:
            // encryptMetadata has to be settled before this point, because it decides the version:
            // RC4 without crypt filters (V 2, R 3) cannot leave the metadata in the clear, so a
            // false flag needs V 4 and R 4.
            values.keyLength = 16;
            values.v = values.encryptMetadata ? 2 : 4;
            values.r = values.encryptMetadata ? 3 : 4;
            break;
        case 3:
            values.v = 4;
            values.keyLength = 16;
            values.r = 4;
            break;
        case 4:
            values.v = 5;
            values.keyLength = 32;
            values.r = 6;
            break;
        default:
            break;
    }
    // Level 2 comes in here only when it was given V 4 above. With level 0 and crypt filters in
    // use neither branch runs, and the current methods stay.
    if (values.v > 3 && method >= 2 && method <= 4) {
        const int32_t m = method == 2 ? kGACryptV2 : method == 3 ? kGACryptAESV2 : kGACryptAESV3;
        values.streamMethod = m;
        values.stringMethod = m;
    } else if (values.v < 4) {
        // Below crypt filters everything is RC4: no method may still say AES.
        values.streamMethod = kGACryptV2;
        values.stringMethod = kGACryptV2;
    }
    // The requested permissions take effect only beside an owner password. Without one the user
    // password gives owner access too, and P gets one fixed value whatever the settings ask.
    if (ownerPassword.GetLength() > 0)
        ApplyPermissionLevels(settings);
    else
        values.p = 2876;
    // Comes last to catch what no level filled in: a new handler given an unknown level still has
    // V 0 and fails here, before ComputeClassicValues derives anything.
    CheckVersion();
}

void GAStdSecurityHandler::ApplyPermissionLevels(const GASecuritySettings& settings) {
    // The bits mean what the revision being written says, whatever method asked for it.
    values.p = static_cast<int32_t>(settings.ApplyPermissions(static_cast<uint32_t>(values.p), values.r));
    const bool changed =
        settings.GetPrinting() != 0 || settings.GetChanges() != 0 || settings.GetCopying() != 0;
    // Perms carries P in enciphered form and has to follow its changes; fileKey256 is ready by now
    // because SetPasswords calls ComputeAES256Values before the settings.
    if (changed && values.streamMethod == kGACryptAESV3) ComputePerms();
}

// The bytes are read as UTF-8, normalised as UTF-16 and written back as UTF-8, so spellings that
// SASLprep holds equal give one password: the single character for the Roman numeral nine, 3 bytes
// long, comes out as the two letters IX. False means that a conversion failed or the text was
// refused by the profile.
bool GAPreparePassword(const GBuffer& password, GBuffer& out, bool allowUnassigned) {
    // An empty password is valid and skips the preparation; the opening code tries it when the
    // given one does not fit.
    if (password.GetLength() == 0) {
        out.Assign(nullptr, 0);
        return true;
    }
    GString text(password, GEncoding::GetUTF8(), true);
    GBuffer utf16;
    if (text.ConvertTo(utf16, GEncoding::GetUnicode()) != 1) return false;
    GBuffer prepared;
    if (!GSASLPrep(utf16, prepared, !allowUnassigned)) {
        Wipe(utf16);
        return false;
    }
    Wipe(utf16);
    GString back(prepared, GEncoding::GetUnicode(), true);
    const bool ok = back.ConvertTo(out, GEncoding::GetUTF8()) == 1;
    Wipe(prepared);
    Wipe(back.GetBuffer());
    return ok;
}
