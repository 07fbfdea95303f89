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
class GOJPXGrey17CreateDataFilter : public GOImageChainingFilter {
public:
    explicit GOJPXGrey17CreateDataFilter(std::unique_ptr<GOImageFilter> upstream = nullptr);
    std::unique_ptr<GOImageFilter> Clone() const override;
    bool Read(GArray<double>& values, int32_t pixels) override;
    bool KeepsSamples() const override { return false; }
    bool CanFilterPalette() const override { return false; }

    // The samples of image, stored as JPEG 2000 grey, as linear ones: a sink
    // over this filter over a source over the image without conversion.
    static std::unique_ptr<GInStream> CreateStream(GOImageInterface& image);
};

class GOJPXGrey17SetDataFilter : public GOImageChainingFilter {
public:
    explicit GOJPXGrey17SetDataFilter(std::unique_ptr<GOImageFilter> upstream = nullptr);
    std::unique_ptr<GOImageFilter> Clone() const override;
    bool Read(GArray<double>& values, int32_t pixels) override;
    bool KeepsSamples() const override { return false; }
    bool CanFilterPalette() const override { return false; }

    // Linear samples of image as JPEG 2000 grey ones would be stored: a
    // sink over this filter over a source over the image without
    // conversion.
    static std::unique_ptr<GInStream> CreateStream(GOImageInterface& image);
};
