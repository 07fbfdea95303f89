/*
 * Applies or undoes horizontal differencing on a source stream, one row at a time. Read fills row
 * from the source, has Transform change it in place and appends it to out; bytes beyond max wait
 * in pending for the next call. Rows are independent of each other, so the state between calls is
 * the source's position, pending and ended.
 */
#include "pdf/filters/GTIFFPredictor.h"

#include <algorithm>

#include "pdf/filters/GFilterSupport.h"

namespace {

// Packed samples of fewer than 8 bits, most significant bits first.
uint32_t GetSample(const uint8_t* row, int32_t k, int32_t bits) {
    // The shift counts from the byte's low end: sample 1 of 2 bits starts at bit 2 and is shifted
    // by 8 - 2 - 2 = 4. One byte is read, so this holds for depths of 1, 2 and 4, where no sample
    // crosses a byte boundary.
    const int64_t bit = static_cast<int64_t>(k) * bits;
    const int32_t shift = 8 - bits - static_cast<int32_t>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void SetSample(uint8_t* row, int32_t k, int32_t bits, uint32_t value) {
    const int64_t bit = static_cast<int64_t>(k) * bits;
    const int32_t shift = 8 - bits - static_cast<int32_t>(bit % 8);
    // The mask keeps the neighbouring samples and makes the arithmetic wrap: at 4 bits, 3 - 5 is
    // stored as 14.
    const auto mask = static_cast<uint8_t>(((1u << bits) - 1) << shift);
    uint8_t& byte = row[bit / 8];
    byte = static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

}  // namespace

GTIFFPredictor::GTIFFPredictor(GMaybeOwned<GInStream> src, bool decoding, int32_t columns, int32_t colorCount,
                               int32_t bitsPerComponent)
    : source(std::move(src)), decode(decoding), colors(colorCount), bits(bitsPerComponent) {
    rowLength = GFilterSupport::CheckedRowBytes(columns, colorCount, bitsPerComponent);
    samples = columns * colorCount;
}

// The scratch buffer row is left out because Read empties it before each use; pending and ended
// are copied so that the clone gives the same bytes next.
GTIFFPredictor::GTIFFPredictor(const GTIFFPredictor& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      decode(other.decode),
      rowLength(other.rowLength),
      samples(other.samples),
      colors(other.colors),
      bits(other.bits),
      pending(other.pending),
      ended(other.ended) {}

GTIFFPredictor::~GTIFFPredictor() = default;

std::unique_ptr<GInStream> GTIFFPredictor::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GTIFFPredictor(*this, std::move(sourceClone)));
}

void GTIFFPredictor::Reset() {
    if (source) source->Reset();
    EmptyForRead(pending);
    ended = false;
}

void GTIFFPredictor::Transform(uint8_t* row, int32_t count, int32_t samples, int32_t colors, int32_t bits,
                               bool decode) {
    // Decoding runs left to right because each sample needs its restored left neighbour; encoding
    // runs right to left because it needs the neighbour's original value. With one color 10 12 15
    // encodes to 10 2 3 and decodes back. The other depths keep the same two directions.
    if (bits == 8) {
        const int32_t n = std::min(count, samples);
        if (decode) {
            for (int32_t k = colors; k < n; ++k) row[k] = static_cast<uint8_t>(row[k] + row[k - colors]);
        } else {
            for (int32_t k = n - 1; k >= colors; --k) row[k] = static_cast<uint8_t>(row[k] - row[k - colors]);
        }
        return;
    }
    if (bits == 16) {
        // An odd trailing byte passes unchanged.
        const int32_t n = std::min(count / 2, samples);
        // Samples of 16 bits are stored high byte first, and set drops what overflows 16 bits.
        auto get = [row](int32_t k) { return static_cast<uint32_t>((row[2 * k] << 8) | row[2 * k + 1]); };
        auto set = [row](int32_t k, uint32_t v) {
            row[2 * k] = static_cast<uint8_t>(v >> 8);
            row[2 * k + 1] = static_cast<uint8_t>(v);
        };
        if (decode) {
            for (int32_t k = colors; k < n; ++k) set(k, get(k) + get(k - colors));
        } else {
            for (int32_t k = n - 1; k >= colors; --k) set(k, get(k) - get(k - colors));
        }
        return;
    }
    // The count is taken in 64 bits because count * 8 may not fit in 32. Five 2-bit samples in a
    // 2-byte row give min(8, 5) = 5, so the loop at the end clears samples 5 to 7.
    const int32_t n =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count) * 8 / bits, samples));
    if (decode) {
        for (int32_t k = colors; k < n; ++k) {
            SetSample(row, k, bits, GetSample(row, k, bits) + GetSample(row, k - colors, bits));
        }
    } else {
        for (int32_t k = n - 1; k >= colors; --k) {
            SetSample(row, k, bits, GetSample(row, k, bits) - GetSample(row, k - colors, bits));
        }
    }
    // The fill bits after the row's last sample are 0 either way.
    for (int32_t k = n; static_cast<int64_t>(k) * bits < static_cast<int64_t>(count) * 8; ++k) {
        SetSample(row, k, bits, 0);
    }
}

int32_t GTIFFPredictor::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return ended && pending.GetLength() == 0 ? -1 : 0;
    }
    GFilterSupport::TakePending(pending, out);
    while (out.GetLength() < max && !ended && source) {
        EmptyForRead(row);
        const int32_t got = GFilterSupport::AppendFull(*source, row, rowLength);
        if (got <= 0) {
            ended = true;
            break;
        }
        Transform(reinterpret_cast<uint8_t*>(row.GetWritableData()), got, samples, colors, bits, decode);
        out.Append(row.GetData(), got);
        // A row that is not full is the source's last; setting ended here spares another read.
        if (got < rowLength) ended = true;
    }
    return GFilterSupport::HoldBack(out, max, pending);
}
