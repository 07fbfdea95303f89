#include "pdf/objects/GAChangeCount.h"

#include "base/core/GName.h"

std::atomic<uint64_t> GAChangeCount::count{1};
std::atomic<uint64_t> GAChangeCount::shape{1};

bool GAChangeCount::IsTreeKey(const GName& key) {
    static const GName kType("Type");
    static const GName kKids("Kids");
    static const GName kCount("Count");
    static const GName kPages("Pages");
    static const GName kRoot("Root");
    return key == kType || key == kKids || key == kCount || key == kPages || key == kRoot;
}

void GAChangeCount::NoteEntry(const GName& key) {
    if (IsTreeKey(key))
        Note();
    else
        NoteOutsideTrees();
}
