#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "base/core/GHashMap.h"
#include "fonts/encodings/GFCMap.h"

// A CMap from codes to Unicode text. Values are big-endian UTF-16 held as
// codes. Ranges of one- and two-byte codes are expanded into the maps when
// they are added; ranges of longer codes are kept as ranges. Reverse lookups
// go through an index by value, built on the first one, and are cached per
// value; a lock guards both, as parsed CMaps are shared.
class GFCMapUnicodeImp : public GFCMapImp {
public:
    explicit GFCMapUnicodeImp(const GFCMapImp& plain);
    ~GFCMapUnicodeImp() override;

    bool Equals(const GFParsedStreamImp& other) const override;
    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;
    int32_t GetMapKind() const override;

    void AddBFChar(const GCharCode& code, const GCharCode& value);
    // False (nothing added) for an empty range or one of codes longer than
    // four bytes.
    bool AddBFRange(const GCharCodeRange& range, const GCharCode& first);

    bool GetUnicode(const GCharCode& code, GCharCode& value) const;
    // The codes of a value, sorted (shorter first, then bytewise); own and
    // the parents' codes merged.
    bool GetCodesForUnicode(const GCharCode& value, GArray<GCharCode>& codes);
    // The same answer found by scanning every entry, without the index or
    // the cache.
    bool ScanCodesForUnicode(const GCharCode& value, GArray<GCharCode>& codes) const;
    // The lowest code of a UTF-16 unit, else of its compatibility
    // substitutes.
    bool GetCodeForUnicode(uint16_t unit, GBuffer& bytes);

    bool BytesToUnicode(const GBuffer& bytes, GBuffer& out) const;
    bool CodesToUnicode(const GArray<GCharCode>& codes, GArray<GCharCode>& values) const;
    // Host-order UTF-16 text to code bytes.
    bool TextToBytes(const GBuffer& text, GBuffer& bytes);

private:
    // A code and its value, both of at most four bytes, as numbers.
    struct ReverseEntry {
        uint32_t value;
        uint32_t code;
        uint8_t valueLength;
        uint8_t codeLength;
    };

    bool OwnUnicode(const GCharCode& code, GCharCode& value) const;
    bool CodesForUnicodeLocked(const GCharCode& value, GArray<GCharCode>& codes);
    void BuildReverseIndex();
    void AppendRangeCodes(const GCharCode& value, GArray<GCharCode>& codes) const;

    GHashMap<uint8_t, GCharCode> singleByteMap;
    GHashMap<uint16_t, GCharCode> doubleByteMap;
    GHashMap<GCharCode, GCharCode> multiByteMap;
    GArray<GCharCodeRange> bfRanges;
    GArray<GCharCode> bfRangeStarts;
    GHashMap<GCharCode, GArray<GCharCode>> codesByUnicode;
    GHashMap<uint16_t, GBuffer> bytesByUnit;
    std::vector<ReverseEntry> reverseIndex;
    std::vector<std::pair<GCharCode, GCharCode>> reverseOther;
    bool reverseBuilt = false;
    std::mutex reverseLock;
};

// A handle on a Unicode CMap, or on none.
class GFCMapUnicode : public GFCMap {
public:
    GFCMapUnicode();
    // Each parses its source; 700041 for no CMap, 700042 for another kind.
    explicit GFCMapUnicode(const GPathName& path);
    explicit GFCMapUnicode(const GInStream& stream);
    explicit GFCMapUnicode(std::unique_ptr<GBuffer> bytes);
    explicit GFCMapUnicode(const GFParsedStream& other);
    GFCMapUnicode(const GFCMapUnicode& other);
    GFCMapUnicode& operator=(const GFCMapUnicode& other);
    ~GFCMapUnicode() override;

    void Assign(const GFParsedStream& other) override;
    static bool IsUnicodeCMap(const GFParsedStream& stream);
    static const GName& GetKindName();

    // The value as host-order UTF-16 units.
    bool Lookup(const GCharCode& code, GBuffer& out) const;
    bool ReverseLookup(uint16_t unit, GBuffer& out) const;

    GFCMapUnicodeImp& GetUnicodeImp() const;
};
