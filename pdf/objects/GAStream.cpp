#include "pdf/objects/GAStream.h"

#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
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

void GAStream::GetData(GBuffer& out, int32_t maxBytes) const {
    std::unique_ptr<GInStream> in(GetInStream(true));
    out.SetLength(0);
    GBuffer chunk;
    for (;;) {
        const int32_t n = in->Read(chunk, 65536);
        if (n <= 0) break;
        if (chunk.GetLength() > maxBytes - out.GetLength()) {
            out.SetLength(0);
            throw GASimpleException(GExceptionCode::kBufferTooLong);
        }
        out += chunk;
    }
}

void GAStream::SetData(const GBuffer& data, const GArray<GAFilter>& filters, bool alreadyEncoded) {
    GMemoryInStream source(data);
    Imp()->SetData(source, filters, alreadyEncoded);
}
