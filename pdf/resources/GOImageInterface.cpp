/*
 * Holds the behaviour that placed and inline images share, worked out from the few facts each kind
 * answers for itself: packed size, depth, colour space and whether it is a stencil mask. Its main
 * operation runs a filter chain over the image and stores the outcome as a new palette, a new
 * colour space or new samples, whichever is the least that will do.
 */
#include "pdf/resources/GOImageInterface.h"

#include "base/core/GRef.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"

GOImageInterface::~GOImageInterface() = default;

const GOObjectKindSet& GOImageInterface::GetKindSet() const {
    static const GOObjectKindSet kinds(GOObjectKind::kImageInterface);
    return kinds;
}

// Each half is cut out as an unsigned number: 3 x 2^32 + 2 gives width 2 and height 3.
void GOImageInterface::GetSize(int32_t& width, int32_t& height) const {
    const uint64_t packed = static_cast<uint64_t>(GetPackedSize());
    width = static_cast<int32_t>(static_cast<uint32_t>(packed & 0xFFFFFFFFu));
    height = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
}

// 30000 decoded bytes stored in 3000 give 10.0. An unknown or empty length gives 0.0 and avoids
// the division.
double GOImageInterface::GetCompressionRatio() const {
    const int64_t length = GetStreamLength();
    if (length <= 0) return 0.0;
    return static_cast<double>(GetDecodedSize()) / static_cast<double>(length);
}

int32_t GOImageInterface::GetComponentCount() const {
    if (IsImageMask()) return 1;
    const auto* space = dynamic_cast<const GOUniformColorSpace*>(GetColorSpace());
    return space != nullptr ? space->GetComponentCount() : 0;
}

// The array is emptied first, so a missing space or an unlisted family leaves it empty.
void GOImageInterface::GetDefaultDecode(GArray<double>& out) const {
    out.SetSize(0);
    if (IsImageMask()) {
        out.Append(0.0);
        out.Append(1.0);
        return;
    }
    GOColorSpaceResource* space = GetColorSpace();
    if (space == nullptr) return;
    switch (space->GetFamily()) {
        case GOColorSpaceResource::kDeviceRGB:
        case GOColorSpaceResource::kDeviceCMYK:
        case GOColorSpaceResource::kDeviceGray:
        case GOColorSpaceResource::kCalRGB:
        case GOColorSpaceResource::kLab:
        case GOColorSpaceResource::kCalGray:
        case GOColorSpaceResource::kICCBased:
        case GOColorSpaceResource::kSeparation:
        case GOColorSpaceResource::kDeviceN:
            if (const auto* uniform = dynamic_cast<const GOUniformColorSpace*>(space))
                uniform->GetComponentRanges(out);
            return;
        case GOColorSpaceResource::kIndexed: {
            const int32_t bits = GetBitsPerComponent();
            out.Append(0.0);
            // 4 bits give 15. The 64-bit shift keeps a depth of 32 valid.
            out.Append(bits >= 1 && bits <= 32 ? static_cast<double>((uint64_t(1) << bits) - 1) : 0.0);
            return;
        }
        default:
            return;
    }
}

int64_t GOImageInterface::GetDecodedSize() const {
    int32_t width = 0;
    int32_t height = 0;
    GetSize(width, height);
    const int32_t components = IsImageMask() ? 1 : GetComponentCount();
    return GAGetImageDataSize(width, height, components, GetBitsPerComponent());
}

// The order matters: a stencil mask also has one 1-bit component and would otherwise answer 2.
int32_t GOImageInterface::GetImageClass() const {
    if (IsImageMask()) return 1;
    if (GetBitsPerComponent() == 1 && GetComponentCount() == 1) return 2;
    GOColorSpaceResource* space = GetColorSpace();
    return space != nullptr && GOColorSpaceResource::IsGrayColorSpace(*space) ? 3 : 4;
}

bool GOImageInterface::ApplyFilter(std::unique_ptr<GOImageChainingFilter> last) {
    GOColorSpaceResource* space = GetColorSpace();
    // Only the colour table runs through the chain here; the pixels keep their indices and are not
    // read.
    if (space != nullptr && space->GetFamily() == GOColorSpaceResource::kIndexed &&
        last->CanFilterPalette()) {
        GRef<GOColorSpaceResource> remapped = GOColorSpaceResource::CreateRemappedIndexedSpace(*space, *last);
        if (!remapped) return false;
        SetColorSpace(remapped.Get());
        return true;
    }
    // The source refers to this image, so the image must stay unchanged until the chain has been
    // read.
    last->SetSource(std::make_unique<GOImageFilterSource>(*this, true));
    GOColorSpaceResource* target = last->GetColorSpace();
    const bool sameSpace =
        target == space || (target != nullptr && space != nullptr && target->IsEqual(*space));
    if (last->KeepsSamples()) {
        if (sameSpace) return false;
        SetColorSpace(target);
        return true;
    }
    // Everything is asked of the chain now, because the sink takes ownership of it below.
    const bool mask = last->IsImageMask();
    int32_t width = 0;
    int32_t height = 0;
    last->GetSize(width, height);
    const int32_t components = last->GetComponentCount();
    const int32_t bits = last->GetBitsPerComponent();
    GArray<GAFilter> stored;
    GetFilters(stored);
    GArray<GAFilter> filters;
    // The list is passed on in reverse: stored filters A, B become B, A.
    for (int32_t i = stored.GetCount() - 1; i >= 0; --i) filters.Append(stored[i]);
    GOImageFilterSink sink(std::move(last));
    // Decode is dropped since the source has already applied it to the values; keeping it would
    // map them twice. A stencil mask or an unchanged space leaves the colour space alone.
    if (!mask && !sameSpace)
        SetDataAndColorSpace(sink, filters, width, height, components, bits, target, false, true);
    else
        SetData(sink, filters, width, height, components, bits, false, true);
    return true;
}
