/*
 * Hands questions about an image's pixels, and pulls for them, on to the filter upstream, so that
 * a derived filter overrides just what it changes. Without an upstream filter the chain acts as an
 * empty image: size 0 by 0, no components, no colour space and no pixels.
 */
#include "pdf/resources/GOImageFilter.h"

GOImageFilter::~GOImageFilter() = default;

GOImageChainingFilter::GOImageChainingFilter(std::unique_ptr<GOImageFilter> upstream)
    : upstream(std::move(upstream)) {}

// The upstream chain is cloned, not shared, so pulling pixels through the copy leaves the other's
// position alone.
GOImageChainingFilter::GOImageChainingFilter(const GOImageChainingFilter& other)
    : GOImageFilter(other), upstream(other.upstream ? other.upstream->Clone() : nullptr) {}

GOImageChainingFilter::~GOImageChainingFilter() = default;

void GOImageChainingFilter::GetSize(int32_t& width, int32_t& height) const {
    if (upstream) {
        upstream->GetSize(width, height);
    } else {
        width = 0;
        height = 0;
    }
}

int32_t GOImageChainingFilter::GetComponentCount() const {
    return upstream ? upstream->GetComponentCount() : 0;
}

int32_t GOImageChainingFilter::GetBitsPerComponent() const {
    return upstream ? upstream->GetBitsPerComponent() : 0;
}

GOColorSpaceResource* GOImageChainingFilter::GetColorSpace() const {
    return upstream ? upstream->GetColorSpace() : nullptr;
}

bool GOImageChainingFilter::IsImageMask() const { return upstream && upstream->IsImageMask(); }

bool GOImageChainingFilter::Read(GArray<double>& values, int32_t pixels) {
    if (!upstream) {
        values.SetSize(0);
        return false;
    }
    return upstream->Read(values, pixels);
}

void GOImageChainingFilter::Reset() {
    if (upstream) upstream->Reset();
}

bool GOImageChainingFilter::KeepsSamples() const { return !upstream || upstream->KeepsSamples(); }

void GOImageChainingFilter::SetSource(std::unique_ptr<GOImageFilter> source) {
    // Both pointers own the one filter here. Left to go out of scope, source would delete the
    // filter that upstream still holds.
    if (source.get() == upstream.get()) {
        // The same filter again: it stays.
        (void)source.release();
        return;
    }
    upstream = std::move(source);
}

bool GOImageChainingFilter::CanFilterPalette() const { return true; }
