#include "pdf/objects/GAStream.h"

#include "base/core/GArray.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAObjectFactory.h"

GAStreamImp::~GAStreamImp() = default;

GAStream::GAStream(const GADoc& doc, const GADict& dict, const GBuffer& data, const GArray<GAFilter>& filters,
                   bool alreadyEncoded) {
    GMemoryInStream source(data);
    *this = GAStream(doc.GetObjectFactory().CreateStream(dict, source, alreadyEncoded, filters));
}

GAStream::GAStream(const GADoc& doc, const GADict& dict, GInStream& source, const GArray<GAFilter>& filters,
                   bool alreadyEncoded)
    : GAStream(doc.GetObjectFactory().CreateStream(dict, source, alreadyEncoded, filters)) {}

GAStream::GAStream(const GADoc& doc, const GADict& dict, const GPathName& file,
                   const GArray<GAFilter>& filters)
    : GAStream(doc.GetObjectFactory().CreateExternalStream(dict, file, filters)) {}

GAStream::GAStream(GAStreamImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GAStream::GAStream(const GAObject& other) : GAObject(other) {
    if (object && !object->AsStream()) ThrowWrongType();
}

void GAStream::SetData(const GBuffer& data, const GArray<GAFilter>& filters, bool alreadyEncoded) {
    GMemoryInStream source(data);
    Imp()->SetData(source, filters, alreadyEncoded);
}
