#pragma once

#include <optional>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "pdf/objects/GADict.h"

// The entries of a MixingHints dictionary: how the colorants of a DeviceN
// space mix.
namespace GOMixingHints {
// The names of PrintingOrder, without the slash; no value when it is
// missing, no array, or an element is no name.
std::optional<GArray<GBuffer>> GetPrintingOrder(const GADict& hints);
// A new direct array of direct names replaces PrintingOrder.
void SetPrintingOrder(GADict& hints, const GArray<GBuffer>& names);
// The dictionaries, when present as dictionaries; no value otherwise.
std::optional<GADict> GetSolidities(const GADict& hints);
std::optional<GADict> GetDotGain(const GADict& hints);
}  // namespace GOMixingHints
