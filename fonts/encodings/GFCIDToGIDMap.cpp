#include "fonts/encodings/GFCIDToGIDMap.h"

#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"

GFCIDToGIDMap::GFCIDToGIDMap() : identity(true) {}

GFCIDToGIDMap::GFCIDToGIDMap(const GBuffer& source) : identity(false) {
    bytes.Assign(source.GetData(), source.GetLength() < kMaxBytes ? source.GetLength() : kMaxBytes);
}

GFCIDToGIDMap::GFCIDToGIDMap(const std::string* source) : identity(false) {
    if (!source) return;
    const size_t n = source->size() < static_cast<size_t>(kMaxBytes) ? source->size() : kMaxBytes;
    bytes.Assign(source->data(), static_cast<int>(n));
}

GFCIDToGIDMap::GFCIDToGIDMap(GInStream& stream) : identity(false) {
    stream.Reset();
    GBuffer chunk;
    while (bytes.GetLength() < kMaxBytes) {
        const int32_t got = stream.Read(chunk, kMaxBytes - bytes.GetLength());
        if (got <= 0) break;
        bytes.Append(chunk.GetData(), chunk.GetLength());
    }
}

GFCIDToGIDMap::GFCIDToGIDMap(const GFCIDToGIDMap& other) = default;
GFCIDToGIDMap& GFCIDToGIDMap::operator=(const GFCIDToGIDMap& other) = default;
GFCIDToGIDMap::~GFCIDToGIDMap() = default;

std::unique_ptr<GInStream> GFCIDToGIDMap::MakeStream() const {
    if (identity) return nullptr;
    return std::make_unique<GMemoryInStream>(new GBuffer(bytes));
}

bool GFCIDToGIDMap::GetGID(int32_t cid, int32_t& gid) const {
    if (identity) {
        gid = cid;
        return true;
    }
    if (cid < 0 || 2 * static_cast<int64_t>(cid) + 1 >= bytes.GetLength()) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetData());
    gid = data[2 * cid] << 8 | data[2 * cid + 1];
    return true;
}

bool GFCIDToGIDMap::GetCID(int32_t gid, int32_t& cid) const {
    if (identity) {
        cid = gid;
        return true;
    }
    if (gid < 0 || gid > 0xFFFF) return false;
    if (cids.empty()) {
        cids.assign(kMaxCIDs, -1);
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetData());
        for (int32_t n = 0; 2 * n + 1 < bytes.GetLength(); ++n) {
            int32_t& lowest = cids[data[2 * n] << 8 | data[2 * n + 1]];
            if (lowest < 0) lowest = n;
        }
    }
    if (cids[gid] < 0) return false;
    cid = cids[gid];
    return true;
}
