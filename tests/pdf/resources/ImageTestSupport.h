#pragma once

// A small image implementing the image interface over samples in memory,
// for the sample chain and the interface's own operations.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/color/GOColorState.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageInterface.h"

namespace imageresourcetest {

inline GBuffer Bytes(std::initializer_list<int> values) {
    GBuffer out;
    for (int value : values) out += static_cast<char>(value);
    return out;
}

inline std::vector<int> Ints(const GBuffer& bytes) {
    std::vector<int> out;
    for (int32_t i = 0; i < bytes.GetLength(); ++i) out.push_back(static_cast<uint8_t>(bytes.GetData()[i]));
    return out;
}

// Everything the stream delivers, read max bytes at a time.
inline GBuffer ReadAll(GInStream& in, int32_t max = 4096) {
    GBuffer all;
    GBuffer piece;
    while (in.Read(piece, max) > 0) all += piece;
    return all;
}

class TestImage : public GOImageInterface {
public:
    TestImage(int32_t width, int32_t height, int32_t bits, GOColorSpaceResource* space,
              const GBuffer& samples)
        : width(width), height(height), bits(bits), space(space), samples(samples) {}

    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
    void ProcessResources(GOVisitor*) override {}
    void GetBounds(GRect& out, int32_t) const override { out = GRect(); }
    std::unique_ptr<GInStream> GetDataStream(bool) override {
        ++dataStreams;
        return std::make_unique<GMemoryInStream>(new GBuffer(samples));
    }
    std::unique_ptr<GInStream> GetRawStream() override { return GetDataStream(false); }
    void SetData(GInStream& data, const GArray<GAFilter>& filters, int32_t w, int32_t h, int32_t components,
                 int32_t depth, bool encoded, bool dropDecode) override {
        written = ReadAll(data);
        writtenWidth = w;
        writtenHeight = h;
        writtenComponents = components;
        writtenBits = depth;
        writtenFilters = filters.GetCount();
        if (dropDecode) decode.SetSize(0);
    }
    void SetDataAndColorSpace(GInStream& data, const GArray<GAFilter>& filters, int32_t w, int32_t h,
                              int32_t components, int32_t depth, GOColorSpaceResource* cs, bool encoded,
                              bool dropDecode) override {
        SetData(data, filters, w, h, components, depth, encoded, dropDecode);
        SetColorSpace(cs);
    }
    int64_t GetPackedSize() const override {
        return int64_t(uint64_t(uint32_t(width)) | (uint64_t(uint32_t(height)) << 32));
    }
    int32_t GetBitsPerComponent() const override { return bits; }
    GOColorSpaceResource* GetColorSpace() const override { return space.Get(); }
    const GOColor& GetStencilColor() const override { return stencil; }
    void SetColorSpace(GOColorSpaceResource* value) override {
        space.Reset(value);
        ++colorSpaceChanges;
    }
    void SetStencilColor(const GOColor&) override {}
    void CopyToGraphicState(GOGraphicState&) const override {}
    void SetGraphicState(const GOGraphicState&) override {}
    bool HitTest(const GQuad&) const override { return false; }
    bool IsImageMask() const override { return mask; }
    void SetImageMask(bool on) override { mask = on; }
    bool IsColorSpaceFromJPX() const override { return false; }
    bool GetDecode(GArray<double>& out) const override {
        if (!decode.IsEmpty()) {
            out = decode;
            return true;
        }
        GetDefaultDecode(out);
        return false;
    }
    void SetDecode(const GArray<double>& value) override { decode = value; }
    bool GetInterpolate() const override { return false; }
    void SetInterpolate(bool) override {}
    void SetMatrix(const GMatrix&) override {}
    GMatrix GetMatrix() const override { return GMatrix(); }
    void GetFilters(GArray<GAFilter>& out) const override { out.SetSize(0); }
    int64_t GetStreamLength() const override { return samples.GetLength(); }
    GOElement* GetElement() override { return nullptr; }

    int32_t width;
    int32_t height;
    int32_t bits;
    GRef<GOColorSpaceResource> space;
    GBuffer samples;
    bool mask = false;
    GArray<double> decode;
    GOColor stencil;
    int32_t dataStreams = 0;
    int32_t colorSpaceChanges = 0;
    GBuffer written;
    int32_t writtenWidth = 0;
    int32_t writtenHeight = 0;
    int32_t writtenComponents = 0;
    int32_t writtenBits = 0;
    int32_t writtenFilters = -1;
};

}  // namespace imageresourcetest
