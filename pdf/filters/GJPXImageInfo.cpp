#include "pdf/filters/GJPXImageInfo.h"

namespace {

const GJPXColorSpec* First(const GJPXColorSpecListRef& list) {
    return list && !list->specs.empty() ? &list->specs.front() : nullptr;
}

bool IsEnumeratedCode(int64_t code) {
    return code == GJPXImageInfo::kCMYK || code == GJPXImageInfo::kCIELab || code == GJPXImageInfo::kSRGB ||
           code == GJPXImageInfo::kGray;
}

}  // namespace

int32_t GJPXImageInfo::GetColorSpaceCode() const {
    const GJPXColorSpec* first = First(colorSpecs);
    if (!first) return kUnknown;
    if (first->method == 2 || first->method == 3) return kICC;
    if (first->method == 1 && IsEnumeratedCode(first->enumerated))
        return static_cast<int32_t>(first->enumerated);
    return kUnknown;
}

GBuffer GJPXImageInfo::GetICCProfile() const {
    const GJPXColorSpec* first = First(colorSpecs);
    if (!first || (first->method != 2 && first->method != 3)) return GBuffer();
    return first->profile;
}

void GJPXImageInfo::SetColorSpace(int32_t code, const GBuffer& profile) {
    if (code == kUnknown) {
        colorSpecs = GJPXColorSpecListRef();
        return;
    }
    if (!colorSpecs) {
        colorSpecs = GMakeRef<GJPXColorSpecList>();
    } else if (colorSpecs->GetRefCount() > 1) {
        colorSpecs = GMakeRef<GJPXColorSpecList>(*colorSpecs);
    }
    std::vector<GJPXColorSpec>& specs = colorSpecs->specs;
    if (specs.empty()) specs.emplace_back();
    GJPXColorSpec& first = specs.front();
    if (IsEnumeratedCode(code)) {
        first.method = 1;
        first.approximation = 1;
        first.enumerated = static_cast<uint32_t>(code);
        first.profile = GBuffer();
    } else if (code == kICC) {
        first.method = 3;
        first.approximation = 1;
        first.enumerated = 0;
        first.profile = profile;
    }
}

int64_t GJPXImageInfo::GetRowBytes() const {
    return (static_cast<int64_t>(components) * width * bitDepth + 7) / 8;
}
