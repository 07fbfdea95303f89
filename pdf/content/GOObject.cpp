#include "pdf/content/GOObject.h"

GOSelectable::~GOSelectable() = default;

GOUserFlags::~GOUserFlags() = default;

GOObject::~GOObject() = default;

const GOObjectKindSet& GOObject::GetKindSet() const {
    static const GOObjectKindSet kinds(GOObjectKind::kObject);
    return kinds;
}
