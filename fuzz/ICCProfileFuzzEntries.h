#pragma once

// The ICC profile reader's fuzz entry: fuzzed bytes read as a profile, its
// data space, tag table, tags and points, with the reader's bounds checked.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/content/GOICCProfile.h"

namespace vandrelfuzz {

inline bool FuzzICCProfile(const uint8_t* data, size_t size) {
    const GBuffer bytes(data, static_cast<int>(size));
    GOICCProfile profile(std::make_unique<GMemoryInStream>(bytes));
    const int32_t type = profile.GetColorSpaceType();
    if (type < 0 || type > 4) return false;
    const std::vector<GOICCTag>& tags = profile.GetTags();
    // No more entries than the bytes after the count hold.
    const size_t room = size > 132 ? (size - 132) / 12 : 0;
    if (tags.size() > room) return false;
    std::vector<double> white;
    std::vector<double> black;
    profile.GetMediaWhitePoint(white);
    profile.GetMediaBlackPoint(black);
    if (white.size() != 3 || black.size() != 3) return false;
    GBuffer tag;
    for (size_t i = 0; i < tags.size() && i < 64; ++i) {
        const bool whole = profile.ReadTag(static_cast<int32_t>(i), tag);
        if (static_cast<size_t>(tag.GetLength()) > size) return false;
        if (whole && static_cast<uint32_t>(tag.GetLength()) != tags[i].size) return false;
    }
    return true;
}

}  // namespace vandrelfuzz
