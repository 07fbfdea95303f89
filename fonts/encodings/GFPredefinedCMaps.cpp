#include "fonts/encodings/GFPredefinedCMaps.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFEncodingUnicode.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFSimpleEncodingSetUp.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontType1.h"
#include "fonts/objects/GFMessages.h"

namespace {

// The collections with a UTF-16 CMap, and its name without the mode.
struct OrderingName {
    const char* ordering;
    const char* prefix;
};
constexpr OrderingName kOrderingNames[] = {{"GB1", "UniGB-UTF16-"},
                                           {"Japan1", "UniJIS-UTF16-"},
                                           {"Japan2", "UniHojo-UTF16-"},
                                           {"CNS1", "UniCNS-UTF16-"},
                                           {"Korea1", "UniKS-UTF16-"}};

bool IsKind(const GFFont& font, const GName& kind) { return GFStreamKind::Includes(kind, font.GetType()); }

// The collection of a CID-keyed CFF or Type 1 font.
bool FontCollection(const GFFont& font, GBuffer& registry, GBuffer& ordering, int64_t& supplement) {
    if (const auto* cff = dynamic_cast<const GFFontCFFImp*>(font.GetImplementation()))
        return cff->IsCIDKeyed() && cff->GetROS(registry, ordering, supplement);
    if (const auto* type1 = dynamic_cast<const GFFontType1Imp*>(font.GetImplementation()))
        return type1->IsCIDKeyed() && type1->GetCIDSystemInfo(registry, ordering, supplement);
    return false;
}

GBuffer ModeName(const GBuffer& prefix, int32_t writingMode) {
    GBuffer name(prefix);
    name += writingMode == 1 ? "-V" : "-H";
    return name;
}

bool LoadCID(GFParsedStreamManager& manager, const GBuffer& name, GFCMapCID& out) {
    try {
        GFCMapCID found;
        if (!manager.FindCMapCID(name, found)) return false;
        out = found;
        return true;
    } catch (const GFException&) {
        return false;
    }
}

// How many of the CIDs the CMap has a code for.
int32_t CountCoded(const GFCMapCID& cmap, const GArray<int32_t>& cids) {
    int32_t count = 0;
    GCharCode code;
    for (int32_t cid : cids)
        if (cmap.GetCode(cid, code)) ++count;
    return count;
}

// Host-order UTF-16 turned big-endian, the byte order of UTF-16 CMap codes.
void SwapUnits(GBuffer& units) {
    char* data = units.GetWritableData();
    for (int i = 0; i + 1 < units.GetLength(); i += 2) std::swap(data[i], data[i + 1]);
}

const GArray<GBuffer>& OrDefault(const GArray<GBuffer>& prefixes) {
    return prefixes.GetCount() == 0 ? GetDefaultCMapPrefixes() : prefixes;
}

// The source of Identity-H or Identity-V: the published resource without
// its comments.
std::unique_ptr<GBuffer> IdentitySource(bool vertical) {
    std::string text =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo 3 dict dup begin\n  /Registry (Adobe) def\n  /Ordering (Identity) def\n"
        "  /Supplement 0 def\nend def\n";
    text += vertical ? "/CMapName /Identity-V def\n" : "/CMapName /Identity-H def\n";
    text += "/CMapVersion 10.003 def\n/CMapType 1 def\n";
    text += vertical ? "/XUID [1 10 25404 9991] def\n/WMode 1 def\n/Identity-H usecmap\n"
                     : "/XUID [1 10 25404 9999] def\n/WMode 0 def\n"
                       "1 begincodespacerange\n  <0000> <FFFF>\nendcodespacerange\n";
    // 256 ranges of 256 codes, at most 100 to a section.
    for (int block = 0; !vertical && block < 256; block += 100) {
        const int count = std::min(100, 256 - block);
        text += std::to_string(count) + " begincidrange\n";
        for (int i = block; i < block + count; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, "<%02x00> <%02xff> %d\n", i, i, i * 256);
            text += line;
        }
        text += "endcidrange\n";
    }
    text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return std::make_unique<GBuffer>(text.data(), static_cast<int>(text.size()));
}

}  // namespace

bool OpenBuiltInCMap(const GBuffer& name, GFParsedStream& out) {
    const bool horizontal = name == GBuffer("Identity-H");
    if (!horizontal && name != GBuffer("Identity-V")) return false;
    out.Assign(GFParsedStream(IdentitySource(!horizontal)));
    return true;
}

bool GetBuiltInCMapWMode(const GBuffer& name, int32_t& wmode) {
    if (name != GBuffer("Identity-H") && name != GBuffer("Identity-V")) return false;
    wmode = name == GBuffer("Identity-V") ? 1 : 0;
    return true;
}

const GArray<GBuffer>& GetDefaultCMapPrefixes() {
    static GArray<GBuffer> prefixes;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* prefix :
             {"Identity", "UniJIS-UTF16", "UniGB-UTF16", "UniHojo-UTF16", "UniKS-UTF16", "UniCNS-UTF16"})
            prefixes.Append(GBuffer(prefix));
    });
    return prefixes;
}

bool GetUnicodeToCIDCMapName(const GBuffer& registry, const GBuffer& ordering, int32_t writingMode,
                             GBuffer& name) {
    if (registry != GBuffer("Adobe")) return false;
    for (const OrderingName& entry : kOrderingNames) {
        if (ordering != GBuffer(entry.ordering)) continue;
        name = entry.prefix;
        name += writingMode == 1 ? "V" : "H";
        return true;
    }
    return false;
}

void FindOrderingCMaps(GFParsedStreamManager& manager, const GBuffer& registry, const GBuffer& ordering,
                       int32_t writingMode, GFCMapUnicode& cidToUnicode, GFCMapCID& unicodeToCID) {
    GBuffer name(registry);
    name += "-";
    name += ordering;
    name += "-UCS2";
    try {
        GFCMapUnicode found;
        if (manager.FindCMapUnicode(name, found)) cidToUnicode = found;
    } catch (const GFException&) {
    }
    if (!GetUnicodeToCIDCMapName(registry, ordering, writingMode, name)) return;
    try {
        GFCMapCID found;
        if (manager.FindCMapCID(name, found)) unicodeToCID = found;
    } catch (const GFException&) {
    }
}

void FindOrderingCMapsForCMap(GFParsedStreamManager& manager, const GFCMapCID& cmap,
                              GFCMapUnicode& cidToUnicode, GFCMapCID& unicodeToCID) {
    GBuffer registry, ordering;
    cmap.GetRegistry(registry);
    cmap.GetOrdering(ordering);
    FindOrderingCMaps(manager, registry, ordering, cmap.GetWMode(), cidToUnicode, unicodeToCID);
    if (cmap.IsUnicodeBased()) unicodeToCID = cmap;
}

void ChooseCMapForCIDSystemInfo(GFParsedStreamManager& manager, const GString& text, const GBuffer& registry,
                                const GBuffer& ordering, int32_t writingMode, const GArray<GBuffer>& prefixes,
                                GFCMapCID& out) {
    bool haveCandidate = false;
    const auto* textEncoding = dynamic_cast<const GFEncodingComposite*>(text.GetEncodingRef());
    for (const GBuffer& prefix : OrDefault(prefixes)) {
        GFCMapCID cmap;
        if (!LoadCID(manager, ModeName(prefix, writingMode), cmap)) continue;
        if (prefix == GBuffer("Identity")) {
            out = cmap;
            return;
        }
        GBuffer cmapRegistry, cmapOrdering;
        cmap.GetRegistry(cmapRegistry);
        cmap.GetOrdering(cmapOrdering);
        if (cmapRegistry != registry || cmapOrdering != ordering) continue;
        int32_t score = 1;
        GArray<int32_t> cids;
        if (textEncoding && textEncoding->GetRegistry() == registry &&
            textEncoding->GetOrdering() == ordering) {
            if (textEncoding->GetCMap() == cmap) {
                score = 2;
            } else {
                const bool all = textEncoding->GetCMap().GetCIDs(text.GetBuffer(), cids);
                score = all && CountCoded(cmap, cids) == cids.GetCount() ? 2 : 0;
            }
        } else {
            GBuffer units;
            GEncoding* unicode = GEncoding::GetUnicode();
            if (unicode && text.ConvertTo(units, unicode) == GEncoding::kConverted) {
                SwapUnits(units);
                if (cmap.IsUnicodeBased()) {
                    score = cmap.GetCIDs(units, cids) ? 2 : 0;
                } else {
                    GFCMapUnicode cidToUnicode;
                    GFCMapCID unicodeToCID;
                    FindOrderingCMapsForCMap(manager, cmap, cidToUnicode, unicodeToCID);
                    if (!unicodeToCID.IsEmpty() && unicodeToCID.GetCIDs(units, cids))
                        score = CountCoded(cmap, cids) == cids.GetCount() ? 2 : 0;
                }
            }
        }
        if (score == 2) {
            out = cmap;
            return;
        }
        if (!haveCandidate) {
            out = cmap;
            haveCandidate = true;
        }
    }
}

void ChooseCMapForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                       const GString& text, int32_t writingMode, const GArray<GBuffer>& prefixes,
                       GFCMapCID& out) {
    out = GFCMapCID();
    const GArray<GBuffer>& list = OrDefault(prefixes);
    GBuffer registry, ordering;
    int64_t supplement = 0;
    if (IsKind(font, GFStreamKind::FontCFF()) || IsKind(font, GFStreamKind::FontType1())) {
        if (FontCollection(font, registry, ordering, supplement))
            ChooseCMapForCIDSystemInfo(manager, text, registry, ordering, writingMode, list, out);
        else
            LoadCID(manager, ModeName(GBuffer("Identity"), writingMode), out);
    } else if (IsKind(font, GFStreamKind::FontTrueType())) {
        GBuffer sample;
        SampleFontText(text, font, sample);
        SwapUnits(sample);
        int32_t best = -1;
        for (const GBuffer& prefix : list) {
            GFCMapCID cmap;
            if (prefix == GBuffer("Identity")) {
                if (best <= 0 && fontSpecific && LoadCID(manager, ModeName(prefix, writingMode), cmap)) {
                    out = cmap;
                    break;
                }
                continue;
            }
            if (!LoadCID(manager, ModeName(prefix, writingMode), cmap)) continue;
            GArray<int32_t> cids;
            if (cmap.IsUnicodeBased()) {
                if (cmap.GetCIDs(sample, cids)) {
                    out = cmap;
                    break;
                }
                if (cids.GetCount() > best) {
                    out = cmap;
                    best = cids.GetCount();
                }
                continue;
            }
            GFCMapUnicode cidToUnicode;
            GFCMapCID unicodeToCID;
            FindOrderingCMapsForCMap(manager, cmap, cidToUnicode, unicodeToCID);
            if (unicodeToCID.IsEmpty()) continue;
            unicodeToCID.GetCIDs(sample, cids);
            const int32_t score = CountCoded(cmap, cids);
            if (score > best) {
                out = cmap;
                best = score;
            }
        }
    }
    if (out.IsEmpty()) throw GFException(GFMessage::kCMapNotFound);
}

void ChooseCMapForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                       const GString& text, int32_t writingMode, GFCMapCID& out) {
    ChooseCMapForFont(manager, font, fontSpecific, text, writingMode, GetDefaultCMapPrefixes(), out);
}

void SetUpCompositeEncoding(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                            const GFCMapCID& cmap, GFEncodingComposite& encoding) {
    encoding.Reset();
    encoding.SetCMap(cmap);
    if (font.IsEmpty())
        encoding.ClearFont();
    else
        encoding.SetFont(font);
    GBuffer registry, ordering;
    cmap.GetRegistry(registry);
    cmap.GetOrdering(ordering);
    int64_t supplement = cmap.GetSupplement();
    if (!font.IsEmpty()) {
        GBuffer fontRegistry, fontOrdering;
        int64_t fontSupplement = 0;
        if (FontCollection(font, fontRegistry, fontOrdering, fontSupplement)) {
            registry = fontRegistry;
            ordering = fontOrdering;
            supplement = fontSupplement;
        }
    }
    GFCMapUnicode cidToUnicode;
    GFCMapCID unicodeToCID;
    FindOrderingCMaps(manager, registry, ordering, cmap.GetWMode(), cidToUnicode, unicodeToCID);
    encoding.SetCIDSystemInfo(cidToUnicode, unicodeToCID, registry, ordering, supplement);
    if (font.IsEmpty()) return;
    if (IsKind(font, GFStreamKind::FontTrueType()) && fontSpecific) {
        if (encoding.IsAdobeIdentity())
            encoding.SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>());
        else
            encoding.CreateCIDToGIDMap(false);
    }
    if (!cmap.IsUnicodeBased() && encoding.IsAdobeIdentity()) CreateToUnicodeCMap(encoding);
}

void SetUpCompositeEncodingForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                                   const GString& text, int32_t writingMode, const GArray<GBuffer>& prefixes,
                                   GFEncodingComposite& encoding) {
    GFCMapCID cmap;
    ChooseCMapForFont(manager, font, fontSpecific, text, writingMode, prefixes, cmap);
    SetUpCompositeEncoding(manager, font, fontSpecific, cmap, encoding);
}

void SetUpCompositeEncodingForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                                   const GString& text, int32_t writingMode, GFEncodingComposite& encoding) {
    SetUpCompositeEncodingForFont(manager, font, fontSpecific, text, writingMode, GetDefaultCMapPrefixes(),
                                  encoding);
}

void SetUpCompositeEncodingForCMapName(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                                       const GBuffer& name, GFEncodingComposite& encoding) {
    GFCMapCID cmap;
    if (!manager.FindCMapCID(name, cmap)) throw GFException(GFMessage::kCMapNotFound);
    SetUpCompositeEncoding(manager, font, fontSpecific, cmap, encoding);
}

void SetCIDSystemInfoWithOrderingCMaps(GFParsedStreamManager& manager, const GBuffer& registry,
                                       const GBuffer& ordering, int64_t supplement, int32_t writingMode,
                                       GFEncodingComposite& encoding) {
    GFCMapUnicode cidToUnicode;
    GFCMapCID unicodeToCID;
    FindOrderingCMaps(manager, registry, ordering, writingMode, cidToUnicode, unicodeToCID);
    encoding.SetCIDSystemInfo(cidToUnicode, unicodeToCID, registry, ordering, supplement);
}

void SetUpUnicodeEncodingForFont(GFParsedStreamManager& manager, const GFFont& font, int32_t writingMode,
                                 GFEncodingUnicode& encoding) {
    encoding.Reset();
    GBuffer registry, ordering;
    int64_t supplement = -1;
    if (!font.IsEmpty() && !FontCollection(font, registry, ordering, supplement)) supplement = -1;
    if (font.IsEmpty())
        encoding.ClearFont();
    else
        encoding.SetFont(font);
    encoding.SetWritingMode(writingMode);
    if (registry.GetLength() == 0 || ordering.GetLength() == 0 || supplement < 0) return;
    GFCMapUnicode cidToUnicode;
    GFCMapCID unicodeToCID;
    FindOrderingCMaps(manager, registry, ordering, writingMode, cidToUnicode, unicodeToCID);
    if (!unicodeToCID.IsEmpty()) encoding.SetCIDMap(unicodeToCID);
}
