// The sealed form of a variable set's content: the "Encrypted" element.
//
// The element's text is the lower-case hexadecimal of
//   0  11 lead bytes L (random)
//   11 16 password digest XOR MD5(L, T)
//   27 16 password salt XOR MD5(T, L)
//   43 16 check digest MD5(L, digest, salt, T, payload)
//   59  5 tail bytes T (random)
//   64    payload: 16-byte vector, then AES-128-CBC with PKCS#7 of the plain
//         document (Version 1)
// The key is MD5(MD5(digest, salt), constant). This hides the content from a
// casual reader; it does not keep it from anyone who has the constant.

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <mutex>

#include "base/core/GException.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/crypto/GMd5.h"
#include "base/crypto/GSecureRandom.h"
#include "base/io/GEncoding.h"
#include "base/io/GHexDecode.h"
#include "base/io/GMemoryInStream.h"
#include "presets/database/GfmMessages.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvVariableSet.h"

#ifndef VANDREL_VARIABLE_SET_CONTENT_KEY
#error "the build supplies VANDREL_VARIABLE_SET_CONTENT_KEY (32 hexadecimal digits)"
#endif

namespace {

constexpr int32_t kDigestLength = 16;
constexpr int32_t kLeadLength = 11;
constexpr int32_t kTailLength = 5;

struct ContentKeyConstant {
    std::mutex lock;
    GBuffer value;
};

ContentKeyConstant& Constant() {
    static ContentKeyConstant constant;
    return constant;
}

GBuffer BuildDefaultConstant() {
    GBuffer out;
    GHexDecode::DecodeBuffer(GBuffer(VANDREL_VARIABLE_SET_CONTENT_KEY), out);
    return out;
}

GBuffer Md5Of(const GBuffer& a, const GBuffer& b) {
    GBuffer joined(a);
    joined += b;
    GBuffer out;
    Md5Digest(joined, out);
    return out;
}

GBuffer Random(int32_t count) {
    GBuffer out;
    out.SetLength(count);
    GSecureRandom::Fill(out.GetWritableData(), count);
    return out;
}

GBuffer Xor(const GBuffer& a, const GBuffer& b) {
    GBuffer out(a);
    char* bytes = out.GetWritableData();
    for (int32_t i = 0; i < out.GetLength() && i < b.GetLength(); ++i) bytes[i] ^= b.GetData()[i];
    return out;
}

GBuffer DigestOfPassword(const GString& password, const GBuffer& salt) {
    GBuffer first;
    Md5Digest(password.ToBuffer(GEncoding::GetUTF8()), first);
    return Md5Of(first, salt);
}

GBuffer ContentKey(const GBuffer& digest, const GBuffer& salt) {
    return Md5Of(Md5Of(digest, salt), GvVariableSet::GetContentKeyConstant());
}

bool SameBytes(const GBuffer& a, const GBuffer& b) {
    if (a.GetLength() != b.GetLength()) return false;
    unsigned char difference = 0;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        difference |= static_cast<unsigned char>(a.GetData()[i] ^ b.GetData()[i]);
    return difference == 0;
}

GBuffer ReadAll(GInStream& stream) {
    GBuffer out;
    GBuffer chunk;
    while (stream.Read(chunk, 65536) >= 0) out += chunk;
    return out;
}

GBuffer CheckDigest(const GBuffer& lead, const GBuffer& digest, const GBuffer& salt, const GBuffer& tail,
                    const char* payload, int32_t payloadLength) {
    Md5Context context;
    Md5Init(context);
    for (const GBuffer* part : {&lead, &digest, &salt, &tail})
        Md5Update(context, part->GetData(), static_cast<uint32_t>(part->GetLength()));
    Md5Update(context, payload, static_cast<uint32_t>(payloadLength));
    uint8_t bytes[kDigestLength];
    Md5Final(bytes, context);
    return GBuffer(reinterpret_cast<const char*>(bytes), kDigestLength);
}

void ThrowWriteError() { throw GCustomException(GfmMessageCode::kXmlWriteError); }

}  // namespace

void GvVariableSet::SetContentKeyConstant(const GBuffer& constant) {
    if (constant.GetLength() != kDigestLength) throw GvException(GvMessage::kUnsupportedParameters);
    ContentKeyConstant& c = Constant();
    std::lock_guard<std::mutex> hold(c.lock);
    c.value = constant;
}

GBuffer GvVariableSet::GetContentKeyConstant() {
    ContentKeyConstant& c = Constant();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.value.GetLength() == 0) c.value = BuildDefaultConstant();
    return c.value;
}

void GvVariableSet::SetEncrypted(bool on) {
    if (encrypted == on) return;
    encrypted = on;
    SetModified(true);
}

void GvVariableSet::SetPassword(const GString& password) {
    if (CheckPassword(password)) return;
    passwordSalt = Random(kDigestLength);
    passwordDigest = DigestOfPassword(password, passwordSalt);
    SetModified(true);
}

bool GvVariableSet::CheckPassword(const GString& password) const {
    if (passwordDigest.GetLength() == 0) return false;
    return SameBytes(DigestOfPassword(password, passwordSalt), passwordDigest);
}

void GvVariableSet::WriteEncryptedContent(xmlTextWriterPtr writer) {
    // The header needs a digest and a salt; writing the content plain
    // instead would show what the user asked to hide.
    if (!HasPassword()) ThrowWriteError();
    GBuffer plain;
    {
        struct InnerScope {
            bool& flag;
            explicit InnerScope(bool& flag) : flag(flag) { flag = true; }
            ~InnerScope() { flag = false; }
        } scope(inner);
        plain = SaveToBuffer();
    }
    GMemoryInStream source(plain);
    GAESEnDeCrypt cipher(source, ContentKey(passwordDigest, passwordSalt), GAESEnDeCrypt::kEncrypt,
                         GAESEnDeCrypt::kCBC, GBuffer(), true);
    const GBuffer payload = ReadAll(cipher);
    const GBuffer lead = Random(kLeadLength);
    const GBuffer tail = Random(kTailLength);
    GBuffer sealed(lead);
    sealed += Xor(passwordDigest, Md5Of(lead, tail));
    sealed += Xor(passwordSalt, Md5Of(tail, lead));
    sealed += CheckDigest(lead, passwordDigest, passwordSalt, tail, payload.GetData(), payload.GetLength());
    sealed += tail;
    sealed += payload;

    static const char kDigits[] = "0123456789abcdef";
    GBuffer text;
    text.SetLength(sealed.GetLength() * 2);
    char* out = text.GetWritableData();
    for (int32_t i = 0; i < sealed.GetLength(); ++i) {
        const auto byte = static_cast<unsigned char>(sealed.GetData()[i]);
        out[2 * i] = kDigits[byte >> 4];
        out[2 * i + 1] = kDigits[byte & 15];
    }
    if (xmlTextWriterWriteElement(writer, BAD_CAST "Encrypted", BAD_CAST text.GetCString()) < 0)
        ThrowWriteError();
}

void GvVariableSet::ReadEncrypted(xmlNodePtr element) {
    hasPendingPayload = false;
    pendingPayload = GBuffer();
    headerDigest = GBuffer();
    headerSalt = GBuffer();
    if (inner) {
        // A sealed document inside a sealed document is no file we write.
        MarkInvalid();
        return;
    }
    GBuffer data;
    try {
        GHexDecode::DecodeBuffer(GxfXmlNodeText(element, false).ToBuffer(GEncoding::GetUTF8()), data);
    } catch (...) {
        MarkInvalid();
        throw;
    }
    if (data.GetLength() < kSealedHeaderLength) {
        MarkInvalid();
        return;
    }
    const char* bytes = data.GetData();
    const GBuffer lead(bytes, kLeadLength);
    const GBuffer tail(bytes + 59, kTailLength);
    const GBuffer digest = Xor(GBuffer(bytes + 11, kDigestLength), Md5Of(lead, tail));
    const GBuffer salt = Xor(GBuffer(bytes + 27, kDigestLength), Md5Of(tail, lead));
    const GBuffer stored(bytes + 43, kDigestLength);
    const int32_t payloadLength = data.GetLength() - kSealedHeaderLength;
    const GBuffer check = CheckDigest(lead, digest, salt, tail, bytes + kSealedHeaderLength, payloadLength);
    if (!SameBytes(check, stored)) {
        MarkInvalid();
        return;
    }
    encrypted = true;
    passwordDigest = digest;
    passwordSalt = salt;
    headerDigest = digest;
    headerSalt = salt;
    pendingPayload = GBuffer(bytes + kSealedHeaderLength, payloadLength);
    hasPendingPayload = true;
}

bool GvVariableSet::ReadPayload() {
    GBuffer plain;
    try {
        GMemoryInStream source(pendingPayload);
        GAESEnDeCrypt cipher(source, ContentKey(headerDigest, headerSalt), GAESEnDeCrypt::kDecrypt,
                             GAESEnDeCrypt::kCBC, GBuffer(), true);
        plain = ReadAll(cipher);
    } catch (const GException&) {
        return false;
    }
    GxfXmlDocument document = GxfXmlReadMemory(plain);
    if (!document) return false;
    GvVariableSet content;
    content.inner = true;
    content.ReadFromXml(document.get());
    if (!content.IsValid()) return false;
    TakeContent(content);
    return true;
}

void GvVariableSet::TakeContent(GvVariableSet& other) {
    for (const GString& name : other.names) {
        const GvVariablePtr* variable = other.variables.Find(name);
        if (!variable) continue;
        other.Unwatch(**variable);
        // The watch names the set it reports to.
        (*variable)->watch.reset();
    }
    Clear();
    names = other.names;
    variables = other.variables;
    other.names.SetSize(0);
    other.variables.RemoveAll();
    SetNameList(other.GetNames());
    SetDescriptionList(other.GetDescriptions());
}
