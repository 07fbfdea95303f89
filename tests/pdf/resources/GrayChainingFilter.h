#pragma once

// A chaining filter for tests and benchmarks: RGB values to grey by the
// usual weights, in the grey space given, stored at the upstream depth.

#include <memory>

#include "base/core/GArray.h"
#include "pdf/resources/GOImageFilter.h"

class GrayChainingFilter : public GOImageChainingFilter {
public:
    explicit GrayChainingFilter(GOColorSpaceResource* gray) : gray(gray) {}
    std::unique_ptr<GOImageFilter> Clone() const override {
        return std::make_unique<GrayChainingFilter>(*this);
    }
    int32_t GetComponentCount() const override { return 1; }
    GOColorSpaceResource* GetColorSpace() const override { return gray; }
    bool KeepsSamples() const override { return false; }
    bool Read(GArray<double>& values, int32_t pixels) override {
        if (!GOImageChainingFilter::Read(rgb, pixels)) return false;
        const int32_t n = rgb.GetCount() / 3;
        values.SetSize(n);
        for (int32_t i = 0; i < n; ++i)
            values[i] = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
        return true;
    }

private:
    GOColorSpaceResource* gray;
    GArray<double> rgb;
};
