// The document's save: the file identifier, the pending security, the save
// messages, the writer over the document's objects, and reopening the file
// that was written.

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "base/crypto/GMd5.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GASaveSecurity.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/native/GAStreamNativeImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kEncrypt("Encrypt");
const GName kID("ID");
const GName kInfo("Info");

// The document's objects as the writer reads them: strings and stream
// data deciphered, stream data as stored (still encoded).
class GADocSaveSource final : public GASaveSource {
public:
    // table: the file's own cross-reference table.
    GADocSaveSource(GADocNativeImp& document, const GAXRefOriginal* table)
        : doc(document),
          xref(table),
          factory(static_cast<GANativeObjectFactory&>(*document.GetObjectFactory())),
          path(document.GetPathName()) {}

    GADict GetTrailer() override { return doc.GetTrailer(); }

    GASaveObject Load(const GAObjectID& id, bool withData) override {
        GASaveObject object;
        GAObject value = factory.GetObject(id);
        if (!value.IsValid() || value.GetType() == kGANullType) return object;
        auto* stream =
            value.GetType() == kGAStreamType ? dynamic_cast<GAStreamNativeImp*>(value.GetImp()) : nullptr;
        if (!stream) {
            object.value = value;
            return object;
        }
        // The dictionary, and the data as stored (deciphered, still encoded;
        // for F only what the stream itself holds).
        object.value = stream->GetDict();
        object.isStream = true;
        if (!withData) return object;
        std::unique_ptr<GInStream> in(stream->OpenStoredBytes());
        object.data.Assign(nullptr, 0);
        // The stored bytes are saved whole: as much as a buffer holds.
        if (in) GFilterSupport::DecodeAll(*in, object.data, GBuffer::kMaxLength);
        return object;
    }

    // A large stream of a file without encryption, whose data lies in the
    // stream itself, is copied through in pieces.
    GASaveObject LoadToWrite(const GAObjectID& id, bool inPieces) override {
        if (!inPieces || factory.GetSecurityHandler()) return Load(id, true);
        GAObject value = factory.GetObject(id);
        auto* stream = value.IsValid() && value.GetType() == kGAStreamType
                           ? dynamic_cast<GAStreamNativeImp*>(value.GetImp())
                           : nullptr;
        if (!stream || GAHasExternalData(stream->GetDict())) return Load(id, true);
        const int64_t length = stream->GetDataHolder()->GetDataLength();
        if (length < (1 << 20)) return Load(id, true);
        // Data that ends before its Length (a damaged file) is loaded whole,
        // so that Length says what is written.
        std::unique_ptr<GInStream> probe = stream->OpenStoredBytes();
        if (!probe || probe->Skip(length) != length) return Load(id, true);
        GASaveObject object;
        object.value = stream->GetDict();
        object.isStream = true;
        object.pieces = stream->OpenStoredBytes();
        object.piecesLength = length;
        if (!object.pieces) return Load(id, true);
        return object;
    }

    // An unchanged stream of a file without encryption whose data lies in
    // the file whole.
    bool GetStoredData(const GAObjectID& id, int64_t& offset, int64_t& length) override {
        if (factory.GetSecurityHandler() || factory.IsObjectModified(id)) return false;
        GAObject value = factory.GetObject(id);
        auto* stream = value.IsValid() && value.GetType() == kGAStreamType
                           ? dynamic_cast<GAStreamNativeImp*>(value.GetImp())
                           : nullptr;
        if (!stream || stream->HasDataHolder() || GAHasExternalData(stream->GetDict())) return false;
        const int64_t at = factory.GetStreamDataOffset(id);
        const int64_t count = stream->GetDataLength();
        const int64_t size = doc.GetFile()->GetSize();
        if (at < 0 || count < 0 || at > size || count > size - at) return false;
        offset = at;
        length = count;
        return true;
    }
    int32_t ReadFileBytes(int64_t offset, int32_t count, GBuffer& out) override {
        GAPDFFile* file = doc.GetFile();
        out.SetLength(0);
        file->SetPosition(offset);
        return file->Read(out, count);
    }

    void GetVersion(int32_t& major, int32_t& minor) override { doc.GetVersion(major, minor); }
    const GAXRefOriginal* GetXRef() override { return xref; }
    bool IsModified(const GAObjectID& id) override { return factory.IsObjectModified(id); }
    void GetModifiedIds(std::vector<GAObjectID>& out) override {
        GArray<GAObjectID> ids;
        factory.GetModifiedObjectIds(ids);
        out.insert(out.end(), ids.begin(), ids.end());
    }
    int64_t GetLastXRefOffset() override {
        GAPDFFile* file = doc.GetFile();
        return file->GetStartXRef(file->GetSize());
    }
    int64_t GetFileSize() override { return doc.GetFile()->GetSize(); }
    void CopyFile(GOutStream& out) override { DocumentSaver::CopyFileBytes(*doc.GetFile(), out); }
    const GPathName& GetPathName() override { return path; }
    bool IsRebuilt() override { return doc.WasRebuilt(); }
    const GAStdSecurityHandler* GetSecurityHandler() override { return factory.GetSecurityHandler(); }
    void NoteWrittenRecords(const GASaveInfo& info) override {
        numbers = GANativeRenumbering();
        for (const GASaveRecord& record : info.Records()) {
            if (record.excluded || record.id.IsNull() || record.out.IsNull()) continue;
            numbers.Set(GAObjectID(record.id.GetNumber(), record.id.generation), record.out);
        }
    }
    // Old identity to the one written, after a full save; empty otherwise.
    const GANativeRenumbering& GetNumbers() const { return numbers; }

private:
    GADocNativeImp& doc;
    const GAXRefOriginal* xref;
    GANativeObjectFactory& factory;
    GPathName path;
    GANativeRenumbering numbers;
};

// The objects held outside the document while it is saved whole: after the
// file written is opened, they point at the numbers it gave their targets
// and become its objects again, so that every handle kept answers as before.
class HeldObjects {
public:
    void Collect(GANativeObjectFactory* factory, const GANativeRenumbering& numbers) {
        if (factory && !numbers.IsEmpty()) factory->GetHeldObjects(held);
    }
    void Rebind(GANativeObjectFactory* factory, const GANativeRenumbering& numbers) {
        if (!factory) return;
        for (auto& [id, object] : held) GAObjectNativeImp::From(object.Get())->Renumber(numbers);
        for (auto& [id, object] : held)
            if (const GAObjectID* to = numbers.Find(id)) factory->AdoptWritten(*to, object);
        held.clear();
    }

private:
    std::vector<std::pair<GAObjectID, GRef<GAObjectImp>>> held;
};

template <class M>
void Send(int32_t id, const M& message) {
    GSignal<M>::Instance(id)->Send(message);
}

}  // namespace

const GAEncryptionSettings* GADocNativeImp::GetPendingEncryption() const { return pendingEncryption.get(); }

void GADocNativeImp::SetPendingEncryption(const GAEncryptionSettings& settings) {
    pendingEncryption = std::make_shared<GAEncryptionSettings>(settings);
    InvalidatePermissions();
}

void GADocNativeImp::SetOpenPassword(const GBuffer& value) {
    password = value;
    InvalidatePermissions();
}

void GADocNativeImp::ApplyPendingSecurity(GADocSaveParams& params) const {
    if (params.GetRemoveEncryption()) return;
    if (removeEncryption) {
        params.SetRemoveEncryption(true);
        return;
    }
    if (!params.GetEncryptionSettings() && pendingEncryption)
        params.SetEncryptionSettings(*pendingEncryption);
    if (!params.GetOwnerPassword() && ownerPassword) params.SetOwnerPassword(ownerPassword->bytes);
    if (!params.GetUserPassword() && userPassword) params.SetUserPassword(userPassword->bytes);
}

void GADocNativeImp::ClearPendingSecurity() {
    pendingEncryption.reset();
    ownerPassword.reset();
    userPassword.reset();
    removeEncryption = false;
    InvalidatePermissions();
}

void GADocNativeImp::UpdateFileID() {
    GADict trailer = GetTrailer();
    if (!trailer.IsValid()) return;
    GBuffer text;
    GDateValue(true).ToPDFString(text);
    text += path.GetNativeBytes();
    GAObject info = Resolve(trailer.Get(kInfo));
    if (info.IsValid() && info.GetType() == kGADictType) {
        auto it = DocumentSaver::IterateDict(GADict(info));
        GName key;
        GAObject value;
        while (it->Next(key, value))
            if (value.IsValid() && value.GetType() == kGAStringType) text += GAString(value).GetBytes();
    }
    GBuffer digest;
    Md5Digest(text, digest);
    auto hex = [](const GBuffer& bytes) {
        auto* imp = new GAStringInlineImp(nullptr, bytes);
        imp->SetHex(true);
        return GAObject(imp);
    };
    // The first identifier names the document for good: only the second is new.
    GBuffer first = digest;
    GAObject id = Resolve(trailer.Get(kID));
    if (id.IsValid() && id.GetType() == kGAArrayType && GAArray(id).GetCount() > 0 &&
        GAArray(id).Get(0).GetType() == kGAStringType) {
        GAString(GAArray(id).Get(0)).GetBytes(first);
    } else if (trailer.Has(kEncrypt)) {
        // The file's keys were made without an identifier: a new one would
        // change them for every reader, so the copy keeps having none.
        return;
    }
    GAArray array(static_cast<GAArrayImp*>(new GAArrayInlineImp(nullptr)));
    array.Append(hex(first));
    array.Append(hex(digest));
    trailer.Put(kID, array);
}

void GADocNativeImp::Save(const GADocSaveParams& params) {
    OpenIfClosed();
    // Neither save writes a file without its catalog, nor with a new empty one.
    if (!MakesCatalog() && !FindRoot().IsValid()) throw GASimpleException(GAExceptionCode::kNoCatalog);
    const GPathName target = params.GetPathString().IsEmpty() ? path : GPathName(params);
    const bool exists = GFileSystem::FileExistsNoThrow(target);
    // The own path needs no second look at the disk.
    const bool same =
        exists && (target.GetNativeBytes() == path.GetNativeBytes() || GFileSystem::IsSameFile(target, path));
    if (params.IsIncremental() && !writable && same)
        throw GASimpleException(GAExceptionCode::kIncrementalReadOnly);
    // A file that exists is no folder.
    if ((!exists && GFileSystem::FolderExistsNoThrow(target)) ||
        (exists && !same && !GFileSystem::IsWritable(target)))
        throw GASimpleException(GAExceptionCode::kSaveReadOnly);
    UpdateFileID();
    StampDates();
    GADocSaveParams copy(params);
    ApplyPendingSecurity(copy);
    copy.SetPath(target);
    // A header that must change is written whole.
    if (headerChanged) copy.SetIncremental(false);
    const GADoc self(static_cast<GADocImp*>(this));
    GASaveSecurity security;
    HeldObjects held;
    GANativeRenumbering numbers;
    try {
        Send(GADocSignal::kWillSave, GADocWillSaveMessage{self, &copy});
        GASendDocSignal(GADocSignal::kReleaseObjects, self);
        PrepareInfoForSave();
        OpenIfClosed();
        GADocSaveSource source(*this, xref.get());
        DocumentSaver::Save(source, copy, &security);
        numbers = source.GetNumbers();
        held.Collect(factory.get(), numbers);
    } catch (...) {
        // The document goes on reading its old file.
        if (!factory) {
            try {
                LoadFile();
            } catch (const GException&) {
            }
        }
        // Whoever prepared for the save hears that it did not happen.
        try {
            Send(GADocSignal::kDidSave, GADocDidSaveMessage{self, GADocDidSaveMessage::kSaveFailed, false});
        } catch (...) {
        }
        throw;
    }
    if (security.IsChanged()) {
        GBuffer opening;
        security.GetOpenPassword(opening);
        SetOpenPassword(opening);
    }
    CloseFile();
    // The file written is whole, whatever the old one was.
    rebuiltBeforeClose = false;
    // A new document's temporary file is left behind for the written one;
    // saved over, it is the caller's file now.
    if (same)
        ownFile.Release();
    else
        ownFile = GTempFileGuard();
    path = target;
    modified = false;
    headerChanged = false;
    headerMajor = 0;
    headerMinor = 0;
    ClearPendingSecurity();
    // The file is read again from what was written; a failure to open it
    // comes after the document has taken note of the save.
    std::exception_ptr reopenFailure;
    try {
        LoadFile();
        held.Rebind(factory.get(), numbers);
    } catch (const GException&) {
        reopenFailure = std::current_exception();
    }
    Send(GADocSignal::kDidSave, GADocDidSaveMessage{self, 0, false});
    if (reopenFailure) std::rethrow_exception(reopenFailure);
}
