/*
 * Supplies the first stage of an image filter chain: decoded bytes are pulled from an image's
 * stream, cut into whole pixels and handed on as component values. Indexed pixels are looked up in
 * their palette on the way, and colour-key ranges add a mask value after each pixel's colours. A
 * countdown of pixels left decides when the image ends, so it has to move together with the
 * stream. A second source plays the entries of a palette as a one-row image, and the remapping
 * function puts it under a chain to build a new Indexed space from the result.
 */
#include "pdf/resources/GOImageFilterSource.h"

#include <algorithm>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOIndexedSpace.h"
#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageInterface.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

// The most bytes and values one read of a source takes: memory stays the
// same whatever the caller asks.
constexpr int64_t kMaxReadBytes = int64_t(1) << 24;
// At 8 bytes a double, 2^22 values take 32 MiB.
constexpr int64_t kMaxReadValues = int64_t(1) << 22;

// 0 stands for a null space and for one that is not uniform, because the cast gives null for both.
// Callers that divide or allocate by the count raise it to 1 or stop first.
int32_t ComponentsOf(GOColorSpaceResource* space) {
    const auto* uniform = dynamic_cast<const GOUniformColorSpace*>(space);
    return uniform != nullptr ? uniform->GetComponentCount() : 0;
}

// A clone of a stream; GSimpleException when it cannot be cloned.
std::unique_ptr<GInStream> CloneOf(const GInStream& in) {
    std::unique_ptr<GInStream> clone = in.Clone();
    if (!clone) throw GSimpleException(GExceptionCode::kGeneral);
    return clone;
}

// Reads up to want bytes into out, across short reads.
void ReadUpTo(GInStream& in, int64_t want, GBuffer& out, GBuffer& piece) {
    // The first read goes straight into out.
    if (in.Read(out, static_cast<int32_t>(want)) <= 0) {
        out.SetLength(0);
        return;
    }
    // A stream may deliver less than asked before it ends. Going on until want is reached keeps a
    // pixel from being cut in two at such a boundary, so only the end of the data can leave a
    // partial one.
    while (out.GetLength() < want) {
        const int32_t n = in.Read(piece, static_cast<int32_t>(want - out.GetLength()));
        if (n <= 0) break;
        out += piece;
    }
}

}  // namespace

// The image source.

GOImageFilterSource::GOImageFilterSource(GOImageInterface& image, bool convert)
    : image(image), decoder(image), bitsPerComponent(image.GetBitsPerComponent()) {
    int32_t width = 0;
    int32_t height = 0;
    image.GetSize(width, height);
    const bool mask = image.IsImageMask();
    GOColorSpaceResource* space = mask ? nullptr : image.GetColorSpace();
    const int32_t count = mask ? 1 : ComponentsOf(space);
    // A count of 0 goes in as 1, so a space without components passes this check and ends up as a
    // source that delivers no pixel.
    GOImageResource::CheckGeometry(width, height, std::max(count, 1), bitsPerComponent);
    // Depths that are not whole bytes are expanded to one byte a sample. For the others the size
    // is rounded up: 16 bits give (16 - 1) / 8 + 1 = 2 bytes.
    if (bitsPerComponent % 8 != 0) {
        samples = std::make_unique<GOImageBitExpander>(image, convert);
        bytesPerSample = 1;
    } else {
        samples = image.GetDataStream(convert);
        bytesPerSample = (bitsPerComponent - 1) / 8 + 1;
    }
    bytesPerPixel = bytesPerSample * std::max(count, 1);
    if (space != nullptr && space->GetFamily() == GOColorSpaceResource::kIndexed)
        indexed = dynamic_cast<GOIndexedSpace*>(space);
    // Depths the decoder does not take, and spaces without components,
    // deliver no pixel.
    const bool readable = GOImageSampleEncoder::IsCodedDepth(bitsPerComponent) && (mask || count > 0);
    // The product is taken in 64 bits, since 100000 x 100000 pixels would not fit in 32.
    pixelsTotal = readable ? int64_t(width) * height : 0;
    pixelsRemaining = pixelsTotal;
}

// The copy reads the same image through its own stream, so the two advance independently. The raw
// buffer is left out because Read fills it afresh each time.
GOImageFilterSource::GOImageFilterSource(const GOImageFilterSource& other)
    : GOImageFilter(other),
      image(other.image),
      samples(CloneOf(*other.samples)),
      decoder(other.decoder),
      indexed(other.indexed),
      bitsPerComponent(other.bitsPerComponent),
      bytesPerSample(other.bytesPerSample),
      bytesPerPixel(other.bytesPerPixel),
      pixelsTotal(other.pixelsTotal),
      pixelsRemaining(other.pixelsRemaining),
      colorKey(other.colorKey ? std::make_unique<GArray<int32_t>>(*other.colorKey) : nullptr) {}

GOImageFilterSource::~GOImageFilterSource() = default;

std::unique_ptr<GOImageFilter> GOImageFilterSource::Clone() const {
    return std::make_unique<GOImageFilterSource>(*this);
}

void GOImageFilterSource::GetSize(int32_t& width, int32_t& height) const { image.GetSize(width, height); }

// An Indexed image answers the count of its base space: 3 over an RGB base, 4 once colour-key
// ranges are set.
int32_t GOImageFilterSource::GetComponentCount() const {
    if (image.IsImageMask()) return 1;
    return ComponentsOf(GetColorSpace()) + (colorKey ? 1 : 0);
}

int32_t GOImageFilterSource::GetBitsPerComponent() const { return indexed != nullptr ? 8 : bitsPerComponent; }

// Null without a factory or an image space. For anything but a stencil mask that makes the
// component count 0, and Read then ends the image.
GOColorSpaceResource* GOImageFilterSource::GetColorSpace() const {
    if (image.IsImageMask()) {
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        return factory != nullptr ? factory->GetDeviceGraySpace() : nullptr;
    }
    GOColorSpaceResource* space = image.GetColorSpace();
    return space != nullptr ? space->GetBaseSpace() : nullptr;
}

bool GOImageFilterSource::IsImageMask() const { return image.IsImageMask(); }

// Both must go back together: a rewound stream with an old countdown would end before the last
// pixel.
void GOImageFilterSource::Reset() {
    samples->Reset();
    pixelsRemaining = pixelsTotal;
}

void GOImageFilterSource::SetColorKeyRanges(const GArray<int32_t>& ranges) {
    colorKey = std::make_unique<GArray<int32_t>>(ranges);
}

// The division drops a pixel skipped only in part: 10 bytes at 3 bytes a pixel count as 3 pixels.
int64_t GOImageFilterSource::SkipPixels(int64_t n) {
    if (n <= 0) return 0;
    return samples->Skip(n * bytesPerPixel) / bytesPerPixel;
}

// Compares the samples as stored, before Decode, and both bounds belong to the range. With the
// pair (10, 20) a sample of 20 gives 0.0 and one of 21 gives 1.0. The first sample outside settles
// the pixel, and a component without a pair counts as outside.
double GOImageFilterSource::MaskValue(const uint8_t* pixel) const {
    const int32_t b = (GetBitsPerComponent() - 1) / 8;
    if (b == 2) return 1.0;
    const int32_t samplesPerPixel = indexed != nullptr ? 1 : bytesPerPixel / bytesPerSample;
    const int32_t step = b + 1;
    for (int32_t k = 0; k < samplesPerPixel; ++k) {
        if (2 * k + 1 >= colorKey->GetCount()) return 1.0;
        const uint8_t* p = pixel + int64_t(k) * bytesPerSample;
        int64_t raw = 0;
        // The high byte comes first: 0x01 0x02 makes 258.
        for (int32_t i = 0; i < step && i < bytesPerSample; ++i) raw = (raw << 8) | p[i];
        if (raw < (*colorKey)[2 * k] || raw > (*colorKey)[2 * k + 1]) return 1.0;
    }
    return 0.0;
}

// May deliver fewer pixels than asked, so callers must count the values. Asking for none while
// pixels remain gives an empty array and true; false means the image is over.
bool GOImageFilterSource::Read(GArray<double>& values, int32_t pixels) {
    if (pixelsRemaining < 1 || pixels < 1) {
        if (pixelsRemaining < 1) return false;
        values.SetSize(0);
        return true;
    }
    const int32_t components = GetComponentCount();
    int64_t count = std::min<int64_t>(pixelsRemaining, pixels);
    // The smaller limit wins. For 8-bit RGB the bytes allow 5592405 pixels and the values 1398101.
    // The floor of 1 lets a very wide pixel still get through.
    count = std::min(count, std::max<int64_t>(1, kMaxReadBytes / bytesPerPixel));
    count = std::min(count, std::max<int64_t>(1, kMaxReadValues / std::max(components, 1)));
    GBuffer piece;
    ReadUpTo(*samples, count * bytesPerPixel, raw, piece);
    values.SetSize(0);
    // Bytes after the last whole pixel are dropped. Without one whole pixel the countdown goes to
    // 0, so truncated data ends the image for later calls too.
    const int64_t whole = raw.GetLength() / bytesPerPixel;
    if (whole < 1 || components < 1) {
        pixelsRemaining = 0;
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(raw.GetData());
    int64_t appended = 0;
    if (indexed != nullptr) {
        values.SetSize(static_cast<int32_t>(whole * components));
        double* out = values.GetData();
        double index = 0;
        for (int64_t i = 0; i < whole; ++i) {
            const uint8_t* pixel = bytes + i * bytesPerPixel;
            if (decoder.DecodeInto(pixel, bytesPerSample, &index) != 1) break;
            // The index has been through Decode before the lookup. A missing entry stops the loop,
            // but the pixels finished so far are still delivered; components an entry lacks become
            // 0.0.
            const GOColorNValue* entry = indexed->GetLookupColor(GATruncateNumber<int32_t>(index));
            if (entry == nullptr) break;
            const GArray<double>& c = entry->GetArray();
            const int32_t base = components - (colorKey ? 1 : 0);
            for (int32_t j = 0; j < base; ++j) out[appended++] = j < c.GetCount() ? c[j] : 0.0;
            if (colorKey) out[appended++] = MaskValue(pixel);
        }
    } else if (colorKey) {
        values.SetSize(static_cast<int32_t>(whole * components));
        double* out = values.GetData();
        for (int64_t i = 0; i < whole; ++i) {
            const uint8_t* pixel = bytes + i * bytesPerPixel;
            // The decoder fills the colour values and the mask value takes the last place, 3 + 1
            // for RGB. After a short decode appended stays put, so the unfinished pixel is cut off
            // below.
            const int32_t n = decoder.DecodeInto(pixel, bytesPerPixel, out + appended);
            if (n != components - 1) break;
            appended += n;
            out[appended++] = MaskValue(pixel);
        }
    } else {
        values.SetSize(static_cast<int32_t>(whole * components));
        appended = decoder.DecodeInto(bytes, static_cast<int32_t>(whole * bytesPerPixel), values.GetData());
        // Keeps whole pixels only: 10 values at 3 components become 9.
        appended -= appended % components;
    }
    values.SetSize(static_cast<int32_t>(appended));
    if (appended == 0) {
        pixelsRemaining = 0;
        return false;
    }
    pixelsRemaining -= appended / components;
    return true;
}

// The palette source.

GOIndexedSpcFilterSource::GOIndexedSpcFilterSource(GOIndexedSpace& space)
    : space(&space), entries(space.GetHival() + 1) {}

GOIndexedSpcFilterSource::~GOIndexedSpcFilterSource() = default;

// The constructor starts at entry 0, so the position is carried over by hand. Both sources share
// the space.
std::unique_ptr<GOImageFilter> GOIndexedSpcFilterSource::Clone() const {
    auto copy = std::make_unique<GOIndexedSpcFilterSource>(*space);
    copy->entries = entries;
    copy->position = position;
    return copy;
}

void GOIndexedSpcFilterSource::GetSize(int32_t& width, int32_t& height) const {
    width = entries;
    height = 1;
}

int32_t GOIndexedSpcFilterSource::GetComponentCount() const { return ComponentsOf(GetColorSpace()); }

GOColorSpaceResource* GOIndexedSpcFilterSource::GetColorSpace() const { return space->GetBaseSpace(); }

// The answer depends on the position at entry: the call that takes the last entry returns true,
// and the next one false.
bool GOIndexedSpcFilterSource::Read(GArray<double>& values, int32_t pixels) {
    values.SetSize(0);
    const int32_t first = position;
    for (int32_t read = 0; read < pixels && position < entries; ++read) {
        const GOColorNValue* entry = space->GetLookupColor(position++);
        if (entry == nullptr) break;
        values.Append(entry->GetArray());
    }
    return first < entries;
}

// Palettes through a chain.

GRef<GOColorSpaceResource> GOColorSpaceResource::CreateRemappedIndexedSpace(GOColorSpaceResource& space,
                                                                            GOImageChainingFilter& last) {
    auto* indexed = dynamic_cast<GOIndexedSpace*>(&space);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (indexed == nullptr || factory == nullptr) return nullptr;
    // The chain has no source until here, so its space and component count can only be asked for
    // afterwards.
    last.SetSource(std::make_unique<GOIndexedSpcFilterSource>(*indexed));
    GOColorSpaceResource* target = last.GetColorSpace();
    GOColorSpaceResource* base = indexed->GetBaseSpace();
    if (target == nullptr) return nullptr;
    // Samples kept in an equal space would give the same palette again. Null tells the caller that
    // nothing changed.
    if (last.KeepsSamples() && base != nullptr && (target == base || target->IsEqual(*base))) return nullptr;
    GOImageSampleEncoder encoder(target, 8);
    const int32_t components = last.GetComponentCount();
    if (components < 1) return nullptr;
    GBuffer lookup;
    GArray<double> values;
    int32_t count = 0;
    std::vector<uint8_t> codes(static_cast<size_t>(components));
    // The test with <= allows kMaxHival + 1 entries, because the highest index is one less than
    // the count. 16 RGB entries fill 48 bytes and are stored with 15.
    while (count <= GOIndexedSpace::kMaxHival && last.Read(values, 1024)) {
        const int32_t pixels = values.GetCount() / components;
        if (pixels == 0) break;
        for (int32_t i = 0; i < pixels && count <= GOIndexedSpace::kMaxHival; ++i, ++count) {
            encoder.EncodeInto(values.GetData() + int64_t(i) * components, components, codes.data());
            lookup.Append(codes.data(), components);
        }
    }
    if (count == 0) return nullptr;
    return factory->CreateIndexedSpace(space.GetObject().GetDoc(), *target, count - 1, lookup);
}
