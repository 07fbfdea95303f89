#include "pdf/file/GANativeComprObjStream.h"

namespace {

const GBuffer& Prefix() {
    static const GBuffer prefix("[ ");
    return prefix;
}

const GBuffer& Suffix() {
    static const GBuffer suffix(" ]\0", 3);
    return suffix;
}

}  // namespace

GANativeComprObjStream::GANativeComprObjStream(GInStream* adopted) : source(adopted), pending(Prefix()) {}

GANativeComprObjStream::~GANativeComprObjStream() = default;

GInStream* GANativeComprObjStream::Clone() const {
    GInStream* copy = source->Clone();
    if (!copy) return nullptr;
    auto* clone = new GANativeComprObjStream(copy);
    clone->pending = pending;
    clone->suffixAdded = suffixAdded;
    return clone;
}

int32_t GANativeComprObjStream::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) return -1;
    if (pending.GetLength() > 0) {
        out.Swap(pending);
        EmptyForRead(pending);
    }
    if (out.GetLength() < max) {
        GBuffer more;
        if (source->Read(more, max - out.GetLength()) > 0) out += more;
    }
    if (out.GetLength() < max && !suffixAdded) {
        out += Suffix();
        suffixAdded = true;
    }
    if (out.GetLength() > max) {
        pending.Assign(out.GetData() + max, out.GetLength() - max);
        out.SetLength(max);
    }
    return out.GetLength() > 0 ? out.GetLength() : -1;
}

void GANativeComprObjStream::Reset() {
    source->Reset();
    pending = Prefix();
    suffixAdded = false;
}
