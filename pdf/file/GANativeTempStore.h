#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GInStream.h"
#include "base/io/GOutStream.h"
#include "pdf/objects/GAObjectID.h"

class GANativePDFTempFile;

// Which chain of pages of a temporary page file holds each stored object,
// and the free pages. Link p is the page after page p (0: none); link 0 is
// the first free page. Free pages stay in ascending order and end at the
// frontier, the highest page.
class GANativeTempIndex {
public:
    explicit GANativeTempIndex(GANativePDFTempFile& file);

    // Takes the first free page and links it after `after` (0: no page).
    uint32_t AllocatePage(uint32_t after);
    // A new page for a new version: the committed chain when the object has
    // none, else the pending one.
    uint32_t StartChain(const GAObjectID& id);
    uint32_t GetFirstPage(const GAObjectID& id) const;
    uint32_t GetNextPage(uint32_t page) const;
    int64_t GetLength(const GAObjectID& id) const;
    void SetLength(const GAObjectID& id, int64_t length);
    // The pending chain replaces the committed one.
    void Commit(const GAObjectID& id);
    // Frees the committed chain's pages (not written); the length stays.
    void Remove(const GAObjectID& id);
    bool Has(const GAObjectID& id) const { return committed.Find(id) != nullptr; }

    // The free chain from its first page (the frontier last).
    void GetFreeChain(GArray<uint32_t>& out) const;
    uint32_t GetFrontier() const { return static_cast<uint32_t>(links.GetCount() - 1); }

private:
    void FreeChain(uint32_t first);

    GANativePDFTempFile& file;
    GHashMap<GAObjectID, uint32_t> committed;
    GHashMap<GAObjectID, int64_t> lengths;
    GArray<uint32_t> links;
    GHashMap<GAObjectID, uint32_t> pending;
};

// Writes a new version of an object; it becomes visible when the stream goes.
class GANativeTempOutStream : public GOutStream {
public:
    GANativeTempOutStream(const GAObjectID& id, GANativePDFTempFile& file);
    ~GANativeTempOutStream() override;
    int32_t Write(const GBuffer& data) override;

private:
    GANativePDFTempFile& file;
    GAObjectID id;
    uint32_t page;
    int64_t length = 0;
    int32_t offset = 0;
};

// Reads the stored version of an object (empty when there is none).
class GANativeTempInStream : public GInStream {
public:
    GANativeTempInStream(const GAObjectID& id, GANativePDFTempFile& file);
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    int64_t Skip(int64_t n) override;
    void Reset() override;
    // The bytes of the stored object.
    int64_t GetLength() const { return length; }

private:
    int64_t Walk(int64_t n, GBuffer* out);

    GANativePDFTempFile& file;
    GAObjectID id;
    uint32_t page;
    int32_t offset = 0;
    int64_t position = 0;
    int64_t length;
};

// Overwrites bytes of a stored object in place; never changes its length or
// chain: bytes past the chain's end are not written.
class GANativeTempPatchStream : public GOutStream {
public:
    GANativeTempPatchStream(const GAObjectID& id, int64_t byteOffset, GANativePDFTempFile& file);
    ~GANativeTempPatchStream() override;
    int32_t Write(const GBuffer& data) override;
    bool IsStopped() const { return stopped; }

private:
    bool LoadPage();

    GANativePDFTempFile& file;
    GAObjectID id;
    uint32_t page = 0;
    bool stopped = false;
    GBuffer copy;
    int32_t offset = 0;
};
