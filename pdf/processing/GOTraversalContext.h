#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"

class GOAnnotation;
class GOColorSpaceResource;
class GOContainer;
class GOContent;
class GOContentObject;
class GODeviceNSpace;
class GODocument;
class GOPage;

// The object stack of the calling thread, the one stack pushed once per
// visited object: kept inline so that a push and its pop cost what a
// vector's do.
namespace GOTraversalDetail {
struct ObjectRecord {
    GOContentObject* object;
    int32_t tag;
};
struct ObjectStack {
    ObjectRecord* records;
    int32_t count;
    int32_t capacity;
};
// Trivial, so that reading it needs no first-use check; its storage is
// freed when the thread ends.
extern constinit thread_local ObjectStack tObjects;
// Makes room for one more record.
void GrowObjects();
}  // namespace GOTraversalDetail

// Where a walk over the graphics model stands: the document, page, form,
// annotation and contents it has entered, the objects it is visiting, and
// how the current content's coordinates map to the page.
//
// Threads: the stacks are the calling thread's own. A walk stays on its
// thread, so walks on two threads never meet; the objects walked belong to
// that thread as their documents do. Initialize and Terminate seed and
// empty the stacks of the thread that starts and stops the engine; any
// other thread's stacks are seeded when it first uses them.
//
// Every push gives a token that one Pop takes back, on every way out of
// the pushing scope (GOTraversalScope), exceptions included. Pointers on the
// stacks are not owned: the pusher keeps its object alive until its pop.
class GOTraversalContext {
public:
    // The tokens of the pushes; Pop of any other value does nothing.
    enum Token : int32_t {
        kNoToken = -1,
        kDocumentToken = 0,
        kPageToken = 1,
        kFormToken = 2,
        kAnnotationToken = 3,
        kContentToken = 4,
        kPageContentToken = 5,
        kObjectToken = 6,
        kDeviceNToken = 7,
        kMatrixToken = 8,
    };
    // Why an object is on the object stack.
    enum ObjectTag : int32_t {
        // Visited or measured (text objects while they walk their glyphs).
        kPlainObject = 0,
        // A clip path or text clip around its visit.
        kClipObject = 1,
        // An element whose soft mask is being entered.
        kSoftMaskOwner = 2,
    };

    // Seeds the calling thread's stacks: null document, page, form,
    // annotation, content and DeviceN entries, identity matrices, no
    // objects, counts 0.
    static void Initialize();
    // Empties the calling thread's stacks but the object stack.
    static void Terminate();
    // Between Initialize and Terminate.
    static bool IsInitialized();

    // Makes document the current one.
    static int32_t PushDocument(GODocument* document);
    // The page (null allowed), a fresh identity CTM and the page's default
    // matrix (the identity for null).
    static int32_t PushPage(GOPage* page);
    // The container part of a form use.
    static int32_t PushForm(GOContainer* form);
    // The annotation whose appearance contents come next. Its Rect is read
    // only when one is entered, through rect; the one-argument form reads
    // it through the annotation's own GetRect, where the caller sees the
    // annotation's class.
    using AnnotationRect = GRect (*)(const GOAnnotation& annotation);
    static int32_t PushAnnotation(GOAnnotation* annotation, AnnotationRect rect);
    template <class Annotation = GOAnnotation>
    static int32_t PushAnnotation(GOAnnotation* annotation) {
        return PushAnnotation(annotation, [](const GOAnnotation& entered) {
            return static_cast<const Annotation&>(entered).GetRect();
        });
    }
    // Enters content by its kind: a page content with a fresh identity CTM
    // and its page's matrix; a form content under its form's Matrix and the
    // form use's matrix; a tiling pattern content under its pattern's
    // Matrix; a glyph content under the CTM as it is; a soft-mask content
    // under the CTM; an appearance content under its Matrix fitted to the
    // annotation's Rect. Content of no such kind pushes nothing and gives
    // kNoToken. When the container fails to give its matrix nothing is
    // pushed and the failure passes on.
    static int32_t PushContent(GOContent* content);
    static int32_t PushObject(GOContentObject* object, int32_t tag) {
        GOTraversalDetail::ObjectStack& stack = GOTraversalDetail::tObjects;
        if (stack.count == stack.capacity) GOTraversalDetail::GrowObjects();
        stack.records[stack.count++] = {object, tag};
        return kObjectToken;
    }
    static int32_t PushDeviceNSpace(GODeviceNSpace* space);
    // m followed by the top CTM becomes the top CTM.
    static int32_t PushMatrix(const GMatrix& m);
    // Undoes the push that gave token.
    static void Pop(int32_t token) {
        if (token != kObjectToken) return PopOther(token);
        GOTraversalDetail::ObjectStack& stack = GOTraversalDetail::tObjects;
        if (stack.count > 0) --stack.count;
    }

    // Null outside a walk.
    static GODocument* GetCurrentDocument();
    static GOPage* GetCurrentPage();
    static GOContent* GetCurrentContent();
    static GOAnnotation* GetCurrentAnnotation();
    // The top form, or null.
    static GOContainer* GetCurrentForm();
    // Whether a form entered below the top one satisfies same; and how many
    // forms are entered.
    template <class Same>
    static bool IsFormEnteredBelow(Same&& same) {
        const std::vector<GOContainer*>& forms = EnteredForms();
        for (std::size_t i = 0; i + 1 < forms.size(); ++i)
            if (forms[i] != nullptr && same(forms[i])) return true;
        return false;
    }
    static int32_t GetFormDepth() { return static_cast<int32_t>(EnteredForms().size()) - 1; }
    static GODeviceNSpace* GetCurrentDeviceNSpace();
    // Below the topmost entry of content, the first entry that differs from
    // it; null when there is none.
    static GOContent* GetEnclosingContent(const GOContent* content);
    // The map from the current user space to its page's default space.
    static GMatrix GetCTM();
    // The CTM followed by the page matrix: to the page's display space.
    static GMatrix GetPageCTM();
    // The topmost object pushed as a soft-mask owner, or null.
    static GOContentObject* GetSoftMaskOwner();
    // The topmost object of the object stack that is no soft-mask owner;
    // failing that (or when it is null) the object at which the current
    // content is walked; null outside a content.
    static GOContentObject* GetCurrentObject();
    // The same, but only plain objects count.
    static GOContentObject* GetCurrentPlainObject();
    // The object at which the current page's content is walked; null
    // without a page.
    static GOContentObject* GetPageContentObject();
    // The object of ordinary content on whose behalf the current pattern,
    // glyph or soft-mask content is painted; else GetCurrentObject.
    static GOContentObject* GetPaintingObject();
    // Lengths between the current user space and page space, measured along
    // the y axis; a singular matrix leaves a length as it is.
    static double ScaleFromPageSpace(double length);
    static double ScaleToPageSpace(double length);
    // The length times the norm of the CTM's second row; unchanged under a
    // singular CTM.
    static double ScaleByCTM(double length);
    // Maps four points by the inverse of the CTM under which content was
    // entered; content must be on the stack.
    static void TransformQuadToContentSpace(GPoint points[4], const GOContent* content);
    static GMatrix GetContentStartMatrixInverse(const GOContent* content);
    // The top CTM after the inverse of content's start CTM; with rotation
    // and a current page, then turned clockwise by the page's Rotate.
    static GMatrix GetMatrixSinceContent(const GOContent* content, bool rotation);
    // m followed by the matrices of the enclosing tiling patterns (their
    // Matrix) and form uses, innermost first.
    static GMatrix GetOuterMatrix(const GMatrix& m);
    // The Default space of the current form or page that stands for a
    // device space (DefaultRGB for DeviceRGB, ...); else space itself.
    static GOColorSpaceResource* ResolveDefaultColorSpace(GOColorSpaceResource* space);

    // The counts of entered glyph, tiling-pattern and soft-mask contents,
    // of tiling-pattern contents alone and of soft-mask contents alone.
    static int32_t GetNestingCount();
    static int32_t GetTilingCount();
    static int32_t GetSoftMaskCount();
    // The number of entries of the object stack, which has no bottom entry.
    static int32_t GetObjectDepth() { return GOTraversalDetail::tObjects.count; }

private:
    static void PopOther(int32_t token);
    // The form stack, bottom first (a null seed at the bottom).
    static const std::vector<GOContainer*>& EnteredForms();
};

// Pops its token however the scope is left.
class GOTraversalScope {
public:
    explicit GOTraversalScope(int32_t token) : token(token) {}
    ~GOTraversalScope() { GOTraversalContext::Pop(token); }
    GOTraversalScope(const GOTraversalScope&) = delete;
    GOTraversalScope& operator=(const GOTraversalScope&) = delete;

private:
    int32_t token;
};
