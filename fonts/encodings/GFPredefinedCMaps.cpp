#include "fonts/encodings/GFPredefinedCMaps.h"

#include <mutex>

#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/objects/GFException.h"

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

}  // namespace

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
