#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GSecretBuffer.h"
#include "base/io/GPathName.h"
#include "base/io/GTempFileGuard.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADocImp.h"
#include "pdf/objects/GANativeInterfaces.h"
#include "pdf/objects/GAReadLog.h"
#include "pdf/objects/GASelfContainedObjectImp.h"

class GANativeObjectFactory;
class GANativePDFFile;
class GANativeXRefUpdate;
class GANativeRecoveryScanner;
class GAXRefOriginal;
class GInStream;
struct GAObjectID;

// A PDF document read from a file and edited in memory. The document is its
// own object (type 256): the GADoc handles point to it. A writable document
// edits through an update table: new and changed objects go to its
// temporary store and read back from there. When it goes, the objects that
// outlive it are detached from it.
class GADocNativeImp final : public GADocImp, public GASelfContainedObjectImp, public GANativeDocument {
public:
    // A relative path names a file of the current folder, as the file
    // reader takes it; the document keeps it absolute.
    static GPathName AbsolutePath(const GPathName& path);
    // Leaves the file untouched; Open reads it. A new document's own file
    // comes guarded and goes with the document.
    GADocNativeImp(const GPathName& path, const GBuffer& password, bool writable,
                   GTempFileGuard ownFile = GTempFileGuard());
    ~GADocNativeImp() override;

    void Save(const GADocSaveParams& params) override;
    GPathName GetPathName() const override { return path; }
    GAPDFFile* GetFile() override;
    // Reads the file when it is closed and loads the trailer; the first open
    // use records the opened version.
    void Open() override;
    // The last close sends 707 and 705, closes the file, then sends 708.
    void Close() override;
    void CloseFile() override;

    void GetHeaderVersion(int32_t& major, int32_t& minor) override;
    void GetVersion(int32_t& major, int32_t& minor) override;
    void SetVersion(int32_t major, int32_t minor) override;

    GADict GetRoot() override;
    GAObject GetInfo() override;
    bool HasInfo() override;
    GADict GetOrCreateInfo() override;
    bool RemoveInfo() override;
    GAObject GetObject(int32_t number) override;

    bool IsModified() const override { return modified; }
    void SetModified(bool value) override { modified = value; }
    void BeginKeepModified() override;
    void EndKeepModified() override;

    void GetID(GBuffer& first, GBuffer& second) override;
    void SetID(const GBuffer& first, const GBuffer& second) override;

    GAObjectImp* GetObjectImp() override { return this; }
    const GFileType* GetMacFileInfo() override { return nullptr; }
    bool SetMacFileInfo(const GFileType*) override { return true; }
    bool WasRebuilt() const override;
    bool IsCatalogRecovered() const override { return catalogRecovered; }
    const GAReadLog* GetReadLog() const override { return &readLog; }
    // Kept for the document's life, across saves and reopens.
    GAReadLog& GetWritableReadLog() { return readLog; }
    // Opens the file first when it is closed; the password is kept for
    // later opens.
    void ReloadTrailer(const GBuffer& password) override;
    bool IsLinearized() override;

    bool IsEncrypted() override;
    int32_t GetEncryptionMethod() override;
    void GetSecurityHandlerName(GBuffer& out) override;
    void SetPassword(const GBuffer& value) override;
    // Nothing happens without a security handler.
    void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) override;
    void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) override;

    int64_t GetObjectOffset(int32_t number, int32_t generation) override;
    void GetXRefOffsets(GArray<int64_t>& out) override;
    int64_t GetObjectOffsetInRevision(int32_t number, int32_t generation, int32_t revision) override;

    int32_t GetClientValue() const override { return clientValue; }
    void SetClientValue(int32_t value) override { clientValue = value; }

    void SetPendingUserPassword(const GBuffer& value) override;
    void SetPendingOwnerPassword(const GBuffer& value) override;
    const GBuffer* GetPendingOwnerPassword() const override {
        return ownerPassword ? &ownerPassword->bytes : nullptr;
    }
    const GBuffer* GetPendingUserPassword() const override {
        return userPassword ? &userPassword->bytes : nullptr;
    }
    void SetPendingEncryption(const GAEncryptionSettings& settings) override;
    const GAEncryptionSettings* GetPendingEncryption() const override;
    void SetPendingRemoveEncryption(bool remove) override { removeEncryption = remove; }
    bool GetPendingRemoveEncryption() const override { return removeEncryption; }

    GAObjectFactory* GetObjectFactory() override;
    void ComputePermissions() override;

    // The object part.
    GAObjectType GetType() const override { return kGADocType; }
    bool IsAttached() const override { return openCount > 0; }
    GADoc GetDoc() const override;
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher&) override { return 0; }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;
    GADocImp* AsDoc() override { return this; }

    // What its file-backed objects ask; the store raises 1000102 while the
    // file is being closed.
    GANativeObjectStore& GetNativeStore() override;
    void SetModifiedFlag() override { modified = true; }
    void BeginKeepModifiedFlag() override { BeginKeepModified(); }
    void EndKeepModifiedFlag() override { EndKeepModified(); }
    GAObjectImp* GetDocumentObject() override { return this; }
    GANativeDocLink* GetLink() override { return link.Get(); }
    // The object factory; null while the file is closed.
    GANativeObjectFactory* GetNativeFactory() const { return factory.get(); }

    int32_t GetOpenCount() const { return openCount; }
    bool IsWritable() const { return writable; }
    bool DeletesFileOnDestroy() const { return ownFile.IsArmed(); }
    // A new document's own file goes now (the engine stops while the
    // document is still held): what is open reads on, a reopen fails.
    void RemoveOwnFile() { ownFile = GTempFileGuard(); }
    // Opens the file when no object factory exists.
    void OpenIfClosed();
    // The password the file opens with from now on (after a save with new
    // passwords); the cached permissions go.
    void SetOpenPassword(const GBuffer& value);
    // Fills what the parameters leave open from the pending security.
    void ApplyPendingSecurity(GADocSaveParams& params) const;
    // Forgets the pending security, as a successful save does.
    void ClearPendingSecurity();
    // The trailer's ID: the first element kept, the second new.
    void UpdateFileID();
    // The trailer dictionary; invalid while the file is closed.
    GADict GetTrailer() const;
    // The object a reference names (the object itself otherwise).
    GAObject Resolve(const GAObject& object);
    // The decoded data of a stream object of the file; 1000130 for filters
    // the file reader does not decode.
    std::unique_ptr<GInStream> OpenStreamData(const GAObjectID& id);
    // Where a loaded stream object's data starts in the file, or -1.
    int64_t GetStreamDataOffset(const GAObjectID& id) const;
    // References its own new objects hold on the document.
    int32_t GetOwnReferences() const;
    // The file's objects loaded and still kept.
    int32_t GetLoadedCount() const;

private:
    void LoadFile();
    // The trailer's Root when it is a dictionary, else an invalid handle.
    GADict FindRoot();
    // Whether GetRoot makes a catalog that is missing: in a new document.
    bool MakesCatalog() const;
    void ReadHeaderVersionOnce();
    int32_t ComputeRestrictionLevel();

    GPathName path;
    GSecretBuffer password;
    int32_t openCount = 0;
    bool modified = false;
    bool savedModified = false;
    bool writable;
    // Armed for a new document until it is saved elsewhere or over it.
    GTempFileGuard ownFile;
    bool rebuiltBeforeClose = false;
    bool catalogRecovered = false;
    int32_t keepDepth = 0;
    int32_t currentMajor = 0;
    int32_t currentMinor = 0;
    int32_t headerMajor = 0;
    int32_t headerMinor = 0;
    bool headerChanged = false;
    int32_t clientValue = 0;
    std::unique_ptr<GSecretBuffer> ownerPassword;
    std::unique_ptr<GSecretBuffer> userPassword;
    bool removeEncryption = false;
    GRef<GANativeDocLink> link;
    bool closing = false;
    std::shared_ptr<GAEncryptionSettings> pendingEncryption;
    GAReadLog readLog;
    // Order of release: factory, update table, cross-reference (with its
    // scanner), file.
    std::unique_ptr<GANativePDFFile> file;
    std::unique_ptr<GAXRefOriginal> xref;
    std::unique_ptr<GANativeRecoveryScanner> scanner;
    std::unique_ptr<GANativeXRefUpdate> update;
    std::unique_ptr<GANativeObjectFactory> factory;
};
