#pragma once

#include <cstdint>

#include "base/core/GRefCount.h"
#include "pdf/objects/GAObjectID.h"

class GAObjectImp;
class GAObjectNativeImp;
class GBuffer;

// Enciphers and deciphers the strings of one document (the standard
// security handler behind an adapter of the file layer).
class GANativeCipher {
public:
    virtual ~GANativeCipher();
    virtual void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const = 0;
    virtual void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const = 0;
};

// What the file-backed objects ask of their document's object factory.
class GANativeObjectStore {
public:
    virtual ~GANativeObjectStore();

    // The indirect object of id, loaded when it is not in memory; the shared
    // null when there is no such object. The table keeps its reference.
    virtual GAObjectImp* Load(const GAObjectID& id) = 0;
    // Whether the loaded-object table holds id (true for number 0).
    virtual bool IsRegistered(const GAObjectID& id) const = 0;
    // The container count of a new indirect object goes up or down.
    virtual void AddContainerRef(const GAObjectID& id) = 0;
    virtual void DropContainerRef(const GAObjectID& id) = 0;
    // The container count kept for the object, -1 when none is kept.
    virtual int32_t GetCreationState(const GAObjectImp* object) const = 0;
    // The recorded compression choice, else the table's flags.
    virtual bool IsCompressed(const GAObjectID& id) const = 0;
    virtual bool IsInXRefStream(const GAObjectID& id) const = 0;
    virtual void SetCompressed(const GAObjectID& id, bool compressed) = 0;
    // 1000107 for an object the file does not hold.
    virtual int64_t GetObjectByteOffset(const GAObjectID& id) = 0;
};

// The owning document as its file-backed objects see it.
class GANativeDocument {
public:
    virtual ~GANativeDocument();

    // The document's object factory; 1000102 when it has none.
    virtual GANativeObjectStore& GetNativeStore() = 0;
    // The unsaved-changes flag.
    virtual void SetModifiedFlag() = 0;
    virtual void BeginKeepModifiedFlag() = 0;
    virtual void EndKeepModifiedFlag() = 0;
    // The document as an object, for GADoc handles.
    virtual GAObjectImp* GetDocumentObject() = 0;
    // Shared by every object of the document; cleared when it goes.
    virtual class GANativeDocLink* GetLink() = 0;
};

// The uncounted tie from an object to its document: the document clears
// it when it goes, so objects that outlive it raise 1000102 instead of
// touching freed memory.
class GANativeDocLink final : public GRefCount {
public:
    explicit GANativeDocLink(GANativeDocument* doc) : document(doc) {}

    GANativeDocument* Get() const { return document; }
    void Detach() { document = nullptr; }

private:
    GANativeDocument* document;
};
