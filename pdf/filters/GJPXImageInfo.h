#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"

// What the header of a JPEG 2000 image says: its size, components and bit
// depth, and the colour space (one of the JPX enumerated codes, 0 when the
// image carries an ICC profile, -1 when unknown). Shared between a decoder
// and whoever asks it for the description.
struct GJPXImageInfo : public GRefCount, public GFastAllocatable {
    static constexpr int32_t kCMYK = 12;
    static constexpr int32_t kCIELab = 14;
    static constexpr int32_t kSRGB = 16;
    static constexpr int32_t kGray = 17;
    static constexpr int32_t kICC = 0;
    static constexpr int32_t kUnknown = -1;

    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;
    int32_t bitDepth = 0;
    int32_t colorSpaceCode = kUnknown;
    GBuffer iccProfile;

    // Bytes of one decoded row: every sample packed at the bit depth.
    int64_t GetRowBytes() const;
};

using GJPXImageInfoRef = GRef<GJPXImageInfo>;
