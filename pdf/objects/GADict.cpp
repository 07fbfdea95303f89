#include "pdf/objects/GADict.h"

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAStream.h"

GADictImp::~GADictImp() = default;
GADictIteratorImp::~GADictIteratorImp() = default;

GADict::GADict(const GADoc& doc, GAObjectStorage storage)
    : GADict(doc.GetObjectFactory().CreateDict(storage)) {}

GADict::GADict(GADictImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GADict::GADict(const GAObject& other) : GAObject(other) {
    if (object && !object->AsDict()) ThrowWrongType();
}

GABool GADict::GetBool(const GName& key) const { return Get(key); }
GANumber GADict::GetNumber(const GName& key) const { return Get(key); }
GAName GADict::GetName(const GName& key) const { return Get(key); }
GAString GADict::GetString(const GName& key) const { return Get(key); }
GAArray GADict::GetArray(const GName& key) const { return Get(key); }
GADict GADict::GetDict(const GName& key) const { return Get(key); }
GAStream GADict::GetStream(const GName& key) const { return Get(key); }

GADictIterator::GADictIterator(const GADict& walked)
    : dict(walked), imp(GAFactoryOrScratch(walked.GetDoc()).NewDictIterator(walked.GetImp()->AsDict())) {}

GADictIterator::~GADictIterator() = default;
