#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"

class GOColorSpaceResource;

// One step of a pull-driven chain over an image's pixels: it delivers the
// component values of pixels on request, and tells the geometry, depth and
// colour space of what it delivers. A chain begins with a source and ends
// in a sink (GOImageFilterSink) that encodes the values again.
class GOImageFilter {
public:
    GOImageFilter() = default;
    GOImageFilter(const GOImageFilter&) = default;
    GOImageFilter& operator=(const GOImageFilter&) = delete;
    virtual ~GOImageFilter();

    // A filter of the same kind in the same state, with a copy of the whole
    // chain before it.
    virtual std::unique_ptr<GOImageFilter> Clone() const = 0;
    // Width and height in pixels of what the chain delivers.
    virtual void GetSize(int32_t& width, int32_t& height) const = 0;
    // Values per pixel that Read delivers.
    virtual int32_t GetComponentCount() const = 0;
    // The depth the values are to be stored in.
    virtual int32_t GetBitsPerComponent() const = 0;
    // Not counted for the caller.
    virtual GOColorSpaceResource* GetColorSpace() const = 0;
    virtual bool IsImageMask() const = 0;
    // Replaces values by those of at most pixels further pixels, pixel after
    // pixel, each in component order; false when no pixel was left.
    virtual bool Read(GArray<double>& values, int32_t pixels) = 0;
    // The next Read starts again with the first pixel.
    virtual void Reset() = 0;
    // The chain delivers the source's samples unchanged: only the image's
    // colour space need change.
    virtual bool KeepsSamples() const = 0;
};

// A filter that takes its pixels from the filter before it (its upstream),
// which it owns. Everything but Clone goes to the upstream filter here.
class GOImageChainingFilter : public GOImageFilter {
public:
    explicit GOImageChainingFilter(std::unique_ptr<GOImageFilter> upstream = nullptr);
    // Holds a clone of the other's upstream filter.
    GOImageChainingFilter(const GOImageChainingFilter& other);
    ~GOImageChainingFilter() override;

    void GetSize(int32_t& width, int32_t& height) const override;
    int32_t GetComponentCount() const override;
    int32_t GetBitsPerComponent() const override;
    GOColorSpaceResource* GetColorSpace() const override;
    bool IsImageMask() const override;
    bool Read(GArray<double>& values, int32_t pixels) override;
    void Reset() override;
    bool KeepsSamples() const override;

    // The new upstream filter; the old one goes.
    virtual void SetSource(std::unique_ptr<GOImageFilter> source);
    // Whether the filter may run over an Indexed image's palette instead of
    // over its samples; true here.
    virtual bool CanFilterPalette() const;

    GOImageFilter* GetSource() const { return upstream.get(); }

private:
    std::unique_ptr<GOImageFilter> upstream;
};
