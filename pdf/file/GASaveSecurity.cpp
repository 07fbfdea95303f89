#include "pdf/file/GASaveSecurity.h"

#include <memory>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "base/crypto/GSecureRandom.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAValueWalk.h"

namespace {

struct Keys {
    GName encrypt{"Encrypt"}, id{"ID"}, root{"Root"}, metadata{"Metadata"}, type{"Type"}, filter{"Filter"},
        v{"V"}, length{"Length"}, r{"R"}, p{"P"}, u{"U"}, o{"O"}, oe{"OE"}, ue{"UE"}, perms{"Perms"},
        encryptMetadata{"EncryptMetadata"}, stmF{"StmF"}, strF{"StrF"}, cf{"CF"}, stdCF{"StdCF"}, cfm{"CFM"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

// The parser never nests deeper; a deeper value is refused rather than
// written in the clear.
constexpr int kMaxDepth = 512;

GADict NewDict() { return GADict(static_cast<GADictImp*>(new GADictInlineImp(nullptr))); }

GAObject Name(const char* text) { return GAObject(new GANameInlineImp(nullptr, GBuffer(text))); }

GAObject Integer(int64_t value) {
    return GAObject(new GANumberInlineImp(nullptr, static_cast<double>(value)));
}

GAObject HexString(const GBuffer& bytes) {
    auto* imp = new GAStringInlineImp(nullptr, bytes);
    imp->SetHex(true);
    return GAObject(imp);
}

bool Empty(const GBuffer* password) { return !password || password->GetLength() == 0; }

bool HasChange(const GADocSaveParams& params) {
    const GASecuritySettings* settings = params.GetEncryptionSettings();
    return params.GetOwnerPassword() || params.GetUserPassword() || (settings && !settings->IsUnchanged());
}

// The name of a crypt method in StmF and StrF; none for None.
const char* FilterName(int32_t method) {
    if (method == kGACryptIdentity) return "Identity";
    if (method == kGACryptNone) return nullptr;
    return "StdCF";
}

GADict EncryptDict(const GAStdSecurityHandler& handler) {
    const GAEncryptValues& values = handler.GetValues();
    GADict dict = NewDict();
    dict.Put(K().filter, GAObject(new GANameInlineImp(nullptr, values.filter)));
    dict.Put(K().v, Integer(values.v));
    dict.Put(K().length, Integer(static_cast<int64_t>(values.keyLength) * 8));
    dict.Put(K().r, Integer(values.r));
    dict.Put(K().p, Integer(values.p));
    dict.Put(K().u, HexString(values.u));
    dict.Put(K().o, HexString(values.o));
    if (values.v != 4 && values.v != 5) return dict;
    dict.Put(K().encryptMetadata, GAObject(new GABoolInlineImp(nullptr, values.encryptMetadata)));
    if (const char* name = FilterName(values.streamMethod)) dict.Put(K().stmF, Name(name));
    if (const char* name = FilterName(values.stringMethod)) dict.Put(K().strF, Name(name));
    GADict std = NewDict();
    const int32_t method = values.streamMethod;
    if (values.v == 5 && method == kGACryptAESV3) std.Put(K().cfm, Name("AESV3"));
    if (values.v == 4 && method == kGACryptV2) std.Put(K().cfm, Name("V2"));
    if (values.v == 4 && method == kGACryptAESV2) std.Put(K().cfm, Name("AESV2"));
    GADict cf = NewDict();
    cf.Put(K().stdCF, std);
    dict.Put(K().cf, cf);
    if (values.v == 5) {
        dict.Put(K().oe, HexString(values.oe));
        dict.Put(K().ue, HexString(values.ue));
        dict.Put(K().perms, HexString(values.perms));
    }
    return dict;
}

GAObject EncryptValue(const GAObject& value, const GAStdSecurityHandler& handler, const GAObjectID& out,
                      GArray<GName>& path, int depth) {
    if (!value.IsValid()) return value;
    // Other indirect objects are written as references.
    if (depth > 0 && value.IsIndirect()) return value;
    if (depth > kMaxDepth) throw GASimpleException(GAExceptionCode::kParserError);
    switch (value.GetType()) {
        case kGAStringType: {
            GAString string(value);
            const bool hex = string.IsHex();
            if (GAIsExemptString(path, hex)) return value;
            GBuffer bytes = string.GetBytes();
            handler.EncryptString(bytes, static_cast<int32_t>(out.GetNumber()), out.generation);
            auto* imp = new GAStringInlineImp(nullptr, bytes);
            imp->SetHex(hex);
            return GAObject(imp);
        }
        case kGAArrayType: {
            GAArray array(value);
            GAArray copy(static_cast<GAArrayImp*>(new GAArrayInlineImp(nullptr)));
            for (int32_t i = 0; i < array.GetCount(); ++i)
                copy.Append(EncryptValue(array.Get(i), handler, out, path, depth + 1));
            return copy;
        }
        case kGADictType: {
            GADict dict(value);
            GADict copy = NewDict();
            auto it = GAIterateDictInOrder(dict, false);
            GName key;
            GAObject item;
            while (it->Next(key, item)) {
                path.Append(key);
                copy.Put(key, EncryptValue(item, handler, out, path, depth + 1));
                path.RemoveLast();
            }
            return copy;
        }
        default:
            return value;
    }
}

bool IsXRefStream(const GAObject& dict) {
    if (!dict.IsValid() || dict.GetType() != kGADictType) return false;
    GAObject type = GADict(dict).Get(K().type);
    return type.IsValid() && type.GetType() == kGANameType && GAName(type) == "XRef";
}

void EncryptBytes(const GAStdSecurityHandler& handler, GBuffer& data, const GAObjectID& out) {
    std::unique_ptr<GInStream> in(handler.EncryptStream(
        std::make_unique<GMemoryInStream>(data), static_cast<int32_t>(out.GetNumber()), out.generation));
    if (!in) throw GAExLowLevel(GAExceptionCode::kUnknownEncryptionVersion);
    GBuffer enciphered;
    // RC4 keeps the length; AES adds a vector and at most a block of padding.
    GFilterSupport::DecodeAll(*in, enciphered, static_cast<int64_t>(data.GetLength()) + 32);
    data = enciphered;
}

}  // namespace

GAObjectID GAFindCatalogMetadata(GASaveSource& source) {
    GADict trailer = source.GetTrailer();
    if (!trailer.IsValid()) return GAObjectID();
    GAObject root = trailer.Get(K().root);
    if (!DocumentSaver::NamesObject(root)) return GAObjectID();
    GASaveObject catalog = source.Load(GAObjectID(static_cast<uint32_t>(root.GetObjectNumber()),
                                                  static_cast<uint16_t>(root.GetGenerationNumber())),
                                       false);
    if (!catalog.value.IsValid() || catalog.value.GetType() != kGADictType) return GAObjectID();
    GAObject entry = GADict(catalog.value).Get(K().metadata);
    if (!DocumentSaver::NamesObject(entry)) return GAObjectID();
    return GAObjectID(static_cast<uint32_t>(entry.GetObjectNumber()),
                      static_cast<uint16_t>(entry.GetGenerationNumber()));
}

GASaveSecurity::GASaveSecurity() = default;
GASaveSecurity::~GASaveSecurity() = default;

void GASaveSecurity::Prepare(GASaveSource& source, const GADocSaveParams& params) {
    GADict trailer = source.GetTrailer();
    fileHandler = source.GetSecurityHandler();
    const bool encrypted = trailer.IsValid() && trailer.Has(K().encrypt);
    // Without the handler the file's strings and streams cannot be read.
    if (encrypted && !fileHandler) throw GASimpleException(GAExceptionCode::kEncryptionChange);
    if (!encrypted) fileHandler = nullptr;
    metadata = GAFindCatalogMetadata(source);
    prepared.reset();
    changed = false;
    const GBuffer* newOwner = params.GetOwnerPassword();
    const GBuffer* newUser = params.GetUserPassword();
    const GASecuritySettings* settings = params.GetEncryptionSettings();
    if (settings && settings->IsUnchanged()) settings = nullptr;
    if (params.GetRemoveEncryption()) {
        // Taking the encryption away lifts the owner's restrictions.
        if (fileHandler && !fileHandler->HasOwnerAccess())
            throw GAExLowLevelNative(GAExceptionCode::kNoPasswordRights);
        changed = true;
        return;
    }
    if (!HasChange(params)) return;
    if (!fileHandler) {
        const GBuffer owner = newOwner ? *newOwner : GBuffer();
        const GBuffer user = newUser ? *newUser : GBuffer();
        // Settings alone would write the file in the clear while the caller
        // asked for encryption.
        if (owner.GetLength() == 0 && user.GetLength() == 0)
            throw GASimpleException(GAExceptionCode::kEncryptionChange);
        GBuffer first;
        GAObject id = trailer.IsValid() ? trailer.Get(K().id) : GAObject();
        if (id.IsValid() && id.GetType() == kGAArrayType && GAArray(id).GetCount() > 0 &&
            GAArray(id).Get(0).GetType() == kGAStringType) {
            GAString(GAArray(id).Get(0)).GetBytes(first);
        } else {
            first.SetLength(16);
            GSecureRandom::Fill(first.GetWritableData(), 16);
            newId = first;
        }
        prepared = std::make_unique<GAStdSecurityHandler>(user, owner, GBuffer("Standard"), first, settings);
        changed = true;
        return;
    }
    if (!fileHandler->HasOwnerAccess()) throw GAExLowLevelNative(GAExceptionCode::kNoPasswordRights);
    GBuffer currentOwner, currentUser;
    fileHandler->GetOwnerPassword(currentOwner);
    const bool haveUser = newUser || fileHandler->GetUserPassword(currentUser);
    const bool ownerEmpty = newOwner ? Empty(newOwner) : currentOwner.GetLength() == 0;
    const bool userEmpty = newUser ? Empty(newUser) : currentUser.GetLength() == 0;
    changed = true;
    if ((haveUser && ownerEmpty && userEmpty) || (!haveUser && ownerEmpty)) {
        // No password left: the file is written in the clear, which
        // settings asking for encryption do not mean.
        if (settings) throw GASimpleException(GAExceptionCode::kEncryptionChange);
        return;
    }
    auto copy = std::make_unique<GAStdSecurityHandler>(*fileHandler);
    copy->SetPasswords(newUser, newOwner, settings);
    prepared = std::move(copy);
}

const GAStdSecurityHandler* GASaveSecurity::GetWriter() const {
    return changed ? prepared.get() : fileHandler;
}

GADict GASaveSecurity::TrailerFor(const GADict& trailer) const {
    GADict copy = NewDict();
    auto it = GAIterateDictInOrder(trailer, false);
    GName key;
    GAObject item;
    while (it->Next(key, item)) copy.Put(key, item);
    const GAStdSecurityHandler* writer = GetWriter();
    if (!writer) {
        copy.Remove(K().encrypt);
        return copy;
    }
    copy.Put(K().encrypt, EncryptDict(*writer));
    if (newId.GetLength() > 0) {
        GAArray id(static_cast<GAArrayImp*>(new GAArrayInlineImp(nullptr)));
        id.Append(HexString(newId));
        id.Append(HexString(newId));
        copy.Put(K().id, id);
    }
    return copy;
}

void GASaveSecurity::EncryptObject(GASaveObject& object, const GAObjectID& sourceId,
                                   const GAObjectID& out) const {
    const GAStdSecurityHandler* writer = GetWriter();
    if (!writer) return;
    if (object.isStream && IsXRefStream(object.value)) return;
    GArray<GName> path;
    object.value = EncryptValue(object.value, *writer, out, path, 0);
    if (!object.isStream) return;
    // Below crypt filters there is no EncryptMetadata: readers decipher it.
    if (!writer->GetEncryptMetadata() && writer->GetVersion() >= 4 && !metadata.IsNull() &&
        sourceId == metadata)
        return;
    if (object.value.GetType() == kGADictType && GAHasIdentityCryptFilter(GADict(object.value))) return;
    EncryptBytes(*writer, object.data, out);
}

void GASaveSecurity::EncryptData(GBuffer& data, const GAObjectID& out) const {
    if (const GAStdSecurityHandler* writer = GetWriter()) EncryptBytes(*writer, data, out);
}

void GASaveSecurity::GetOpenPassword(GBuffer& out) const {
    out.Assign(nullptr, 0);
    if (!prepared) return;
    if (prepared->GetOwnerPassword(out) && out.GetLength() > 0) return;
    if (!prepared->GetUserPassword(out)) throw GAExLowLevelNative(GAExceptionCode::kNoPasswordRights);
}

std::unique_ptr<GAStdSecurityHandler> GASaveSecurity::TakeHandler() { return std::move(prepared); }
