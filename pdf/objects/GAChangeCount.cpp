#include "pdf/objects/GAChangeCount.h"

#include "base/core/GName.h"
#include "pdf/objects/GADict.h"

std::atomic<uint64_t> GAChangeCount::count{1};
std::atomic<uint64_t> GAChangeCount::shape{1};

namespace {

const GName kType("Type");
const GName kKids("Kids");
const GName kCount("Count");
const GName kPages("Pages");
const GName kRoot("Root");

}  // namespace

bool GAChangeCount::IsTreeKey(const GName& key) {
    return key == kType || key == kKids || key == kCount || key == kPages || key == kRoot;
}

bool GAChangeCount::HoldsTreeKey(const GADictImp& dict) {
    return dict.Has(kType) || dict.Has(kKids) || dict.Has(kCount) || dict.Has(kPages) || dict.Has(kRoot);
}

void GAChangeCount::NoteEntry(const GName& key) {
    if (IsTreeKey(key))
        Note();
    else
        NoteOutsideTrees();
}
