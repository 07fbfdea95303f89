/*
 * Converts between sample bytes and component values in both directions. The decoder maps each
 * code linearly into its component's Decode pair, from a lookup table where it has one; the
 * encoder scales values over their ranges back to codes. Samples of up to 8 bits take a whole byte
 * each, those of 16 and 32 bits are big-endian. Every constructor ends in Build, which sets the
 * per-component state that the conversion loops only read. The loops check no output capacity, so
 * whoever calls them directly provides the room.
 */
#include "pdf/resources/GOImageSampleCoder.h"

#include <cstring>

#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageInterface.h"

namespace {

// Table entries a decoder holds at most (64 MiB of doubles); components
// beyond it decode without a table.
constexpr size_t kMaxTableEntries = size_t(1) << 23;

// Depths below 8 also get 256 entries because a sample is a whole byte used as the index: any byte
// value then stays inside the table. 0 means the depth has no table.
size_t TableSize(int32_t bits) {
    switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8:
            return 256;
        case 16:
            return 65536;
        default:
            return 0;
    }
}

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN equals an identical NaN. Components that
// share a table would thus have filled it identically.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A NaN fails both comparisons and passes through unchanged.
double Clamped(double value, double low, double high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace

// Decoder.

GOImageSampleDecoder::GOImageSampleDecoder(GOImageInterface& image) {
    const int32_t depth = image.GetBitsPerComponent();
    GArray<double> decode;
    image.GetDecode(decode);
    GArray<double> ranges;
    int32_t count = 0;
    // A stencil mask has one component and needs no colour space; its ranges stay empty, so its
    // values are not clamped.
    if (image.IsImageMask()) {
        count = 1;
    } else if (const auto* space = dynamic_cast<const GOUniformColorSpace*>(image.GetColorSpace())) {
        count = space->GetComponentRanges(ranges);
    } else {
        // Without a uniform space the pairs in Decode set the component count: 6 entries give 3
        // components.
        count = decode.GetCount() / 2;
    }
    // With no components DecodeInto writes nothing and Decode leaves its output array as it was.
    if (decode.IsEmpty()) count = 0;
    Build(decode, ranges, count, depth);
}

GOImageSampleDecoder::GOImageSampleDecoder(GOColorSpaceResource& space) {
    GArray<double> pairs;
    if (const auto* uniform = dynamic_cast<const GOUniformColorSpace*>(&space))
        uniform->GetComponentRanges(pairs);
    // The ranges serve as the Decode pairs, so code 0 gives a component's lower end and 255 its
    // upper end. The empty second array turns clamping off. A space that is not uniform gives no
    // components.
    Build(pairs, GArray<double>(), pairs.GetCount() / 2, 8);
}

GOImageSampleDecoder::GOImageSampleDecoder(const GArray<Range>& pairs) {
    GArray<double> flat;
    for (const Range& pair : pairs) {
        flat.Append(pair.first);
        flat.Append(pair.second);
    }
    Build(flat, GArray<double>(), pairs.GetCount(), 8);
}

GOImageSampleDecoder::~GOImageSampleDecoder() = default;

void GOImageSampleDecoder::Build(const GArray<double>& decode, const GArray<double>& ranges, int32_t count,
                                 int32_t depth) {
    bits = depth;
    // Components point into the tables, so both are cleared together.
    components.clear();
    tables.clear();
    // Clamping needs exactly one range per component; otherwise no component is clamped.
    const bool clamp = count > 0 && count * 2 == ranges.GetCount();
    // The highest code, 255 for 8 bits. The 64-bit shift keeps depth 32 defined, and 1.0 keeps the
    // slope's divisor from being zero at other depths.
    const double codes = depth >= 1 && depth <= 32 ? double((uint64_t(1) << depth) - 1) : 1.0;
    const size_t size = TableSize(depth);
    size_t held = 0;
    components.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Component& c = components[static_cast<size_t>(i)];
        // A Decode array short of pairs: the component's range, else (0, 1).
        double low = 0;
        double high = 1;
        if (2 * i + 1 < ranges.GetCount()) {
            low = ranges[2 * i];
            high = ranges[2 * i + 1];
        }
        double dmin = low;
        double dmax = high;
        // A Decode pair replaces only the mapping; low and high stay the limits for clamping.
        if (2 * i + 1 < decode.GetCount()) {
            dmin = decode[2 * i];
            dmax = decode[2 * i + 1];
        }
        c.minimum = dmin;
        // An inverted pair gives a negative slope: (1, 0) at 8 bits has minimum 1 and slope
        // -1/255, so code 255 decodes to 0.
        c.slope = (dmax - dmin) / codes;
        c.clamp = clamp;
        c.low = low;
        c.high = high;
        if (size == 0) continue;
        // A component with the pair and range of an earlier one shares its
        // table.
        for (int32_t j = 0; j < i; ++j) {
            const Component& e = components[static_cast<size_t>(j)];
            if (e.table != nullptr && Same(e.minimum, c.minimum) && Same(e.slope, c.slope) &&
                e.clamp == c.clamp && (!c.clamp || (Same(e.low, c.low) && Same(e.high, c.high)))) {
                c.table = e.table;
                break;
            }
        }
        // A shared table adds nothing to the held total. At 16 bits the limit allows 128 distinct
        // tables; later components keep a null table and are computed sample by sample with the
        // same formula.
        if (c.table != nullptr || held + size > kMaxTableEntries) continue;
        auto table = std::make_shared<std::vector<double>>(size);
        for (size_t j = 0; j < size; ++j) {
            const double value = double(j) * c.slope + c.minimum;
            (*table)[j] = c.clamp ? Clamped(value, c.low, c.high) : value;
        }
        // The pointer stays valid when the list of tables grows, since only the shared pointers
        // move, not the doubles.
        c.table = table->data();
        tables.push_back(std::move(table));
        held += size;
    }
}

// Components are assigned in rotation from the first one on every call, so the bytes must start at
// a pixel boundary. The output needs room for one double per whole sample.
int32_t GOImageSampleDecoder::DecodeInto(const uint8_t* p, int32_t n, double* out) const {
    const size_t count = components.size();
    if (count == 0 || n <= 0) return 0;
    int32_t written = 0;
    size_t k = 0;
    const auto value = [&](const Component& c, uint64_t raw) {
        if (c.table != nullptr) return c.table[raw];
        const double v = double(raw) * c.slope + c.minimum;
        return c.clamp ? Clamped(v, c.low, c.high) : v;
    };
    switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8:
            for (int32_t i = 0; i < n; ++i) {
                out[written++] = value(components[k], p[i]);
                if (++k == count) k = 0;
            }
            break;
        case 16:
            // An odd last byte is dropped. Bytes 1 and 2 form code 258.
            for (int32_t i = 0; i + 1 < n; i += 2) {
                out[written++] = value(components[k], (uint32_t(p[i]) << 8) | p[i + 1]);
                if (++k == count) k = 0;
            }
            break;
        case 32:
            for (int32_t i = 0; i + 3 < n; i += 4) {
                const uint64_t raw = (uint64_t(p[i]) << 24) | (uint64_t(p[i + 1]) << 16) |
                                     (uint64_t(p[i + 2]) << 8) | uint64_t(p[i + 3]);
                out[written++] = value(components[k], raw);
                if (++k == count) k = 0;
            }
            break;
        default:
            break;
    }
    return written;
}

void GOImageSampleDecoder::Decode(const GBuffer& samples, GArray<double>& out) const {
    const int32_t n = samples.GetLength();
    const int32_t step = bits == 16 ? 2 : bits == 32 ? 4 : 1;
    if (components.empty() || (TableSize(bits) == 0 && bits != 32)) return;
    // Sized for the whole samples before the raw pointer is taken: 7 bytes at 16 bits give 3
    // values.
    out.SetSize(n / step);
    const int32_t written = DecodeInto(reinterpret_cast<const uint8_t*>(samples.GetData()), n, out.GetData());
    out.SetSize(written);
}

// The result is the decoder's own array, which the next call of this overload overwrites.
const GArray<double>& GOImageSampleDecoder::Decode(const GBuffer& samples) {
    Decode(samples, output);
    return output;
}

// Encoder.

GOImageSampleEncoder::GOImageSampleEncoder(GOColorSpaceResource* space, int32_t depth) : bits(depth) {
    GArray<Range> ranges;
    const auto* uniform =
        space != nullptr && space->IsUniform() ? dynamic_cast<const GOUniformColorSpace*>(space) : nullptr;
    if (uniform != nullptr) {
        GArray<double> flat;
        const int32_t pairs = uniform->GetComponentRanges(flat);
        for (int32_t i = 0; i < pairs && 2 * i + 1 < flat.GetCount(); ++i)
            ranges.Append(Range{flat[2 * i], flat[2 * i + 1]});
    } else {
        // Without a uniform space there is a single range of 0 to 1.
        ranges.Append(Range{0.0, 1.0});
    }
    Build(ranges);
}

GOImageSampleEncoder::GOImageSampleEncoder(const GArray<Range>& ranges) : bits(8) { Build(ranges); }

GOImageSampleEncoder::GOImageSampleEncoder(const GArray<Range>& ranges, int32_t depth) : bits(depth) {
    Build(ranges);
}

// Needs the depth already set. For the range (-128, 127) at 8 bits the scale is 1, so value 0
// becomes 128.5 with the rounding half and is stored as 128.
void GOImageSampleEncoder::Build(const GArray<Range>& ranges) {
    maximum = bits >= 1 && bits <= 32 ? (uint64_t(1) << bits) - 1 : 0;
    offsets.clear();
    scales.clear();
    for (const Range& range : ranges) {
        offsets.push_back(range.first);
        scales.push_back(double(maximum) / (range.second - range.first));
    }
    output.SetLength(static_cast<int32_t>(offsets.size()) * GetBytesPerSample());
}

namespace {

// The code of x = (v - offset) x scale + 0.5 truncated, clamped into 0 to
// top (high above it). Comparing before the conversion keeps it defined; a
// value that is no number gives 0.
inline uint32_t Code(double x, double top, uint32_t high) {
    // Written as a negated test so that a NaN is caught here too.
    if (!(x >= 0)) return 0;
    // With top 255, 255.5 still truncates to 255, and from 256 on the result is high.
    if (x >= top + 1) return high;
    return static_cast<uint32_t>(x);
}

}  // namespace

// Treats all the values as one pixel, so the ranges do not start over within a call; several
// pixels go through EncodePixels.
void GOImageSampleEncoder::EncodeInto(const double* values, int32_t count, uint8_t* out) const {
    EncodePixels(values, 1, count, out);
}

void GOImageSampleEncoder::EncodePixels(const double* values, int32_t pixels, int32_t components,
                                        uint8_t* out) const {
    const size_t ranges = offsets.size();
    // Values beyond the ranges (a mask value) go over (0, 1).
    const auto offset = [&](int32_t k) { return size_t(k) < ranges ? offsets[size_t(k)] : 0.0; };
    const auto scale = [&](int32_t k) { return size_t(k) < ranges ? scales[size_t(k)] : double(maximum); };
    const double top = double(maximum);
    switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8:
            for (int32_t p = 0; p < pixels; ++p) {
                // The range index restarts with each pixel while values and output run on. With 3
                // ranges and 4 components, the fourth value of each pixel is scaled over (0, 1).
                for (int32_t k = 0; k < components; ++k, ++values, ++out)
                    *out = static_cast<uint8_t>(Code((*values - offset(k)) * scale(k) + 0.5, top, 255));
            }
            break;
        case 16:
            for (int32_t p = 0; p < pixels; ++p) {
                for (int32_t k = 0; k < components; ++k, ++values, out += 2) {
                    const uint32_t v = Code((*values - offset(k)) * scale(k) + 0.5, top, 65535);
                    out[0] = uint8_t(v >> 8);
                    out[1] = uint8_t(v);
                }
            }
            break;
        case 32:
            for (int32_t p = 0; p < pixels; ++p) {
                for (int32_t k = 0; k < components; ++k, ++values, out += 4) {
                    // The low 32 bits, not clamped.
                    const int64_t t = GATruncateNumber<int64_t>((*values - offset(k)) * scale(k) + 0.5);
                    // Going through the unsigned 64-bit type makes a negative number wrap in a
                    // defined way.
                    const uint32_t v = static_cast<uint32_t>(static_cast<uint64_t>(t));
                    out[0] = uint8_t(v >> 24);
                    out[1] = uint8_t(v >> 16);
                    out[2] = uint8_t(v >> 8);
                    out[3] = uint8_t(v);
                }
            }
            break;
        default:
            break;
    }
}

// Takes the values of one pixel. The result is the encoder's own buffer, overwritten by the next
// call, and is resized only when the length changes.
const GBuffer& GOImageSampleEncoder::Encode(const double* values, int32_t count) {
    const int32_t length = count * GetBytesPerSample();
    if (output.GetLength() != length) output.SetLength(length);
    // Depths without codes leave zero bytes.
    if (length > 0) std::memset(output.GetWritableData(), 0, size_t(length));
    EncodeInto(values, count, reinterpret_cast<uint8_t*>(output.GetWritableData()));
    return output;
}
