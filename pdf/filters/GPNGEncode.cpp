#include "pdf/filters/GPNGEncode.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/GFilterSupport.h"
#include "pdf/filters/GPNGOptiDecode.h"

GPNGEncode::GPNGEncode(GMaybeOwned<GInStream> src, int filterType, int32_t columns, int32_t colors,
                       int32_t bitsPerComponent)
    : source(std::move(src)), type(filterType), ended(false) {
    rowLength = GFilterSupport::CheckedRowBytes(columns, colors, bitsPerComponent);
    bpp = (colors * bitsPerComponent + 7) / 8;
    prior.SetLength(rowLength + bpp);
    std::memset(prior.GetWritableData(), 0, static_cast<size_t>(rowLength + bpp));
}

GPNGEncode::GPNGEncode(const GPNGEncode& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      type(other.type),
      rowLength(other.rowLength),
      bpp(other.bpp),
      pending(other.pending),
      prior(other.prior),
      ended(other.ended) {}

GPNGEncode::~GPNGEncode() = default;

std::unique_ptr<GInStream> GPNGEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GPNGEncode(*this, std::move(sourceClone)));
}

void GPNGEncode::Reset() {
    if (source) source->Reset();
    EmptyForRead(pending);
    std::memset(prior.GetWritableData(), 0, static_cast<size_t>(rowLength + bpp));
    ended = false;
}

void GPNGEncode::FilterRow(int32_t count, GBuffer& out) {
    const auto* raw = reinterpret_cast<const uint8_t*>(row.GetData());
    auto* up = reinterpret_cast<uint8_t*>(prior.GetWritableData()) + bpp;
    const int32_t start = out.GetLength();
    out.SetLength(start + 1 + count);
    auto* to = reinterpret_cast<uint8_t*>(out.GetWritableData()) + start;
    *to++ = static_cast<uint8_t>(type);
    for (int32_t x = 0; x < count; ++x) {
        const int left = x >= bpp ? raw[x - bpp] : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up[x];
                break;
            case 3:
                predicted = (left + up[x]) >> 1;
                break;
            case 4:
                predicted = GPNGOptiDecode::Paeth(left, up[x], up[x - bpp]);
                break;
            default:
                break;
        }
        to[x] = static_cast<uint8_t>(raw[x] - predicted);
    }
    std::memcpy(up, raw, static_cast<size_t>(count));
}

int32_t GPNGEncode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return ended && pending.GetLength() == 0 ? -1 : 0;
    }
    GFilterSupport::TakePending(pending, out);
    while (out.GetLength() < max && !ended) {
        EmptyForRead(row);
        const int32_t got = source ? GFilterSupport::AppendFull(*source, row, rowLength) : 0;
        if (got <= 0) {
            ended = true;
            break;
        }
        FilterRow(got, out);
    }
    return GFilterSupport::HoldBack(out, max, pending);
}
