#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GHashMap.h"
#include "pdf/objects/GAObjectType.h"

class GAArrayImp;
class GAArrayIteratorImp;
class GABoolImp;
class GADictImp;
class GADictIteratorImp;
class GADocImp;
class GAFilter;
class GANameImp;
class GANullImp;
class GANumberImp;
class GAObject;
class GAObjectImp;
class GAStreamImp;
class GAStringImp;
class GAXRef;
class GBuffer;
class GInStream;
class GPathName;
class GString;
template <class T>
class GArray;

// Makes every new object of one document. The pure operations belong to the
// file-backed factory, which answers the inline storage by calling the base
// operation that follows each of them; the base makes the in-memory objects,
// keeps them in a set and every 50,000 creations drops those nobody else
// holds.
class GAObjectFactory {
public:
    // The sweep runs at the creation that finds the count at this value.
    static constexpr int32_t kSweepInterval = 50000;

    explicit GAObjectFactory(GADocImp* document);
    virtual ~GAObjectFactory();
    GAObjectFactory(const GAObjectFactory&) = delete;
    GAObjectFactory& operator=(const GAObjectFactory&) = delete;

    // Each creating operation answers the kind interface of a new object;
    // the caller's handle adds its own reference.
    virtual GAArrayImp* CreateArray(GAObjectStorage storage) = 0;
    virtual GAArrayImp* CreateInlineArray();
    virtual std::unique_ptr<GAArrayIteratorImp> NewArrayIterator(GAArrayImp* array, bool backward) = 0;
    virtual std::unique_ptr<GAArrayIteratorImp> NewInlineArrayIterator(GAArrayImp* array, bool backward);
    virtual GABoolImp* CreateBool(bool value, GAObjectStorage storage) = 0;
    virtual GABoolImp* CreateInlineBool(bool value);
    virtual GADictImp* CreateDict(GAObjectStorage storage) = 0;
    virtual GADictImp* CreateInlineDict();
    virtual std::unique_ptr<GADictIteratorImp> NewDictIterator(GADictImp* dict) = 0;
    virtual std::unique_ptr<GADictIteratorImp> NewInlineDictIterator(GADictImp* dict);
    virtual GANameImp* CreateName(const GBuffer& bytes, GAObjectStorage storage) = 0;
    virtual GANameImp* CreateInlineName(const GBuffer& bytes);
    virtual GANullImp* GetNull() = 0;
    virtual GANumberImp* CreateNumber(GAObjectStorage storage, double value) = 0;
    virtual GANumberImp* CreateInlineNumber(double value);
    virtual GAStringImp* CreateString(const GBuffer& bytes, GAObjectStorage storage) = 0;
    virtual GAStringImp* CreateInlineString(const GBuffer& bytes);
    // already encoded: the source holds the data encoded by filters already.
    virtual GAStreamImp* CreateStream(const GAObject& dict, GInStream& source, bool alreadyEncoded,
                                      const GArray<GAFilter>& filters) = 0;
    virtual GAStreamImp* CreateExternalStream(const GAObject& dict, const GPathName& file,
                                              const GArray<GAFilter>& filters) = 0;
    // An indirect object of the document equivalent to object, or an empty handle.
    virtual GAObject FindEquivalentObject(const GAObject& object) = 0;
    virtual int64_t GetByteOffset(int32_t number, int32_t generation) = 0;
    virtual void Close() = 0;
    // The indirect object read again (what a refresh wants).
    virtual GAObject GetIndirectObject(int32_t number, int32_t generation) = 0;
    // The indirect object as the factory holds it, loaded only when it
    // holds none: the one object every handle to it shares, whose edits the
    // document sees. The null object for an id the document does not hold.
    virtual GAObject GetLoadedObject(int32_t number, int32_t generation) = 0;
    // Oldest first.
    virtual void GetRevisionXRefs(GArray<GAXRef*>& out) = 0;

    // The text as a PDF text string under the document's write policies and
    // version, then CreateString.
    GAStringImp* CreateTextString(const GString& text, GAObjectStorage storage);

    GADocImp* GetDocument() const { return document; }
    int32_t GetCreationCount() const { return creationCount; }
    int32_t GetCreatedCount() const { return created.GetCount(); }

protected:
    // Counts one creation; at every kSweepInterval-th one, destroys the
    // objects only the factory still holds and starts counting again.
    void SweepCreatedObjects();
    // The set takes one reference on a new object.
    void Keep(GAObjectImp* object);

    int32_t creationCount = 0;
    GADocImp* document;
    GSet<GAObjectImp*> created;
};
