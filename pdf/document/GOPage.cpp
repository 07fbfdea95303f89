/*
 * Puts an object over one page dictionary: reads go to the dictionary on demand, and edits write
 * back to it, mostly after a permission check. GetContent and ProcessContentOnce both collect the
 * content streams, take the resource manager with its inherited parents, and run the interpreter;
 * the first keeps what was parsed, the second passes it straight to a visitor. Accept drives a
 * visitor through the group colour space, page begin, content, annotations and page end, and
 * ComputeSignature is one such traversal. Content, resources, group colour space and annotations
 * are built on first use and then kept, so edits that bypass these methods are not seen once a
 * cache is filled.
 */
#include "pdf/document/GOPage.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/core/GSignal.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/document/GOPageImp.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOProcessOnceContent.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVPageSignatureGenerator.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

using GODocumentKey::kParent;
using GODocumentKey::kResources;
using GODocumentKey::kRotate;
using GODocumentKey::kType;

const GName kViewModeSupport("VQTR:ViewModeSupport");
const GName kUsingAltContents("UsingAltContents");
const GName kContents("Contents");
const GName kPieceInfo("PieceInfo");
const GName kLastModified("LastModified");
const GName kGroup("Group");
const GName kCS("CS");
const GName kS("S");
const GName kI("I");
const GName kK("K");
const GName kAnnots("Annots");
const GName kDPart("DPart");
const GName kUserUnit("UserUnit");
const GName kB("B");
const GName kN("N");
const GName kV("V");
const GName kP("P");

// The right an annotation edit asks: annotate for Text, modify for the
// others (a Subtype that cannot be read counts as another).
uint32_t AnnotationRight(const GOAnnotation& annotation) {
    try {
        return annotation.GetSubtypeFlag() == GOAnnotation::kTextFlag ? GOPermission::kAnnotate
                                                                      : GOPermission::kModify;
    } catch (const GAException&) {
        return GOPermission::kModify;
    }
}
const GName kT("T");
const GName kF("F");
const GName kThreads("Threads");
const GBuffer kTransparency("Transparency");

// Calls step with the page and each ancestor, nearest first, until it
// returns true; a cycle or a too deep chain fails with the object layer's
// wrong-type error.
template <class F>
void WalkUp(const GADict& page, F&& step) {
    // Enter is given the depth as well as the node, so one call covers both the cycle and the
    // depth limit. It runs before step, which therefore sees no node twice.
    GOPageTree::VisitedSet seen;
    GADict node = page;
    for (int32_t depth = 0;; ++depth) {
        seen.Enter(node, depth);
        if (step(node)) return;
        const GAObject parent = node.Get(kParent);
        // The regular end of the walk: a node without a Parent dictionary is the top. The caller
        // gets no sign of whether step ever returned true, so step has to record its own result.
        if (parent.GetType() != kGADictType) return;
        node = GADict(parent);
    }
}

bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }

GAArray NewRectArray(const GADoc& doc, const GRect& box) {
    GAArray array(doc, kGADirect);
    for (double v : {box.x0, box.y0, box.x1, box.y1}) array.Append(GANumber(doc, kGADirect, v));
    return array;
}

}  // namespace

// The owner is used at once, so it must not be null. The default colour spaces are read here and
// now, and a failure leaves the constructor, unlike the deferred read of an existing page.
GOPage::GOPage(GODocument* owner, const GRect& mediaBox) : document(owner) {
    GADoc& doc = document->GetGADoc();
    dict = GADict(doc, kGAIndirect);
    dict.Put(kType, GAName(doc, GODocumentValue::kPage, kGADirect));
    dict.Put(kResources, GADict(doc, kGADirect));
    dict.Put(GODocumentKey::kMediaBox, NewRectArray(doc, mediaBox));
    imp = GOObjectImpFactory::GetInstance()->CreatePageImp(this);
    UpdateDefaultColorSpaces();
}

// Makes no read of Resources: the default colour spaces wait until something settles them, such as
// GetResourceManager. A page with malformed resources can therefore still be constructed.
GOPage::GOPage(GODocument* owner, const GADict& page, int32_t index)
    : storedIndex(index), dict(page), document(owner) {
    imp = GOObjectImpFactory::GetInstance()->CreatePageImp(this);
    DeferDefaultColorSpaces();
}

void GOPage::ReadDeferredDefaultColorSpaces() {
    try {
        UpdateDefaultColorSpaces();
    } catch (const GAException&) {
        // A malformed ColorSpace category leaves the defaults unset.
    }
}

// Both pages work on one dictionary, so an edit through either shows in the other, while caches
// are separate. Content is copied only when it was already built and a strategy is given;
// otherwise the copy parses the streams itself on its first GetContent. As document stays null,
// GetPageIndex returns the stored -1 and GetDPartNode returns null.
GOPage::GOPage(const GOPage& other, GOCloneStrategy* strategy)
    : GOObject(other), GOContainer(other, strategy), dict(other.dict) {
    if (other.content && strategy != nullptr) {
        content.reset(strategy->CloneContent(other.content.get()));
        if (content) content->SetContainer(this);
    }
    imp = GOObjectImpFactory::GetInstance()->CreatePageImp(this);
}

GOPage::~GOPage() { ReleaseCaches(); }

// Content goes before the resource manager it was interpreted with.
void GOPage::ReleaseCaches() {
    content.reset();
    resources.reset();
    groupColorSpace = nullptr;
    annotations.reset();  // the last annotation first
    ClearSelection();
}

// The set is put together on the first call and shared by all pages, so the returned reference
// stays valid after the page is gone.
const GOObjectKindSet& GOPage::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kPage) | GOContainer::GetKindSet();
    return kinds;
}

GOObject* GOPage::Clone(GOCloneStrategy* strategy) { return new GOPage(*this, strategy); }

// The page stays on the traversal context until the function returns, page end included. The group
// colour space is exchanged before Visit, so the visitor already meets the replacement at page
// begin.
void GOPage::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushPage(this));
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy->ProcessesGroupColorSpaces()) {
        if (GOColorSpaceResource* space = GetGroupColorSpace()) {
            // SetGroupColorSpace drops the page's own reference to the old space; this one keeps
            // it alive until the exchange is finished.
            GRef<GOColorSpaceResource> old(space);
            GRef<GOResource> replacement = strategy->ReplaceGroupResource(space, visitor, IsSelected());
            if (replacement) {
                SetGroupColorSpace(static_cast<GOColorSpaceResource*>(replacement.Get()));
                strategy->SetModified();
            }
        }
    }
    {
        // The four progress steps share out the whole page: 0.05 for begin, 0.85 for content, 0.05
        // for annotations and 0.05 for end, together 1. The braces end one step before the next
        // begins.
        GOProgressStep step(0.05);
        GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    }
    const GOObjectKindSet inner = GOObjectKindSet(GOObjectKind::kAnyContent) |
                                  GOObjectKindSet(GOObjectKind::kResources) |
                                  GOObjectKindSet(GOObjectKind::kContentObjects);
    if (strategy->ShouldProcess(inner)) {
        GOProgressStep step(0.85);
        // A failed parse reaches the exception handler; the objects made
        // before it are still visited.
        if (useAlternateContent && alternateContent) {
            GOVisitGuarded(visitor, [&] { alternateContent->Accept(visitor); });
        } else if (strategy->IsProcessOnce() && !content) {
            // Taken only while no content is built. Content that exists, perhaps with edits not
            // yet written to the streams, is visited as objects in the branch below instead of
            // being parsed again.
            GOVisitGuarded(visitor, [&] { ProcessContentOnce(visitor); });
        } else {
            // Parse and visit have a guard each. Under a single guard, a failed parse would skip
            // the visit of the partial content. The failure is remembered, so a later traversal
            // reports it to its handler again.
            GOVisitGuarded(visitor, [&] { GetContent(); });
            GOVisitGuarded(visitor, [&] {
                if (content) content->Accept(visitor);
            });
        }
    }
    {
        GOProgressStep step(0.05);
        // No guard here: a failure while building or visiting the annotations leaves Accept, and
        // EndVisit is then not called.
        GArrayIterator<std::unique_ptr<GOAnnotation>> it(GetAnnotations());
        while (it.Next()) it.Get()->Accept(visitor);
    }
    GOProgressStep step(0.05);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

void GOPage::ComputeSignature(GOPageSignature& signature) {
    GOTraversalScope inDocument(GOTraversalContext::PushDocument(document));
    GOTraversalScope onPage(GOTraversalContext::PushPage(this));
    GOVPageSignatureGenerator generator(signature);
    GOProgressStep step(0);
    Accept(&generator);
}

// The presence of UsingAltContents decides, not its value. A Contents that is neither stream nor
// array counts as an empty page. Streams are appended as they are met, so for an array of stream,
// stream, number out has gained two entries when the exception is raised.
void GOPage::GetContentStreams(GArray<GAStream>& out) const {
    const GADict view = GetViewModeDict();
    const GAObject contents =
        view.IsValid() && view.Has(kUsingAltContents) ? view.Get(kContents) : dict.Get(kContents);
    if (contents.GetType() == kGAStreamType) {
        out.Append(GAStream(contents));
        return;
    }
    if (contents.GetType() != kGAArrayType) return;
    const GAArray array(contents);
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const GAObject element = array.Get(i);
        if (element.GetType() != kGAStreamType) throw GAExWrongObjectType();
        out.Append(GAStream(element));
    }
}

// Leaves content and contentFailure untouched, so each call parses anew and a failure here does
// not affect a later GetContent. A page without streams returns before a resource manager is made.
void GOPage::ProcessContentOnce(GOVisitor* visitor) {
    GArray<GAStream> streams;
    GetContentStreams(streams);
    if (streams.GetCount() == 0) return;
    GOProcessOnceContent once(this, visitor);
    GOContentInterpreter interpreter;
    interpreter.Interpret(streams, GetResourceManager(), &once);
}

GOContent* GOPage::GetContent() {
    // Must come before the test of content: after a failed parse content is set too, and the
    // partial objects would be returned as if they were complete.
    if (contentFailure) std::rethrow_exception(contentFailure);
    if (content) return content.get();
    // Stored before the parse: a failure leaves the objects made so far.
    content = std::make_unique<GOPageContent>(this);
    try {
        GArray<GAStream> streams;
        GetContentStreams(streams);
        if (streams.GetCount() > 0) {
            GOContentInterpreter interpreter;
            interpreter.Interpret(streams, GetResourceManager(), content.get());
        }
    } catch (...) {
        // Catches failures of any type, not only those of the object layer. When GetContentStreams
        // itself fails, the interpreter has not run and the content stays empty but is still
        // marked incomplete.
        content->MarkIncomplete();
        contentFailure = std::current_exception();
        throw;
    }
    return content.get();
}

GOResourceManager* GOPage::GetResourceManager() {
    if (resources) return resources.get();
    // The first manager is made by the read of the default colour spaces,
    // which takes a failure of the walk to the inherited Resources.
    SettleDefaultColorSpaces();
    // Settling the colour spaces can come back into this method and build the manager. Without
    // this second test it would be built twice, and pointers to the first one would dangle.
    if (resources) return resources.get();
    GADict own;
    const GADict view = GetViewModeDict();
    // While an alternate content is shown, the saved Resources are the only candidate: if they are
    // missing, the page's current Resources, which serve the alternate content, are not used in
    // their place.
    if (view.IsValid() && view.Has(kUsingAltContents)) {
        if (view.Get(kResources).GetType() == kGADictType) own = view.GetDict(kResources);
    } else if (dict.Get(kResources).GetType() == kGADictType) {
        own = dict.GetDict(kResources);
    }
    const GADoc doc = dict.GetDoc();
    // A page without Resources of its own still gets a manager, an empty one over the document,
    // because the inherited Resources need a child to hang on.
    resources =
        own.IsValid() ? std::make_unique<GOResourceManager>(own) : std::make_unique<GOResourceManager>(doc);
    // Other pages may use the same Resources: a write-back gives the page a
    // copy of its own.
    resources->SetCopyOnChange(true);
    GOResourceManager* child = resources.get();
    const GAObject first = dict.Get(kParent);
    if (first.GetType() != kGADictType) return resources.get();
    // Starts at the parent, since the page's own Resources are already in use, and returns false
    // to reach the top. With Resources on nodes A and root, the chain becomes page, A, root; a
    // node without them is left out. The manager is stored before the walk, so if the walk fails,
    // the next call returns it with the parents linked so far.
    WalkUp(GADict(first), [&](const GADict& node) {
        if (node.Get(kResources).GetType() == kGADictType) {
            auto parent = std::make_unique<GOResourceManager>(node.GetDict(kResources));
            GOResourceManager* next = parent.get();
            child->SetParent(std::move(parent));
            child = next;
        }
        return false;
    });
    return resources.get();
}

// A page without a document, such as a copy, has no permissions to ask for.
void GOPage::CheckPermissions(uint32_t wanted) const {
    if (document != nullptr) document->CheckPermissions(wanted);
}

bool GOPage::IsTransparencyGroup() const {
    const GAObject group = dict.Get(kGroup);
    if (group.GetType() != kGADictType) return false;
    const GAObject s = GADict(group).Get(kS);
    return s.GetType() == kGANameType && GAName(s).GetBytes() == kTransparency;
}

// A Group of another kind is left alone, and the right is asked only when there is something to
// remove.
void GOPage::RemoveTransparencyGroup() {
    if (!IsTransparencyGroup()) return;
    CheckPermissions(GOPermission::kModify);
    dict.Remove(kGroup);
    groupColorSpace = nullptr;
}

// A Group dictionary whose S is missing or different is turned into a transparency group in place,
// keeping its other entries. Anything but a dictionary is replaced by a new indirect one. The
// modify right is asked only on the paths that write.
GADict GOPage::GetOrCreateGroupDict() {
    const GAObject group = dict.Get(kGroup);
    const GADoc doc = dict.GetDoc();
    if (group.GetType() == kGADictType) {
        GADict existing(group);
        if (IsTransparencyGroup()) return existing;
        CheckPermissions(GOPermission::kModify);
        existing.Put(kS, GAName(doc, kTransparency, kGADirect));
        return existing;
    }
    CheckPermissions(GOPermission::kModify);
    GADict made(doc, kGAIndirect);
    made.Put(kS, GAName(doc, kTransparency, kGADirect));
    dict.Put(kGroup, made);
    return made;
}

void GOPage::MakeTransparencyGroup() { GetOrCreateGroupDict(); }

// Only a usable space is cached; after a null result the next call reads the dictionary again. The
// space is taken from any Group dictionary, whatever its S.
GOColorSpaceResource* GOPage::GetGroupColorSpace() {
    if (groupColorSpace) return groupColorSpace.Get();
    const GAObject group = dict.Get(kGroup);
    if (group.GetType() != kGADictType) return nullptr;
    const GAObject cs = GADict(group).Get(kCS);
    if (cs.GetType() == kGANullType) return nullptr;
    GRef<GOColorSpaceResource> space = GOObjectFactory::GetInstance() != nullptr
                                           ? GOObjectFactory::GetInstance()->GetColorSpace(cs)
                                           : GMakeRef<GOColorSpaceResource>(cs);
    if (!space || !space->IsUniform()) return nullptr;
    groupColorSpace = space;
    return groupColorSpace.Get();
}

void GOPage::SetGroupColorSpace(GOColorSpaceResource* space) {
    // Stands outside the try, so a refusal reaches the caller unchanged and is not turned into the
    // colour space error.
    CheckPermissions(GOPermission::kModify);
    try {
        if (space == nullptr) {
            const GAObject group = dict.Get(kGroup);
            if (group.GetType() == kGADictType) GADict(group).Remove(kCS);
            groupColorSpace = nullptr;
            return;
        }
        GADict group = GetOrCreateGroupDict();
        GAObject object = space->GetObject();
        // The space may belong to another document; its object has to be brought into this one
        // before Group can refer to it.
        GAImportInto(object, dict.GetDoc(), false);
        group.Put(kCS, object);
        // Last, so that a failed import or write leaves the previously cached space in place.
        groupColorSpace.Reset(space);
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kGroupColorSpaceFailed);
    }
}

bool GOPage::IsKnockoutGroup() const {
    const GAObject group = dict.Get(kGroup);
    if (group.GetType() != kGADictType) return false;
    const GAObject k = GADict(group).Get(kK);
    return k.GetType() == kGABoolType && GABool(k).GetValue();
}

bool GOPage::IsIsolatedGroup() const {
    const GAObject group = dict.Get(kGroup);
    if (group.GetType() != kGADictType) return false;
    const GAObject i = GADict(group).Get(kI);
    // The opposite default to K: for a Group holding only S, IsKnockoutGroup is false but this is
    // true. Without a Group both are false.
    return i.GetType() != kGABoolType || GABool(i).GetValue();
}

void GOPage::SetKnockoutGroup(bool knockout) {
    CheckPermissions(GOPermission::kModify);
    // Passing false also makes the page a transparency group if it was none, as the entry needs a
    // dictionary to live in. The same holds for SetIsolatedGroup.
    GetOrCreateGroupDict().Put(kK, GABool(dict.GetDoc(), knockout, kGADirect));
}

void GOPage::SetIsolatedGroup(bool isolated) {
    CheckPermissions(GOPermission::kModify);
    GetOrCreateGroupDict().Put(kI, GABool(dict.GetDoc(), isolated, kGADirect));
}

int32_t GOPage::GetPageIndex() const {
    return document != nullptr ? document->Pages().MapPageIndex(storedIndex) : storedIndex;
}

GADict GOPage::GetViewModeDict() const {
    const GAObject view = dict.Get(kViewModeSupport);
    return view.GetType() == kGADictType ? GADict(view) : GADict();
}

GADict GOPage::GetViewModeDict(bool create) {
    // The cast selects the const overload. A plain call would pick this method again through its
    // default argument and recurse without end.
    GADict view = static_cast<const GOPage*>(this)->GetViewModeDict();
    if (view.IsValid() || !create) return view;
    view = GADict(dict.GetDoc(), kGAIndirect);
    dict.Put(kViewModeSupport, view);
    return view;
}

// The value is not normalised: 450 or -90 comes back as such. A Rotate that is no number is passed
// over and the search goes on upwards. If the walk fails before a number is found, the result is
// 0.
int32_t GOPage::GetRotate() const {
    int32_t rotate = 0;
    try {
        WalkUp(dict, [&](const GADict& node) {
            const GAObject value = node.Get(kRotate);
            if (value.GetType() != kGANumberType) return false;
            rotate = GANumber(value).GetInt();
            return true;
        });
    } catch (const GAException&) {
    }
    return rotate;
}

void GOPage::SetRotate(int32_t degrees) {
    CheckPermissions(GOPermission::kAssemble);
    imp->SetRotate(degrees);
}

// Passes 0 on instead of removing the entry here: on a page below a node with Rotate 90, a mere
// removal would make 90 apply again. No right is needed when the rotation is already 0.
void GOPage::ClearRotate() {
    if (GetRotate() == 0) return;
    CheckPermissions(GOPermission::kAssemble);
    imp->SetRotate(0);
}

double GOPage::GetUserUnit() const {
    double unit = 1;
    GetUserUnit(unit);
    return unit;
}

bool GOPage::GetUserUnit(double& unit) const {
    unit = 1;
    if (!dict.Has(kUserUnit)) return false;
    unit = dict.GetNumber(kUserUnit).GetValue();
    return true;
}

void GOPage::SetUserUnit(double unit) {
    CheckPermissions(GOPermission::kModify);
    dict.Put(kUserUnit, GANumber(dict.GetDoc(), kGADirect, unit));
}

// Unlike ClearRotate, asks the right before looking for the entry, so a refusal is raised even
// when there is nothing to remove.
bool GOPage::RemoveUserUnit() {
    CheckPermissions(GOPermission::kModify);
    if (!dict.Has(kUserUnit)) return false;
    dict.Remove(kUserUnit);
    return true;
}

// The list is stored only once complete: if one annotation cannot be made, the page keeps no
// partial list and the next call starts over. Once built, it is not compared with Annots again, so
// additions and removals have to go through AddAnnot and RemoveAnnot.
GArray<std::unique_ptr<GOAnnotation>>& GOPage::GetAnnotations() {
    if (annotations) return *annotations;
    auto list = std::make_unique<GArray<std::unique_ptr<GOAnnotation>>>();
    const GAObject annots = dict.Get(kAnnots);
    if (IsArray(annots)) {
        const GAArray array(annots);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            std::unique_ptr<GOAnnotation> annotation =
                GOAnnotationFactory::CreateAnnotation(array.GetDict(i));
            annotation->SetPage(this);
            list->Append(std::move(annotation));
        }
    }
    annotations = std::move(list);
    return *annotations;
}

int32_t GOPage::GetAnnotCount() { return GetAnnotations().GetCount(); }

GOAnnotation* GOPage::GetAnnot(int32_t index) { return GetAnnotations()[index].get(); }

void GOPage::AddAnnot(std::unique_ptr<GOAnnotation> held) {
    // The plain pointer is needed because held is empty after the move into the list, while
    // SetPage and the P entry still follow.
    GOAnnotation* annotation = held.get();
    CheckPermissions(AnnotationRight(*annotation));
    // Listed before Annots gains the entry: a list built later would make an
    // object of its own for it, and the caller's would go with held.
    GArray<std::unique_ptr<GOAnnotation>>& list = GetAnnotations();
    // If this throws, held still owns the annotation and the list has not changed.
    imp->AddAnnotation(annotation);
    list.Append(std::move(held));
    annotation->SetPage(this);
    // Adding is an edit: the annotation learns its page as P.
    if (!annotation->GetDict().Has(kP)) GADict(annotation->GetDict()).Put(kP, dict);
}

// When the annotation is in the page's list, removing it there deletes the object, so the caller's
// pointer must not be used afterwards. The result is that of the dictionary edit, not whether the
// list held the object.
bool GOPage::RemoveAnnot(GOAnnotation* annotation) {
    CheckPermissions(AnnotationRight(*annotation));
    const bool removed = imp->RemoveAnnotation(annotation);
    if (annotations) {
        for (int32_t i = 0; i < annotations->GetCount(); ++i) {
            if ((*annotations)[i].get() != annotation) continue;
            annotations->RemoveAt(i);
            break;
        }
    }
    return removed;
}

bool GOPage::HasPieceInfo() const { return dict.Has(kPieceInfo); }

// Starts from an empty array. A failure on the way is not reported; the keys read up to then
// remain.
void GOPage::GetPieceInfoKeys(GArray<GBuffer>& keys) const {
    keys.SetSize(0);
    try {
        const GAObject info = dict.Get(kPieceInfo);
        if (info.GetType() != kGADictType) return;
        GADictIterator it{GADict(info)};
        GName key;
        while (it.NextKey(key)) keys.Append(key.GetText());
    } catch (const GAException&) {
    }
}

void GOPage::RemovePieceInfoEntry(const char* key) {
    CheckPermissions(GOPermission::kModify);
    try {
        const GAObject info = dict.Get(kPieceInfo);
        if (info.GetType() == kGADictType) GADict(info).Remove(GName(key));
    } catch (const GAException&) {
    }
}

void GOPage::RemovePieceInfo() {
    CheckPermissions(GOPermission::kModify);
    dict.Remove(kPieceInfo);
}

void GOPage::TagLastModified() {
    GADoc doc = dict.GetDoc();
    doc.TagObject(dict, kLastModified);
}

GRef<GODPartNode> GOPage::GetDPartNode() const {
    if (document == nullptr || dict.Get(kDPart).GetType() != kGADictType) return nullptr;
    const GRef<GODPartTree> tree = document->Catalog().GetDPartTree();
    return tree ? tree->FindNode(dict.GetDict(kDPart)) : nullptr;
}

void GOPage::SetDPartNode(const GODPartNode& node) {
    CheckPermissions(GOPermission::kModify);
    // Compares object identity, not contents. A page already linked to this node is not written
    // again, though the right is asked even then.
    if (GOPageTree::IsSameObject(dict.Get(kDPart), node.GetDict())) return;
    dict.Put(kDPart, node.GetDict());
}

void GOPage::RemoveDPart() {
    CheckPermissions(GOPermission::kModify);
    dict.Remove(kDPart);
}

// For each bead listed in B, finds the next bead on another page and joins it to the previous one.
// Take a ring a, b, c with a on another page and b, c on this one: for b the walk passes c and
// finds a, so a becomes its own N and V; for c the previous bead b is on this page, so nothing
// more is joined.
void GOPage::UnlinkArticleBeads() {
    const GAObject beads = dict.Get(kB);
    if (!IsArray(beads)) return;
    const GAArray list(beads);
    auto onThisPage = [&](const GADict& bead) { return GOPageTree::IsSameObject(bead.Get(kP), dict); };
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list.Get(i).GetType() != kGADictType) continue;
        GADict bead = list.GetDict(i);
        // The next bead off the page; a chain that loops without coming
        // back to the bead fails with the object layer's wrong-type error
        // (the beads unlinked before stay so).
        GADict next;
        GOPageTree::VisitedSet seen;
        GAObject step = bead.Get(kN);
        // The starting bead is entered first so that coming back to it is noticed: that closes a
        // ring lying wholly on this page and leaves next invalid. The depth is passed as 0 because
        // kMaxBeads, not the page tree's limit, bounds this chain.
        seen.TryEnter(bead, 0);
        for (int32_t depth = 1; step.GetType() == kGADictType && depth <= GOPageTree::kMaxBeads; ++depth) {
            if (!seen.TryEnter(step, 0)) {
                if (GOPageTree::IsSameObject(step, bead)) break;
                throw GAExWrongObjectType();
            }
            const GADict candidate(step);
            if (!onThisPage(candidate)) {
                next = candidate;
                break;
            }
            step = candidate.Get(kN);
        }
        const GAObject previous = bead.Get(kV);
        // A previous bead on this page is skipped; its own pass does the joining. The bead being
        // unlinked keeps its N and V, since a later bead of the list may have to walk through it
        // to get off the page.
        if (previous.GetType() == kGADictType && next.IsValid()) {
            GADict prev(previous);
            if (!onThisPage(prev)) {
                next.Put(kV, prev);
                prev.Put(kN, next);
            }
        }
        const GAObject thread = bead.Get(kT);
        if (thread.GetType() != kGADictType) continue;
        if (next.IsValid()) {
            GADict(thread).Put(kF, next);
            continue;
        }
        // No bead off this page was found, so the thread itself is taken out of the catalog's
        // Threads. Another bead of the same thread then simply finds no match.
        const GAObject threads = dict.GetDoc().GetRoot().Get(kThreads);
        if (!IsArray(threads)) continue;
        GAArray all(threads);
        for (int32_t t = 0; t < all.GetCount(); ++t) {
            if (GOPageTree::IsSameObject(all.Get(t), thread)) {
                all.Remove(t);
                break;
            }
        }
    }
}

// The signal carries a GRef, so a receiver can keep the page beyond the call. It cannot be sent
// from the destructor, where a new reference would no longer keep the object alive.
void GOPage::NotifyReleased() { GSignal<GRef<GOPage>>::Instance(kReleasedSignal)->Send(GRef<GOPage>(this)); }
