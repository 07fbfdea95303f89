// The document's save: the file identifier, the pending security, the save
// messages, the writer over the document's objects, and reopening the file
// that was written.

#include <exception>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GANativeObjectFactory.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GASaveSecurity.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAString.h"
#include "presets/database/GMd5.h"

namespace {

const GName kID("ID");
const GName kInfo("Info");
const GName kLength("Length");
const GName kF("F");
const GName kType("Type");

// The document's objects as the writer reads them: strings and stream
// data deciphered, stream data as stored (still encoded).
class GADocSaveSource final : public GASaveSource {
public:
    // table: the file's own cross-reference table.
    GADocSaveSource(GADocNativeImp& document, const GAXRefOriginal* table)
        : doc(document),
          xref(table),
          factory(static_cast<GANativeObjectFactory&>(*document.GetObjectFactory())),
          path(document.GetPathName()),
          clearMetadata(CatalogMetadata(document)) {}

    GADict GetTrailer() override { return doc.GetTrailer(); }

    GASaveObject Load(const GAObjectID& id) override {
        GASaveObject object;
        GAObject value = factory.GetIndirectObject(static_cast<int32_t>(id.GetNumber()), id.generation);
        if (!value.IsValid() || value.GetType() == kGANullType) return object;
        object.value = value;
        const int64_t data = factory.GetStreamDataOffset(id);
        if (data < 0 || value.GetType() != kGADictType) return object;
        object.isStream = true;
        ReadStored(id, GADict(value), data, object.data);
        return object;
    }

    void GetVersion(int32_t& major, int32_t& minor) override { doc.GetVersion(major, minor); }
    const GAXRefOriginal* GetXRef() override { return xref; }
    // Objects carry no changed mark of their own: a changed document writes
    // every object again.
    bool IsModified(const GAObjectID&) override { return doc.IsModified(); }
    int64_t GetLastXRefOffset() override {
        GAPDFFile* file = doc.GetFile();
        return file->GetStartXRef(file->GetSize());
    }
    void GetFileBytes(GBuffer& out) override {
        GAPDFFile* file = doc.GetFile();
        const int64_t size = file->GetSize();
        if (size > 0x7FFFFFFF) throw GASimpleException(GAExceptionCode::kParserError);
        out.SetLength(0);
        file->SetPosition(0);
        if (file->Read(out, static_cast<int32_t>(size)) != size)
            throw GASimpleException(GAExceptionCode::kParserError);
    }
    const GPathName& GetPathName() override { return path; }
    bool IsRebuilt() override { return doc.WasRebuilt(); }
    const GAStdSecurityHandler* GetSecurityHandler() override { return factory.GetSecurityHandler(); }

private:
    static GAObjectID CatalogMetadata(GADocNativeImp& document);

    // The stored bytes of the file, deciphered: Length bytes at the data's
    // offset (an indirect Length looked up; F, data in a file of its own, is
    // not followed, the file's bytes are kept).
    void ReadStored(const GAObjectID& id, const GADict& dict, int64_t offset, GBuffer& out) {
        GADict view(static_cast<GADictImp*>(new GADictInlineImp(nullptr)));
        auto it = DocumentSaver::IterateDict(dict);
        GName key;
        GAObject item;
        while (it->Next(key, item))
            if (!(key == kF)) view.Put(key, item);
        GAObject length = factory.Resolve(dict.Get(kLength));
        const int64_t size = doc.GetFile()->GetSize();
        int64_t count =
            length.IsValid() && length.GetType() == kGANumberType ? GANumber(length).GetInt64() : 0;
        if (count < 0 || offset > size) count = 0;
        if (count > size - offset) count = size - offset;
        if (count > 0x7FFFFFFF) throw GASimpleException(GAExceptionCode::kParserError);
        view.Put(kLength, GAObject(new GANumberInlineImp(nullptr, static_cast<double>(count))));
        const GAStdSecurityHandler* handler = factory.GetSecurityHandler();
        GAObject type = dict.Get(kType);
        if (type.IsValid() && type.GetType() == kGANameType && GAName(type) == "XRef") handler = nullptr;
        if (handler && !handler->GetEncryptMetadata() && handler->GetVersion() >= 4 && id == clearMetadata)
            handler = nullptr;
        std::unique_ptr<GInStream> in(
            GAOpenStreamData(*doc.GetFile(), view, offset, id, handler, false, GAExternalStreamPolicy()));
        out.Assign(nullptr, 0);
        GFilterSupport::DecodeAll(*in, out);
    }

    GADocNativeImp& doc;
    const GAXRefOriginal* xref;
    GANativeObjectFactory& factory;
    GPathName path;
    GAObjectID clearMetadata;
};

GAObjectID GADocSaveSource::CatalogMetadata(GADocNativeImp& document) {
    static const GName kRoot("Root"), kMetadata("Metadata");
    GADict trailer = document.GetTrailer();
    if (!trailer.IsValid()) return GAObjectID();
    GAObject root = document.Resolve(trailer.Get(kRoot));
    if (!root.IsValid() || root.GetType() != kGADictType) return GAObjectID();
    GAObject entry = GADict(root).Get(kMetadata);
    if (!entry.IsValid() || entry.GetType() != kGAReferenceType) return GAObjectID();
    return GAObjectID(static_cast<uint32_t>(entry.GetObjectNumber()),
                      static_cast<uint16_t>(entry.GetGenerationNumber()));
}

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
    if (!params.GetOwnerPassword() && ownerPassword) params.SetOwnerPassword(*ownerPassword);
    if (!params.GetUserPassword() && userPassword) params.SetUserPassword(*userPassword);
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
        GAArray(id).Get(0).GetType() == kGAStringType)
        GAString(GAArray(id).Get(0)).GetBytes(first);
    GAArray array(static_cast<GAArrayImp*>(new GAArrayInlineImp(nullptr)));
    array.Append(hex(first));
    array.Append(hex(digest));
    trailer.Put(kID, array);
}

void GADocNativeImp::Save(const GADocSaveParams& params) {
    OpenIfClosed();
    const GPathName target = params.GetPathString().IsEmpty() ? path : GPathName(params);
    const bool exists = GFileSystem::FileExistsNoThrow(target);
    const bool same = exists && GFileSystem::IsSameFile(target, path);
    if (params.IsIncremental() && !writable && same)
        throw GASimpleException(GAExceptionCode::kIncrementalReadOnly);
    if (GFileSystem::FolderExistsNoThrow(target) || (exists && !same && !GFileSystem::IsWritable(target)))
        throw GASimpleException(GAExceptionCode::kSaveReadOnly);
    UpdateFileID();
    StampDates();
    GADocSaveParams copy(params);
    ApplyPendingSecurity(copy);
    copy.SetPath(target);
    // A header that must change is written whole.
    if (headerChanged) copy.SetIncremental(false);
    const GADoc self(static_cast<GADocImp*>(this));
    Send(GADocSignal::kWillSave, GADocWillSaveMessage{self, &copy});
    GASendDocSignal(GADocSignal::kReleaseObjects, self);
    GASaveSecurity security;
    try {
        PrepareInfoForSave();
        OpenIfClosed();
        GADocSaveSource source(*this, xref.get());
        DocumentSaver::Save(source, copy, &security);
    } catch (...) {
        // The document goes on reading its old file.
        if (!factory) {
            try {
                LoadFile();
            } catch (const GException&) {
            }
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
    path = target;
    deleteFileOnDestroy = false;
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
    } catch (const GException&) {
        reopenFailure = std::current_exception();
    }
    Send(GADocSignal::kDidSave, GADocDidSaveMessage{self, 0, false});
    if (reopenFailure) std::rethrow_exception(reopenFailure);
}
