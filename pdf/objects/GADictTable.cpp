#include "pdf/objects/GADictTable.h"

#include <algorithm>

void GADictTable::GetSlotsInOrder(GArray<int32_t>& slots) const {
    slots.SetSize(0);
    slots.Reserve(map.GetCount());
    for (int32_t slot = 0; slot < map.GetCapacity(); ++slot)
        if (map.IsOccupied(slot)) slots.Append(slot);
    std::sort(slots.begin(), slots.end(),
              [this](int32_t a, int32_t b) { return map.GetValueAt(a).order < map.GetValueAt(b).order; });
}
