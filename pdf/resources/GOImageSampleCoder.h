#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GPair.h"

class GOColorSpaceResource;
class GOImageInterface;

// Turns sample bytes into component values: depths 1, 2, 4 and 8 one byte a
// sample (depths below 8 arrive expanded), 16 two bytes big-endian, 32 four.
// Depths up to 16 go through lookup tables, one for each distinct Decode
// pair and range, shared by the components that have it and by copies.
// Other depths decode nothing.
class GOImageSampleDecoder {
public:
    using Range = GPair<double, double>;

    // The image's depth and Decode array in use; values clamped into the
    // ranges of a uniform space.
    explicit GOImageSampleDecoder(GOImageInterface& image);
    // Depth 8 onto the space's ranges (or onto the pairs), unclamped.
    explicit GOImageSampleDecoder(GOColorSpaceResource& space);
    explicit GOImageSampleDecoder(const GArray<Range>& pairs);
    GOImageSampleDecoder(const GOImageSampleDecoder& other) = default;
    GOImageSampleDecoder& operator=(const GOImageSampleDecoder& other) = default;
    ~GOImageSampleDecoder();

    // Replaces out by one value per whole sample of the bytes; sample k
    // belongs to component k mod n. Nothing for other depths.
    void Decode(const GBuffer& samples, GArray<double>& out) const;
    const GArray<double>& Decode(const GBuffer& samples);
    // The same over n bytes at p, appending to out from index at; returns
    // the values written.
    int32_t DecodeInto(const uint8_t* p, int32_t n, double* out) const;

    int32_t GetComponentCount() const { return static_cast<int32_t>(components.size()); }
    int32_t GetBitsPerComponent() const { return bits; }
    // Distinct tables held.
    int32_t GetTableCount() const { return static_cast<int32_t>(tables.size()); }

private:
    struct Component {
        double minimum = 0;
        double slope = 0;
        bool clamp = false;
        double low = 0;
        double high = 0;
        const double* table = nullptr;
    };

    void Build(const GArray<double>& decode, const GArray<double>& ranges, int32_t count, int32_t depth);

    std::vector<Component> components;
    std::vector<std::shared_ptr<const std::vector<double>>> tables;
    GArray<double> output;
    int32_t bits = 8;
};

// Turns the component values of one pixel back into sample bytes: (v - min)
// x (2^bits - 1) / (max - min) + 0.5, truncated, clamped at depths up to
// 16 (a byte 255 above the code at depths below 8, of which the sink packs
// the low bits); the low 32 bits at depth 32. Other depths write nothing.
class GOImageSampleEncoder {
public:
    using Range = GPair<double, double>;

    // The space's ranges when it is uniform, else (0, 1).
    GOImageSampleEncoder(GOColorSpaceResource* space, int32_t bits);
    // Depth 8.
    explicit GOImageSampleEncoder(const GArray<Range>& ranges);
    GOImageSampleEncoder(const GArray<Range>& ranges, int32_t bits);

    // count values (the encoder's range count; values beyond it go over
    // (0, 1)); the bytes stay valid until the next call.
    const GBuffer& Encode(const double* values, int32_t count);
    const GBuffer& Encode(const GArray<double>& values) {
        return Encode(values.GetData(), values.GetCount());
    }
    // Writes the codes of count values at out (bytes per sample each).
    void EncodeInto(const double* values, int32_t count, uint8_t* out) const;
    // The same for pixels of components values each.
    void EncodePixels(const double* values, int32_t pixels, int32_t components, uint8_t* out) const;

    int32_t GetRangeCount() const { return static_cast<int32_t>(offsets.size()); }
    int32_t GetBitsPerComponent() const { return bits; }
    int32_t GetBytesPerSample() const { return bits <= 0 ? 1 : (bits - 1) / 8 + 1; }
    // 1, 2, 4, 8, 16 or 32: the depths the coders take.
    static bool IsCodedDepth(int32_t bits) {
        return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32;
    }

private:
    void Build(const GArray<Range>& ranges);

    std::vector<double> offsets;
    int32_t bits = 8;
    uint64_t maximum = 255;
    std::vector<double> scales;
    GBuffer output;
};
