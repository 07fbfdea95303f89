#include "fonts/encodings/GFFreeTypeStreamAdapter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <cstring>

#include "base/core/GBuffer.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

GFFreeTypeStreamAdapter::GFFreeTypeStreamAdapter(FT_StreamRec_* r, GRef<const GFParsedStreamImp> o)
    : record(r), owner(std::move(o)), position(0) {
    if (!record) throw GFException(GFMessage::kNoData);
}

GFFreeTypeStreamAdapter::GFFreeTypeStreamAdapter(GFFreeTypeStream r) : record(r.get()), position(0) {
    if (!record) throw GFException(GFMessage::kNoData);
    ownedRecord = std::shared_ptr<FT_StreamRec_>(r.release(), GFFreeTypeStreamDeleter());
}

GFFreeTypeStreamAdapter::GFFreeTypeStreamAdapter(const GFFreeTypeStreamAdapter& other) = default;

GFFreeTypeStreamAdapter::~GFFreeTypeStreamAdapter() = default;

std::unique_ptr<GInStream> GFFreeTypeStreamAdapter::Clone() const {
    return std::make_unique<GFFreeTypeStreamAdapter>(*this);
}

int64_t GFFreeTypeStreamAdapter::GetSize() const { return static_cast<int64_t>(record->size); }

int32_t GFFreeTypeStreamAdapter::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max <= 0) return 0;
    int64_t got = 0;
    if (record->read) {
        if (position < GetSize()) {
            const int64_t want = std::min<int64_t>(max, GetSize() - position);
            out.SetLength(static_cast<int>(want));
            got = static_cast<int64_t>(record->read(record, static_cast<unsigned long>(position),
                                                    reinterpret_cast<unsigned char*>(out.GetWritableData()),
                                                    static_cast<unsigned long>(want)));
            got = std::clamp<int64_t>(got, 0, want);
            out.SetLength(static_cast<int>(got));
        }
    } else if (record->base && position < GetSize()) {
        got = std::min<int64_t>(max, GetSize() - position);
        out.Assign(record->base + position, static_cast<int>(got));
    }
    position += got;
    return got > 0 ? static_cast<int32_t>(got) : -1;
}

int64_t GFFreeTypeStreamAdapter::Skip(int64_t n) {
    if (n <= 0) return 0;
    const int64_t target = std::min(GetSize(), position + n);
    const int64_t moved = std::max<int64_t>(0, target - position);
    position += moved;
    return moved;
}

void GFFreeTypeStreamAdapter::Reset() { position = 0; }
