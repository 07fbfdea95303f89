#include "fonts/encodings/GFCMap.h"

#include <algorithm>
#include <mutex>

#include "base/io/GEncoding.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

// The packed copy is made for every CMap loaded and read back rarely: the
// fastest level keeps loads quick.
constexpr int32_t kPackLevel = 1;

GBuffer ToASCII(const GString& text) {
    if (!text.GetEncodingRef()) return text.GetBuffer();
    return text.ToBuffer(GEncoding::GetASCII());
}

bool RangeContains(const GCharCodeRange& range, const uint8_t* bytes, int n) {
    return range.GetLength() == n && range.Compare(GCharCode(bytes, n)) == 0;
}

}  // namespace

GFCMapImp::GFCMapImp(const GInStream& source) {
    std::unique_ptr<GInStream> clone = source.Clone();
    if (!clone) throw GFException(GFMessage::kCMapFormatNotSupported);
    GFlateEncode packer(std::move(clone), kPackLevel);
    auto packed = std::make_unique<GBuffer>();
    GBuffer piece;
    while (packer.Read(piece, 65536) > 0) packed->Append(piece.GetData(), piece.GetLength());
    this->source = GRef<GSharedBufferHolder>(new GSharedBufferHolder(std::move(packed)));
}

GFCMapImp::GFCMapImp(const GString& n, int32_t type)
    : name(ToASCII(n)), cmapVersion(0), cmapType(type), supplement(0) {
    const GBuffer& text = name.GetBuffer();
    const int length = text.GetLength();
    wMode = length >= 2 && text.GetData()[length - 2] == '-' && text.GetData()[length - 1] == 'V' ? 1 : 0;
}

GFCMapImp::GFCMapImp(const GFCMapImp& other)
    : GFParsedStreamImp(),
      useCMapName(other.useCMapName),
      name(other.name),
      cmapVersion(other.cmapVersion),
      cmapType(other.cmapType),
      wMode(other.wMode),
      registry(other.registry),
      ordering(other.ordering),
      supplement(other.supplement),
      parent(other.parent),
      codespaceRanges(other.codespaceRanges),
      spaces(other.spaces),
      maxCodeLength(other.maxCodeLength),
      source(other.source) {}

GFCMapImp::~GFCMapImp() = default;

bool GFCMapImp::Equals(const GFParsedStreamImp& other) const { return GFParsedStreamImp::Equals(other); }

const GName& GFCMapImp::GetType() const { return GFStreamKind::CMap(); }

bool GFCMapImp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::CMap() || GFParsedStreamImp::IsKindOf(kind);
}

int32_t GFCMapImp::GetMapKind() const { return kPlain; }

void GFCMapImp::SetUseCMap(GRef<GFCMapImp> newParent) {
    int32_t depth = childDepth;
    for (const GFCMapImp* p = newParent.Get(); p; p = p->parent.Get()) {
        if (p == this || ++depth > kMaxParents) throw GFException(GFMessage::kCMapFormatNotSupported);
    }
    int32_t below = childDepth;
    for (GFCMapImp* p = newParent.Get(); p; p = p->parent.Get())
        p->childDepth = std::max(p->childDepth, ++below);
    parent = std::move(newParent);
}

void GFCMapImp::AddCodespaceRange(const GCharCodeRange& range) {
    codespaceRanges.Append(range);
    if (range.GetLength() > 0 && range.GetLength() <= 4) {
        Space space{range.GetLength(), {}, {}};
        const GCharCode low = range.GetLow();
        const GCharCode high = range.GetHigh();
        for (int b = 0; b < space.length; ++b) {
            space.low[b] = low.GetData()[b];
            space.high[b] = high.GetData()[b];
        }
        spaces.push_back(space);
    }
    if (range.GetLength() > maxCodeLength) maxCodeLength = range.GetLength();
}

int32_t GFCMapImp::GetMaxCodeLength() const {
    int32_t most = 0;
    for (const GFCMapImp* p = this; p; p = p->parent.Get())
        if (p->maxCodeLength > most) most = p->maxCodeLength;
    return most;
}

int GFCMapImp::MatchCode(const uint8_t* data, int left) const {
    const int longest = GetMaxCodeLength();
    for (int n = 1; n <= longest && n <= left; ++n) {
        for (const GFCMapImp* p = this; p; p = p->parent.Get()) {
            if (n > 4) {
                const GArray<GCharCodeRange>& ranges = p->codespaceRanges;
                for (int32_t i = ranges.GetCount(); i-- > 0;)
                    if (RangeContains(ranges[i], data, n)) return n;
                continue;
            }
            for (size_t i = p->spaces.size(); i-- > 0;) {
                const Space& space = p->spaces[i];
                if (space.length != n) continue;
                int b = 0;
                while (b < n && data[b] >= space.low[b] && data[b] <= space.high[b]) ++b;
                if (b == n) return n;
            }
        }
    }
    return 0;
}

bool GFCMapImp::SplitCodes(const GBuffer& bytes, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetData());
    const int total = bytes.GetLength();
    for (int at = 0; at < total;) {
        const int found = MatchCode(data + at, total - at);
        if (!found) return false;
        codes.Append(GCharCode(data + at, found));
        at += found;
    }
    return true;
}

bool GFCMapImp::IsInCodespace(const GCharCode& code) const {
    for (const GFCMapImp* p = this; p; p = p->parent.Get())
        for (const GCharCodeRange& range : p->codespaceRanges)
            if (range.GetLength() == code.GetLength() && range.Compare(code) == 0) return true;
    return false;
}

void GFCMapImp::GetSource(std::unique_ptr<GInStream>& out) const {
    if (!source) throw GFException(GFMessage::kCMapNotFound);
    out = std::make_unique<GFlateDecode>(std::make_unique<GMemoryInStream>(source));
}

const GBuffer* GFCMapImp::GetPackedSource() const { return source ? source->buffer.get() : nullptr; }

void GFCMapImp::GetCodespaceCodes(GArray<GCharCode>& out) const {
    GArray<const GFCMapImp*> chain;
    for (const GFCMapImp* p = this; p; p = p->parent.Get()) chain.Append(p);
    int32_t left = kMaxCodespaceCodes;
    for (int32_t k = chain.GetCount(); k-- > 0;) {
        for (const GCharCodeRange& range : chain[k]->codespaceRanges) {
            const int32_t count = range.GetCount();
            if (count <= 0) continue;
            const int n = range.GetLength();
            const GCharCode low = range.GetLow();
            const GCharCode high = range.GetHigh();
            GCharCode code = low;
            for (int32_t i = 0; i < count; ++i) {
                if (left-- <= 0) return;
                out.Append(code);
                // Odometer step within the range's bytes.
                uint8_t next[GCharCode::kMaxLength];
                for (int b = 0; b < n; ++b) next[b] = code.GetData()[b];
                for (int b = n - 1; b >= 0; --b) {
                    if (next[b] < high.GetData()[b]) {
                        ++next[b];
                        break;
                    }
                    next[b] = low.GetData()[b];
                }
                code.Assign(next, n);
            }
        }
    }
}

void GFCMapImp::GetTopCodespaceRanges(GArray<GCharCodeRange>& out) const {
    const GFCMapImp* top = this;
    while (top->parent) top = top->parent.Get();
    out = top->codespaceRanges;
}

bool GFCMapImp::CommonEquals(const GFCMapImp& other) const {
    if (!SameElements(codespaceRanges, other.codespaceRanges)) return false;
    if (!(useCMapName == other.useCMapName) || !(name.GetBuffer() == other.name.GetBuffer()) ||
        cmapType != other.cmapType || wMode != other.wMode || !(registry == other.registry) ||
        !(ordering == other.ordering) || supplement != other.supplement)
        return false;
    if (!parent || !other.parent) return !parent && !other.parent;
    return parent->Equals(*other.parent);
}

// ---------------------------------------------------------------------------

GFCMap::GFCMap() = default;

GFCMap::GFCMap(const GPathName& path) : GFParsedStream(path) {
    CheckKind(GetKindName(), GFMessage::kCMapFormatNotSupported);
}

GFCMap::GFCMap(const GInStream& stream) : GFParsedStream(stream) {
    CheckKind(GetKindName(), GFMessage::kCMapFormatNotSupported);
}

GFCMap::GFCMap(std::unique_ptr<GBuffer> bytes) : GFParsedStream(std::move(bytes)) {
    CheckKind(GetKindName(), GFMessage::kCMapFormatNotSupported);
}

GFCMap::GFCMap(const GFParsedStream& other) { GFCMap::Assign(other); }

GFCMap::GFCMap(const GFCMap& other) = default;

GFCMap& GFCMap::operator=(const GFCMap& other) {
    Assign(other);
    return *this;
}

GFCMap::~GFCMap() = default;

void GFCMap::CheckKind(const GName& kind, int32_t code) {
    if (!IsEmpty() && !GetImplementation()->IsKindOf(kind)) {
        SetImplementation(nullptr);
        throw GFException(code);
    }
}

void GFCMap::Assign(const GFParsedStream& other) {
    if (!IsCMap(other)) throw GFException(GFMessage::kCMapFormatNotSupported);
    GFParsedStream::Assign(other);
}

bool GFCMap::IsCMap(const GFParsedStream& stream) {
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GetKindName());
}

const GName& GFCMap::GetKindName() { return GFStreamKind::CMap(); }

GFCMapImp& GFCMap::GetCMapImp() const {
    GFParsedStreamImp& imp = CheckedImp();
    if (!imp.IsKindOf(GFCMap::GetKindName())) throw GFException(GFMessage::kCMapFormatNotSupported);
    return static_cast<GFCMapImp&>(imp);
}

void GFCMap::GetCMapName(GString& out) const { out = GString(ToASCII(GetCMapImp().name)); }

void GFCMap::GetRegistry(GBuffer& out) const { out = GetCMapImp().registry; }

void GFCMap::GetOrdering(GBuffer& out) const { out = GetCMapImp().ordering; }

int32_t GFCMap::GetSupplement() const { return GetCMapImp().supplement; }

int32_t GFCMap::GetWMode() const { return GetCMapImp().wMode; }

bool GFCMap::GetUseCMapName(GBuffer& out) const {
    const GFCMapImp& imp = GetCMapImp();
    if (imp.useCMapName.GetLength() == 0) return false;
    out = imp.useCMapName;
    return true;
}

bool GFCMap::GetUseCMap(GFCMap& out) const {
    const GFCMapImp& imp = GetCMapImp();
    if (!imp.GetParent()) return false;
    out.SetImplementation(GRef<GFParsedStreamImp>(imp.GetParentRef()));
    return true;
}

void GFCMap::SetUseCMap(const GFCMap& parent) {
    std::lock_guard<std::mutex> hold(ChainLock());
    Link(parent);
}

void GFCMap::UseCMap(const GFCMap& parent) {
    std::lock_guard<std::mutex> hold(ChainLock());
    if (!GetCMapImp().GetParent()) Link(parent);
}

std::mutex& GFCMap::ChainLock() {
    static std::mutex lock;
    return lock;
}

void GFCMap::Link(const GFCMap& parent) {
    GFCMapImp& child = GetCMapImp();
    GFCMapImp& base = parent.GetCMapImp();
    if (child.GetMapKind() != base.GetMapKind()) throw GFException(GFMessage::kCMapBaseMismatch);
    child.SetUseCMap(GRef<GFCMapImp>(&base));
}

void GFCMap::GetCodeSpaceRanges(GArray<GCharCodeRange>& out) const {
    GetCMapImp().GetTopCodespaceRanges(out);
}

void GFCMap::GetSource(std::unique_ptr<GInStream>& out) const { GetCMapImp().GetSource(out); }
