#include "pdf/filters/GPNGOptiDecode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/core/GErrorCodes.h"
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
      prior(other.prior),
      raw(other.raw),
      rawAt(other.rawAt),
      sourceEnded(other.sourceEnded) {}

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
    EmptyForRead(raw);
    rawAt = 0;
    sourceEnded = false;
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

namespace {

// Source bytes asked for at once.
constexpr int32_t kSourceChunk = 65536;

}  // namespace

bool GPNGOptiDecode::FillRow() {
    const int32_t need = rowLength + 1;
    while (raw.GetLength() - rawAt < need && !sourceEnded) {
        // The rest of the bytes move to the front, and more come after them.
        if (rawAt > 0) {
            const int32_t left = raw.GetLength() - rawAt;
            if (left > 0)
                std::memmove(raw.GetWritableData(), raw.GetData() + rawAt, static_cast<size_t>(left));
            raw.SetLength(left);
            rawAt = 0;
        }
        GBuffer more;
        int32_t got = -1;
        try {
            if (source) got = source->Read(more, std::max(kSourceChunk, need));
        } catch (...) {
            // The row the failure cut short is dropped.
            EmptyForRead(raw);
            rawAt = 0;
            throw;
        }
        if (got <= 0) {
            sourceEnded = true;
            break;
        }
        if (raw.GetLength() == 0) {
            raw.Swap(more);
        } else {
            raw.Append(more.GetData(), got);
        }
    }
    return raw.GetLength() - rawAt > 0;
}

int32_t GPNGOptiDecode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    GFilterSupport::TakePending(pending, out);
    // Rows are undone in place in raw, each against the one before it there,
    // and copied out; out grows by doubling, never beyond the row that passes
    // max. The last row undone is kept in prior before raw moves on.
    int32_t length = out.GetLength();
    int32_t room = length;
    char* target = nullptr;
    const int32_t whole = rowLength + 1;
    bool ended = false;
    while (!ended && length < max && FillRow()) {
        uint8_t* const base = reinterpret_cast<uint8_t*>(raw.GetWritableData());
        uint8_t* const kept = reinterpret_cast<uint8_t*>(prior.GetWritableData());
        const uint8_t* last = kept;
        int32_t lastCount = 0;
        while (length < max) {
            const int32_t left = raw.GetLength() - rawAt;
            // A short row only where the source ended.
            if (left <= 0 || (left < whole && !sourceEnded)) break;
            const int32_t got = std::min(left, whole);
            uint8_t* const bytes = base + rawAt;
            rawAt += got;
            // A type byte without a row after it ends the data.
            if (got <= 1) {
                ended = true;
                break;
            }
            const int32_t count = got - 1;
            if (bytes[0] > 4 || int64_t{length} + count > GBuffer::kMaxLength) {
                // Thrown with prior and out as the rows before left them.
                if (lastCount > 0) std::memcpy(kept, last, static_cast<size_t>(lastCount));
                out.SetLength(length);
                Unfilter(bytes[0], bytes + 1, last, count, bpp);
                out.Append(bytes + 1, count);
            }
            Unfilter(bytes[0], bytes + 1, last, count, bpp);
            if (length + int64_t{count} > room || !target) {
                // Room for the rows in hand at once.
                int64_t want = std::max<int64_t>(
                    {int64_t{length} + count, int64_t{room} * 2, int64_t{length} + left, 4096});
                want = std::min<int64_t>({want, int64_t{max} + rowLength, GBuffer::kMaxLength});
                want = std::max<int64_t>(want, int64_t{length} + count);
                out.SetLength(static_cast<int32_t>(want));
                room = static_cast<int32_t>(want);
                target = out.GetWritableData();
            }
            std::memcpy(target + length, bytes + 1, static_cast<size_t>(count));
            length += count;
            last = bytes + 1;
            lastCount = count;
        }
        if (lastCount > 0) std::memcpy(kept, last, static_cast<size_t>(lastCount));
    }
    out.SetLength(length);
    return GFilterSupport::HoldBack(out, max, pending);
}
