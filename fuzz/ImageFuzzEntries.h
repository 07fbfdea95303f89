#pragma once

// The image resources' fuzz entry: fuzzed bytes, an image dictionary
// followed by "stream" and the data as stored (encoded by the filters the
// dictionary names, JPEG 2000 headers included), made into an image stream
// of a document. The resource is asked for every entry, its colour space
// (derived from JPEG 2000 data when the dictionary has none), then its
// samples go through a source, a chaining filter and a sink read in pieces
// of a size the input picks; an Indexed space's palette goes through the
// same filter. The engine must run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FunctionFuzzEntries.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"
#include "pdf/resources/GOImageInterface.h"
#include "pdf/resources/GOImageResource.h"

namespace vandrelfuzz {

// The most sample bytes one input reads from a sink.
constexpr int64_t kImageFuzzMaxOutput = int64_t(1) << 22;

// An image interface over a resource alone, as the chain reads it.
class FuzzImage : public GOImageInterface {
public:
    explicit FuzzImage(GOImageResource& resource) : resource(resource) {}

    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
    void ProcessResources(GOVisitor*) override {}
    void GetBounds(GRect& out, int32_t) const override { out = GRect(); }
    std::unique_ptr<GInStream> GetDataStream(bool) override { return resource.GetDataStream(); }
    std::unique_ptr<GInStream> GetRawStream() override { return resource.GetStream().GetInStream(false); }
    void SetData(GInStream& data, const GArray<GAFilter>&, int32_t, int32_t, int32_t, int32_t, bool,
                 bool) override {
        GBuffer piece;
        int64_t total = 0;
        int32_t n = 0;
        while (total < kImageFuzzMaxOutput && (n = data.Read(piece, 65536)) > 0) total += n;
    }
    void SetDataAndColorSpace(GInStream& data, const GArray<GAFilter>& filters, int32_t w, int32_t h,
                              int32_t c, int32_t b, GOColorSpaceResource*, bool e, bool d) override {
        SetData(data, filters, w, h, c, b, e, d);
    }
    int64_t GetPackedSize() const override { return resource.GetPackedSize(); }
    int32_t GetBitsPerComponent() const override { return resource.GetBitsPerComponent(); }
    GOColorSpaceResource* GetColorSpace() const override {
        return resource.IsImageMask() ? nullptr : resource.GetColorSpace();
    }
    const GOColor& GetStencilColor() const override { return stencil; }
    void SetColorSpace(GOColorSpaceResource*) override {}
    void SetStencilColor(const GOColor&) override {}
    void CopyToGraphicState(GOGraphicState&) const override {}
    void SetGraphicState(const GOGraphicState&) override {}
    bool HitTest(const GQuad&) const override { return false; }
    bool IsImageMask() const override { return resource.IsImageMask(); }
    void SetImageMask(bool) override {}
    bool IsColorSpaceFromJPX() const override { return resource.IsColorSpaceFromJPX(); }
    bool GetDecode(GArray<double>& out) const override {
        resource.GetDecode(out);
        if (!out.IsEmpty() && !IsColorSpaceFromJPX()) return true;
        const bool stored = !out.IsEmpty();
        GetDefaultDecode(out);
        return stored;
    }
    void SetDecode(const GArray<double>&) override {}
    bool GetInterpolate() const override { return resource.GetInterpolate(); }
    void SetInterpolate(bool) override {}
    void SetMatrix(const GMatrix&) override {}
    GMatrix GetMatrix() const override { return GMatrix(); }
    void GetFilters(GArray<GAFilter>& out) const override { resource.GetStream().GetFilters(out); }
    int64_t GetStreamLength() const override { return resource.GetLength(); }
    GOElement* GetElement() override { return nullptr; }

private:
    GOImageResource& resource;
    GOColor stencil;
};

// Inverts every value over (0, 1): the samples change, the space stays.
class FuzzInvert : public GOImageChainingFilter {
public:
    using GOImageChainingFilter::GOImageChainingFilter;
    std::unique_ptr<GOImageFilter> Clone() const override { return std::make_unique<FuzzInvert>(*this); }
    bool KeepsSamples() const override { return false; }
    bool Read(GArray<double>& values, int32_t pixels) override {
        if (!GOImageChainingFilter::Read(values, pixels)) return false;
        for (double& value : values) value = 1 - value;
        return true;
    }
};

// Reads the sink in pieces of max bytes: every piece but the last is
// whole, and the bytes stay within whole padded rows of the geometry.
inline bool ReadSink(GInStream& sink, int32_t max, int64_t bound) {
    GBuffer piece;
    int64_t total = 0;
    bool shortSeen = false;
    int32_t n = 0;
    while (total < kImageFuzzMaxOutput && (n = sink.Read(piece, max)) > 0) {
        if (shortSeen || n > max) return false;
        if (n < max) shortSeen = true;
        total += n;
        if (total > bound) return false;
    }
    return true;
}

inline bool FuzzImageResource(const uint8_t* data, size_t size) {
    if (GOObjectFactory::GetInstance() == nullptr) return false;
    FactoryDoc scratch;
    GADoc& doc = scratch.doc;
    GAObject object = FunctionObject(doc, data, size);
    if (!object.IsValid() || object.GetType() != kGAStreamType) return true;
    // The data as stored, encoded by the filters the dictionary names.
    GAStream stream;
    FunctionAnswer([&] {
        const GAStream plain(object);
        GArray<GAFilter> filters;
        GADocFactory::GetInstance().ReadFilters(plain.GetDict(), filters);
        GBuffer bytes;
        std::unique_ptr<GInStream> raw = plain.GetInStream(false);
        GBuffer piece;
        while (raw->Read(piece, 65536) > 0) bytes += piece;
        stream = GAStream(doc, plain.GetDict(), bytes, filters, true);
    });
    if (!stream.IsValid()) return true;
    GRef<GOImageResource> resource = GOObjectFactory::GetInstance()->GetImageResource(stream);
    GOImageResource& image = *resource;
    const int32_t max = 1 + static_cast<int32_t>(data[size - 1] % 13);

    // Every getter; the masks' own resources too.
    FunctionAnswer([&] { (void)image.GetPackedSize(); });
    FunctionAnswer([&] { (void)image.GetBitsPerComponent(); });
    FunctionAnswer([&] { (void)image.GetColorSpace(); });
    FunctionAnswer([&] { (void)image.IsJPXGray(); });
    FunctionAnswer([&] { (void)image.IsColorSpaceFromJPX(); });
    FunctionAnswer([&] { (void)image.HasMask(); });
    FunctionAnswer([&] { (void)image.HasNoMask(); });
    FunctionAnswer([&] { (void)image.HasSMaskInData(); });
    FunctionAnswer([&] {
        if (GRef<GOImageResource> mask = image.GetStencilMask()) (void)mask->GetPackedSize();
    });
    FunctionAnswer([&] {
        if (GRef<GOImageResource> mask = image.GetSMask()) {
            if (std::unique_ptr<GOColorValue> matte = mask->GetMatte()) (void)matte->GetComponentCount();
        }
    });
    FunctionAnswer([&] {
        GArray<double> decode;
        image.GetDecode(decode);
    });
    FunctionAnswer([&] { (void)image.GetIntent(); });
    FunctionAnswer([&] { (void)image.GetInterpolate(); });
    FunctionAnswer([&] { (void)image.GetOPI(); });
    FunctionAnswer([&] {
        (void)image.HasAlternates(true);
        (void)image.GetAlternates(false);
    });

    // The samples through a chain, with the colour key when there is one.
    bool ok = true;
    FuzzImage adapter(image);
    FunctionAnswer([&] {
        auto source = std::make_unique<GOImageFilterSource>(adapter, true);
        GArray<int32_t> key;
        if (image.GetColorKeyMask(key)) source->SetColorKeyRanges(key);
        auto last = std::make_unique<FuzzInvert>(std::move(source));
        int32_t width = 0;
        int32_t height = 0;
        last->GetSize(width, height);
        const int64_t rowBytes =
            (int64_t(width) * last->GetComponentCount() * last->GetBitsPerComponent() + 7) / 8;
        GOImageFilterSink sink(std::move(last));
        if (!ReadSink(sink, max, rowBytes * height)) ok = false;
        sink.Reset();
        std::unique_ptr<GInStream> copy = sink.Clone();
        if (!ReadSink(*copy, 4096, rowBytes * height)) ok = false;
    });
    // The palette of an Indexed space, and the image interface's own steps.
    FunctionAnswer([&] {
        GOColorSpaceResource* space = adapter.GetColorSpace();
        if (space != nullptr && space->GetFamily() == GOColorSpaceResource::kIndexed) {
            FuzzInvert invert;
            (void)GOColorSpaceResource::CreateRemappedIndexedSpace(*space, invert);
        }
    });
    FunctionAnswer([&] { (void)adapter.ApplyFilter(std::make_unique<FuzzInvert>()); });
    FunctionAnswer([&] {
        GArray<double> decode;
        adapter.GetDefaultDecode(decode);
        (void)adapter.GetImageClass();
        (void)adapter.GetDecodedSize();
    });
    return ok;
}

}  // namespace vandrelfuzz
