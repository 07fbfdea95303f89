#include "fonts/encodings/GFEncodingComposite.h"

#include <cstring>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GUnicodeEncoding.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFMessages.h"

namespace {

const char kFallbackName[] = "OrvFB-Empty-H";
const char kFallbackRegistry[] = "Orvanta";
const char kFallbackOrdering[] = "EmptyFallback";

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

uint16_t UnitAt(const GBuffer& units, int index) {
    uint16_t u;
    std::memcpy(&u, units.GetData() + 2 * index, 2);
    return u;
}

bool IsKind(const GFFont& font, const GName& kind) { return GFStreamKind::Includes(kind, font.GetType()); }
bool IsTrueType(const GFFont& font) { return IsKind(font, GFStreamKind::FontTrueType()); }
bool IsCFF(const GFFont& font) { return IsKind(font, GFStreamKind::FontCFF()); }
bool IsType1(const GFFont& font) { return IsKind(font, GFStreamKind::FontType1()); }

const GUnicodeEncoding* Unicode() { return dynamic_cast<const GUnicodeEncoding*>(GEncoding::GetUnicode()); }

GFCMapCID FallbackCMap() {
    GFCMapCID cmap{GString(kFallbackName)};
    GFCMapImp& imp = cmap.GetCMapImp();
    imp.registry = kFallbackRegistry;
    imp.ordering = kFallbackOrdering;
    imp.supplement = 0;
    return cmap;
}

// The code point of a text of one character in host-order UTF-16.
bool SingleCodePoint(const GBuffer& units, uint32_t& codePoint) {
    const int n = units.GetLength() / 2;
    if (units.GetLength() % 2 != 0 || n < 1 || n > 2) return false;
    const uint16_t first = UnitAt(units, 0);
    if (n == 1) {
        if (first >= 0xD800 && first <= 0xDFFF) return false;
        codePoint = first;
        return true;
    }
    const uint16_t second = UnitAt(units, 1);
    if (first < 0xD800 || first > 0xDBFF || second < 0xDC00 || second > 0xDFFF) return false;
    codePoint = 0x10000 + ((first - 0xD800u) << 10) + (second - 0xDC00u);
    return true;
}

// The vertical forms of a TrueType font, or null.
const GHashMap<int32_t, int32_t>* VerticalForms(const GFFont& font) {
    const auto* trueType = dynamic_cast<const GFFontTrueTypeImp*>(font.GetImplementation());
    if (!trueType || !trueType->HasSubstitutions(1)) return nullptr;
    return &trueType->GetSubstitutionMap(1);
}

int32_t Substitute(const GHashMap<int32_t, int32_t>* forms, int32_t gid) {
    int32_t substitute = 0;
    if (forms && forms->Find(gid, substitute)) return substitute;
    return gid;
}

}  // namespace

GFEncodingComposite::CIDGIDProcessor::~CIDGIDProcessor() = default;

void GFEncodingComposite::CIDToGIDCreator::Process(int32_t cid, int32_t gid) {
    bytes[2 * cid] = static_cast<uint8_t>(gid >> 8);
    bytes[2 * cid + 1] = static_cast<uint8_t>(gid);
}

GFEncodingComposite::GFEncodingComposite()
    : cmap(FallbackCMap()), registry(kFallbackRegistry), ordering(kFallbackOrdering) {}

GFEncodingComposite::GFEncodingComposite(const GFEncodingComposite& other)
    : GFEncoding(other),
      cmap(other.cmap),
      registry(other.registry),
      ordering(other.ordering),
      supplement(other.supplement),
      cidToGIDMap(other.cidToGIDMap ? std::make_unique<GFCIDToGIDMap>(*other.cidToGIDMap) : nullptr),
      cidToUnicodeMap(other.cidToUnicodeMap),
      unicodeToCIDMap(other.unicodeToCIDMap) {}

GFEncodingComposite& GFEncodingComposite::operator=(const GFEncodingComposite& other) {
    if (this == &other) return *this;
    GFEncoding::operator=(other);
    cmap = other.cmap;
    registry = other.registry;
    ordering = other.ordering;
    supplement = other.supplement;
    cidToGIDMap = other.cidToGIDMap ? std::make_unique<GFCIDToGIDMap>(*other.cidToGIDMap) : nullptr;
    cidToUnicodeMap = other.cidToUnicodeMap;
    unicodeToCIDMap = other.unicodeToCIDMap;
    return *this;
}

GFEncodingComposite::~GFEncodingComposite() = default;

const GBuffer& GFEncodingComposite::GetClassName() {
    static const GBuffer name("GFEncodingComposite");
    return name;
}

bool GFEncodingComposite::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    return cmap.SplitCodes(text, codes);
}

const GBuffer& GFEncodingComposite::GetName() const { return GetClassName(); }

bool GFEncodingComposite::IsNamed(const GBuffer& name) const {
    return name == GetClassName() || GFEncoding::IsNamed(name);
}

int32_t GFEncodingComposite::TextLength(const void* text) const {
    if (!cmap.IsEmpty() && IsUnicodeBased() && GetUnicode()) return GetUnicode()->TextLength(text);
    return GFEncoding::TextLength(text);
}

GRef<GFEncoding> GFEncodingComposite::Clone() const {
    return GRef<GFEncoding>(new GFEncodingComposite(*this));
}

void GFEncodingComposite::Reset() {
    GFEncoding::Reset();
    cmap = GFCMapCID();
    cidToUnicodeMap = GFCMapUnicode();
    unicodeToCIDMap = GFCMapCID();
    registry = GBuffer();
    ordering = GBuffer();
    supplement = -1;
    cidToGIDMap.reset();
}

bool GFEncodingComposite::IsUnicodeBased() const { return cmap.IsUnicodeBased(); }

bool GFEncodingComposite::IsAdobeIdentity() const {
    return registry == GBuffer("Adobe") && ordering == GBuffer("Identity");
}

int32_t GFEncodingComposite::VerticalForm(int32_t gid) const {
    if (GetWritingMode() != 1 || !HasFont()) return gid;
    return Substitute(VerticalForms(GetFont()), gid);
}

bool GFEncodingComposite::GlyphOfText(const GBuffer& unicode, int32_t& gid) const {
    uint32_t codePoint = 0;
    int32_t found = -1;
    if (!HasFont() || !SingleCodePoint(unicode, codePoint) ||
        !GetFont().GetGlyphIndexFromUnicode(codePoint, 0, found) || found <= 0)
        return false;
    gid = found;
    return true;
}

bool GFEncodingComposite::CodeToGID(const GCharCode& code, int32_t& gid) const {
    int32_t cid = -1;
    return GetCIDForCode(code, cid) && GetGlyphIndexForCID(cid, gid);
}

bool GFEncodingComposite::CIDOfGlyph(int32_t gid, int32_t& cid) const {
    if (!HasFont()) return false;
    if (cidToGIDMap) return cidToGIDMap->GetCID(gid, cid);
    const GFFont& font = GetFont();
    if (IsCFF(font) || IsType1(font)) {
        cid = gid;
        return true;
    }
    if (!IsTrueType(font)) return false;
    uint32_t value = 0;
    if (!font.GetGlyphUnicodes(gid, 0, value) || value > 0xFFFF) return false;
    GBuffer bytes;
    if (!UnicodeToBytes(static_cast<uint16_t>(value), bytes)) return false;
    GArray<int32_t> cids;
    if (!cmap.GetCIDs(bytes, cids) || cids.GetCount() != 1) return false;
    cid = cids[0];
    return true;
}

bool GFEncodingComposite::GIDToCode(int32_t gid, GCharCode& code) const {
    int32_t cid = -1;
    GCharCode found;
    int32_t back = -1;
    if (!CIDOfGlyph(gid, cid) || !cmap.GetCode(cid, found) || !CodeToGID(found, back) || back != gid)
        return false;
    code = found;
    return true;
}

int32_t GFEncodingComposite::GetCodeStatus(const GCharCode& code) const {
    if (!HasFont()) return kCodeUndecided;
    int32_t gid = -1;
    return CodeToGID(code, gid) ? kCodeShowsGlyph : kCodeShowsNoGlyph;
}

void GFEncodingComposite::GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const {
    ranges.SetSize(0);
    cmap.GetCodeSpaceRanges(ranges);
}

int32_t GFEncodingComposite::GetWritingMode() const {
    return !cmap.IsEmpty() && cmap.GetWMode() != 0 ? 1 : 0;
}

bool GFEncodingComposite::CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const {
    int32_t cid = -1;
    if (!cmap.GetCID(code, cid)) return false;
    if (IsUnicodeBased()) {
        code.GetHostBytes(unicode);
        return true;
    }
    if (!cidToUnicodeMap.IsEmpty() && cid >= 0 && cid <= 0xFFFF &&
        cidToUnicodeMap.Lookup(GCharCode(static_cast<uint16_t>(cid)), unicode))
        return true;
    int32_t gid = -1;
    uint32_t value = 0;
    if (!GetGlyphIndexForCID(cid, gid) || !GetFont().GetGlyphUnicodes(gid, 0, value)) return false;
    GCharCode units;
    if (!units.SetUnicode(value)) return false;
    units.GetHostBytes(unicode);
    return true;
}

bool GFEncodingComposite::UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const {
    Clear(bytes);
    const GCharCode value(unit);
    int32_t cid = -1;
    GCharCode code;
    if (IsUnicodeBased() && cmap.GetCID(value, cid)) {
        bytes += value;
        return true;
    }
    if (!unicodeToCIDMap.IsEmpty() && unicodeToCIDMap.GetCID(value, cid) && cmap.GetCode(cid, code)) {
        bytes += code;
        return true;
    }
    if (!HasFont()) return false;
    const GFFont& font = GetFont();
    int32_t gid = -1;
    if (!font.GetGlyphIndexFromUnicode(unit, 0, gid) || gid <= 0) return false;
    if (IsTrueType(font)) gid = VerticalForm(gid);
    if (cidToGIDMap) {
        if (!cidToGIDMap->GetCID(gid, cid)) return false;
    } else if (!IsTrueType(font) || IsAdobeIdentity()) {
        cid = gid;
    } else {
        uint32_t glyphValue = 0;
        if (unicodeToCIDMap.IsEmpty() || !font.GetGlyphUnicodes(gid, 0, glyphValue) || glyphValue > 0xFFFF ||
            !unicodeToCIDMap.GetCID(GCharCode(static_cast<uint16_t>(glyphValue)), cid))
            return false;
    }
    if (!cmap.GetCode(cid, code)) return false;
    bytes += code;
    return true;
}

bool GFEncodingComposite::CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const {
    Clear(name);
    GBuffer value;
    const GUnicodeEncoding* unicode = Unicode();
    if (!unicode || !CodeToUnicode(code, value) || value.GetLength() != 2) return false;
    GArray<GBuffer> names;
    unicode->GetGlyphNames(GCharCode(UnitAt(value, 0)), names);
    if (HasFont()) {
        for (const GBuffer& candidate : names) {
            if (candidate.GetLength() > 0 && GetFont().HasGlyphName(candidate)) {
                name = candidate;
                return true;
            }
        }
    }
    if (names.GetCount() == 0 || names[0].GetLength() == 0) return false;
    name = names[0];
    return true;
}

void GFEncodingComposite::GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const {
    code.Clear();
    const GEncoding* unicode = GetUnicode();
    if (!unicode) return;
    GCharCode value;
    unicode->GetCharCode(name, value);
    if (value.GetLength() != 2) return;
    GBuffer bytes;
    if (!UnicodeToBytes(value.GetUInt16(), bytes)) return;
    GArray<GCharCode> codes;
    if (SplitCharCodes(bytes, codes) && codes.GetCount() == 1) code = codes[0];
}

int32_t GFEncodingComposite::ConvertFromSameKind(const GBuffer& text, const GFEncoding& source,
                                                 GBuffer& out) const {
    Clear(out);
    const auto* other = dynamic_cast<const GFEncodingComposite*>(&source);
    if (!other || IsAdobeIdentity() || registry != other->registry || ordering != other->ordering)
        return ConvertGeneral(text, source, out);
    if (cmap == other->cmap) {
        out = GBuffer(text.GetData(), text.GetLength());
        return kConverted;
    }
    GArray<GCharCode> codes;
    if (!other->SplitCharCodes(text, codes)) return kFailed;
    int32_t status = kConverted;
    GCharCode target;
    GBuffer piece;
    GBuffer converted;
    for (const GCharCode& code : codes) {
        int32_t cid = -1;
        if (other->cmap.GetCID(code, cid) && cmap.GetCode(cid, target)) {
            out += target;
            continue;
        }
        Clear(piece);
        other->AppendCodeBytes(code, piece);
        const int32_t result = ConvertGeneral(piece, source, converted);
        if (result != kConverted && result != kReplaced) {
            Clear(out);
            return kFailed;
        }
        if (result == kReplaced) status = kReplaced;
        out += converted;
    }
    return status;
}

bool GFEncodingComposite::GetDefaultCode(GCharCode& code) const {
    const GCharCode question(static_cast<uint16_t>(0x003F));
    if (!cmap.IsEmpty() && IsUnicodeBased()) {
        code = question;
        return true;
    }
    int32_t cid = -1;
    GCharCode found;
    if (!unicodeToCIDMap.IsEmpty() && !cmap.IsEmpty() && unicodeToCIDMap.GetCID(question, cid) &&
        cmap.GetCode(cid, found)) {
        code = found;
        return true;
    }
    GFCMapUnicode map;
    GBuffer bytes;
    if (UseUnicodeMap() && GetUnicodeMap(map) && map.ReverseLookup(0x003F, bytes) &&
        BytesToCode(bytes, found)) {
        code = found;
        return true;
    }
    code = GCharCode(static_cast<uint16_t>(0x0000));
    return true;
}

void GFEncodingComposite::AdjustCodeBytes(GBuffer& bytes) const {
    if (!cidToGIDMap || GetWritingMode() != 1 || !HasFont() || !IsTrueType(GetFont())) return;
    const GHashMap<int32_t, int32_t>* forms = VerticalForms(GetFont());
    if (!forms) return;
    GArray<GCharCode> codes;
    if (!SplitCharCodes(bytes, codes)) return;
    bool changed = false;
    for (GCharCode& code : codes) {
        int32_t gid = -1;
        GCharCode replacement;
        if (!CodeToGID(code, gid)) continue;
        const int32_t vertical = Substitute(forms, gid);
        if (vertical != gid && GIDToCode(vertical, replacement)) {
            code = replacement;
            changed = true;
        }
    }
    if (!changed) return;
    Clear(bytes);
    CodesToBytes(codes, bytes);
}

bool GFEncodingComposite::FindGlyphForCID(int32_t cid, GFGlyph& glyph) const {
    if (!HasFont()) return false;
    int32_t gid = -1;
    if (!GetGlyphIndexForCID(cid, gid)) gid = 0;
    glyph = GetFont().GetGlyph(gid);
    return glyph.IsLoaded();
}

GFGlyph GFEncodingComposite::GetGlyphForCID(int32_t cid) const {
    GFGlyph glyph;
    if (!FindGlyphForCID(cid, glyph)) throw GFException(GFMessage::kGlyphNotFound);
    return glyph;
}

bool GFEncodingComposite::GetCIDForCode(const GCharCode& code, int32_t& cid) const {
    return cmap.GetCID(code, cid);
}

bool GFEncodingComposite::GetCodeForCID(int32_t cid, GCharCode& code) const {
    return cmap.GetCode(cid, code);
}

bool GFEncodingComposite::GetUnicodeForCID(int32_t cid, GBuffer& unicode) const {
    GCharCode code;
    if (!GetCodeForCID(cid, code)) {
        Clear(unicode);
        unicode.AppendUInt16(GetReplacementUnit());
        return false;
    }
    return CodeToUnicode(code, unicode);
}

bool GFEncodingComposite::GetGlyphIndexForCID(int32_t cid, int32_t& gid) const {
    if (!HasFont()) return false;
    const GFFont& font = GetFont();
    int32_t found = -1;
    if (cidToGIDMap) {
        if (!cidToGIDMap->GetGID(cid, found)) return false;
    } else if (IsCFF(font)) {
        found = cid;
    } else if (IsTrueType(font) && !IsAdobeIdentity()) {
        if (IsUnicodeBased()) {
            GArray<GCharCode> codes;
            cmap.GetCodes(cid, codes);
            for (const GCharCode& code : codes) {
                int32_t glyph = -1;
                if (code.GetLength() == 2 || code.GetLength() == 4) {
                    const uint32_t value = code.ToUnicode();
                    if (font.GetGlyphIndexFromUnicode(value, 0, glyph) && glyph > 0) {
                        found = glyph;
                        break;
                    }
                }
            }
            if (found < 0) return false;
        } else {
            GBuffer unicode;
            if (cidToUnicodeMap.IsEmpty() || cid < 0 || cid > 0xFFFF ||
                !cidToUnicodeMap.Lookup(GCharCode(static_cast<uint16_t>(cid)), unicode) ||
                !GlyphOfText(unicode, found))
                return false;
        }
        found = VerticalForm(found);
    } else if (IsTrueType(font)) {
        found = cid;
        GCharCode code;
        GFCMapUnicode map;
        GBuffer unicode;
        int32_t glyph = -1;
        if (UseUnicodeMap() && GetUnicodeMap(map) && cmap.GetCode(cid, code) && map.Lookup(code, unicode) &&
            GlyphOfText(unicode, glyph))
            found = VerticalForm(glyph);
    } else if (IsType1(font)) {
        found = cid;
    } else {
        return false;
    }
    if (found < 0 || found >= font.GetGlyphCount()) return false;
    gid = found;
    // A TrueType font answers from its tables: building the outline only to
    // learn that it loads costs most of a large subset.
    return font.HasGlyph(found);
}

void GFEncodingComposite::GetCIDSystemInfo(GBuffer& outRegistry, GBuffer& outOrdering, int64_t& outSupplement,
                                           GFCMapUnicode& cidToUnicode, GFCMapCID& unicodeToCID) const {
    outRegistry = registry;
    outOrdering = ordering;
    outSupplement = supplement;
    cidToUnicode = cidToUnicodeMap;
    unicodeToCID = unicodeToCIDMap;
}

void GFEncodingComposite::SetCIDSystemInfo(const GBuffer& newRegistry, const GBuffer& newOrdering,
                                           int64_t newSupplement) {
    registry = newRegistry;
    ordering = newOrdering;
    supplement = newSupplement;
    cidToUnicodeMap = GFCMapUnicode();
    unicodeToCIDMap = GFCMapCID();
}

void GFEncodingComposite::SetCIDSystemInfo(const GFCMapUnicode& cidToUnicode, const GFCMapCID& unicodeToCID,
                                           const GBuffer& newRegistry, const GBuffer& newOrdering,
                                           int64_t newSupplement) {
    registry = newRegistry;
    ordering = newOrdering;
    supplement = newSupplement;
    cidToUnicodeMap = cidToUnicode;
    unicodeToCIDMap = unicodeToCID;
}

void GFEncodingComposite::SetOrderingCMaps(const GFCMapUnicode& cidToUnicode, const GFCMapCID& unicodeToCID) {
    const GFCMap* first = !cidToUnicode.IsEmpty()   ? static_cast<const GFCMap*>(&cidToUnicode)
                          : !unicodeToCID.IsEmpty() ? static_cast<const GFCMap*>(&unicodeToCID)
                                                    : nullptr;
    if (!first) return;
    GBuffer newRegistry, newOrdering;
    first->GetRegistry(newRegistry);
    first->GetOrdering(newOrdering);
    if (newRegistry.GetLength() == 0 || newOrdering.GetLength() == 0) return;
    SetCIDSystemInfo(cidToUnicode, unicodeToCID, newRegistry, newOrdering, first->GetSupplement());
}

void GFEncodingComposite::SetCMap(const GFCMapCID& newCMap) {
    cmap = newCMap;
    ResetUnicodeMapDecision();
}

bool GFEncodingComposite::IsEmptyFallback() const {
    return registry == GBuffer(kFallbackRegistry) && ordering == GBuffer(kFallbackOrdering) &&
           supplement == 0;
}

bool GFEncodingComposite::UsesEmptyFallbackCMap() const {
    if (cmap.IsEmpty()) return false;
    GString name;
    cmap.GetCMapName(name);
    return name == GString(kFallbackName);
}

void GFEncodingComposite::SetCIDToGIDMap(std::unique_ptr<GFCIDToGIDMap> map) { cidToGIDMap = std::move(map); }

void GFEncodingComposite::CreateCIDToGIDMap(bool force) {
    if (cidToGIDMap || !HasFont()) return;
    if (!force && IsAdobeIdentity()) {
        cidToGIDMap = std::make_unique<GFCIDToGIDMap>();
        return;
    }
    std::vector<uint8_t> bytes(GFCIDToGIDMap::kMaxBytes, 0);
    CIDToGIDCreator creator(bytes.data());
    ProcessCIDs(creator);
    cidToGIDMap = std::make_unique<GFCIDToGIDMap>(GBuffer(bytes.data(), static_cast<int>(bytes.size())));
}

void GFEncodingComposite::ProcessCIDs(CIDGIDProcessor& processor) const {
    const GFFont& font = GetFont();
    const int32_t count = font.GetGlyphCount();
    auto valid = [count](int32_t gid) { return gid > 0 && gid < count; };
    if (cidToGIDMap && cidToGIDMap->IsIdentity()) {
        for (int32_t i = 1; i < count; ++i) processor.Process(i, i);
        return;
    }
    if (cidToGIDMap) {
        const GBuffer& bytes = cidToGIDMap->GetBytes();
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetData());
        for (int32_t n = 0; 2 * n + 1 < bytes.GetLength(); ++n) {
            const int32_t gid = data[2 * n] << 8 | data[2 * n + 1];
            if (valid(gid)) processor.Process(n, gid);
        }
        return;
    }
    if (!IsTrueType(font)) {
        for (int32_t i = 1; i < count; ++i) processor.Process(i, i);
        return;
    }
    const GHashMap<int32_t, int32_t>* forms = GetWritingMode() == 1 ? VerticalForms(font) : nullptr;
    constexpr int32_t kCIDs = GFCIDToGIDMap::kMaxCIDs;
    if (!IsAdobeIdentity() && IsUnicodeBased()) {
        GArray<GCharCode> codes;
        for (int32_t i = 0; i < kCIDs; ++i) {
            cmap.GetCodes(i, codes);
            for (const GCharCode& code : codes) {
                int32_t glyph = -1;
                if ((code.GetLength() != 2 && code.GetLength() != 4) ||
                    !font.GetGlyphIndexFromUnicode(code.ToUnicode(), 0, glyph) || glyph <= 0)
                    continue;
                glyph = Substitute(forms, glyph);
                if (valid(glyph)) processor.Process(i, glyph);
                break;
            }
        }
        return;
    }
    if (!IsAdobeIdentity()) {
        if (cidToUnicodeMap.IsEmpty()) return;
        GBuffer unicode;
        for (int32_t i = 0; i < kCIDs; ++i) {
            int32_t glyph = -1;
            if (!cidToUnicodeMap.Lookup(GCharCode(static_cast<uint16_t>(i)), unicode) ||
                !GlyphOfText(unicode, glyph))
                continue;
            glyph = Substitute(forms, glyph);
            if (valid(glyph)) processor.Process(i, glyph);
        }
        return;
    }
    GFCMapUnicode map;
    if (!UseUnicodeMap() || !GetUnicodeMap(map)) {
        for (int32_t i = 1; i < count; ++i) processor.Process(i, i);
        return;
    }
    GCharCode code;
    GBuffer unicode;
    for (int32_t i = 0; i < kCIDs; ++i) {
        int32_t gid = i;
        int32_t glyph = -1;
        if (cmap.GetCode(i, code) && map.Lookup(code, unicode) && GlyphOfText(unicode, glyph))
            gid = Substitute(forms, glyph);
        if (valid(gid)) processor.Process(i, gid);
    }
}

GFCodeIterator::GFCodeIterator(const GBuffer& text, const GFEncoding& source) : encoding(&source) {
    splitFailed = !encoding->SplitCharCodes(text, codes);
}

bool GFCodeIterator::Next() {
    if (index < codes.GetCount()) ++index;
    return index < codes.GetCount();
}

int32_t GFCodeIterator::GetGlyphIndex() const {
    int32_t gid = 0;
    if (!encoding->CodeToGID(GetCode(), gid)) gid = 0;
    return gid;
}

GFGlyph GFCodeIterator::GetGlyph() const { return encoding->GetGlyph(GetCode()); }

GPair<double, double> GFCodeIterator::GetAdvance() const { return encoding->GetAdvance(GetCode()); }
