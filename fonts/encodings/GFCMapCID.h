#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fonts/encodings/GFCMap.h"

class GFCMapCID;

// A CMap from codes to CIDs. One- and two-byte codes sit in direct tables;
// longer codes in a sorted list and in ranges kept as ranges, never expanded
// code by code. The reverse table covers the CIDs 0 to 65535.
class GFCMapCIDImp : public GFCMapImp {
public:
    // How many codes one range gives to an enumeration, and all of them.
    static constexpr int32_t kMaxCodesPerRange = 65536;
    static constexpr int32_t kMaxEnumerated = 1 << 20;
    static constexpr int32_t kReverseCIDs = 65536;

    // The parser's conversion of a plain CMap.
    explicit GFCMapCIDImp(const GFCMapImp& plain);
    // An empty CMap of a name, type 1.
    explicit GFCMapCIDImp(const GString& name);
    ~GFCMapCIDImp() override;

    bool Equals(const GFParsedStreamImp& other) const override;
    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;
    int32_t GetMapKind() const override;
    void SetUseCMap(GRef<GFCMapImp> parent) override;

    // False (nothing changes) for an empty range, one whose low byte is
    // above its high byte at some position, or a negative CID.
    bool AddCIDRange(const GCharCodeRange& range, int32_t cid);
    bool AddCIDChar(const GCharCode& code, int32_t cid);
    bool AddNotDefRange(const GCharCodeRange& range, int32_t cid);
    bool AddNotDefChar(const GCharCode& code, int32_t cid);

    bool GetCID(const GCharCode& code, int32_t& cid) const;
    bool GetCode(int32_t cid, GCharCode& code) const;
    void GetCodes(int32_t cid, GArray<GCharCode>& codes) const;
    bool CodesToCIDs(const GArray<GCharCode>& codes, GArray<int32_t>& cids) const;
    bool BytesToCIDs(const GBuffer& bytes, GArray<int32_t>& cids) const;
    bool CIDsToCodes(const GArray<int32_t>& cids, GArray<GCharCode>& codes) const;
    bool CIDsToBytes(const GArray<int32_t>& cids, GBuffer& bytes) const;
    bool IsNotDef(const GCharCode& code) const;

    int32_t GetLowestCID() const { return lowestCID; }
    int32_t GetHighestCID() const { return highestCID; }
    bool IsUnicodeBased() const { return unicodeBased; }

    // What the walkers read.
    const std::vector<int32_t>& GetSingleByteCIDs() const { return singleByteCIDs; }
    const std::vector<int32_t>& GetDoubleByteCIDs() const { return doubleByteCIDs; }
    const GArray<GCharCode>& GetCharCodes() const { return charCodes; }
    const GArray<int32_t>& GetCharCIDs() const { return charCIDs; }
    const GArray<GCharCodeRange>& GetCIDRanges() const { return cidRanges; }
    const GArray<int32_t>& GetRangeStartCIDs() const { return rangeStartCIDs; }
    const GArray<GCharCode>& GetNotDefCodes() const { return notDefCodes; }
    const GArray<int32_t>& GetNotDefCIDs() const { return notDefCIDs; }
    const GArray<GCharCodeRange>& GetNotDefRanges() const { return notDefRanges; }
    const GArray<int32_t>& GetNotDefRangeCIDs() const { return notDefRangeCIDs; }

    // A test seam: how many codes the reverse table holds.
    int32_t CountReverseEntries() const;

private:
    void Init();
    void Widen(int32_t low, int64_t high);
    void SetReverse(int32_t cid, const GCharCode& code);
    bool OwnCID(const GCharCode& code, int32_t& cid) const;
    // This CMap's own code of a CID, or the empty code.
    GCharCode OwnCode(int32_t cid) const;

    std::vector<int32_t> singleByteCIDs;
    std::vector<int32_t> doubleByteCIDs;
    GArray<GCharCode> charCodes;
    GArray<int32_t> charCIDs;
    GArray<GCharCodeRange> cidRanges;
    GArray<int32_t> rangeStartCIDs;
    // The reverse table, with the order of the definition that wrote each
    // entry; long ranges answer their CIDs from rangeOrders without entries.
    std::vector<GCharCode> codeForCID;
    std::vector<int32_t> codeOrders;
    GArray<int32_t> rangeOrders;
    int32_t definitions = 0;
    int32_t ownLowestCID = 2147483647;
    int32_t ownHighestCID = -1;
    int32_t lowestCID = 2147483647;
    int32_t highestCID = -1;
    GArray<GCharCodeRange> notDefRanges;
    GArray<int32_t> notDefRangeCIDs;
    GArray<GCharCode> notDefCodes;
    GArray<int32_t> notDefCIDs;
    bool unicodeBased = false;
};

// Every mapping of a CMap, read from the last pair down.
class GFCMapCIDMappingList {
public:
    bool Next();
    const GCharCode& GetCode() const { return code; }
    int32_t GetCID() const { return cid; }
    int32_t GetCount() const { return static_cast<int32_t>(pairs.size()); }

    std::vector<std::pair<GCharCode, int32_t>> pairs;

private:
    GCharCode code;
    int32_t cid = -1;
};

// A handle on a CID CMap, or on none.
class GFCMapCID : public GFCMap {
public:
    // Mapping modes of GetMappings.
    static constexpr int32_t kCIDMappings = 0;
    static constexpr int32_t kAllMappings = 1;
    static constexpr int32_t kNotDefMappings = 2;

    GFCMapCID();
    // Each parses its source; 700041 for no CMap, 700043 for another kind.
    explicit GFCMapCID(const GPathName& path);
    explicit GFCMapCID(const GInStream& stream);
    explicit GFCMapCID(std::unique_ptr<GBuffer> bytes);
    explicit GFCMapCID(const GFParsedStream& other);
    // An empty CID CMap of the name.
    explicit GFCMapCID(const GString& name);
    GFCMapCID(const GFCMapCID& other);
    GFCMapCID& operator=(const GFCMapCID& other);
    ~GFCMapCID() override;

    void Assign(const GFParsedStream& other) override;
    static bool IsCIDCMap(const GFParsedStream& stream);
    static const GName& GetKindName();

    bool SplitCodes(const GBuffer& bytes, GArray<GCharCode>& codes) const;
    bool GetCIDs(const GBuffer& bytes, GArray<int32_t>& cids) const;
    bool GetCID(const GCharCode& code, int32_t& cid) const;
    bool GetCode(int32_t cid, GCharCode& code) const;
    void GetCodes(int32_t cid, GArray<GCharCode>& codes) const;
    int32_t GetLowestCID() const;
    int32_t GetHighestCID() const;
    bool IsNotDef(const GCharCode& code) const;
    bool IsUnicodeBased() const;
    // At most kMaxEnumerated pairs, kMaxCodesPerRange of each range; own
    // pairs win over the parents'.
    static void GetMappings(GFCMapCIDMappingList& list, const GFCMapCID& cmap, int32_t mode, bool sort);

    GFCMapCIDImp& GetCIDImp() const;
};

// The walkers over the tables of one CID CMap; each keeps the CMap alive.
class GFCMapCIDIteratorInterface {
public:
    GFCMapCIDIteratorInterface() = default;
    GFCMapCIDIteratorInterface(const GFCMapCIDIteratorInterface&) = delete;
    GFCMapCIDIteratorInterface& operator=(const GFCMapCIDIteratorInterface&) = delete;
    virtual ~GFCMapCIDIteratorInterface();
    virtual bool Next() = 0;
    virtual GCharCode GetCode() const = 0;
    virtual int32_t GetCID() const = 0;
};

// One of the two direct tables (one or two bytes).
class GFCMapCIDTableIterator : public GFCMapCIDIteratorInterface {
public:
    GFCMapCIDTableIterator(const GFCMapCID& cmap, int bytes);
    bool Next() override;
    GCharCode GetCode() const override;
    int32_t GetCID() const override;

private:
    GFCMapCID cmap;
    const std::vector<int32_t>& table;
    int bytes;
    int32_t index = -1;
};

class GFCMapCIDSingleIterator : public GFCMapCIDTableIterator {
public:
    explicit GFCMapCIDSingleIterator(const GFCMapCID& cmap) : GFCMapCIDTableIterator(cmap, 1) {}
};

class GFCMapCIDDoubleIterator : public GFCMapCIDTableIterator {
public:
    explicit GFCMapCIDDoubleIterator(const GFCMapCID& cmap) : GFCMapCIDTableIterator(cmap, 2) {}
};

// A sorted code list with its CIDs; starts on the first entry.
class GFCMapCIDListIterator : public GFCMapCIDIteratorInterface {
public:
    GFCMapCIDListIterator(const GFCMapCID& cmap, bool notDef);
    bool Next() override;
    GCharCode GetCode() const override;
    int32_t GetCID() const override;

private:
    GFCMapCID cmap;
    const GArray<GCharCode>& codes;
    const GArray<int32_t>& cids;
    int32_t index = 0;
};

class GFCMapCIDCharIterator : public GFCMapCIDListIterator {
public:
    explicit GFCMapCIDCharIterator(const GFCMapCID& cmap) : GFCMapCIDListIterator(cmap, false) {}
};

class GFCMapCIDNotDefCharIterator : public GFCMapCIDListIterator {
public:
    explicit GFCMapCIDNotDefCharIterator(const GFCMapCID& cmap) : GFCMapCIDListIterator(cmap, true) {}
};

// The codes of ranges, at most kMaxCodesPerRange of each and kMaxEnumerated
// in all; a cidrange counts its CIDs up, a notdef range gives its one CID.
class GFCMapCIDRangeWalker : public GFCMapCIDIteratorInterface {
public:
    GFCMapCIDRangeWalker(const GFCMapCID& cmap, bool notDef);
    bool Next() override;
    GCharCode GetCode() const override { return code; }
    int32_t GetCID() const override;

private:
    GFCMapCID cmap;
    const GArray<GCharCodeRange>& ranges;
    const GArray<int32_t>& cids;
    bool notDef;
    int32_t range = 0;
    int32_t offset = -1;
    int32_t walked = 0;
    GCharCode code;
};

class GFCMapCIDRangeIterator : public GFCMapCIDRangeWalker {
public:
    explicit GFCMapCIDRangeIterator(const GFCMapCID& cmap) : GFCMapCIDRangeWalker(cmap, false) {}
};

class GFCMapCIDNotDefRangeIterator : public GFCMapCIDRangeWalker {
public:
    explicit GFCMapCIDNotDefRangeIterator(const GFCMapCID& cmap) : GFCMapCIDRangeWalker(cmap, true) {}
};
