/*
 * Holds one appearance stream as content that can be walked, changed and written back. The stream
 * is parsed when GetContent is first called, against a resource manager that is itself made on
 * demand, and Process walks the result with a visitor. Regenerate turns changed content back into
 * bytes and replaces stream, so later calls of GetMatrix, GetContentBBox and GetStream read the
 * new dictionary. The content and the manager are kept until the object goes.
 */
#include "pdf/interactive/GOAnnotationAppearance.h"

#include "base/core/GDateValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

const GName kMatrix("Matrix");
const GName kBBox("BBox");
const GName kResources("Resources");
const GName kLastModified("LastModified");
// What describes the old encoding and must not follow the new data.
const GName kFilter("Filter");
const GName kDecodeParms("DecodeParms");
const GName kLength("Length");
const GName kDL("DL");

}  // namespace

// Content.

GOAppearanceContent::~GOAppearanceContent() = default;

const GOObjectKindSet& GOAppearanceContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kAppearanceContent);
    return kinds;
}

GOObject* GOAppearanceContent::Clone(GOCloneStrategy* strategy) {
    return new GOAppearanceContent(*this, strategy);
}

void GOAppearanceContent::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    // The cast to GOContent& picks the visitor's overload for plain content. The scope above is
    // declared first, so it ends after EndVisit.
    GOVisitGuarded(visitor, [&] { visitor->Visit(static_cast<GOContent&>(*this)); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(static_cast<GOContent&>(*this)); });
}

// Appearance.

GOAnnotationAppearance::GOAnnotationAppearance(GOAnnotation* annotation, const GAStream& stream, int32_t kind,
                                               const GBuffer& state)
    : annotation(annotation), stream(stream), kind(kind), state(state) {}

GOAnnotationAppearance::~GOAnnotationAppearance() {
    // The content's objects may name the manager's resources.
    content.reset();
    resourceManager.reset();
}

GOContent* GOAnnotationAppearance::GetContent() {
    if (content) return content.get();
    GArray<GAStream> streams;
    streams.Append(stream);
    // Set before the parse: when Interpret throws, the partly filled content stays, marked
    // incomplete. A second call returns it without parsing or throwing again, so callers that need
    // whole content must check IsIncomplete.
    content = std::make_unique<GOAppearanceContent>(this);
    try {
        GOContentInterpreter interpreter;
        interpreter.Interpret(streams, GetResourceManager(), content.get());
    } catch (...) {
        content->MarkIncomplete();
        throw;
    }
    return content.get();
}

GOResourceManager* GOAnnotationAppearance::GetResourceManager() {
    if (resourceManager) return resourceManager.get();
    const GADict dict = stream.GetDict();
    resourceManager = dict.Has(kResources) ? std::make_unique<GOResourceManager>(dict.GetDict(kResources))
                                           : std::make_unique<GOResourceManager>(dict.GetDoc());
    // The page's manager is lent, not owned, and is null when there is no annotation or the
    // annotation has no page.
    GOPage* page = annotation != nullptr ? annotation->GetPage() : nullptr;
    resourceManager->SetBorrowedParent(page != nullptr ? page->GetResourceManager() : nullptr);
    return resourceManager.get();
}

void GOAnnotationAppearance::GetInitialGraphicState(GOGraphicState& initial) const {
    if (const GOGraphicState* defaults = GOGraphicState::GetDefault()) initial = *defaults;
}

void GOAnnotationAppearance::Process(GOVisitor* visitor) {
    // Asked before GetContent, so a visitor that skips appearance content costs no parse and
    // cannot meet a parse error.
    if (!visitor->GetProcessingStrategy()->ShouldProcess(GOObjectKindSet(GOObjectKind::kAppearanceContent)))
        return;
    GetContent()->Accept(visitor);
}

GMatrix GOAnnotationAppearance::GetMatrix() const {
    const GAObject value = stream.GetDict().Get(kMatrix);
    GMatrix matrix;
    // A Matrix that is missing or of another type leaves the default. Nothing is caught here,
    // unlike in GetContentBBox, so an exception from a bad array reaches the caller.
    if (value.IsValid() && value.GetType() == kGAArrayType) GAGetMatrix(GAArray(value), matrix);
    return matrix;
}

GMatrix GOAnnotationAppearance::GetContentMatrix() { return GetMatrix(); }

bool GOAnnotationAppearance::GetContentBBox(GRect& box) {
    try {
        const GAObject value = stream.GetDict().Get(kBBox);
        if (!value.IsValid() || value.GetType() != kGAArrayType) return false;
        GAGetRectangle(GAArray(value), box);
    } catch (const GAException&) {
        return false;
    }
    return true;
}

bool GOAnnotationAppearance::NeedsRegeneration() const {
    // Incomplete content is held back because writing it would drop whatever the failed parse did
    // not reach.
    return content && content->IsModified() && !content->IsIncomplete() && content->IsWriteBackEnabled();
}

bool GOAnnotationAppearance::Regenerate(bool compress) {
    if (!NeedsRegeneration()) return false;
    GOPage* page = annotation != nullptr ? annotation->GetPage() : nullptr;
    if (page != nullptr && page->GetDocument() != nullptr)
        page->GetDocument()->CheckPermissions(GOPermission::kAnnotate);

    const GADict old = stream.GetDict();
    const GADoc doc = old.GetDoc();
    // The copy takes the new entries, so the old dictionary keeps describing the old data until
    // stream is replaced.
    GAObject copied = old;
    GAShallowCloneStrategy shallow;
    copied.Clone(shallow, doc);
    GADict dict(copied);
    for (const GName* key : {&kFilter, &kDecodeParms, &kLength, &kDL}) dict.Remove(*key);

    GOResourceManager* manager = GetResourceManager();
    // The manager gets a fresh dictionary first and then the old entries, so changes made through
    // it do not land in the old Resources.
    manager->SetResourcesDict(GADict(doc, kGAIndirect));
    const GAObject oldResources = old.Get(kResources);
    if (oldResources.IsValid() && oldResources.GetType() == kGADictType)
        manager->AddResourcesFrom(GADict(oldResources));

    GBuffer bytes;
    {
        GOContentGenerator generator(manager);
        content->Accept(&generator);
        bytes = generator.GetResult();
    }
    // Read after the walk, so that whatever the generator put into the manager is in it.
    dict.Put(kResources, manager->GetResourcesDict());
    manager->ResetModified();

    GArray<GAFilter> filters;
    if (compress) filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    stream = GAStream(doc, dict, bytes, filters, false);
    // From here NeedsRegeneration answers false until the content changes again. SetLastModified
    // comes after stream is replaced, because it writes into the dictionary of the current stream.
    content->ClearModified();
    SetLastModified();
    return true;
}

void GOAnnotationAppearance::SetLastModified() {
    GBuffer text;
    GDateValue(true).ToPDFString(text);
    const GADict dict = stream.GetDict();
    GADict(dict).Put(kLastModified, GAString(dict.GetDoc(), text, kGADirect));
}
