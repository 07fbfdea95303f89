#include "pdf/document/GOPageContent.h"

#include "pdf/content/GOVisitGuard.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

GOPageContent::~GOPageContent() = default;

const GOObjectKindSet& GOPageContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kPageContent);
    return kinds;
}

GOObject* GOPageContent::Clone(GOCloneStrategy* strategy) { return new GOPageContent(*this, strategy); }

void GOPageContent::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}
