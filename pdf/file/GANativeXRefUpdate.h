#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/io/GOutStream.h"
#include "pdf/file/GAXRef.h"
#include "pdf/objects/GAObjectID.h"

class GANativePDFTempFile;
class GANativeTempPatchStream;
class GAXRefOriginal;
class GBuffer;
class GInStream;
class GOutStream;

// The cross-reference of a document opened for an incremental update: the
// file's own table untouched beneath, and the objects created, changed or
// deleted since the open, whose bytes live in a private temporary object
// store: pages in memory, written out when there are too many or memory is
// low to a file ("Orv_xRefUpdate_<process>_XXXXXX", created exclusively, 0600, in the
// temporary folder, when first needed; removed with this object).
class GANativeXRefUpdate final : public GAXRef {
public:
    // Takes the table. A store file that cannot be made fails the page
    // write-out that needs it, with the platform's exception.
    explicit GANativeXRefUpdate(std::unique_ptr<GAXRefOriginal> fileXRef);
    // Over a table the caller keeps.
    explicit GANativeXRefUpdate(GAXRefOriginal& fileXRef);
    ~GANativeXRefUpdate() override;
    GANativeXRefUpdate(const GANativeXRefUpdate&) = delete;
    GANativeXRefUpdate& operator=(const GANativeXRefUpdate&) = delete;

    // The created object's for a created number; 0 for a number above the
    // file's size.
    uint16_t GetGeneration(uint32_t number) const;
    // 0 for a created object.
    int64_t GetOffset(const GAObjectID& id) const override;
    // The stored bytes of a changed or created object, the file's bytes of
    // another in use, null for a freed one.
    std::unique_ptr<GInStream> OpenObject(const GAObjectID& id, bool& fromFile) const override;
    // A new version of the object's bytes, stored when the stream goes.
    std::unique_ptr<GOutStream> CreateObjectStream(const GAObjectID& id);
    GAObjectID NewObjectID();
    bool DeleteObject(const GAObjectID& id);
    uint32_t GetSize() const { return highest; }
    uint32_t GetBaseSize() const;
    bool IsInUse(const GAObjectID& id) const override;
    // A patch stream at the first byte of the first "/key" in the stored
    // bytes; null when the object is not stored or holds no such key.
    std::unique_ptr<GANativeTempPatchStream> OpenPatchStream(const GAObjectID& id, const GBuffer& key);
    void GetFreeList(GArray<GAObjectID>& out) const;
    bool IsChanged(const GAObjectID& id) const { return changed.Find(Plain(id)); }
    bool IsCreated(const GAObjectID& id) const { return created.Find(Plain(id)); }
    bool IsCompressed(const GAObjectID& id) const override;
    bool IsModified(const GAObjectID& id) const override { return IsChanged(id) || IsCreated(id); }
    void GetModifiedIds(GArray<GAObjectID>& out) const override;
    bool IsListed(const GAObjectID& id) const;
    GAXRefOriginal& GetFileXRef() const { return *fileXRef; }

    // The table interface: new ids come marked new and modified, released
    // ones are deleted, outputs and key patches go to the store.
    bool IsInXRefStream(const GAObjectID& id) const override;
    GAObjectID GetObjectStreamId(const GAObjectID& id) const override;
    uint16_t GetMaxGeneration(uint32_t number) const override { return GetGeneration(number); }
    GAObjectID TakeFreeObjectId() override;
    bool ReleaseObjectId(const GAObjectID& id) override { return DeleteObject(id); }
    std::unique_ptr<GOutStream> CreateObjectOutput(const GAObjectID& id) override {
        return CreateObjectStream(id);
    }
    std::unique_ptr<GOutStream> CreateKeyPatch(const GAObjectID& id, const GBuffer& key) override;
    const GADict& GetTrailer() const override;
    const GArray<int64_t>& GetRevisionEnds() const override;
    GAObjectID GetFirstObject() const override;
    void GetXRefStreamIds(GArray<GAObjectID>& out) const override;
    GAXRefOriginal& GetOriginal() override { return *fileXRef; }
    GANativePDFTempFile& GetStore() const { return *store; }

private:
    static GAObjectID Plain(const GAObjectID& id) { return GAObjectID(id.GetNumber(), id.generation); }
    bool IsStored(const GAObjectID& id) const { return IsChanged(id) || IsCreated(id); }

    std::unique_ptr<GAXRefOriginal> ownedXRef;
    GAXRefOriginal* fileXRef;
    std::unique_ptr<GANativePDFTempFile> store;
    uint32_t baseSize;
    uint32_t highest;
    // Deleted in this update: whether the file had the id in use.
    GHashMap<GAObjectID, bool> freed;
    GSet<GAObjectID> changed;
    GSet<GAObjectID> created;
    // The generation of each created number (a reused one counts up).
    GHashMap<uint32_t, uint16_t> createdGeneration;
};
