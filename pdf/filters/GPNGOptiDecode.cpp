#include "pdf/filters/GPNGOptiDecode.h"

#include <cstdlib>
#include <cstring>

#include "base/core/GException.h"
#include "pdf/filters/GFilterSupport.h"

GPNGOptiDecode::GPNGOptiDecode(GInStream& src, int32_t columns, int32_t colors, int32_t bitsPerComponent)
    : source(src) {
    Init(columns, colors, bitsPerComponent);
}

GPNGOptiDecode::GPNGOptiDecode(std::unique_ptr<GInStream> adopted, int32_t columns, int32_t colors,
                               int32_t bitsPerComponent)
    : source(GMaybeOwned<GInStream>(std::move(adopted))) {
    Init(columns, colors, bitsPerComponent);
}

GPNGOptiDecode::GPNGOptiDecode(const GPNGOptiDecode& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      rowLength(other.rowLength),
      bpp(other.bpp),
      pending(other.pending),
      prior(other.prior) {}

GPNGOptiDecode::~GPNGOptiDecode() = default;

void GPNGOptiDecode::Init(int32_t columns, int32_t colors, int32_t bitsPerComponent) {
    rowLength = GFilterSupport::CheckedRowBytes(columns, colors, bitsPerComponent);
    bpp = (colors * bitsPerComponent + 7) / 8;
    prior.SetLength(rowLength);
    std::memset(prior.GetWritableData(), 0, static_cast<size_t>(rowLength));
}

std::unique_ptr<GInStream> GPNGOptiDecode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GPNGOptiDecode(*this, std::move(sourceClone)));
}

void GPNGOptiDecode::Reset() {
    if (source) source->Reset();
    EmptyForRead(pending);
    std::memset(prior.GetWritableData(), 0, static_cast<size_t>(rowLength));
}

int GPNGOptiDecode::Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

void GPNGOptiDecode::Unfilter(int type, uint8_t* row, const uint8_t* prior, int32_t count, int32_t bpp) {
    switch (type) {
        case 0:
            break;
        case 1:
            for (int32_t x = bpp; x < count; ++x) row[x] = static_cast<uint8_t>(row[x] + row[x - bpp]);
            break;
        case 2:
            for (int32_t x = 0; x < count; ++x) row[x] = static_cast<uint8_t>(row[x] + prior[x]);
            break;
        case 3:
            for (int32_t x = 0; x < count; ++x) {
                const int left = x >= bpp ? row[x - bpp] : 0;
                row[x] = static_cast<uint8_t>(row[x] + ((left + prior[x]) >> 1));
            }
            break;
        case 4:
            for (int32_t x = 0; x < count; ++x) {
                const int left = x >= bpp ? row[x - bpp] : 0;
                const int upperLeft = x >= bpp ? prior[x - bpp] : 0;
                row[x] = static_cast<uint8_t>(row[x] + Paeth(left, prior[x], upperLeft));
            }
            break;
        default:
            throw GSimpleException(GExceptionCode::kPNGFilterTag);
    }
}

int32_t GPNGOptiDecode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    GFilterSupport::TakePending(pending, out);
    while (out.GetLength() < max && source) {
        EmptyForRead(current);
        const int32_t got = GFilterSupport::AppendFull(*source, current, rowLength + 1);
        // A type byte without a row after it ends the data.
        if (got <= 1) break;
        const int32_t count = got - 1;
        auto* bytes = reinterpret_cast<uint8_t*>(current.GetWritableData());
        Unfilter(bytes[0], bytes + 1, reinterpret_cast<const uint8_t*>(prior.GetData()), count, bpp);
        out.Append(bytes + 1, count);
        std::memcpy(prior.GetWritableData(), bytes + 1, static_cast<size_t>(count));
    }
    return GFilterSupport::HoldBack(out, max, pending);
}
