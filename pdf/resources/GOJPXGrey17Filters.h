#pragma once

#include <memory>

#include "pdf/resources/GOImageFilter.h"

class GInStream;
class GOImageInterface;

// JPEG 2000 grey samples (enumerated space 17) are stored under the sRGB
// tone curve; the grey space the image answers for them is linear. The
// create filter turns stored values into the linear ones an image answers,
// the set filter turns linear values back into stored ones. Both change the
// samples and keep the upstream geometry, depth and space.
class GOJPXGreyCurveFilter : public GOImageChainingFilter {
public:
    bool Read(GArray<double>& values, int32_t pixels) override;
    bool KeepsSamples() const override { return false; }
    bool CanFilterPalette() const override { return false; }

protected:
    using Curve = double (*)(double);
    GOJPXGreyCurveFilter(std::unique_ptr<GOImageFilter> upstream, Curve curve)
        : GOImageChainingFilter(std::move(upstream)), curve(curve) {}
    // A sink over a new Filter over a source over image without conversion.
    template <class Filter>
    static std::unique_ptr<GInStream> MakeStream(GOImageInterface& image);

private:
    Curve curve;
};

class GOJPXGrey17CreateDataFilter : public GOJPXGreyCurveFilter {
public:
    explicit GOJPXGrey17CreateDataFilter(std::unique_ptr<GOImageFilter> upstream = nullptr);
    std::unique_ptr<GOImageFilter> Clone() const override;
    // The samples of image, stored as JPEG 2000 grey, as linear ones.
    static std::unique_ptr<GInStream> CreateStream(GOImageInterface& image);
};

class GOJPXGrey17SetDataFilter : public GOJPXGreyCurveFilter {
public:
    explicit GOJPXGrey17SetDataFilter(std::unique_ptr<GOImageFilter> upstream = nullptr);
    std::unique_ptr<GOImageFilter> Clone() const override;
    // Linear samples of image as JPEG 2000 grey data store them.
    static std::unique_ptr<GInStream> CreateStream(GOImageInterface& image);
};
