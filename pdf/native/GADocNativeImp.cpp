#include "pdf/native/GADocNativeImp.h"

#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileSystem.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GANativeXRefUpdate.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAString.h"
#include "pdf/objects/GATraversalStep.h"

namespace {

const GName kRoot("Root");
const GName kInfo("Info");
const GName kID("ID");
const GName kEncrypt("Encrypt");
const GName kVersion("Version");
const GName kFilter("Filter");
const GName kP("P");
const GName kR("R");
const GName kV("V");
const GName kL("L");
const GName kPerms("Perms");
const GName kDocMDP("DocMDP");
const GName kReference("Reference");
const GName kTransformMethod("TransformMethod");
const GName kTransformParams("TransformParams");
const GName kAcroForm("AcroForm");
const GName kFields("Fields");
const GName kFT("FT");
const GName kLock("Lock");
const GName kLinearized("Linearized");

bool IsName(const GAObject& value, const char* text) {
    return value.IsValid() && value.GetType() == kGANameType && GAName(value).IsEqual(GBuffer(text));
}

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }
bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }
bool IsNumber(const GAObject& value) { return value.IsValid() && value.GetType() == kGANumberType; }

bool Higher(int32_t major, int32_t minor, int32_t thanMajor, int32_t thanMinor) {
    return major > thanMajor || (major == thanMajor && minor > thanMinor);
}

}  // namespace

GADocNativeImp::GADocNativeImp(const GPathName& filePath, const GBuffer& filePassword, bool canWrite,
                               GTempFileGuard own)
    : path(AbsolutePath(filePath)),
      password(filePassword),
      writable(canWrite),
      ownFile(std::move(own)),
      link(new GANativeDocLink(this)) {
    SetOpenedVersion(1, 0);
}

GPathName GADocNativeImp::AbsolutePath(const GPathName& path) {
    if (path.IsEmpty() || !path.IsRelative()) return path;
    GPathName absolute;
    GFileSystem::GetCurrentFolder(absolute);
    absolute.Append(path);
    return absolute;
}

GADocNativeImp::~GADocNativeImp() {
    // Objects that outlive the document raise 1000102 from now on.
    link->Detach();
    closing = true;
    factory.reset();
    update.reset();
    scanner.reset();
    xref.reset();
    file.reset();
    ownFile = GTempFileGuard();
}

GAPDFFile* GADocNativeImp::GetFile() { return file.get(); }

void GADocNativeImp::LoadFile() {
    if (!GFileSystem::FileExistsNoThrow(path)) {
        GExceptionContextPathNameScope context(path);
        throw GAExLowLevelNative(GAExceptionCode::kCannotOpenDocument);
    }
    closing = true;
    factory.reset();
    update.reset();
    closing = false;
    scanner.reset();
    xref.reset();
    // The parts are made in locals and become the document's only when all
    // of them are made; on a failure they go in the reverse order.
    auto openedFile = std::make_unique<GANativePDFFile>(path);
    file.reset();
    GAOpenedCrossReference opened = GAOpenCrossReference(*openedFile);
    std::unique_ptr<GANativeXRefUpdate> openedUpdate;
    GAXRef* table = opened.xref.get();
    if (writable) {
        openedUpdate = std::make_unique<GANativeXRefUpdate>(*opened.xref);
        table = openedUpdate.get();
    }
    auto openedFactory =
        std::make_unique<GANativeObjectFactory>(this, *table, opened.scanner.get(), writable, password.bytes);
    file = std::move(openedFile);
    catalogRecovered = opened.catalogRecovered;
    xref = std::move(opened.xref);
    scanner = std::move(opened.scanner);
    update = std::move(openedUpdate);
    factory = std::move(openedFactory);
}

void GADocNativeImp::OpenIfClosed() {
    if (!factory) LoadFile();
}

void GADocNativeImp::Open() {
    OpenIfClosed();
    if (openCount++ == 0) {
        try {
            int32_t major = 0;
            int32_t minor = 0;
            GetVersion(major, minor);
            SetOpenedVersion(major, minor);
        } catch (...) {
            --openCount;
            throw;
        }
    }
}

void GADocNativeImp::Close() {
    if (openCount == 0) return;
    if (--openCount > 0) return;
    const GADoc self(static_cast<GADocImp*>(this));
    GASendDocSignal(GADocSignal::kWillClose, self);
    GASendDocSignal(GADocSignal::kReleaseObjects, self);
    CloseFile();
    GASendDocSignal(GADocSignal::kDidClose, self);
}

void GADocNativeImp::CloseFile() {
    const GRef<GAObjectImp> keep(this);
    if (factory) factory->Close();
    rebuiltBeforeClose = scanner != nullptr;
    closing = true;
    try {
        factory.reset();
        update.reset();
    } catch (...) {
        closing = false;
        throw;
    }
    closing = false;
    scanner.reset();
    xref.reset();
    file.reset();
    InvalidatePermissions();
}

GADict GADocNativeImp::GetTrailer() const { return xref ? xref->GetTrailer() : GADict(); }

GAObject GADocNativeImp::Resolve(const GAObject& object) {
    if (!factory) return object;
    return factory->Resolve(object);
}

GANativeObjectStore& GADocNativeImp::GetNativeStore() {
    if (closing) throw GAExLowLevelNative(GAExceptionCode::kNoDocument);
    OpenIfClosed();
    return *factory;
}

GAObjectFactory* GADocNativeImp::GetObjectFactory() {
    OpenIfClosed();
    return factory.get();
}

int32_t GADocNativeImp::GetOwnReferences() const { return factory ? factory->GetCreatedCount() : 0; }

int32_t GADocNativeImp::GetLoadedCount() const { return factory ? factory->GetLoadedCount() : 0; }

int64_t GADocNativeImp::GetStreamDataOffset(const GAObjectID& id) const {
    return factory ? factory->GetStreamDataOffset(id) : -1;
}

std::unique_ptr<GInStream> GADocNativeImp::OpenStreamData(const GAObjectID& id) {
    OpenIfClosed();
    return factory->OpenStream(id);
}

void GADocNativeImp::ReadHeaderVersionOnce() {
    if (headerMajor != 0) return;
    GAHeaderVersion found;
    bool ok = false;
    try {
        if (file) {
            std::unique_ptr<GInStream> in(file->OpenInStream(0));
            ok = ReadHeaderVersion(*in, found);
        } else if (GFileSystem::FileExistsNoThrow(path)) {
            GFileInStream in(path);
            ok = ReadHeaderVersion(in, found);
        }
    } catch (const GException&) {
        ok = false;
    }
    headerMajor = ok ? found.major : 1;
    headerMinor = ok ? found.minor : 4;
}

void GADocNativeImp::GetHeaderVersion(int32_t& major, int32_t& minor) {
    ReadHeaderVersionOnce();
    major = headerChanged ? currentMajor : headerMajor;
    minor = headerChanged ? currentMinor : headerMinor;
}

void GADocNativeImp::GetVersion(int32_t& major, int32_t& minor) {
    if (currentMajor == 0) {
        if (!GFileSystem::FileExistsNoThrow(path)) {
            currentMajor = 1;
            currentMinor = 4;
        } else {
            ReadHeaderVersionOnce();
            currentMajor = headerMajor;
            currentMinor = headerMinor;
            int32_t catMajor = 0;
            int32_t catMinor = 0;
            bool catalogVersion = false;
            try {
                catalogVersion = GetTrailer().IsValid() && IsDict(Resolve(GetTrailer().Get(kRoot))) &&
                                 GetCatalogVersion(catMajor, catMinor);
            } catch (const GAException&) {
                // A catalog that cannot be read fails where it is asked for.
            }
            if (catalogVersion && Higher(catMajor, catMinor, currentMajor, currentMinor)) {
                currentMajor = catMajor;
                currentMinor = catMinor;
            }
            if (currentMajor == 0) throw GASimpleException(GAExceptionCode::kNoHeaderVersion);
        }
    }
    major = currentMajor;
    minor = currentMinor;
}

void GADocNativeImp::SetVersion(int32_t major, int32_t minor) {
    GADict root = GetRoot();
    int32_t oldMajor = 0;
    int32_t oldMinor = 0;
    const bool had = root.Has(kVersion);
    if (Higher(major, minor, 1, 3)) {
        if (!GetCatalogVersion(oldMajor, oldMinor) || oldMajor != major || oldMinor != minor) {
            modified = true;
            const std::string text = std::to_string(major) + "." + std::to_string(minor);
            root.Put(kVersion, GAName(GADoc(static_cast<GADocImp*>(this)), GBuffer(text.c_str()), kGADirect));
        }
    } else if (had) {
        modified = true;
        root.Remove(kVersion);
    }
    ReadHeaderVersionOnce();
    if (GetSettings().GetVersionPolicy() == 1 || !root.Has(kVersion) ||
        Higher(headerMajor, headerMinor, major, minor)) {
        if (major != headerMajor || minor != headerMinor) {
            modified = true;
            headerChanged = true;
        }
    }
    currentMajor = major;
    currentMinor = minor;
}

GADict GADocNativeImp::FindRoot() {
    OpenIfClosed();
    GADict trailer = GetTrailer();
    GAObject root = trailer.IsValid() ? Resolve(trailer.Get(kRoot)) : GAObject();
    return IsDict(root) ? GADict(root) : GADict();
}

bool GADocNativeImp::MakesCatalog() const { return writable && ownFile.IsArmed(); }

GADict GADocNativeImp::GetRoot() {
    GADict root = FindRoot();
    if (root.IsValid()) return root;
    if (!writable) throw GAExWrongObjectType();
    // A new empty catalog over a file's pages would leave them out of
    // every copy: only a new document gets one.
    if (!MakesCatalog()) throw GASimpleException(GAExceptionCode::kNoCatalog);
    GADict trailer = GetTrailer();
    GADict created(GADoc(static_cast<GADocImp*>(this)), kGAIndirect);
    created.Put(GName("Type"), GAName(GADoc(static_cast<GADocImp*>(this)), GBuffer("Catalog"), kGADirect));
    trailer.Put(kRoot, created);
    modified = true;
    return created;
}

GAObject GADocNativeImp::GetInfo() {
    OpenIfClosed();
    GADict trailer = GetTrailer();
    GAObject info = trailer.IsValid() ? Resolve(trailer.Get(kInfo)) : GAObject();
    return IsDict(info) ? info : GANull();
}

bool GADocNativeImp::HasInfo() { return IsDict(GetInfo()); }

GADict GADocNativeImp::GetOrCreateInfo() {
    GAObject info = GetInfo();
    if (IsDict(info)) return GADict(info);
    if (!writable) throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
    GADict created(GADoc(static_cast<GADocImp*>(this)), kGAIndirect);
    GetTrailer().Put(kInfo, created);
    modified = true;
    return created;
}

bool GADocNativeImp::RemoveInfo() {
    OpenIfClosed();
    GADict trailer = GetTrailer();
    if (!trailer.IsValid() || !trailer.Has(kInfo)) return false;
    trailer.Remove(kInfo);
    modified = true;
    return true;
}

GAObject GADocNativeImp::GetObject(int32_t number) {
    OpenIfClosed();
    const uint32_t n = static_cast<uint32_t>(number) & 0x1FFFFFFF;
    return factory->GetObject(GAObjectID(n, factory->GetMaxGeneration(n)));
}

void GADocNativeImp::BeginKeepModified() {
    if (keepDepth++ == 0) savedModified = modified;
}

void GADocNativeImp::EndKeepModified() {
    if (keepDepth > 0 && --keepDepth == 0) modified = savedModified;
}

void GADocNativeImp::GetID(GBuffer& first, GBuffer& second) {
    first.SetLength(0);
    second.SetLength(0);
    OpenIfClosed();
    GAObject id = Resolve(GetTrailer().Get(kID));
    if (!IsArray(id)) return;
    GAArray array(id);
    if (array.GetCount() > 0 && array.Get(0).GetType() == kGAStringType)
        GAString(array.Get(0)).GetBytes(first);
    if (array.GetCount() > 1 && array.Get(1).GetType() == kGAStringType)
        GAString(array.Get(1)).GetBytes(second);
}

void GADocNativeImp::SetID(const GBuffer& first, const GBuffer& second) {
    OpenIfClosed();
    GADoc self(static_cast<GADocImp*>(this));
    GAString a(self, first, kGADirect);
    GAString b(self, second, kGADirect);
    a.SetHex(true);
    b.SetHex(true);
    GAArray array(self, kGADirect);
    array.Append(a);
    array.Append(b);
    GetTrailer().Put(kID, array);
    modified = true;
}

void GADocNativeImp::ReloadTrailer(const GBuffer& value) {
    OpenIfClosed();
    GAOpenedCrossReference reread = GAOpenCrossReference(*file);
    xref->SetTrailer(reread.xref->GetTrailer());
    catalogRecovered = reread.catalogRecovered;
    InvalidatePermissions();
    try {
        factory->SetPassword(value);
    } catch (...) {
        // A password the handler refuses leaves the one that opened it.
        factory->SetPassword(password.bytes);
        throw;
    }
    password = value;
}

bool GADocNativeImp::WasRebuilt() const { return rebuiltBeforeClose || scanner != nullptr; }

bool GADocNativeImp::IsLinearized() {
    try {
        OpenIfClosed();
        GAObject first = factory->GetObject(xref->GetFirstObject());
        if (!IsDict(first) || !GADict(first).Has(kLinearized)) return false;
        GAObject length = GADict(first).Get(kL);
        return IsNumber(length) && GANumber(length).GetInt64() == file->GetSize();
    } catch (const GAException&) {
        return false;
    }
}

bool GADocNativeImp::IsEncrypted() {
    OpenIfClosed();
    GADict trailer = GetTrailer();
    return trailer.IsValid() && trailer.Has(kEncrypt);
}

int32_t GADocNativeImp::GetEncryptionMethod() {
    if (!IsEncrypted()) return 1;
    GAObject encrypt = Resolve(GetTrailer().Get(kEncrypt));
    if (!IsDict(encrypt) || !IsName(GADict(encrypt).Get(kFilter), "Standard")) return 2;
    GAObject v = GADict(encrypt).Get(kV);
    GAObject r = GADict(encrypt).Get(kR);
    const int32_t version = IsNumber(v) ? GANumber(v).GetInt() : 0;
    const int32_t revision = IsNumber(r) ? GANumber(r).GetInt() : 0;
    if (version <= 1) return 8;
    if ((version == 2 && (revision == 2 || revision == 3)) || version == 3) return 16;
    const GAStdSecurityHandler* handler = factory ? factory->GetSecurityHandler() : nullptr;
    if (handler && version == 4 && revision == 4) {
        const bool aes =
            handler->GetStreamMethod() == kGACryptAESV2 || handler->GetStringMethod() == kGACryptAESV2;
        return aes ? 64 : 32;
    }
    if (handler && version == 5 && revision == 6 &&
        (handler->GetStreamMethod() == kGACryptAESV3 || handler->GetStringMethod() == kGACryptAESV3))
        return 128;
    return 4;
}

void GADocNativeImp::GetSecurityHandlerName(GBuffer& out) {
    out.SetLength(0);
    if (!IsEncrypted()) return;
    GAObject encrypt = Resolve(GetTrailer().Get(kEncrypt));
    if (IsDict(encrypt) && GADict(encrypt).Get(kFilter).GetType() == kGANameType) {
        GAName(GADict(encrypt).Get(kFilter)).GetBytes(out);
    }
}

void GADocNativeImp::SetPassword(const GBuffer& value) {
    password = value;
    if (factory) factory->SetPassword(value);
    InvalidatePermissions();
}

void GADocNativeImp::DecryptString(GBuffer& bytes, int32_t number, int32_t generation) {
    OpenIfClosed();
    if (const GAStdSecurityHandler* handler = factory->GetSecurityHandler())
        handler->DecryptString(bytes, number, generation);
}

void GADocNativeImp::EncryptString(GBuffer& bytes, int32_t number, int32_t generation) {
    OpenIfClosed();
    if (const GAStdSecurityHandler* handler = factory->GetSecurityHandler())
        handler->EncryptString(bytes, number, generation);
}

int64_t GADocNativeImp::GetObjectOffset(int32_t number, int32_t generation) {
    OpenIfClosed();
    return factory->GetByteOffset(number, generation);
}

void GADocNativeImp::GetXRefOffsets(GArray<int64_t>& out) {
    OpenIfClosed();
    out = xref->GetRevisionEnds();
}

int64_t GADocNativeImp::GetObjectOffsetInRevision(int32_t number, int32_t generation, int32_t revision) {
    OpenIfClosed();
    // The tables of the revisions, oldest first, as GetXRefOffsets lists
    // their ends.
    GArray<GAXRef*> tables;
    factory->GetRevisionXRefs(tables);
    if (revision < 0 || revision >= tables.GetCount())
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    GAXRefOriginal& table = tables[revision]->GetOriginal();
    const GAObjectID id(static_cast<uint32_t>(number) & GAObjectID::kNumberMask,
                        static_cast<uint16_t>(generation));
    if (!table.IsInUse(id) || table.IsCompressed(id) || table.GetOffset(id) <= 0)
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    return table.GetOffset(id);
}

void GADocNativeImp::SetPendingUserPassword(const GBuffer& value) {
    userPassword = std::make_unique<GSecretBuffer>(value);
    InvalidatePermissions();
}

void GADocNativeImp::SetPendingOwnerPassword(const GBuffer& value) {
    ownerPassword = std::make_unique<GSecretBuffer>(value);
    InvalidatePermissions();
}

namespace {

// A DocMDP level change of one P value (absent counts as 2).
void ApplyLevel(int32_t p, int32_t& level) {
    if (p == 3) {
        if (level == 0xFFFF) level = 3;
    } else if (p == 2) {
        if (level != 0) level = 2;
    } else {
        level = 0;
    }
}

}  // namespace

int32_t GADocNativeImp::ComputeRestrictionLevel() {
    int32_t level = 0xFFFF;
    auto applyReferences = [&](const GAObject& referencesObject) {
        GAObject references = Resolve(referencesObject);
        if (!IsArray(references)) return;
        GAArray array(references);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            GAObject element = Resolve(array.Get(i));
            if (!IsDict(element)) continue;
            GADict ref(element);
            if (!IsName(ref.Get(kTransformMethod), "DocMDP")) continue;
            GAObject params = Resolve(ref.Get(kTransformParams));
            if (!IsDict(params)) continue;
            GAObject p = GADict(params).Get(kP);
            ApplyLevel(IsNumber(p) ? GANumber(p).GetInt() : 2, level);
        }
    };
    GADict trailer = GetTrailer();
    GAObject root = trailer.IsValid() ? Resolve(trailer.Get(kRoot)) : GAObject();
    if (!IsDict(root)) return level;
    GAObject perms = Resolve(GADict(root).Get(kPerms));
    if (IsDict(perms)) {
        GAObject mdp = Resolve(GADict(perms).Get(kDocMDP));
        if (IsDict(mdp)) applyReferences(GADict(mdp).Get(kReference));
        return level;
    }
    GAObject form = Resolve(GADict(root).Get(kAcroForm));
    if (!IsDict(form)) return level;
    GAObject fields = Resolve(GADict(form).Get(kFields));
    if (!IsArray(fields)) return level;
    GAArray list(fields);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        // Fields that are not dictionaries are passed over.
        GAObject field = Resolve(list.Get(i));
        if (!IsDict(field)) continue;
        GADict dict(field);
        if (!IsName(dict.Get(kFT), "Sig")) continue;
        GAObject lock = Resolve(dict.Get(kLock));
        if (IsDict(lock) && IsNumber(GADict(lock).Get(kP)))
            ApplyLevel(GANumber(GADict(lock).Get(kP)).GetInt(), level);
        GAObject value = Resolve(dict.Get(kV));
        if (IsDict(value)) applyReferences(GADict(value).Get(kReference));
    }
    return level;
}

void GADocNativeImp::ComputePermissions() {
    if (ArePermissionsKnown()) return;
    OpenIfClosed();
    int32_t r = 0;
    int32_t p = 0;
    bool encrypted = false;
    GADict trailer = GetTrailer();
    if (trailer.IsValid() && trailer.Has(kEncrypt)) {
        GAObject encrypt = Resolve(trailer.Get(kEncrypt));
        if (IsDict(encrypt)) {
            encrypted = true;
            GAObject pValue = GADict(encrypt).Get(kP);
            GAObject rValue = GADict(encrypt).Get(kR);
            if (IsNumber(pValue))
                p = static_cast<int32_t>(static_cast<uint32_t>(GANumber(pValue).GetInt64()));
            if (IsNumber(rValue)) r = GANumber(rValue).GetInt();
        }
    }
    const int32_t level = ComputeRestrictionLevel();
    Allowed allowed;
    if (!encrypted) p = -1;
    allowed.print = (p & 4) != 0;
    allowed.modify = level != 0 && (r == 0 || (p & 8) != 0);
    allowed.copy = (p & 16) != 0;
    allowed.annotate = (p & 32) != 0 && (level & 1) != 0;
    allowed.fill = (p & 256) != 0 && (level & 2) != 0;
    allowed.accessibility = (p & 512) != 0;
    allowed.assemble = (p & 1024) != 0 && level != 0;
    allowed.printHigh = (p & 2048) != 0;
    const GAStdSecurityHandler* handler = factory ? factory->GetSecurityHandler() : nullptr;
    allowed.full = !handler || handler->HasOwnerAccess();
    SetPermissions(MapPermissions(r, allowed));
}

GADoc GADocNativeImp::GetDoc() const { return GADoc(GAObject(const_cast<GADocNativeImp*>(this))); }

bool GADocNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentDoc(GADoc(static_cast<GADocImp*>(this)), other);
}

void GADocNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    OpenIfClosed();
    GAAppendContainerSteps(steps, GATraversalCode::kEndDoc, GATraversalCode::kChild,
                           GATraversalCode::kBeginDoc, this, GetTrailer());
}
