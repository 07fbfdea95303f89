#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GInStream.h"
#include "base/io/GOutStream.h"
#include "pdf/objects/GAObjectID.h"

class GADict;
class GAXRefOriginal;
class GBuffer;
template <class T>
class GArray;

// The cross-reference table a document's object factory reads and writes
// through: the table of the opened file (read only), or the update table
// of a document being edited, which keeps new and changed objects in a
// temporary store and answers the rest from the file's table.
class GAXRef {
public:
    virtual ~GAXRef();

    virtual bool IsInUse(const GAObjectID& id) const = 0;
    // Header offset + the entry's value; 0 for an object the file lacks.
    virtual int64_t GetOffset(const GAObjectID& id) const = 0;
    virtual bool IsCompressed(const GAObjectID& id) const = 0;
    // Whether the table holds a new or changed version of the object.
    virtual bool IsModified(const GAObjectID& id) const = 0;
    // Appends every id IsModified answers true for.
    virtual void GetModifiedIds(GArray<GAObjectID>& out) const = 0;
    virtual bool IsInXRefStream(const GAObjectID& id) const = 0;
    virtual GAObjectID GetObjectStreamId(const GAObjectID& id) const = 0;
    virtual uint16_t GetMaxGeneration(uint32_t number) const = 0;
    // The bytes of the object; fromFile says they come from the file itself
    // (so they may be enciphered). Null when the id is not in use.
    virtual std::unique_ptr<GInStream> OpenObject(const GAObjectID& id, bool& fromFile) const = 0;
    // A new id for a new object (marked new and modified by an update).
    virtual GAObjectID TakeFreeObjectId() = 0;
    // The number can be handed out again.
    virtual bool ReleaseObjectId(const GAObjectID& id) = 0;
    // Where a new version of the object's bytes goes; stored when the
    // stream goes. 1000104 on a read-only table.
    virtual std::unique_ptr<GOutStream> CreateObjectOutput(const GAObjectID& id) = 0;
    // A stream that overwrites the stored bytes just after the first "/key"
    // of the object's stored version; null when the object is not stored or
    // holds no such key.
    virtual std::unique_ptr<GOutStream> CreateKeyPatch(const GAObjectID& id, const GBuffer& key) = 0;
    virtual const GADict& GetTrailer() const = 0;
    virtual const GArray<int64_t>& GetRevisionEnds() const = 0;
    virtual GAObjectID GetFirstObject() const = 0;
    virtual void GetXRefStreamIds(GArray<GAObjectID>& out) const = 0;
    // The table of the opened file.
    virtual GAXRefOriginal& GetOriginal() = 0;
};
