/*
 * Keeps a four-slot table of box fallbacks; Set stores a fallback unchecked, so a cycle or
 * out-of-range value shows up only when IsValid follows the chains.
 */
#include "pdf/document/GOPageBoxFallbacks.h"

int32_t GOPageBoxFallbacks::Slot(int32_t type) {
    switch (type) {
        case 2:
            return 0;
        case 3:
            return 1;
        // Type 5 comes before 4, so slots do not follow numeric order.
        case 5:
            return 2;
        case 4:
            return 3;
        default:
            return -1;
    }
}

int32_t GOPageBoxFallbacks::Get(int32_t type) const {
    const int32_t slot = Slot(type);
    return slot < 0 ? 1 : fallbacks[slot];
}

void GOPageBoxFallbacks::Set(int32_t type, int32_t fallback) {
    const int32_t slot = Slot(type);
    if (slot >= 0) fallbacks[slot] = fallback;
}

bool GOPageBoxFallbacks::IsValid() const {
    for (int32_t start = 1; start <= 5; ++start) {
        bool seen[6] = {};
        int32_t type = start;
        while (type != 1) {
            // The range test must precede the seen index. With the defaults, Set(2, 3) gives 2, 3,
            // 2 and fails here.
            if (type < 1 || type > 5 || seen[type]) return false;
            seen[type] = true;
            type = Get(type);
        }
    }
    return true;
}
