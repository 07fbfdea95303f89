#include "pdf/content/GOContentObject.h"

#include "pdf/content/GOContent.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/processing/GOVisitor.h"

GOContentObject::~GOContentObject() = default;

const GOObjectKindSet& GOContentObject::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kContentObject);
    return kinds;
}

void GOContentObject::NotifyChanged() {
    if (parent != nullptr) parent->SetModified();
}

GOUnknownObject::~GOUnknownObject() = default;

const GOObjectKindSet& GOUnknownObject::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kUnknownObject);
    return kinds;
}

GOObject* GOUnknownObject::Clone(GOCloneStrategy*) {
    GOUnknownObject* copy = new GOUnknownObject(*this);
    return copy;
}

void GOUnknownObject::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
