/*
 * Keeps, for each thread, parallel stacks that say where a walk over the graphics model stands,
 * and answers questions about coordinates and current objects from their tops. Entering a page or
 * a content pushes a CTM and, beside it, that CTM combined with the page matrix; the token handed
 * back tells PopOther which stacks to shrink. A token names a kind of push and not a depth, so
 * pops have to run in the reverse order of the pushes. An annotation or a soft-mask owner must be
 * pushed before the content that depends on it, because PushContent looks it up on the stacks.
 * Object records live apart in a plain thread-local array that grows by doubling.
 */
#include "pdf/processing/GOTraversalContext.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "base/core/GRect.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOElement.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace {

// One flag for the whole process, although the stacks are per thread: a thread that never called
// Initialize reads the same value. It is atomic because threads may read it while another one
// stores it.
std::atomic<bool> initialized{false};

using GOTraversalDetail::ObjectRecord;
using GOTraversalDetail::tObjects;

// Frees the calling thread's object records when the thread ends.
struct ObjectStorage {
    // Runs only on threads that have called GrowObjects, since the owner is a local of that
    // function. The reset leaves no pointer to the freed array and a count of 0.
    ~ObjectStorage() {
        delete[] tObjects.records;
        tObjects = {nullptr, 0, 0};
    }
};

// One thread's stacks. All but the object stack hold a bottom entry while
// seeded.
struct Stacks {
    // The object stack is not touched: it may hold records pushed before
    // the thread's first other use.
    Stacks() { Seed(); }

    // Clearing first makes a second call harmless: each stack ends with exactly one bottom entry.
    // The zero in contentStart is the index of the bottom CTM, so the null bottom content has a
    // valid start as well.
    void Seed() {
        Clear();
        documents.push_back(nullptr);
        pages.push_back(nullptr);
        forms.push_back(nullptr);
        annotations.push_back(nullptr);
        annotationRects.push_back(nullptr);
        contents.push_back(nullptr);
        deviceN.push_back(nullptr);
        ctm.emplace_back();
        pageMatrix.emplace_back();
        combined.emplace_back();
        contentStart.push_back(0);
    }
    void Clear() {
        documents.clear();
        pages.clear();
        forms.clear();
        annotations.clear();
        annotationRects.clear();
        contents.clear();
        deviceN.clear();
        ctm.clear();
        pageMatrix.clear();
        combined.clear();
        contentStart.clear();
        nesting = tiling = softMask = 0;
    }

    std::vector<GODocument*> documents;
    std::vector<GOPage*> pages;
    std::vector<GOContainer*> forms;
    std::vector<GOAnnotation*> annotations;
    // How each annotation's Rect is read, beside it.
    std::vector<GOTraversalContext::AnnotationRect> annotationRects;
    // Grows and shrinks in step with contentStart; the same index in both speaks of the same
    // entered content.
    std::vector<GOContent*> contents;
    std::vector<GODeviceNSpace*> deviceN;
    std::vector<GMatrix> ctm;
    std::vector<GMatrix> pageMatrix;
    // Each entry is the CTM of the same index followed by the page matrix that was on top when it
    // was pushed, so reading the page CTM costs no multiplication.
    std::vector<GMatrix> combined;
    // For each content, the index in ctm of the matrix it was entered with. On freshly seeded
    // stacks ctm has size 1, so the first content records 1 and its own matrix then lands at
    // ctm[1].
    std::vector<size_t> contentStart;
    // Counts tiling, glyph and soft-mask contents together; tiling and softMask below count two of
    // these kinds on their own.
    int32_t nesting = 0;
    int32_t tiling = 0;
    int32_t softMask = 0;
};

// The first call on a thread builds and seeds its stacks. After Terminate the same object stays,
// empty, and is not seeded again until Initialize runs on that thread.
Stacks& Here() {
    thread_local Stacks stacks;
    return stacks;
}

// The fallback covers stacks emptied by Terminate; while seeded, the bottom entry gives the answer
// instead.
template <class T>
T TopOr(const std::vector<T>& stack, T fallback) {
    return stack.empty() ? fallback : stack.back();
}

// Lets a scope that outlives Terminate pop its token without touching an empty vector.
template <class T>
void PopIfAny(std::vector<T>& stack) {
    if (!stack.empty()) stack.pop_back();
}

// Has static storage because the functions below return it by reference.
const GMatrix kIdentity;

// The reference may point into the vector, so the next push can invalidate it. Callers that push
// first build the product as a temporary and hand that to PushCTM.
const GMatrix& TopCTM(const Stacks& s) { return s.ctm.empty() ? kIdentity : s.ctm.back(); }
const GMatrix& TopPageMatrix(const Stacks& s) {
    return s.pageMatrix.empty() ? kIdentity : s.pageMatrix.back();
}

// Pushes a CTM and its combined matrix.
void PushCTM(Stacks& s, const GMatrix& m) {
    // The page matrix that belongs to the new CTM must already be on its stack, since the combined
    // entry is computed here once and not refreshed later.
    s.ctm.push_back(m);
    s.combined.push_back(m.Then(TopPageMatrix(s)));
}

// Both stacks shrink together, which keeps their indices aligned.
void PopCTM(Stacks& s) {
    PopIfAny(s.ctm);
    PopIfAny(s.combined);
}

const GOObjectKindSet kPageContentKind(GOObjectKind::kPageContent);
const GOObjectKindSet kFormContentKind(GOObjectKind::kFormContent);
const GOObjectKindSet kTilingContentKind(GOObjectKind::kTilingPatternContent);
const GOObjectKindSet kGlyphContentKind(GOObjectKind::kType3GlyphContent);
const GOObjectKindSet kSoftMaskContentKind(GOObjectKind::kSoftMaskContent);
const GOObjectKindSet kAppearanceContentKind(GOObjectKind::kAppearanceContent);
// PopOther lowers the counts by this set, while PushContent raises them by the tiling, glyph and
// soft-mask kinds one by one. The set has to cover exactly those kinds or the counts drift.
const GOObjectKindSet kNestedKinds(GOObjectKind::kNestedContent);
const GOObjectKindSet kTilingSpaceKind(GOObjectKind::kTilingColorSpace);

// Orders the corners, whichever two opposite ones were given: (10, 20, 4, 5) becomes (4, 5, 10,
// 20).
GRect Normalized(const GRect& r) {
    return {std::fmin(r.x0, r.x1), std::fmin(r.y0, r.y1), std::fmax(r.x0, r.x1), std::fmax(r.y0, r.y1)};
}

// The appearance stream's Matrix followed by the map that fits its
// transformed box into the annotation's Rect: scaled and moved onto it, or
// only moved when the box has no width or no height.
GMatrix FittedAppearance(GOContainer* container, const GOAnnotation* annotation,
                         GOTraversalContext::AnnotationRect rectOf) {
    const GMatrix matrix = container != nullptr ? container->GetContentMatrix() : GMatrix();
    // Without an annotation or a way to read its Rect there is nothing to fit to, and the stream's
    // Matrix stands alone.
    if (annotation == nullptr || rectOf == nullptr) return matrix;
    const GRect rect = Normalized(rectOf(*annotation));
    GRect box;
    if (container == nullptr || !container->GetContentBBox(box)) box = GRect();
    box = Normalized(box);
    // All four corners are mapped because a rotating or skewing Matrix can make any of them the
    // lowest or highest.
    const GPoint corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
    GPoint low = matrix.Apply(corners[0]);
    GPoint high = low;
    for (const GPoint& corner : corners) {
        const GPoint p = matrix.Apply(corner);
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y)};
    }
    GMatrix fit;
    const double width = high.x - low.x;
    const double height = high.y - low.y;
    // Both sides must be positive before either is scaled; otherwise fit keeps its unit scale,
    // which also avoids dividing by zero.
    if (width > 0 && height > 0) {
        fit.a = (rect.x1 - rect.x0) / width;
        fit.d = (rect.y1 - rect.y0) / height;
    }
    // Puts the low corner on the Rect's low corner after scaling. With a box from x 10 to 60 and a
    // Rect from 100 to 200, a is 100 / 50 = 2 and e is 100 - 2 * 10 = 80, so 10 maps to 100 and 60
    // to 200.
    fit.e = rect.x0 - fit.a * low.x;
    fit.f = rect.y0 - fit.d * low.y;
    return matrix.Then(fit);
}

// The index of the topmost entry of content on the content stack, or the
// size of the stack when it is not there.
size_t FindContent(const Stacks& s, const GOContent* content) {
    // Searches from the top because a content can be entered again within itself, and the latest
    // entry is the one meant. The null test keeps a null argument from matching the bottom entry.
    for (size_t i = s.contents.size(); i-- > 0;) {
        if (s.contents[i] == content && content != nullptr) return i;
    }
    return s.contents.size();
}

const GMatrix& StartCTM(const Stacks& s, const GOContent* content) {
    const size_t at = FindContent(s, content);
    // A content that was not found gives the size of the stack, which fails this test and leads to
    // the identity.
    if (at >= s.contentStart.size()) return kIdentity;
    const size_t index = s.contentStart[at];
    return index < s.ctm.size() ? s.ctm[index] : kIdentity;
}

// The norm of (0, 1) mapped by the inverse of m; 1 when m has no inverse.
double InverseYNorm(const GMatrix& m) {
    // If m only doubles y, the inverse halves it and the result is 0.5. ScaleFromPageSpace then
    // turns 10 into 5, and ScaleToPageSpace divides 5 by 0.5 to get 10 back.
    if (!GOIsInvertible(m)) return 1;
    const GMatrix inverse = GOInvertMatrix(m);
    return std::hypot(inverse.c, inverse.d);
}

GOContentObject* WalkedObject(GOContent* content) {
    return content != nullptr ? content->GetCurrentObject() : nullptr;
}

// The first record from the top that is not skipped; its object, or the
// object the current content stands at.
template <class Skip>
GOContentObject* ScanObjects(const Stacks& s, Skip&& skip) {
    // The first record that is not skipped decides: when its object is null the scan stops and
    // falls through to the content, without looking at deeper records.
    for (int32_t i = tObjects.count; i-- > 0;) {
        const ObjectRecord& record = tObjects.records[i];
        if (skip(record.tag)) continue;
        if (record.object != nullptr) return record.object;
        break;
    }
    // Two entries mean that a content lies above the null bottom one.
    if (s.contents.size() >= 2) return WalkedObject(s.contents.back());
    return nullptr;
}

// A clockwise turn by degrees, exact for the quarter turns.
GMatrix Rotation(int32_t degrees) {
    // The remainder keeps the sign of degrees, so -90 stays -90 and becomes 270 on the next line,
    // while 450 becomes 90.
    int32_t turn = degrees % 360;
    if (turn < 0) turn += 360;
    switch (turn) {
        case 0:
            return {1, 0, 0, 1, 0, 0};
        case 90:
            // Maps (0, 1) to (1, 0), up to right, which is clockwise with y pointing up. The
            // general formula would leave tiny remainders here, as the cosine of a rounded quarter
            // turn is not exactly 0.
            return {0, -1, 1, 0, 0, 0};
        case 180:
            return {-1, 0, 0, -1, 0, 0};
        case 270:
            return {0, 1, -1, 0, 0, 0};
        default: {
            const double radians = turn * M_PI / 180;
            const double cosine = std::cos(radians);
            const double sine = std::sin(radians);
            return {cosine, -sine, sine, cosine, 0, 0};
        }
    }
}

}  // namespace

// Constant initialization lets the inline push and pop in the header reach the stack directly,
// without a guard call.
constinit thread_local GOTraversalDetail::ObjectStack GOTraversalDetail::tObjects = {nullptr, 0, 0};

void GOTraversalDetail::GrowObjects() {
    // Constructing this local on the first growth registers the release of the array for the end
    // of the thread.
    thread_local ObjectStorage owner;
    const int32_t capacity = tObjects.capacity == 0 ? 64 : tObjects.capacity * 2;
    // The new array is allocated before the old one is touched, so a failed allocation leaves the
    // stack as it was. Capacities run 64, 128, 256 and so on.
    auto* records = new ObjectRecord[static_cast<size_t>(capacity)];
    for (int32_t i = 0; i < tObjects.count; ++i) records[i] = tObjects.records[i];
    delete[] tObjects.records;
    tObjects.records = records;
    tObjects.capacity = capacity;
}

void GOTraversalContext::Initialize() {
    Here().Seed();
    // Drops the records but keeps their array for reuse.
    tObjects.count = 0;
    initialized.store(true);
}

void GOTraversalContext::Terminate() {
    // From here on the getters of this thread give their fallbacks, and GetFormDepth, which
    // subtracts the bottom entry, gives -1.
    Here().Clear();
    initialized.store(false);
}

bool GOTraversalContext::IsInitialized() { return initialized.load(); }

int32_t GOTraversalContext::PushDocument(GODocument* document) {
    Here().documents.push_back(document);
    return kDocumentToken;
}

int32_t GOTraversalContext::PushPage(GOPage* page) {
    Stacks& s = Here();
    // The matrix is fetched before the first push, so an exception from the page leaves the stacks
    // unchanged.
    const GMatrix matrix = page != nullptr ? page->GetDefaultMatrix() : GMatrix();
    s.pages.push_back(page);
    s.ctm.emplace_back();
    s.pageMatrix.push_back(matrix);
    // With an identity CTM the combined matrix is the page matrix itself.
    s.combined.push_back(matrix);
    return kPageToken;
}

int32_t GOTraversalContext::PushForm(GOContainer* form) {
    Here().forms.push_back(form);
    return kFormToken;
}

int32_t GOTraversalContext::PushAnnotation(GOAnnotation* annotation, AnnotationRect rect) {
    Stacks& s = Here();
    s.annotations.push_back(annotation);
    // Pushed even when null, so that the top of each of the two stacks belongs to the same
    // annotation.
    s.annotationRects.push_back(rect);
    return kAnnotationToken;
}

int32_t GOTraversalContext::PushContent(GOContent* content) {
    Stacks& s = Here();
    // The content must not be null here. The kinds are tested in a fixed order and the first match
    // decides how it is entered.
    const GOObjectKindSet& kinds = content->GetKindSet();
    GOContainer* container = content->GetContainer();
    if (kinds.Intersects(kPageContentKind)) {
        GOPage* page = container != nullptr ? container->GetPage() : nullptr;
        const GMatrix matrix = page != nullptr ? page->GetDefaultMatrix() : GMatrix();
        s.contents.push_back(content);
        // Taken before the CTM is pushed, so the size is the index the new entry will get.
        s.contentStart.push_back(s.ctm.size());
        // A page content does not build on the CTM of whatever was walked before it. The page
        // stack stays as it is; GetCurrentPage changes through PushPage.
        s.ctm.emplace_back();
        s.pageMatrix.push_back(matrix);
        s.combined.push_back(matrix);
        return kPageContentToken;
    }
    // Every matrix is asked for before anything is pushed, so that a
    // failing container leaves the stacks as they were.
    GMatrix entered;
    if (kinds.Intersects(kFormContentKind)) {
        if (container != nullptr)
            entered = container->GetContentMatrix().Then(container->GetPlacementMatrix());
    } else if (kinds.Intersects(kTilingContentKind)) {
        if (container != nullptr) entered = container->GetContentMatrix();
        // Counted after the container has given its matrix: had that call thrown, no token would
        // exist to lower the counts again.
        ++s.nesting;
        ++s.tiling;
    } else if (kinds.Intersects(kGlyphContentKind)) {
        // The matrix stays the identity, so the new CTM equals the one on top.
        ++s.nesting;
    } else if (kinds.Intersects(kSoftMaskContentKind)) {
        // The element whose soft mask is entered keeps the matrix the mask
        // was set under; without one the CTM stands.
        GOContentObject* owner = GetSoftMaskOwner();
        // The kind test is what makes the downcast to an element valid.
        if (owner != nullptr && owner->GetKindSet().Contains(GOObjectKind::kElement))
            entered = static_cast<GOElement*>(owner)->GetSoftMaskMatrix();
        ++s.nesting;
        ++s.softMask;
    } else if (kinds.Intersects(kAppearanceContentKind)) {
        entered = FittedAppearance(container, TopOr<GOAnnotation*>(s.annotations, nullptr),
                                   TopOr<AnnotationRect>(s.annotationRects, nullptr));
    } else {
        // Popping this token falls into the default case of PopOther, so callers may hold it in a
        // scope like any other.
        return kNoToken;
    }
    s.contents.push_back(content);
    s.contentStart.push_back(s.ctm.size());
    // The content's own matrix applies first, then the CTM it was entered under.
    PushCTM(s, entered.Then(TopCTM(s)));
    return kContentToken;
}

int32_t GOTraversalContext::PushDeviceNSpace(GODeviceNSpace* space) {
    Here().deviceN.push_back(space);
    return kDeviceNToken;
}

int32_t GOTraversalContext::PushMatrix(const GMatrix& m) {
    Stacks& s = Here();
    // Leaves contentStart alone, so the matrix counts as a change made since the current content
    // was entered.
    PushCTM(s, m.Then(TopCTM(s)));
    return kMatrixToken;
}

void GOTraversalContext::PopOther(int32_t token) {
    Stacks& s = Here();
    switch (token) {
        case kDocumentToken:
            PopIfAny(s.documents);
            return;
        case kPageToken:
            PopCTM(s);
            PopIfAny(s.pageMatrix);
            PopIfAny(s.pages);
            return;
        case kFormToken:
            PopIfAny(s.forms);
            return;
        case kAnnotationToken:
            PopIfAny(s.annotations);
            PopIfAny(s.annotationRects);
            return;
        case kDeviceNToken:
            PopIfAny(s.deviceN);
            return;
        case kMatrixToken:
            PopCTM(s);
            return;
        case kPageContentToken:
            // The page matrix is the one push a page content has beyond those of other contents;
            // the rest is undone by the shared case below.
            PopIfAny(s.pageMatrix);
            [[fallthrough]];
        case kContentToken: {
            // The kinds are read again at the pop, so the content must still be alive and its
            // kinds unchanged since its push, or the counts would not return to their former
            // values.
            GOContent* top = TopOr<GOContent*>(s.contents, nullptr);
            if (top != nullptr) {
                const GOObjectKindSet& kinds = top->GetKindSet();
                if (kinds.Intersects(kNestedKinds)) {
                    // Soft-mask and tiling contents lower their own count as well; a glyph content
                    // lowers just this one.
                    --s.nesting;
                    if (kinds.Intersects(kSoftMaskContentKind))
                        --s.softMask;
                    else if (kinds.Intersects(kTilingContentKind))
                        --s.tiling;
                }
            }
            PopIfAny(s.contents);
            PopCTM(s);
            PopIfAny(s.contentStart);
            return;
        }
        default:
            return;
    }
}

GODocument* GOTraversalContext::GetCurrentDocument() { return TopOr<GODocument*>(Here().documents, nullptr); }

GOPage* GOTraversalContext::GetCurrentPage() { return TopOr<GOPage*>(Here().pages, nullptr); }

GOContent* GOTraversalContext::GetCurrentContent() { return TopOr<GOContent*>(Here().contents, nullptr); }

GOAnnotation* GOTraversalContext::GetCurrentAnnotation() {
    return TopOr<GOAnnotation*>(Here().annotations, nullptr);
}

GOContainer* GOTraversalContext::GetCurrentForm() { return TopOr<GOContainer*>(Here().forms, nullptr); }

// A live reference to the calling thread's stack: it includes the null bottom entry, and later
// pushes and pops show through it.
const std::vector<GOContainer*>& GOTraversalContext::EnteredForms() { return Here().forms; }

GODeviceNSpace* GOTraversalContext::GetCurrentDeviceNSpace() {
    return TopOr<GODeviceNSpace*>(Here().deviceN, nullptr);
}

// Repeated entries of the same content are passed over. On a stack of null, A, B, B the content
// around B is A, and the content around A is null.
GOContent* GOTraversalContext::GetEnclosingContent(const GOContent* content) {
    const Stacks& s = Here();
    bool found = false;
    for (size_t i = s.contents.size(); i-- > 0;) {
        if (s.contents[i] == content) {
            found = true;
        } else if (found) {
            return s.contents[i];
        }
    }
    return nullptr;
}

GMatrix GOTraversalContext::GetCTM() { return TopCTM(Here()); }

GMatrix GOTraversalContext::GetPageCTM() { return TopOr(Here().combined, GMatrix()); }

GOContentObject* GOTraversalContext::GetSoftMaskOwner() {
    for (int32_t i = tObjects.count; i-- > 0;) {
        if (tObjects.records[i].tag == kSoftMaskOwner) return tObjects.records[i].object;
    }
    return nullptr;
}

GOContentObject* GOTraversalContext::GetCurrentObject() {
    return ScanObjects(Here(), [](int32_t tag) { return tag == kSoftMaskOwner; });
}

GOContentObject* GOTraversalContext::GetCurrentPlainObject() {
    // Clip objects are skipped along with soft-mask owners.
    return ScanObjects(Here(), [](int32_t tag) { return tag != kPlainObject; });
}

GOContentObject* GOTraversalContext::GetPageContentObject() {
    GOPage* page = GetCurrentPage();
    // Reads the page's own content whatever lies on the content stack, so it still answers inside
    // a form or pattern.
    return page != nullptr ? WalkedObject(page->GetContent()) : nullptr;
}

GOContentObject* GOTraversalContext::GetPaintingObject() {
    const Stacks& s = Here();
    GOContentObject* current = GetCurrentObject();
    if (s.nesting <= 0) return current;
    int32_t counted = 0;
    for (size_t i = s.contents.size(); i-- > 0;) {
        const GOContent* content = s.contents[i];
        if (content == nullptr || !content->GetKindSet().Intersects(kNestedKinds)) continue;
        // Counting from the top up to the full nesting count reaches the outermost nested content.
        // With null, page, form, tiling, form, glyph the count is 2: the glyph is the first, the
        // tiling the second, and the object is the one at which the form below the tiling stands.
        if (++counted < s.nesting) continue;
        if (i == 0 || s.contents[i - 1] == nullptr) return current;
        return WalkedObject(s.contents[i - 1]);
    }
    return current;
}

double GOTraversalContext::ScaleFromPageSpace(double length) { return length * InverseYNorm(GetPageCTM()); }

double GOTraversalContext::ScaleToPageSpace(double length) {
    if (length == 0) return 0;
    return length / InverseYNorm(GetPageCTM());
}

double GOTraversalContext::ScaleByCTM(double length) {
    const GMatrix& m = TopCTM(Here());
    // As the inverse-based scalings: a singular matrix scales nothing.
    if (!GOIsInvertible(m)) return length;
    // Measures the forward matrix, which under skew is not the reciprocal of the inverse-based
    // scale. For a = 1, b = 0, c = 3, d = 4 a length of 2 becomes 10 here, while the inverse-based
    // factor would be about 1.26 and not 5.
    return length * std::hypot(m.c, m.d);
}

void GOTraversalContext::TransformQuadToContentSpace(GPoint points[4], const GOContent* content) {
    // One inverse serves all four points, which are overwritten in place.
    const GMatrix inverse = GetContentStartMatrixInverse(content);
    for (int i = 0; i < 4; ++i) points[i] = inverse.Apply(points[i]);
}

GMatrix GOTraversalContext::GetContentStartMatrixInverse(const GOContent* content) {
    return GOInvertMatrix(StartCTM(Here(), content));
}

GMatrix GOTraversalContext::GetMatrixSinceContent(const GOContent* content, bool rotation) {
    const Stacks& s = Here();
    const size_t at = FindContent(s, content);
    GMatrix since;
    // When the start CTM is still the top one, the identity is returned exactly, without rounding
    // from multiplying a matrix by its inverse. A content that is not on the stack gives the
    // identity too.
    if (at < s.contentStart.size() && s.contentStart[at] + 1 != s.ctm.size())
        since = TopCTM(s).Then(GOInvertMatrix(StartCTM(s, content)));
    GOPage* page = GetCurrentPage();
    // The turn is applied even when no matrix has been pushed since the content was entered.
    if (rotation && page != nullptr) since = since.Then(Rotation(page->GetRotate()));
    return since;
}

GMatrix GOTraversalContext::GetOuterMatrix(const GMatrix& m) {
    const Stacks& s = Here();
    GMatrix running = m;
    // Stops above index 0, the bottom entry. Going from the top down applies the innermost matrix
    // first.
    for (size_t i = s.contents.size(); i-- > 1;) {
        GOContent* content = s.contents[i];
        GOContainer* container = content != nullptr ? content->GetContainer() : nullptr;
        if (container == nullptr) continue;
        // A pattern is recognized by its container's kinds, a form by its content's. For a form
        // the placement alone is added, whereas PushContent puts the form's own Matrix before it.
        if (container->GetKindSet().Intersects(kTilingSpaceKind))
            running = running.Then(container->GetContentMatrix());
        else if (content->GetKindSet().Intersects(kFormContentKind))
            running = running.Then(container->GetPlacementMatrix());
    }
    return running;
}

GOColorSpaceResource* GOTraversalContext::ResolveDefaultColorSpace(GOColorSpaceResource* space) {
    if (space == nullptr) return nullptr;
    GOContainer* container = GetCurrentForm();
    // The page is consulted only when no form is entered. If the current form names no default for
    // the family, the space itself is returned and the page is not asked.
    if (container == nullptr) container = GetCurrentPage();
    if (container == nullptr) return space;
    GOColorSpaceResource* resolved = nullptr;
    switch (space->GetFamily()) {
        case GOColorSpaceResource::kDeviceRGB:
            resolved = container->GetDefaultRGB();
            break;
        case GOColorSpaceResource::kDeviceCMYK:
            resolved = container->GetDefaultCMYK();
            break;
        case GOColorSpaceResource::kDeviceGray:
            resolved = container->GetDefaultGray();
            break;
        default:
            break;
    }
    return resolved != nullptr ? resolved : space;
}

int32_t GOTraversalContext::GetNestingCount() { return Here().nesting; }

int32_t GOTraversalContext::GetTilingCount() { return Here().tiling; }

int32_t GOTraversalContext::GetSoftMaskCount() { return Here().softMask; }
