/*
 * Moves grey samples between the sRGB tone curve and linear values while they are read through a
 * filter chain. Read gets the values from upstream and runs the curve over them; the two concrete
 * filters differ in the curve they hand to the base constructor. CreateStream builds the chain
 * from source through filter to sink.
 */
#include "pdf/resources/GOJPXGrey17Filters.h"

#include <cmath>

#include "base/io/GInStream.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"
#include "pdf/resources/GOImageInterface.h"

namespace {

// A NaN fails both tests and comes back unchanged.
double Clamp(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The sRGB transfer curve (IEC 61966-2-1) and its inverse.
double ToLinear(double v) {
    // Values outside 0 to 1 are clipped first. A stored 0.5 becomes (0.555 / 1.055)^2.4, about
    // 0.214, and FromLinear takes 0.214 back to about 0.5.
    v = Clamp(v);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double FromLinear(double v) {
    v = Clamp(v);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

bool GOJPXGreyCurveFilter::Read(GArray<double>& values, int32_t pixels) {
    // After a failed upstream read the curve is not applied.
    if (!GOImageChainingFilter::Read(values, pixels)) return false;
    for (int32_t i = 0; i < values.GetCount(); ++i) values[i] = curve(values[i]);
    return true;
}

// The template's body is here, so it can be used for filters of this file.
template <class Filter>
std::unique_ptr<GInStream> GOJPXGreyCurveFilter::MakeStream(GOImageInterface& image) {
    return std::make_unique<GOImageFilterSink>(
        std::make_unique<Filter>(std::make_unique<GOImageFilterSource>(image, false)));
}

GOJPXGrey17CreateDataFilter::GOJPXGrey17CreateDataFilter(std::unique_ptr<GOImageFilter> upstream)
    : GOJPXGreyCurveFilter(std::move(upstream), ToLinear) {}

std::unique_ptr<GOImageFilter> GOJPXGrey17CreateDataFilter::Clone() const {
    return std::make_unique<GOJPXGrey17CreateDataFilter>(*this);
}

std::unique_ptr<GInStream> GOJPXGrey17CreateDataFilter::CreateStream(GOImageInterface& image) {
    return MakeStream<GOJPXGrey17CreateDataFilter>(image);
}

GOJPXGrey17SetDataFilter::GOJPXGrey17SetDataFilter(std::unique_ptr<GOImageFilter> upstream)
    : GOJPXGreyCurveFilter(std::move(upstream), FromLinear) {}

std::unique_ptr<GOImageFilter> GOJPXGrey17SetDataFilter::Clone() const {
    return std::make_unique<GOJPXGrey17SetDataFilter>(*this);
}

std::unique_ptr<GInStream> GOJPXGrey17SetDataFilter::CreateStream(GOImageInterface& image) {
    return MakeStream<GOJPXGrey17SetDataFilter>(image);
}
