#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/objects/GADoc.h"

class GFileType;
class GODocumentImp;

// The graphics-layer view of one PDF document. Whoever makes it owns it;
// several may wrap one GADoc, and a process-wide registry counts them.
// A document is used by one thread at a time and has no lock of its own;
// the registry takes a lock.
class GODocument {
public:
    // A new empty document with a complete catalog and the PDF file type.
    // countedUser is kept for callers; every caller passes 1.
    explicit GODocument(int countedUser = 1);
    // Opens the file (1000127 when it cannot be opened); writes nothing.
    explicit GODocument(const GPathName& path);
    GODocument(const GPathName& path, const GBuffer& password);
    // Wraps an open document; a non-zero countedUser counts one more open
    // use, which the destructor closes.
    GODocument(const GADoc& doc, int countedUser);
    virtual ~GODocument();
    GODocument(const GODocument&) = delete;
    GODocument& operator=(const GODocument&) = delete;

    const GADoc& GetGADoc() const { return doc; }
    GADoc& GetGADoc() { return doc; }
    GPathName GetPathName() const { return doc.GetPathName(); }
    GODocumentImp* GetImp() const { return imp.get(); }

    // The file's type record: the one set, else the one of the file's
    // extension; null when neither is known.
    const GFileType* GetFileType() const;
    // Keeps the record for the document's file; never fails a save.
    void SetFileType(const GFileType* type);

    void GetVersion(int32_t& major, int32_t& minor) const { doc.GetVersion(major, minor); }

    // Passes when the permission word has the owner bit or every wanted bit;
    // otherwise 1122101 when the wanted bits include annotate, else 1122100.
    void CheckPermissions(uint32_t wanted) const;
    // Completes the catalog and its Pages (modify or owner right needed,
    // else 1122100 with nothing changed); the page count is refreshed.
    void EnsureCatalog();
    // catalog/Pages/Count into the page count; an object-layer failure
    // leaves the count as it was.
    void UpdatePageCount();
    // The cached page count; -1 when not counted.
    int32_t GetCachedPageCount() const { return pageCount; }
    // Drops the cached state; with releaseFactoryCache also the object
    // factory's cache of the PDF document.
    void ClearCachedState(bool releaseFactoryCache);
    // Moves the inheritable Resources, MediaBox, CropBox and Rotate of the
    // Pages nodes onto their kids. Runs once: true when anything was copied,
    // false on later calls. A cyclic or too deep tree gives 1000000.
    bool NormalizePageTree();

    // The deepest Pages tree NormalizePageTree walks.
    static constexpr int32_t kMaxPageTreeDepth = 256;

    // How many documents wrap doc now.
    static int32_t GetWrapperCount(const GADoc& doc);

private:
    void Register();

    std::unique_ptr<GODocumentImp> imp;
    GADoc doc;
    int32_t pageCount = -1;
    bool countedUser = false;
    bool pageTreeNormalized = false;
    const GFileType* fileType = nullptr;
};
