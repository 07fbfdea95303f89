/*
 * Checks that an object is an array and passes the work on to its implementation. Put and Insert
 * settle indexes past the end here, by padding and appending.
 */
#include "pdf/objects/GAArray.h"

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAStream.h"

GAArrayImp::~GAArrayImp() = default;
GAArrayIteratorImp::~GAArrayIteratorImp() = default;

GAArray::GAArray(const GADoc& doc, GAObjectStorage storage)
    : GAArray(doc.GetObjectFactory().CreateArray(storage)) {}

GAArray::GAArray(GAArrayImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

// An empty handle passes the check and stays empty, but element access through it is not allowed,
// since Imp dereferences the object.
GAArray::GAArray(const GAObject& other) : GAObject(other) {
    if (object && !object->AsArray()) ThrowWrongType();
}

// The typed getters rely on the conversion from GAObject to the returned handle for their type
// check.
GABool GAArray::GetBool(int32_t index) const { return Get(index); }
GANumber GAArray::GetNumber(int32_t index) const { return Get(index); }
GAName GAArray::GetName(int32_t index) const { return Get(index); }
GAString GAArray::GetString(int32_t index) const { return Get(index); }
GAArray GAArray::GetArray(int32_t index) const { return Get(index); }
GADict GAArray::GetDict(int32_t index) const { return Get(index); }
GAStream GAArray::GetStream(int32_t index) const { return Get(index); }

namespace {

// Pads the array with nulls so that the next append lands at index.
void PadTo(GAArrayImp* imp, int32_t index) {
    const GANull null;
    // With 2 elements and index 5, nulls go to 2, 3 and 4, and the caller's append lands at 5. At
    // index 2 nothing is padded.
    for (int32_t n = imp->GetCount(); n < index; ++n) imp->Append(null);
}

}  // namespace

void GAArray::Put(int32_t index, const GAObject& value) {
    if (index < 0) return;
    GAArrayImp* imp = Imp();
    if (index < imp->GetCount()) {
        imp->Put(index, value);
        return;
    }
    PadTo(imp, index);
    imp->Append(value);
}

void GAArray::Insert(int32_t index, const GAObject& value) {
    if (index < 0) return;
    GAArrayImp* imp = Imp();
    if (index < imp->GetCount()) {
        imp->Insert(index, value);
        return;
    }
    PadTo(imp, index);
    imp->Append(value);
}

// Needs a valid array handle, as the implementation is dereferenced at once.
GAArrayIterator::GAArrayIterator(const GAArray& walked, bool backward)
    : array(walked),
      imp(GAFactoryOrScratch(walked.GetDoc()).NewArrayIterator(walked.GetImp()->AsArray(), backward)) {}

GAArrayIterator::~GAArrayIterator() = default;
