#include "pdf/document/GOMixingHints.h"

#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"

namespace {

const GName kPrintingOrder("PrintingOrder");
const GName kSolidities("Solidities");
const GName kDotGain("DotGain");

std::optional<GADict> DictEntry(const GADict& hints, const GName& key) {
    const GAObject value = hints.Get(key);
    if (value.GetType() != kGADictType) return std::nullopt;
    return GADict(value);
}

}  // namespace

namespace GOMixingHints {

std::optional<GArray<GBuffer>> GetPrintingOrder(const GADict& hints) {
    const GAObject value = hints.Get(kPrintingOrder);
    if (value.GetType() != kGAArrayType) return std::nullopt;
    const GAArray order(value);
    GArray<GBuffer> names;
    for (int32_t i = 0; i < order.GetCount(); ++i) {
        const GAObject name = order.Get(i);
        if (name.GetType() != kGANameType) return std::nullopt;
        names.Append(GAName(name).GetBytes());
    }
    return names;
}

void SetPrintingOrder(GADict& hints, const GArray<GBuffer>& names) {
    const GADoc doc = hints.GetDoc();
    GAArray order(doc, kGADirect);
    for (int32_t i = 0; i < names.GetCount(); ++i) order.Append(GAName(doc, names[i], kGADirect));
    hints.Put(kPrintingOrder, order);
}

std::optional<GADict> GetSolidities(const GADict& hints) { return DictEntry(hints, kSolidities); }

std::optional<GADict> GetDotGain(const GADict& hints) { return DictEntry(hints, kDotGain); }

}  // namespace GOMixingHints
