#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GCharCodeRange.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFParsedStream.h"

class GInStream;
class GPathName;
struct GSharedBufferHolder;

// What every CMap has: its identity (name, CIDSystemInfo, writing mode), its
// codespace, the parent named by usecmap, and a packed copy of the file it
// was read from. The CID and Unicode kinds derive from it; the parser makes a
// plain one first and turns it into one of those at the first mapping
// section.
//
// A CMap is filled once and then only read, by one thread at a time.
class GFCMapImp : public GFParsedStreamImp {
public:
    // Map kinds.
    static constexpr int32_t kPlain = 0;
    static constexpr int32_t kCID = 1;
    static constexpr int32_t kUnicode = 2;
    // How many parents a chain may have above a CMap.
    static constexpr int32_t kMaxParents = 8;

    // Reads the whole source (a clone, from its start) into a packed copy.
    explicit GFCMapImp(const GInStream& source);
    // An empty CMap of a name; "-V" at its end makes it vertical.
    GFCMapImp(const GString& name, int32_t cmapType);
    // The identity, codespace and parent of other; the source is shared.
    GFCMapImp(const GFCMapImp& other);
    ~GFCMapImp() override;
    GFCMapImp& operator=(const GFCMapImp&) = delete;

    bool Equals(const GFParsedStreamImp& other) const override;
    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;
    virtual int32_t GetMapKind() const;
    // Takes a reference on parent (or none). GFException 700041 when a
    // chain through this CMap would loop or have more than kMaxParents
    // parents above its lowest CMap.
    virtual void SetUseCMap(GRef<GFCMapImp> parent);

    void AddCodespaceRange(const GCharCodeRange& range);
    // Shortest match against the codespaces, own ranges from the last, then
    // the parents'. False when some position matches no range; the codes
    // before it stay in codes.
    bool SplitCodes(const GBuffer& bytes, GArray<GCharCode>& codes) const;
    // The length of the code at the start of bytes (left of them), or 0 when
    // none matches.
    int MatchCode(const uint8_t* bytes, int left) const;
    // Over this CMap and its parents.
    int32_t GetMaxCodeLength() const;
    bool IsInCodespace(const GCharCode& code) const;
    // A new stream over the file's bytes from the start; GFException 700040
    // when the CMap was made by name.
    void GetSource(std::unique_ptr<GInStream>& out) const;
    // Every code of every range, the top parent's first, each range in
    // increasing order, at most kMaxCodespaceCodes in all.
    void GetCodespaceCodes(GArray<GCharCode>& out) const;
    static constexpr int32_t kMaxCodespaceCodes = 1 << 20;

    // The packed bytes of the file (a seam for tests), or null.
    const GBuffer* GetPackedSource() const;

    const GFCMapImp* GetParent() const { return parent.Get(); }
    const GRef<GFCMapImp>& GetParentRef() const { return parent; }
    // The ranges of the top-most CMap of the chain.
    void GetTopCodespaceRanges(GArray<GCharCodeRange>& out) const;
    const GArray<GCharCodeRange>& GetOwnCodespaceRanges() const { return codespaceRanges; }

    // Fields the parser fills as it meets them.
    GBuffer useCMapName;
    GString name;
    int32_t cmapVersion = -1;
    int32_t cmapType = -1;
    int32_t wMode = 0;
    GBuffer registry;
    GBuffer ordering;
    int32_t supplement = -1;

protected:
    // The part of Equals that every kind shares.
    bool CommonEquals(const GFCMapImp& other) const;
    template <class T>
    static bool SameElements(const GArray<T>& a, const GArray<T>& b) {
        if (a.GetCount() != b.GetCount()) return false;
        for (int32_t i = 0; i < a.GetCount(); ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

private:
    GRef<GFCMapImp> parent;
    GArray<GCharCodeRange> codespaceRanges;
    // The same ranges of up to four bytes, flat, for splitting.
    struct Space {
        int length;
        uint8_t low[4];
        uint8_t high[4];
    };
    std::vector<Space> spaces;
    int32_t maxCodeLength = 0;
    // The longest chain of children below this CMap, as far as it is known.
    int32_t childDepth = 0;
    // The packed file; null for a CMap made by name.
    GRef<GSharedBufferHolder> source;
};

// A handle on a CMap of any kind, or on none.
class GFCMap : public GFParsedStream {
public:
    GFCMap();
    // Each parses its source; GFException 700041 when it is no CMap.
    explicit GFCMap(const GPathName& path);
    explicit GFCMap(const GInStream& stream);
    explicit GFCMap(std::unique_ptr<GBuffer> bytes);
    explicit GFCMap(const GFParsedStream& other);
    GFCMap(const GFCMap& other);
    GFCMap& operator=(const GFCMap& other);
    ~GFCMap() override;

    // 700041 when other holds something that is no CMap.
    void Assign(const GFParsedStream& other) override;
    static bool IsCMap(const GFParsedStream& stream);
    static const GName& GetKindName();

    // Each throws 700010 on an empty handle.
    void GetCMapName(GString& out) const;
    void GetRegistry(GBuffer& out) const;
    void GetOrdering(GBuffer& out) const;
    int32_t GetSupplement() const;
    int32_t GetWMode() const;
    bool GetUseCMapName(GBuffer& out) const;
    bool GetUseCMap(GFCMap& out) const;
    // 700044 when the two map to different kinds.
    void SetUseCMap(const GFCMap& parent);
    void GetCodeSpaceRanges(GArray<GCharCodeRange>& out) const;
    void GetSource(std::unique_ptr<GInStream>& out) const;

    // What the chain finder of the managers asks. A CMap the managers' cache
    // holds is shared by documents on other threads, which read its chain
    // as they look codes up: it is linked once, and a linked one is left.
    bool GetUsedCMapName(GBuffer& out) const { return GetUseCMapName(out); }
    void UseCMap(const GFCMap& parent);

    GFCMapImp& GetCMapImp() const;

protected:
    // Drops a parsed implementation that is not of kind and throws code.
    void CheckKind(const GName& kind, int32_t code);

private:
    // Links and depths of every chain are changed under this one lock: a
    // parent may be shared by the chains of documents on other threads.
    static std::mutex& ChainLock();
    void Link(const GFCMap& parent);
};
