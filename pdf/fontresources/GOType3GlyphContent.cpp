/*
 * Takes one glyph through a visitor and holds its metrics. Accept enters the glyph on the
 * traversal context, then runs Visit, the processing strategy's walk and EndVisit in that order.
 * The metric setters call SetModified even for an equal value, while a new resource manager does
 * not.
 */
#include "pdf/fontresources/GOType3GlyphContent.h"

#include <utility>

#include "pdf/content/GOVisitGuard.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOResourceManager.h"

GOType3GlyphContent::GOType3GlyphContent(GOContainer* font) : GOContent(font) {}

GOType3GlyphContent::GOType3GlyphContent(const GOType3GlyphContent& source, GOCloneStrategy* strategy)
    : GOContent(source, strategy), width(source.width), bbox(source.bbox), colored(source.colored) {}

GOType3GlyphContent::~GOType3GlyphContent() = default;

const GOObjectKindSet& GOType3GlyphContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kType3GlyphContent);
    return kinds;
}

GOObject* GOType3GlyphContent::Clone(GOCloneStrategy* strategy) {
    return new GOType3GlyphContent(*this, strategy);
}

void GOType3GlyphContent::Accept(GOVisitor* visitor) {
    // Lives to the end of Accept, so begin, walk and end all run inside the glyph. When the walk
    // throws, EndVisit is skipped but the scope is still left.
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

void GOType3GlyphContent::SetWidth(double value) {
    width = value;
    SetModified();
}

void GOType3GlyphContent::SetBBox(const GRect& box) {
    bbox = box;
    SetModified();
}

void GOType3GlyphContent::SetColored(bool value) {
    colored = value;
    SetModified();
}

void GOType3GlyphContent::SetResourceManager(std::unique_ptr<GOResourceManager> manager) {
    // Two unique_ptrs would own one object here, so the argument must let go before it is
    // destroyed. Null over null also ends here, harmlessly.
    if (manager.get() == resources.get()) {
        // Handed the one it holds: it keeps it and owns it.
        (void)manager.release();
        return;
    }
    resources = std::move(manager);
}
