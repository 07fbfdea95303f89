/*
 * Turns the values at the end of a filter chain back into packed sample bytes, served as a stream.
 * A read pulls whole pixels, encodes them and packs them into rows that end on a byte boundary.
 * Pixels and reads seldom end together, so surplus bytes wait in carry, with their bit count in
 * carriedBits, and open the next read. The second stream passes its reads to a GImageBitExpander
 * over an image's data.
 */
#include "pdf/resources/GOImageFilterSink.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/GBitExpander.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageInterface.h"
#include "pdf/resources/GOImageResource.h"

namespace {

// The most values one pull of the sink asks of the chain.
constexpr int64_t kMaxPullValues = int64_t(1) << 18;
// The most bytes one read delivers.
constexpr int32_t kMaxRead = int32_t(1) << 24;

// The encoder's ranges: the space's, then (0, 1) for every further value
// a pixel carries (a colour-key mask value).
GOImageSampleEncoder EncoderFor(const GOImageFilter& filter, int32_t bits, int32_t components) {
    GArray<GOImageSampleEncoder::Range> ranges;
    GOColorSpaceResource* space = filter.GetColorSpace();
    // Ranges come as flat pairs, component i at 2i and 2i + 1. A chain of four components over a
    // space with three pairs gets (0, 1) for the fourth; without a uniform space all get (0, 1).
    if (const auto* uniform = space != nullptr && space->IsUniform()
                                  ? dynamic_cast<const GOUniformColorSpace*>(space)
                                  : nullptr) {
        GArray<double> flat;
        const int32_t pairs = uniform->GetComponentRanges(flat);
        for (int32_t i = 0; i < pairs && i < components; ++i) ranges.Append({flat[2 * i], flat[2 * i + 1]});
    }
    while (ranges.GetCount() < components) ranges.Append({0.0, 1.0});
    return GOImageSampleEncoder(ranges, bits);
}

// Grows the buffer to length bytes, doubling its storage as it goes.
char* GrowTo(GBuffer& out, int64_t length) {
    if (length > out.GetCapacity()) {
        const int64_t doubled = std::max<int64_t>(length, int64_t(out.GetCapacity()) * 2);
        out.Reserve(static_cast<int32_t>(std::min<int64_t>(doubled, GBuffer::kMaxLength)));
    }
    const int32_t old = out.GetLength();
    out.SetLength(static_cast<int32_t>(length));
    char* data = out.GetWritableData();
    // Pack only sets bits with OR, so bytes past the old length must be zero, also those a former
    // pass used and cut off.
    if (length > old) std::memset(data + old, 0, size_t(length - old));
    return data;
}

}  // namespace

// The other initialisers read through filter, so the class has to declare it before them.
GOImageFilterSink::GOImageFilterSink(std::unique_ptr<GOImageFilter> last)
    : filter(std::move(last)),
      encoder(EncoderFor(*filter, filter->GetBitsPerComponent(), filter->GetComponentCount())),
      bitsPerComponent(filter->GetBitsPerComponent()),
      components(filter->GetComponentCount()) {
    int32_t height = 0;
    filter->GetSize(width, height);
    GOImageResource::CheckGeometry(width, height, components, bitsPerComponent);
    const int64_t rowBits = int64_t(width) * components * bitsPerComponent;
    // Bits missing to a full byte: a row of 10 bits gives 7 - (9 % 8) = 6, one of 16 bits gives 0.
    padBits = static_cast<int32_t>(7 - ((rowBits - 1) % 8));
    codes.SetLength(components * encoder.GetBytesPerSample());
}

// The copy goes on at the same pixel with the same pending bytes. The buffer values is left out,
// as each pull refills it before use.
GOImageFilterSink::GOImageFilterSink(const GOImageFilterSink& other)
    : GInStream(other),
      filter(other.filter->Clone()),
      encoder(other.encoder),
      width(other.width),
      column(other.column),
      carry(other.carry),
      carriedBits(other.carriedBits),
      bitsPerComponent(other.bitsPerComponent),
      components(other.components),
      padBits(other.padBits),
      codes(other.codes) {}

GOImageFilterSink::~GOImageFilterSink() = default;

std::unique_ptr<GInStream> GOImageFilterSink::Clone() const {
    return std::make_unique<GOImageFilterSink>(*this);
}

void GOImageFilterSink::Reset() {
    filter->Reset();
    column = 0;
    carriedBits = 0;
    carry.SetLength(0);
}

// Appends one pixel at bit position bits and moves it on. With 2 bits per component and bits at
// 10, the shift is 8 - 2 - 2 = 4, so the code lands in bits 5 and 4 of byte 1.
void GOImageFilterSink::Pack(const double* pixel, uint8_t* data, int64_t& bits) {
    uint8_t* encoded = reinterpret_cast<uint8_t*>(codes.GetWritableData());
    encoder.EncodeInto(pixel, components, encoded);
    const uint32_t mask = (1u << bitsPerComponent) - 1;
    for (int32_t k = 0; k < components; ++k) {
        // Depths 1, 2 and 4 never cross a byte within a row; the bytes start
        // out zero.
        const int32_t shift = 8 - bitsPerComponent - static_cast<int32_t>(bits & 7);
        data[bits >> 3] = static_cast<uint8_t>(data[bits >> 3] | ((encoded[k] & mask) << shift));
        bits += bitsPerComponent;
    }
    if (++column == width) {
        column = 0;
        // The zero bits that end the row on a byte boundary.
        bits += padBits;
    }
}

int32_t GOImageFilterSink::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) return -1;
    max = std::min(max, kMaxRead);
    // Out starts with the carried bytes.
    out.Swap(carry);
    // The swap left the caller's old buffer here; it must not count as pending bytes.
    carry.SetLength(0);
    int64_t bits = carriedBits;
    carriedBits = 0;
    const int64_t wanted = int64_t(max) * 8;
    const int64_t pixelBits = int64_t(components) * bitsPerComponent;
    if (GOImageSampleEncoder::IsCodedDepth(bitsPerComponent) && components > 0) {
        while (bits < wanted) {
            // Rounded up to whole pixels: with 3 bits per pixel and 8 bits wanted, 7 / 3 + 1 = 3
            // pixels give 9 bits.
            int64_t pixels = (wanted - bits - 1) / pixelBits + 1;
            pixels = std::min(pixels, std::max<int64_t>(1, kMaxPullValues / components));
            if (!filter->Read(values, static_cast<int32_t>(pixels))) break;
            const int32_t whole = values.GetCount() / components;
            // Less than one pixel would not advance bits, and the loop would never end.
            if (whole == 0) break;
            // Room for the pixels and the padding of every row they end.
            const int64_t rows = whole / width + 1;
            // The row count is an upper bound, since a pull may start mid-row: at width 10 and
            // column 9, 11 pixels end 11 / 10 + 1 = 2 rows.
            const int64_t need = (bits + whole * pixelBits + rows * padBits + 7) / 8;
            auto* data = reinterpret_cast<uint8_t*>(GrowTo(out, need));
            if (bitsPerComponent >= 8) {
                // Whole bytes and no padding: the codes go straight into place.
                encoder.EncodePixels(values.GetData(), whole, components, data + bits / 8);
                bits += whole * pixelBits;
                column = static_cast<int32_t>((column + int64_t(whole)) % width);
            } else {
                const double* next = values.GetData();
                for (int32_t i = 0; i < whole; ++i, next += components) Pack(next, data, bits);
            }
            out.SetLength(static_cast<int32_t>((bits + 7) / 8));
        }
    }
    if (out.GetLength() > max) {
        // In the 9-bit case one byte goes out, and carry keeps the second with carriedBits 1, so
        // the next read packs on from its second bit.
        carriedBits = bits - wanted;
        out.MidInto(max, -1, carry);
        out.SetLength(max);
    }
    // An empty result means the end, so a last short read still returns its length first.
    return out.GetLength() > 0 ? out.GetLength() : -1;
}

// The bit expander.

namespace {

std::unique_ptr<GInStream> ExpanderOver(GOImageInterface& image, bool convert) {
    int32_t width = 0;
    int32_t height = 0;
    image.GetSize(width, height);
    // A stencil mask has one sample per pixel, so its component count is not asked for.
    const int32_t components = image.IsImageMask() ? 1 : image.GetComponentCount();
    const int32_t bits = image.GetBitsPerComponent();
    GOImageResource::CheckGeometry(width, height, components, bits);
    return std::make_unique<GImageBitExpander>(image.GetDataStream(convert), width, height, components, bits);
}

}  // namespace

GOImageBitExpander::GOImageBitExpander(GOImageInterface& image, bool convert)
    : expander(ExpanderOver(image, convert)) {}

GOImageBitExpander::GOImageBitExpander(std::unique_ptr<GInStream> expander) : expander(std::move(expander)) {}

GOImageBitExpander::GOImageBitExpander(const GOImageBitExpander& other)
    : GInStream(other), expander(CloneOrThrow(*other.expander)) {}

GOImageBitExpander::~GOImageBitExpander() = default;

std::unique_ptr<GInStream> GOImageBitExpander::Clone() const {
    return std::unique_ptr<GInStream>(new GOImageBitExpander(CloneOrThrow(*expander)));
}

int32_t GOImageBitExpander::Read(GBuffer& out, int32_t max) { return expander->Read(out, max); }

void GOImageBitExpander::Reset() { expander->Reset(); }
