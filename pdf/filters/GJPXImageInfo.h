#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"

// One colour specification box: the method (1 enumerated, 2 restricted
// profile, 3 any profile, 4 vendor), its precedence and approximation, the
// enumerated space (method 1, else 0) or the bytes after the first three.
struct GJPXColorSpec {
    uint8_t method = 0;
    int8_t precedence = 0;
    uint8_t approximation = 0;
    uint32_t enumerated = 0;
    GBuffer profile;
};

// The colour specifications of a description, shared by its copies.
struct GJPXColorSpecList : public GRefCount, public GFastAllocatable {
    std::vector<GJPXColorSpec> specs;
};

using GJPXColorSpecListRef = GRef<GJPXColorSpecList>;

// What the header of a JPEG 2000 image says, or what an encoder is to write
// there: its size, components and bit depth, the colour specifications, the
// palette, component mappings and channel definitions, and the raw
// resolution box. Shared between a decoder and whoever asks it for the
// description; a copy shares the colour-specification list.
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
    // Bits per component; 0 when the components differ.
    int32_t bitDepth = 0;
    // A new description holds an empty list (an encoder writes no colour
    // specification for it); null when the list was dropped (an encoder
    // writes the usual one of the component count). The parser sorts it by
    // precedence (highest first), then approximation (lowest first).
    GJPXColorSpecListRef colorSpecs = GMakeRef<GJPXColorSpecList>();
    uint16_t paletteEntries = 0;
    uint8_t paletteColumns = 0;
    GBuffer palette;
    // CMP in bits 0-15, MTYP in 16-23, PCOL in 24-31.
    std::vector<int32_t> componentMappings;
    // Cn, Typ, Asoc.
    std::vector<std::array<uint16_t, 3>> channels;
    GBuffer resolution;

    // From the first colour specification: 0 for a profile (methods 2 and
    // 3), the enumerated space when it is 12, 14, 16 or 17; else (no list,
    // an empty one, another method or space) -1.
    int32_t GetColorSpaceCode() const;
    // The profile of the first colour specification (methods 2 and 3), else
    // empty.
    GBuffer GetICCProfile() const;
    // Code -1 drops the list. Any other code makes sure the list has a first
    // entry (all zero when it was empty); 12, 14, 16 and 17 make that entry
    // enumerated (approximation 1, no profile), 0 a profile of method 3
    // (approximation 1); other codes change nothing more. The precedence
    // stays. A list other copies share is copied first: they keep theirs.
    void SetColorSpace(int32_t code, const GBuffer& profile);

    // Bytes of one decoded row: every sample packed at the bit depth.
    int64_t GetRowBytes() const;
};

using GJPXImageInfoRef = GRef<GJPXImageInfo>;
