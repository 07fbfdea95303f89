#include "pdf/processing/GOProcessOnceContent.h"

#include <memory>

#include "pdf/content/GOContainer.h"

namespace {

GOObjectKindSet KindsOver(GOContainer* container) {
    if (container == nullptr) return GOObjectKindSet();
    const GOObjectKindSet& of = container->GetKindSet();
    const GOObjectKindSet base = GOObjectKindSet(GOObjectKind::kObject) |
                                 GOObjectKindSet(GOObjectKind::kContent) |
                                 GOObjectKindSet(GOObjectKind::kProcessOnceContent);
    if (of.Contains(GOObjectKind::kPage)) return base | GOObjectKindSet(GOObjectKind::kPageContent);
    if (of.Contains(GOObjectKind::kForm)) return base | GOObjectKindSet(GOObjectKind::kFormContent);
    return GOObjectKindSet();
}

}  // namespace

GOProcessOnceContent::GOProcessOnceContent(GOContainer* container, GOVisitor* visitor)
    : GOContent(container), kinds(KindsOver(container)), visitor(visitor) {}

GOProcessOnceContent::GOProcessOnceContent(const GOProcessOnceContent& other, GOCloneStrategy* strategy)
    : GOContent(other, strategy), kinds(other.kinds), visitor(other.visitor) {}

GOProcessOnceContent::~GOProcessOnceContent() = default;

GOObject* GOProcessOnceContent::Clone(GOCloneStrategy* strategy) {
    return new GOProcessOnceContent(*this, strategy);
}

void GOProcessOnceContent::Append(std::unique_ptr<GOContentObject> object) {
    if (object) object->Accept(visitor);
}
