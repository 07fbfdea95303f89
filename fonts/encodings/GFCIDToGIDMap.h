#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"

class GInStream;

// The CID-to-GID map of a composite encoding: identity (GID = CID), or the
// bytes of a CIDToGIDMap stream, two per CID, the GID big-endian at offset
// 2 * CID. A CID whose two bytes lie past the end has no GID.
class GFCIDToGIDMap {
public:
    // The CIDs a map covers: a CIDToGIDMap stream holds at most this many
    // entries, and a stream read into a map is cut there.
    static constexpr int32_t kMaxCIDs = 65536;
    static constexpr int32_t kMaxBytes = 2 * kMaxCIDs;

    // An identity map.
    GFCIDToGIDMap();
    // A copy of the bytes (at most kMaxBytes of them).
    explicit GFCIDToGIDMap(const GBuffer& bytes);
    // The bytes of a string; null gives an empty map.
    explicit GFCIDToGIDMap(const std::string* bytes);
    // The stream from its start to its end, or to kMaxBytes.
    explicit GFCIDToGIDMap(GInStream& stream);
    GFCIDToGIDMap(const GFCIDToGIDMap& other);
    GFCIDToGIDMap& operator=(const GFCIDToGIDMap& other);
    ~GFCIDToGIDMap();

    bool IsIdentity() const { return identity; }
    const GBuffer& GetBytes() const { return bytes; }
    // A stream over the bytes; null for an identity map, whose stream is
    // the name Identity.
    std::unique_ptr<GInStream> MakeStream() const;
    bool GetGID(int32_t cid, int32_t& gid) const;
    // The lowest CID that maps to the GID. The first call builds a reverse
    // table: a map belongs to one encoding, and so to one thread at a time.
    bool GetCID(int32_t gid, int32_t& cid) const;

private:
    bool identity;
    GBuffer bytes;
    // GID to lowest CID, -1 for none; empty until the first GetCID.
    mutable std::vector<int32_t> cids;
};
