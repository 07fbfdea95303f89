#pragma once

#include <memory>

#include "base/io/GInStream.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

class GADoc;
class GAFilter;
class GBuffer;
class GInStream;
class GPathName;
template <class T>
class GArray;

class GAStreamImp {
public:
    virtual ~GAStreamImp();
    virtual GADict GetDict() = 0;
    // The whole decoded data.
    virtual void GetData(GBuffer& out) = 0;
    virtual GAObjectImp* GetObject() = 0;
    // A new stream over the data, decoded or as stored.
    virtual std::unique_ptr<GInStream> GetInStream(bool decoded) = 0;
    // The chain the dictionary names, in decoding order.
    virtual void GetFilters(GArray<GAFilter>& out) = 0;
    // New data: alreadyEncoded says the source is encoded with filters
    // already; otherwise the implementation encodes it.
    virtual void SetData(GInStream& source, const GArray<GAFilter>& filters, bool alreadyEncoded) = 0;
};

// The handle of a PDF stream: a dictionary plus data stored encoded by a
// chain of filters.
class GAStream : public GAObject {
public:
    GAStream() noexcept = default;
    // The factory copies what it needs of data.
    GAStream(const GADoc& doc, const GADict& dict, const GBuffer& data, const GArray<GAFilter>& filters,
             bool alreadyEncoded);
    GAStream(const GADoc& doc, const GADict& dict, GInStream& source, const GArray<GAFilter>& filters,
             bool alreadyEncoded);
    // The data lives in an external file named under the dictionary's F.
    GAStream(const GADoc& doc, const GADict& dict, const GPathName& file, const GArray<GAFilter>& filters);
    explicit GAStream(GAStreamImp* imp);
    // GAExWrongObjectType when the object is not a stream.
    GAStream(const GAObject& other);

    GADict GetDict() const { return Imp()->GetDict(); }
    void GetData(GBuffer& out) const { Imp()->GetData(out); }
    // The decoded data, for callers that read untrusted streams whole: more
    // than maxBytes raises GASimpleException 40290 ("Buffer too long") instead
    // of exhausting memory.
    void GetData(GBuffer& out, int32_t maxBytes) const;
    std::unique_ptr<GInStream> GetInStream(bool decoded) const { return Imp()->GetInStream(decoded); }
    void GetFilters(GArray<GAFilter>& out) const { Imp()->GetFilters(out); }
    void SetData(const GBuffer& data, const GArray<GAFilter>& filters, bool alreadyEncoded);
    void SetData(GInStream& source, const GArray<GAFilter>& filters, bool alreadyEncoded) {
        Imp()->SetData(source, filters, alreadyEncoded);
    }

private:
    GAStreamImp* Imp() const { return object->AsStream(); }
};
