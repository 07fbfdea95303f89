/*
 * Places a form XObject in content: a shared form resource combined with the graphic state of one
 * use of it. The stream is parsed when GetContent is first called, with names looked up through a
 * resource manager that is also made on demand. Colour and soft mask are held both as the
 * placement sees them and as the form's content sees them, and setters on either side derive the
 * other through the combined matrix. Writes to the stream dictionary go through MakePrivate first,
 * and RegenerateContentStream turns edited content back into stream data.
 */
#include "pdf/resources/GOForm.h"

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GTraceSettings.h"
#include "base/io/GEncoding.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOTextState.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOProcessOnceContent.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

const GName kName("Name");
const GName kResources("Resources");
const GName kPieceInfo("PieceInfo");
const GName kGroup("Group");

// Graphic-state parameter bits the initial state is re-expressed for.
constexpr uint64_t kFillSpaceBit = 0x2;
constexpr uint64_t kStrokeSpaceBit = 0x8;
constexpr uint64_t kBlendModeBit = 0x100000;
constexpr uint64_t kSoftMaskBit = 0x200000;
constexpr uint64_t kFillAlphaBit = 0x400000;
constexpr uint64_t kStrokeAlphaBit = 0x800000;
// Cleared from a mask as one when the form is a transparency group, because the content of a group
// starts with its own blend mode, alphas and soft mask, apart from those of the placement.
constexpr uint64_t kTransparencyBits = kBlendModeBit | kSoftMaskBit | kFillAlphaBit | kStrokeAlphaBit;

bool IsIdentity(const GMatrix& m) { return m == GMatrix(); }

// The form's box as a path, for the bounds.
class BoxPath : public GOPathBase {
public:
    BoxPath(const GRect& box, const GMatrix& matrix) : matrix(matrix) {
        GPathBuffer path;
        path.AppendRect(box);
        AppendPathBuffer(path);
    }
    GMatrix GetMatrix() const override { return matrix; }
    int32_t GetFillRule() const override { return kNonZero; }

private:
    GMatrix matrix;
};

// The colour state with its pattern spaces re-expressed for the space n
// maps from; null when nothing changes.
GRef<GOColorState> PatternStateFor(const GOColorState* state, const GMatrix& n) {
    if (state == nullptr) return nullptr;
    return TransformPatternColorState(*state, n);
}

}  // namespace

// Form content.

const GOObjectKindSet& GOFormContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kFormContent);
    return kinds;
}

GOObject* GOFormContent::Clone(GOCloneStrategy* strategy) { return new GOFormContent(*this, strategy); }

void GOFormContent::Accept(GOVisitor* visitor) {
    // The scope object keeps this content on the traversal context until the function returns, so
    // both visits and the processing between them run inside it.
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

// Passes a change outwards: the content that holds the form is marked too, and if that is form
// content it does the same in turn. With form B inside form A on a page, an edit in B marks B's
// content, then A's, then the page's, as long as tracking is enabled in each.
void GOFormContent::SetModified() {
    if (!IsChangeTrackingEnabled()) return;
    GOContent::SetModified();
    GOContainer* owner = GetContainer();
    if (owner == nullptr) return;
    if (GOContent* holder = static_cast<GOForm*>(owner)->GetParent()) holder->SetModified();
}

// Placed form.

GOForm::GOForm(GOFormResource* value, const GOGraphicState& state) : GOXObject(nullptr, state) {
    TakeStateParts(state);
    // The resource is bound before the updates below, because GetMapping reads the form's Matrix
    // from it.
    Bind(value);
    try {
        UpdateInnerColor();
        UpdateSoftMaskMatrix();
    } catch (const GOSimpleException&) {
        // A Matrix that cannot be read leaves the state as the placement has it.
    }
    DeferDefaultColorSpaces();
}

GOForm::GOForm(GOFormResource* value) : GOXObject(nullptr) {
    // Without a default state the line, colour and text parts stay null, which is why later code
    // tests them before use.
    if (const GOGraphicState* initial = GOGraphicState::GetDefault()) TakeStateParts(*initial);
    Bind(value);
    DeferDefaultColorSpaces();
}

// The temporary reference to the new resource lasts until the delegated constructor is done, and
// by then Bind has put the resource in place.
GOForm::GOForm(const GADoc& doc, const GRect& box) : GOForm(GMakeRef<GOFormResource>(doc, box).Get()) {
    // A new stream is this placement's own.
    (void)GetResource()->PrepareObjectForChange();
}

GOForm::GOForm(const GADoc& doc, const GRect& box, const GArray<GOContentObject*>& objects,
               GOCloneStrategy& strategy)
    : GOForm(doc, box) {
    // GetContent gives an empty content object here, as the new stream has no data yet. The clones
    // are owned by that content once appended, and the objects passed in stay with the caller.
    GOContent* own = GetContent();
    for (int32_t i = 0; i < objects.GetCount(); ++i)
        own->Append(
            std::unique_ptr<GOContentObject>(static_cast<GOContentObject*>(objects[i]->Clone(&strategy))));
}

GOForm::GOForm(const GADoc& doc, const GRect& box, std::vector<std::unique_ptr<GOContentObject>> objects)
    : GOForm(doc, box) {
    GOContent* own = GetContent();
    for (std::unique_ptr<GOContentObject>& object : objects) own->Append(std::move(object));
}

GOForm::GOForm(const GOForm& other, GOCloneStrategy* strategy)
    : GOXObject(other, strategy, nullptr),
      GOContainer(other, strategy),
      line(other.line),
      outerColor(other.outerColor),
      text(other.text),
      textClip(other.textClip),
      innerColor(other.innerColor),
      softMaskMatrix(other.softMaskMatrix) {
    // The base was given no resource, so that the Bind below is the one place where the copy takes
    // its resource and attaches itself as an observer.
    SetInheritedParameters(other.GetInheritedParameters());
    GOFormResource* mapped = other.GetResource();
    if (strategy != nullptr && mapped != nullptr)
        mapped = static_cast<GOFormResource*>(strategy->MapResource(mapped));
    Bind(mapped);
    // Parsed content, edits included, is carried over only with a strategy. Without one the copy
    // starts with no content and parses the stream at its first GetContent.
    if (other.content && strategy != nullptr) {
        content.reset(static_cast<GOFormContent*>(strategy->CloneContent(other.content.get())));
        // The clone must name the new form as its container, because SetModified climbs through
        // the container to reach the surrounding content.
        if (content) content->SetContainer(this);
    }
}

GOForm::~GOForm() {
    // The order matters. Detaching first stops notices from the resource and takes this form out
    // of the observer count that WriteBackResources tests. The resource manager has to outlive the
    // write-back, which reads its dictionary.
    if (GetResource()) GetResource()->Detach(this);
    content.reset();
    WriteBackResources();
    resources.reset();
}

void GOForm::WriteBackResources() noexcept {
    if (!resources || !GetResource() || !resources->IsModified() || !resources->HasResourcesDict()) return;
    // What was not written goes to the trace: a destructor raises nothing.
    // Inside a handler, the line ends with why the write-back failed.
    auto trace = [](const char* text, bool failed) {
        try {
            if (GTraceSettings* settings = GTraceSettings::GetInstance()) {
                GBuffer line(text);
                if (failed) line += GCurrentExceptionCause().ToBuffer(GEncoding::GetUTF8());
                settings->Trace(GBuffer("GOForm"), GTraceLocation{__FILE__, "WriteBackResources", __LINE__},
                                line);
            }
        } catch (...) {
        }
    };
    try {
        GADict written = resources->GetResourcesDict();
        GADict dict = GetResource()->GetDict();
        // An empty dictionary adds nothing, and one that the stream already refers to needs no
        // second Put.
        if (written.GetCount() == 0 || dict.Get(kResources).IsSame(written)) return;
        // Another placement, or another page, may rely on the stream as it
        // is: only a stream of this placement's own takes the dictionary.
        const bool own = GetResource()->IsPreparedForChange() && GetResource()->GetRefCount() < 3 &&
                         GetResource()->GetObserverCount() == 0;
        if (own)
            dict.Put(kResources, written);
        else
            trace("Resources not written back: the stream is shared", false);
    } catch (...) {
        trace("Resources not written back", true);
    }
}

const GOObjectKindSet& GOForm::GetKindSet() const {
    static const GOObjectKindSet kinds = GOElement::GetKindSet() | GOContainer::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kXObject) |
                                         GOObjectKindSet(GOObjectKind::kForm);
    return kinds;
}

GOObject* GOForm::Clone(GOCloneStrategy* strategy) { return new GOForm(*this, strategy); }

// A change to the placement also marks parsed content as modified, which makes NeedsRegeneration
// answer true later. A form that has not been parsed has no content to mark.
void GOForm::NotifyChanged() {
    GOElement::NotifyChanged();
    if (content) content->SetModified();
}

GOFormResource* GOForm::GetResource() const {
    // Only Bind sets the resource, always to a form's.
    return static_cast<GOFormResource*>(GOXObject::GetResource());
}

// Swaps the resource and nothing more: parsed content and the resource manager stay, so a caller
// that wants them read anew must drop them itself. The old resource is detached while the form
// still refers to it, and the cached Matrix is invalidated because it came from that resource. A
// null value leaves the form without a resource.
void GOForm::Bind(GOFormResource* value) {
    if (GetResource()) GetResource()->Detach(this);
    ReplaceResource(value);
    formMatrixValid = false;
    if (GetResource()) GetResource()->Attach(this, 0);
}

// Unlike RebindResource, this drops the parsed content and the manager, since both describe the
// old stream. Setting the resource already in place does nothing and keeps edits.
void GOForm::SetResource(GOFormResource* value) {
    if (value == GetResource()) return;
    content.reset();
    resources.reset();
    Bind(value);
    NotifyChanged();
}

void GOForm::RebindResource(GOFormResource* value) { Bind(value); }

// Called when the bound resource reports a change, whoever made it, so that the form reads the
// stream again at the next request.
void GOForm::Update(GSubjectT<>*) { DiscardContent(); }

void GOForm::DiscardContent() {
    // Content with edits is kept, since parsing the stream again would lose them. Unedited content
    // can be rebuilt by the next GetContent.
    if (content && !content->IsModified()) content.reset();
    resources.reset();
}

// Copy on write.

void GOForm::MakePrivate(GACloneStrategy& strategy) {
    // Throws when there is no resource, so the setters that call this first can use GetResource()
    // afterwards without a null test.
    if (!GetResource()) throw GOSimpleException(GOExceptionCode::kGetFormBBox);
    GRef<GOResource> answer = GetResource()->PrepareObjectForChange(&strategy);
    // The answer is the resource that may be written to. When it is a different one, this form
    // alone moves over to it and other placements keep the old stream. Bind leaves the parsed
    // content in place.
    if (answer.Get() != GetResource()) Bind(static_cast<GOFormResource*>(answer.Get()));
}

void GOForm::MakePrivateShallow() {
    GAShallowCloneStrategy shallow;
    MakePrivate(shallow);
}

// Used by setters that write inside a nested dictionary, such as Group or PieceInfo. The value of
// key is cloned along with the stream dictionary, as a shared nested dictionary would carry the
// change to other forms.
void GOForm::MakePrivateKeeping(const char* key) {
    GACloneKeepStrategy keep;
    keep.AddClonedKey(GName(key));
    MakePrivate(keep);
}

// State.

void GOForm::ReadDeferredDefaultColorSpaces() {
    try {
        UpdateDefaultColorSpaces();
    } catch (const GException&) {
        // A form whose resources cannot be read has no default spaces.
    }
}

// Takes the parts that this class holds itself. The matrix, clip and transparency parts belong to
// the base and are set separately.
void GOForm::TakeStateParts(const GOGraphicState& state) {
    line.Reset(state.GetLineState());
    outerColor.Reset(state.GetColorState());
    text.Reset(state.GetTextState());
    textClip = state.IsTextClip();
}

// Maps form space to the space of the surrounding content: the form's Matrix first, then the
// placement's matrix. If Matrix doubles and the placement adds 10, x = 3 goes to 6 and then 16,
// where the other order would give 26.
GMatrix GOForm::GetMapping() const { return GetFormMatrix().Then(GOElement::GetMatrix()); }

// Derives the colour state for the content from the one outside. A pattern is placed relative to
// the content that uses it, so its space has to be re-expressed inside the form. A null innerColor
// means that outerColor serves both sides.
void GOForm::UpdateInnerColor() {
    const GMatrix m = GetMapping();
    if (IsIdentity(m)) {
        innerColor = nullptr;
        return;
    }
    innerColor = PatternStateFor(outerColor.Get(), m);
}

void GOForm::UpdateSoftMaskMatrix() {
    // The content of a transparency group starts without a soft mask, so there is no inner matrix
    // to derive, just as when no mask is set.
    if (GOElement::GetSoftMask() == nullptr || IsTransparencyGroup()) {
        softMaskMatrix = GMatrix();
        return;
    }
    const GMatrix m = GetMapping();
    const GMatrix own = GOElement::GetSoftMaskMatrix();
    // Undoes the mapping, so that applying it inside the form gives the placement's matrix again.
    // With an own scale of 4 and a mapping that scales by 2, the inner scale is 2, and 2 times 2
    // is 4.
    softMaskMatrix = IsIdentity(m) ? own : own.Then(GOInvertMatrix(m));
}

// Works from inside to outside, the reverse of UpdateInnerColor and UpdateSoftMaskMatrix. Callers
// must have set innerColor and softMaskMatrix already, and mask says which parameters they
// changed.
void GOForm::RecomputeOuterColor(ParameterMask mask) {
    const GMatrix m = GetMapping();
    GRef<GOColorState> outer;
    if ((mask & (kFillSpaceBit | kStrokeSpaceBit)) != 0 && !IsIdentity(m) && innerColor)
        outer = PatternStateFor(innerColor.Get(), GOInvertMatrix(m));
    if (outer) {
        outerColor = outer;
    } else {
        // With no re-expressed state, one state serves both sides: the inner one becomes the outer
        // one, and innerColor returns to null to show it.
        if (innerColor) outerColor = innerColor;
        innerColor = nullptr;
    }
    // The base version is called on purpose. The override in this class would derive
    // softMaskMatrix again from the value that was just computed from it.
    if ((mask & kSoftMaskBit) != 0) GOElement::SetSoftMaskMatrix(softMaskMatrix.Then(m));
}

// The placement's matrix is part of GetMapping, so both values derived from the mapping are
// computed again.
void GOForm::SetMatrix(const GMatrix& matrix) {
    GOElement::SetMatrix(matrix);
    UpdateInnerColor();
    UpdateSoftMaskMatrix();
}

void GOForm::SetSoftMask(GOSoftMaskDict* mask) {
    GOElement::SetSoftMask(mask);
    UpdateSoftMaskMatrix();
}

void GOForm::SetSoftMaskMatrix(const GMatrix& matrix) {
    GOElement::SetSoftMaskMatrix(matrix);
    UpdateSoftMaskMatrix();
}

void GOForm::SetSoftMask(GOSoftMaskDict* mask, const GMatrix& matrix) {
    GOElement::SetSoftMask(mask, matrix);
    UpdateSoftMaskMatrix();
}

void GOForm::SetGraphicState(const GOGraphicState& state) {
    // The base goes first because the updates below read the matrix and soft mask it stores, and
    // TakeStateParts supplies the outerColor they start from.
    GOElement::SetGraphicState(state);
    TakeStateParts(state);
    UpdateInnerColor();
    UpdateSoftMaskMatrix();
}

// Gives the state as the surrounding content sees it, with the outer colour. Parts that are null
// leave what state already has.
void GOForm::CopyToGraphicState(GOGraphicState& state) const {
    GOElement::CopyToGraphicState(state);
    if (line) state.SetLineState(line.Get());
    if (outerColor) state.SetColorState(outerColor.Get());
    if (text) state.SetTextState(text.Get());
    state.SetTextClip(textClip);
}

void GOForm::SetParameterUsage(ParameterMask used, ParameterMask nestedUsed, ParameterMask nestedOther) {
    GOContainer::SetParameterUsage(used, nestedUsed, nestedOther);
    // The container around this form may have counted its usage from the old values here, so its
    // own usage is marked unknown.
    if (GOContent* holder = GOElement::GetParent())
        if (GOContainer* container = holder->GetContainer()) container->MarkUsageUnknown();
}

void GOForm::GetInitialGraphicState(GOGraphicState& state, bool forContent) const {
    // Reset first, because CopyToGraphicState leaves alone whatever this form has no part for, and
    // old values of the caller would show through.
    state = GOGraphicState();
    CopyToGraphicState(state);
    if (!forContent) return;
    if (innerColor) state.SetColorState(innerColor.Get());
    // The content is described in form space, so it starts with an identity matrix and no clip of
    // its own.
    state.SetMatrix(GMatrix());
    state.SetClip(nullptr);
    if (IsTransparencyGroup()) {
        // A group is painted as one object, and the placement's blend mode, alphas and mask apply
        // to the result. Passing them to the content as well would apply them twice.
        state.SetBlendMode(GBuffer("Normal"));
        state.SetFillAlpha(1);
        state.SetStrokeAlpha(1);
        state.SetSoftMask(nullptr);
    } else if (GOElement::GetSoftMask() != nullptr) {
        state.SetSoftMask(GOElement::GetSoftMask(), softMaskMatrix);
    }
}

// Changes the state that the content starts with, for the parameters in mask only. It rebuilds the
// current inner state, copies the chosen parameters over it and derives the outer state from the
// result.
void GOForm::AdoptGraphicState(const GOGraphicState& given, ParameterMask mask) {
    GOGraphicState working;
    if (const GOGraphicState* initial = GOGraphicState::GetDefault()) working = *initial;
    if (line) working.SetLineState(line.Get());
    working.SetColorState(innerColor ? innerColor.Get() : outerColor.Get());
    if (text) working.SetTextState(text.Get());
    working.SetTransparencyState(GetTransparencyState());
    working.SetTextClip(textClip);
    if (IsTransparencyGroup()) {
        softMaskMatrix = GMatrix();
        // For a group these parameters describe how the finished group is painted, so the given
        // values must not replace them.
        mask &= ~ParameterMask(kTransparencyBits);
    } else if (given.GetSoftMask() != nullptr) {
        softMaskMatrix = given.GetSoftMaskMatrix();
    } else {
        softMaskMatrix = GMatrix();
        // A given state without a soft mask does not clear the placement's mask: dropping the bit
        // leaves it as it is.
        mask &= ~ParameterMask(kSoftMaskBit);
    }
    given.CopyParameters(mask, working);
    // This puts the inner colour state into outerColor for the moment, and RecomputeOuterColor
    // settles it at the end. The transparency state must be set before that call, which writes the
    // soft mask matrix into it.
    TakeStateParts(working);
    innerColor.Reset(working.GetColorState());
    SetTransparencyState(working.GetTransparencyState());
    RecomputeOuterColor(mask);
}

void GOForm::SetInitialGraphicState(const GOGraphicState& state) {
    line.Reset(state.GetLineState());
    innerColor.Reset(state.GetColorState());
    text.Reset(state.GetTextState());
    textClip = state.IsTextClip();
    ParameterMask mask = ~ParameterMask(0);
    if (IsTransparencyGroup()) {
        // A group takes over the given transparency state except for the four values of the
        // placement, which are put back. They are written to a clone so that the caller's state
        // does not change.
        GOCloneStrategyShallow shallow;
        GRef<GOTransparencyState> copy(state.GetTransparencyState()->Clone(&shallow));
        copy->SetBlendMode(GOElement::GetBlendMode());
        copy->SetFillAlpha(GOElement::GetFillAlpha());
        copy->SetStrokeAlpha(GOElement::GetStrokeAlpha());
        copy->SetSoftMask(GOElement::GetSoftMask(), GOElement::GetSoftMaskMatrix());
        SetTransparencyState(copy.Get());
        mask &= ~ParameterMask(kTransparencyBits);
    } else {
        softMaskMatrix = state.GetSoftMask() != nullptr ? state.GetSoftMaskMatrix() : GMatrix();
        SetTransparencyState(state.GetTransparencyState());
    }
    RecomputeOuterColor(mask);
}

// Visit.

void GOForm::Accept(GOVisitor* visitor) {
    // Keeps the form on the traversal context for the whole walk, which the depth and recursion
    // tests below depend on.
    GOTraversalScope inForm(GOTraversalContext::PushForm(this));
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kClipping))) ProcessClip(visitor);
    ProcessSoftMask(visitor);
    if (strategy->ProcessesGroupColorSpaces() && GetResource()) {
        if (GOColorSpaceResource* space = GetGroupColorSpace()) {
            GRef<GOResource> replacement = strategy->ReplaceGroupResource(space, visitor, IsSelected());
            if (replacement) {
                // This setter makes the resource private first, so the new colour space reaches
                // this placement and not others that share the stream.
                SetGroupColorSpace(static_cast<GOColorSpaceResource*>(replacement.Get()));
                strategy->SetModified();
            }
        }
    }
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    if (GetResource() && strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kFormResource))) {
        // Holds a reference of its own, so the old resource stays alive while the strategy works
        // on it and may rebind the form.
        GRef<GOFormResource> old(GetResource());
        GRef<GOResource> replacement = strategy->ReplaceResource(old.Get(), visitor, IsSelected());
        if (replacement) {
            Bind(static_cast<GOFormResource*>(replacement.Get()));
            strategy->SetModified();
            NotifyChanged();
        }
    }
    // A form drawn inside itself, or nested deeper than a walk goes, is
    // visited but not entered again.
    const GOFormResource* own = GetResource();
    // The comparison is by resource and not by form object, because the inner drawing of the same
    // stream can be a separate GOForm. Forms without a resource are not treated as repeated.
    const bool entered = GOTraversalContext::GetFormDepth() > kMaxWalkNesting ||
                         (own != nullptr && GOTraversalContext::IsFormEnteredBelow([own](GOContainer* form) {
                              const auto* use = dynamic_cast<const GOForm*>(form);
                              return use != nullptr && use->GetResource() == own;
                          }));
    if (!entered && strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kFormContent))) {
        GOVisitGuarded(visitor, [&] {
            // For a single pass the stream is interpreted straight into the visitor and no content
            // is stored in the form. Content that was parsed before is walked instead, so its
            // edits are seen.
            if (strategy->IsProcessOnce() && !content && GetResource()) {
                GOProcessOnceContent once(this, visitor);
                GArray<GAStream> streams;
                streams.Append(GetResource()->GetStream());
                GOContentInterpreter interpreter;
                interpreter.Interpret(streams, GetResourceManager(), &once);
            } else {
                GetContent()->Accept(visitor);
            }
        });
    }
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

// Geometry.

void GOForm::GetBounds(GRect& out, int32_t space) const {
    // Cleared first, so a form without a resource, a readable box or a usable matrix reports an
    // empty rectangle and raises nothing for it.
    out = GRect();
    GRect box;
    if (!GetResource() || !GetResource()->FindBBox(box)) return;
    GMatrix matrix;
    try {
        matrix = GetMapping();
    } catch (const GOSimpleException&) {
        return;
    }
    BoxPath(box, matrix).GetBounds(out, space);
}

bool GOForm::HitTest(const GQuad& quad) const {
    GRect box;
    if (!GetResource() || !GetResource()->FindBBox(box)) return false;
    GMatrix matrix;
    try {
        matrix = GetMapping();
    } catch (const GOSimpleException&) {
        return false;
    }
    GQuad own(box);
    // The corners are mapped one by one, so a rotated form is tested by its true outline and not
    // by the larger upright box around it.
    for (GPoint& p : own.points) p = matrix.Apply(p);
    // Containment is tested both ways because a shape inside another crosses no edge: a quad from
    // 1 to 2 within a form from 0 to 10 is found only by own.Contains(quad).
    return quad.Contains(own) || own.Contains(quad) || quad.IntersectsEdges(own);
}

bool GOForm::GetContentBBox(GRect& box) { return GetResource() && GetResource()->FindBBox(box); }

// Content and resources.

GOContent* GOForm::GetContent() {
    if (content) return content.get();
    content = std::make_unique<GOFormContent>(this);
    // Without a resource the content is empty but not null, so callers can append to it or visit
    // it directly.
    if (!GetResource()) return content.get();
    GArray<GAStream> streams;
    streams.Append(GetResource()->GetStream());
    GOContentInterpreter interpreter;
    interpreter.Interpret(streams, GetResourceManager(), content.get());
    return content.get();
}

void GOForm::Process(GOVisitor* visitor) { GetContent()->Accept(visitor); }

GOResourceManager* GOForm::GetResourceManager() {
    if (resources) return resources.get();
    if (!GetResource()) return nullptr;
    try {
        // A form without a Resources dictionary gets an empty manager for its document, to which
        // resources can be added later.
        const GADict own = GetResource()->GetResources();
        auto made = own.IsValid() ? std::make_unique<GOResourceManager>(own)
                                  : std::make_unique<GOResourceManager>(GetResource()->GetDict().GetDoc());
        resources = std::move(made);
        GOPage* page = GOTraversalContext::GetCurrentPage();
        // Content streams may rely on names that only the page defines, so the manager of the page
        // being walked becomes the parent. Outside a page walk there is none.
        resources->SetBorrowedParent(page != nullptr ? page->GetResourceManager() : nullptr);
    } catch (const GOSimpleException&) {
        // Passed on unchanged, while an error of the object layer is turned into the same type, so
        // callers meet one kind of exception for both.
        throw;
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kGetFormResources);
    }
    return resources.get();
}

bool GOForm::NeedsRegeneration() const {
    if (!content || !content->IsWriteBackEnabled() || !GetResource()) return false;
    if (content->IsModified()) return true;
    const GOContent* holder = GOElement::GetParent();
    // Unedited content directly on a page can stay as it is. In other places, such as a form
    // within a form, a missing Resources entry is reason enough to write the stream again with a
    // dictionary of its own.
    if (holder != nullptr && holder->GetKindSet().Contains(GOObjectKind::kPageContent)) return false;
    return GetResource()->GetDict().Get(kResources).GetType() == kGANullType;
}

void GOForm::RegenerateContentStream(bool compress, bool inPlace) {
    if (!NeedsRegeneration()) return;
    if (GODocument* document = GOTraversalContext::GetCurrentDocument()) {
        document->CheckPermissions(GOPermission::kModify);
    } else {
        // With no current document the permission word is read from the PDF itself, and either the
        // owner or the modify bit is enough.
        const uint32_t word = static_cast<uint32_t>(GetResource()->GetDict().GetDoc().GetPermissions());
        if ((word & GOPermission::kOwner) == 0 && (word & GOPermission::kModify) == 0)
            throw GOSimpleException(GOExceptionCode::kNoModifyPermission);
    }
    GOResourceManager* manager = GetResourceManager();
    const GADoc doc = GetResource()->GetDict().GetDoc();
    const GADict old = GetResource()->GetResources();
    // The manager moves to a fresh dictionary and the old entries are merged in, so the dictionary
    // that other streams may refer to is not written to.
    manager->SetResourcesDict(GADict(doc, kGAIndirect));
    if (old.IsValid()) manager->AddResourcesFrom(old);
    // Without a parent, the resources used by the new stream have to come from the form's own
    // dictionary and not from the page.
    manager->SetBorrowedParent(nullptr);
    GArray<GAFilter> filters;
    if (compress) filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GBuffer bytes;
    {
        GOContentGenerator generator(manager);
        content->Accept(&generator);
        bytes = generator.GetResult();
    }
    if (inPlace) {
        GADict dict = GetResource()->GetDict();
        // Name is an obsolete entry of form dictionaries, and the rewritten form goes without it
        // in both branches.
        dict.Remove(kName);
        dict.Put(kResources, manager->GetResourcesDict());
        GAStream stream = GetResource()->GetStream();
        stream.SetData(bytes, filters, false);
        // PDF requires a LastModified date on a form that has PieceInfo, so new content renews it.
        if (dict.Has(kPieceInfo)) GetResource()->TouchLastModified();
        GetResource()->NotifyObservers();
    } else {
        // Here the stream is replaced and not altered: a clone of the dictionary gets the new
        // data, and other placements keep drawing the old stream.
        GAObject copy = GetResource()->GetDict();
        GAShallowCloneStrategy shallow;
        copy.Clone(shallow, doc);
        GADict dict(copy);
        dict.Remove(kName);
        dict.Put(kResources, manager->GetResourcesDict());
        const GAStream stream(doc, dict, bytes, filters, false);
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        GRef<GOFormResource> made =
            factory != nullptr ? factory->GetFormResource(stream) : GMakeRef<GOFormResource>(stream);
        (void)made->PrepareObjectForChange();
        // The parsed content stays, since the new stream was generated from it.
        Bind(made.Get());
        if (dict.Has(kPieceInfo)) {
            GetResource()->TouchLastModified();
            NotifyChanged();
        }
    }
    // Asked for again and not taken from manager, because NotifyObservers can lead to Update,
    // which drops the manager. The flags are cleared last, as NotifyChanged above marks the
    // content once more.
    GetResourceManager()->ResetModified();
    content->ClearModified();
}

// Stream dictionary.

GMatrix GOForm::GetFormMatrix() const {
    // Caches the Matrix until a new resource is bound or SetFormMatrix runs. If reading it throws,
    // the flag stays false and the next call tries again.
    if (!formMatrixValid) {
        formMatrix = GetResource() ? GetResource()->GetMatrix() : GMatrix();
        formMatrixValid = true;
    }
    return formMatrix;
}

void GOForm::SetFormMatrix(const GMatrix& matrix) {
    // The cache is dropped so that the two updates after the write work from the new Matrix.
    formMatrixValid = false;
    MakePrivateShallow();
    GetResource()->SetMatrix(matrix);
    UpdateInnerColor();
    UpdateSoftMaskMatrix();
    NotifyChanged();
}

void GOForm::GetBBox(GRect& box) const {
    // Throws when there is no resource, whereas GetContentBBox reports the same case by returning
    // false.
    if (!GetResource()) throw GOSimpleException(GOExceptionCode::kGetFormBBox);
    GetResource()->GetBBox(box);
}

void GOForm::SetBBox(const GRect& box) {
    MakePrivateShallow();
    GetResource()->SetBBox(box);
    NotifyChanged();
}

// Takes a box given outside the form and brings it inwards. Space 1 is undone through the current
// matrix and space 2 through the page's; other values count as the space of the surrounding
// content.
void GOForm::SetBBox(const GRect& box, int32_t space) {
    MakePrivateShallow();
    GQuad quad(box);
    if (space == 1 || space == 2) {
        const GMatrix outer = space == 1 ? GOTraversalContext::GetCTM() : GOTraversalContext::GetPageCTM();
        const GMatrix back = GOInvertMatrix(outer);
        for (GPoint& p : quad.points) p = back.Apply(p);
    }
    const GMatrix back = GOInvertMatrix(GOElement::GetMatrix());
    // Next the placement's matrix is undone: if it scales by 2, a box from 0 to 100 becomes 0 to
    // 50. The form's own Matrix is not undone here, and a rotated quad is widened to its upright
    // bounds.
    for (GPoint& p : quad.points) p = back.Apply(p);
    GetResource()->SetTransformedBBox(quad.GetBounds());
    NotifyChanged();
}

GAObject GOForm::GetOPI() const { return GetResource() ? GetResource()->GetOPI() : GANull(); }

void GOForm::SetOPI(const GAObject& opi) {
    MakePrivateShallow();
    GetResource()->SetOPI(opi);
    NotifyChanged();
}

void GOForm::RemoveOPI() {
    MakePrivateShallow();
    GetResource()->RemoveOPI();
    NotifyChanged();
}

bool GOForm::GetLastModified(GDateValue& date) const {
    return GetResource() && GetResource()->GetLastModified(date);
}

bool GOForm::HasPieceInfo() const { return GetResource() && GetResource()->HasPieceInfo(); }

void GOForm::GetPieceInfoKeys(GArray<GBuffer>& keys) const {
    // Emptied before the test, so a form without a resource gives no keys instead of those left by
    // an earlier call.
    keys.SetSize(0);
    if (GetResource()) GetResource()->GetPieceInfoKeys(keys);
}

GAObject GOForm::GetPieceInfo(const GBuffer& key) const {
    return GetResource() ? GetResource()->GetPieceInfo(key) : GANull();
}

void GOForm::SetPieceInfo(const GBuffer& key, const GAObject& value) {
    MakePrivateKeeping("PieceInfo");
    GetResource()->SetPieceInfo(key, value);
    NotifyChanged();
}

void GOForm::RemovePieceInfo(const GBuffer& key) {
    MakePrivateKeeping("PieceInfo");
    GetResource()->RemovePieceInfo(key);
    NotifyChanged();
}

void GOForm::RemoveAllPieceInfo() {
    // A shallow copy is enough here, because the removal concerns the PieceInfo entry as a whole
    // and not single values inside it.
    MakePrivateShallow();
    GetResource()->RemoveAllPieceInfo();
    NotifyChanged();
}

bool GOForm::RemoveStructParents() {
    // Tested before MakePrivateShallow, so that a form with nothing to remove does not get a
    // private copy or count as changed.
    if (!GetResource() || !GetResource()->HasStructParents()) return false;
    MakePrivateShallow();
    GetResource()->RemoveStructParents();
    NotifyChanged();
    return true;
}

// Makes a form with the same dictionary entries and placement state but no drawing data and no
// Resources, ready to be filled. A strategy, when given, also maps the graphic state, for instance
// for another document.
std::unique_ptr<GOForm> GOForm::CloneEmpty(GOCloneStrategy* strategy, const GADoc& doc) {
    if (!GetResource()) throw GOSimpleException(GOExceptionCode::kGetFormBBox);
    formMatrixValid = false;
    GAObject dict = GetResource()->GetDict();
    GAPartialCloneStrategy partial;
    partial.ExcludeKey(kResources);
    dict.Clone(partial, doc);
    const GAStream stream(doc, GADict(dict), GBuffer(), GArray<GAFilter>(), false);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOFormResource> made =
        factory != nullptr ? factory->GetFormResource(stream) : GMakeRef<GOFormResource>(stream);
    (void)made->PrepareObjectForChange();
    auto copy = std::make_unique<GOForm>(made.Get());
    GOGraphicState state;
    CopyToGraphicState(state);
    // Set after the form is bound to its stream, so the inner colour and soft mask matrix are
    // derived from the copied Matrix.
    copy->SetGraphicState(strategy != nullptr ? GOGraphicState(state, strategy) : state);
    copy->SetMarkedContentState(GetMarkedContentState());
    copy->SetCompatibilityLevel(GetCompatibilityLevel());
    copy->CopySelection(*this);
    copy->SetFlags(GetFlags());
    return copy;
}

// Transparency group.

bool GOForm::IsTransparencyGroup() const { return GetResource() && GetResource()->IsTransparencyGroup(); }

void GOForm::RemoveTransparencyGroup() {
    MakePrivateShallow();
    GetResource()->RemoveTransparencyGroup();
    // Whether the form is a group decides if the content sees the soft mask, so the inner matrix
    // is derived again after the Group entry goes. MakeTransparencyGroup does the same in the
    // other direction.
    UpdateSoftMaskMatrix();
    NotifyChanged();
}

void GOForm::MakeTransparencyGroup() {
    MakePrivateShallow();
    GetResource()->MakeTransparencyGroup();
    UpdateSoftMaskMatrix();
    NotifyChanged();
}

GOColorSpaceResource* GOForm::GetGroupColorSpace() {
    return GetResource() ? GetResource()->GetGroupColorSpace() : nullptr;
}

void GOForm::SetGroupColorSpace(GOColorSpaceResource* space) {
    // The colour space is written inside the Group dictionary, so that dictionary is cloned too.
    // The knockout and isolated setters below follow the same rule.
    MakePrivateKeeping("Group");
    GetResource()->SetGroupColorSpace(space);
    NotifyChanged();
}

bool GOForm::IsKnockoutGroup() const { return GetResource() && GetResource()->IsKnockoutGroup(); }

void GOForm::SetKnockoutGroup(bool knockout) {
    MakePrivateKeeping("Group");
    GetResource()->SetKnockoutGroup(knockout);
    NotifyChanged();
}

bool GOForm::IsIsolatedGroup() const { return GetResource() && GetResource()->IsIsolatedGroup(); }

void GOForm::SetIsolatedGroup(bool isolated) {
    MakePrivateKeeping("Group");
    GetResource()->SetIsolatedGroup(isolated);
    NotifyChanged();
}
