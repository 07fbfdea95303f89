#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GPair.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOObject.h"
#include "pdf/content/GOTransparencyGroup.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOPageBoxFallbacks.h"
#include "pdf/document/GOPageBoxMemo.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"

class GOAnnotation;
class GODocument;
class GODPartNode;
class GOPageImp;
class GOPageSignature;

// The graphics model's object for one page dictionary of a document. The
// document makes, caches and releases page objects; pages are held through
// GRef. Setters ask the document's permission check first: 4 for the page's
// own entries, 8 for Text annotations, 32 for Rotate (1122101 when 8 is
// refused, 1122100 otherwise), and change nothing when refused.
//
// Walks up the Parent chain (Rotate, boxes, resources) fail at a cycle or
// beyond the page tree's depth limit with the object layer's wrong-type
// error, which the readers of Rotate and the boxes take as the end of the
// chain.
class GOPage : public GOObject, public GRefCount, public GOContainer, public GOTransparencyGroup {
public:
    enum PageBoxType : int32_t { kMediaBox = 1, kCropBox = 2, kArtBox = 3, kTrimBox = 4, kBleedBox = 5 };
    // The space of GetPageBox: as stored, or through the default matrix.
    enum BoxSpace : int32_t { kStoredSpace = 0, kPageSpace = 2 };
    // ClassifyBoxSize's answers.
    enum BoxSize : int32_t { kFitsTurned = 580, kFits = 581, kFitsNeither = 582 };

    // A new page dictionary with Type Page, empty Resources and the media
    // box; not yet in the page tree; index -1.
    GOPage(GODocument* document, const GRect& mediaBox);
    // Over an existing page dictionary with its index.
    GOPage(GODocument* document, const GADict& dict, int32_t index);
    // A copy over the same dictionary: no document, index -1.
    GOPage(const GOPage& other, GOCloneStrategy* strategy);
    ~GOPage() override;
    GOPage& operator=(const GOPage&) = delete;

    // {object, page, container}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Page begin, the content, the annotations, page end; the visitor's
    // exception handler decides on failures of begin, content and end.
    void Accept(GOVisitor* visitor) override;

    // The page content, parsed from the content streams on first use. A
    // parse that fails keeps the objects made so far in the content, marks it
    // incomplete and passes the failure on; later calls raise it again.
    GOContent* GetContent() override;
    // The content as far as it is built: null before the first GetContent,
    // an incomplete content after a failed parse.
    GOContent* GetBuiltContent() const { return content.get(); }
    // Appends the page's content streams in drawing order (the saved real
    // ones while an alternate content is shown). A Contents array element
    // that is no stream raises the object layer's wrong-type exception.
    void GetContentStreams(GArray<GAStream>& out) const;
    // Hands the objects of the content streams to visitor one by one as they
    // are parsed, without building the content.
    void ProcessContentOnce(GOVisitor* visitor);

    // What writes a content as content streams into resources: the engine's
    // content generator unless another is installed; null installs the
    // engine's own again.
    using ContentGenerator = void (*)(GOContent& content, GOResourceManager& resources,
                                      GArray<GBuffer>& streams);
    static void SetContentGenerator(ContentGenerator generator);
    static ContentGenerator GetContentGenerator();
    // When the content is built, modified and its write-back on: permission
    // 0x4 or 0x100, the real content back from the view mode, the content
    // written as Contents (Flate with compress), its modified flag cleared,
    // changed Resources stored, signals 310 and 309. Then, in every case,
    // UpdateAnnotations.
    void UpdateContent(bool compress = true);
    // Generates content over resources and stores the streams as Contents.
    void WriteContent(bool compress, GOContent* content, GOResourceManager* resources);
    // No stream removes Contents; one becomes Contents; more go into a new
    // direct array. With compress each is Flate-encoded.
    void WriteContentStreams(const GArray<GBuffer>& streams, bool compress);
    // When the annotation list is built: each annotation saves its changed
    // appearances, then signal 321.
    void UpdateAnnotations();
    // Takes the saved real Contents and Resources back from the view-mode
    // dictionary and drops the alternate content; permission 0x4 or 0x100.
    void RestoreAltContents();
    // Moves Contents and Resources into the view-mode dictionary (kept there
    // when it already holds the real ones) and sets UsingAltContents.
    void SaveContentsToViewMode();
    // Writes content over the page while the real content stays saved in the
    // view-mode dictionary; permission 0x4 or 0x100.
    void WriteAlternateContent(GOContent* alternate);
    // The same, and the page keeps the content (taking it over when owned).
    void SetAlternateContent(GMaybeOwned<GOContent> alternate);
    GOContent* GetAlternateContent() const { return alternateContent.Get(); }
    // Whether traversals visit the alternate content instead.
    void SetUseAlternateContent(bool on) { useAlternateContent = on; }
    bool GetUseAlternateContent() const { return useAlternateContent; }

    static constexpr int32_t kContentWrittenSignal = 310;
    static constexpr int32_t kContentChangedSignal = 309;
    // Over the page's Resources (or the saved real ones of the view mode),
    // with the inherited Resources of the ancestors as parents.
    GOResourceManager* GetResourceManager() override;
    void Process(GOVisitor* visitor) override { Accept(visitor); }
    // The structure of the content into signature (emptied first), with the
    // document and the page on the traversal context; a visit that fails is
    // counted in the signature and the rest is still signed.
    void ComputeSignature(GOPageSignature& signature);

    bool IsTransparencyGroup() const override;
    void RemoveTransparencyGroup() override;
    void MakeTransparencyGroup() override;
    // Group CS as a colour space; null without one or for a pattern space.
    GOColorSpaceResource* GetGroupColorSpace() override;
    // Object-layer failures become 1121000.
    void SetGroupColorSpace(GOColorSpaceResource* space) override;
    bool IsKnockoutGroup() const override;
    void SetKnockoutGroup(bool knockout) override;
    // A group whose I is not a boolean reads as isolated.
    bool IsIsolatedGroup() const override;
    void SetIsolatedGroup(bool isolated) override;
    GOPage* GetPage() override { return this; }
    GOForm* GetForm() override { return nullptr; }

    const GADict& GetDict() const { return dict; }
    GODocument* GetDocument() const { return document; }
    int32_t GetStoredIndex() const { return storedIndex; }
    void SetStoredIndex(int32_t index) { storedIndex = index; }
    // The stored index as the document's callers number pages.
    int32_t GetPageIndex() const;
    // VQTR:ViewModeSupport when it is a dictionary; with create, made
    // (indirect) when missing.
    GADict GetViewModeDict(bool create = false);
    GADict GetViewModeDict() const;

    // Rotate of the page or its nearest ancestor, as stored; 0 without one.
    int32_t GetRotate() const;
    void SetRotate(int32_t degrees);
    void ClearRotate();
    double GetUserUnit() const;
    // False, with unit 1, without a UserUnit entry.
    bool GetUserUnit(double& unit) const;
    void SetUserUnit(double unit);
    bool RemoveUserUnit();

    int32_t GetAnnotCount();
    GOAnnotation* GetAnnot(int32_t index);
    void AddAnnot(std::unique_ptr<GOAnnotation> annotation);
    bool RemoveAnnot(GOAnnotation* annotation);
    // The page's annotations, built on first use from Annots.
    GArray<std::unique_ptr<GOAnnotation>>& GetAnnotations();

    bool HasPieceInfo() const;
    void GetPieceInfoKeys(GArray<GBuffer>& keys) const;
    void RemovePieceInfoEntry(const char* key);
    void RemovePieceInfo();
    void TagLastModified();

    // Null without DPart or a document-part tree.
    GRef<GODPartNode> GetDPartNode() const;
    // The document part links ask the modify right, as the other setters.
    void SetDPartNode(const GODPartNode& node);
    void RemoveDPart();

    // Takes the page's article beads out of their threads (before the page
    // is deleted).
    void UnlinkArticleBeads();

    // Sends the release signal.
    void NotifyReleased();

    // Boxes.
    static const GName& GetBoxKey(int32_t type);
    GRect GetPageBox(int32_t type, bool clip = false, int32_t space = kStoredSpace) const;
    bool HasPageBox(int32_t type) const;
    bool HasBoxEntry(int32_t type) const;
    GRect GetInheritedBox(int32_t type) const;
    const GOPageBoxFallbacks& GetBoxFallbacks() const;
    void SetBoxFallbacks(const GOPageBoxFallbacks& fallbacks);
    void ClearBoxFallbacks() { ownFallbacks.reset(); }
    // Writes the box; with adjust, keeps the other boxes within the
    // MediaBox, or grows the MediaBox to hold them (it never shrinks then).
    void SetPageBox(int32_t type, const GRect& box, bool adjust);
    void RemovePageBox(int32_t type);
    void TransformPageBoxes(const GMatrix& m);
    // Shows box in place of the real MediaBox or CropBox, which is kept.
    void SetAltPageBox(int32_t type, const GRect& box);
    // Puts the kept real box back.
    void ResolveAltBox(int32_t type);
    GMatrix GetDefaultMatrix() const;
    GMatrix GetRotationMatrix() const;
    // Whether the box (clipped but for the MediaBox) passes fits as shown
    // (581), turned by a quarter (580), or neither (582).
    template <class Fits>
    int32_t ClassifyBoxSize(int32_t type, Fits&& fits) const {
        double w = 0, h = 0;
        BoxExtent(type, w, h);
        const bool upright = GetRotate() % 180 == 0;
        if (fits(w, h)) return upright ? kFits : kFitsTurned;
        if (fits(h, w)) return upright ? kFitsTurned : kFits;
        return kFitsNeither;
    }

    // The page's own OutputIntents, as the document's: the page owns the
    // intents it hands out; the edits ask the modify or owner right; the
    // removals signal kOutputIntentsRemovedSignal with the page.
    int32_t GetOutputIntentCount() const;
    GOOutputIntent* GetOutputIntent(const GAObject& element);
    void GetOutputIntents(GArray<GOOutputIntent*>& out);
    int32_t CountOutputIntents(const GBuffer& subtype);
    GOOutputIntent* AddOutputIntent();
    void AppendOutputIntent(GOOutputIntent* intent);
    void SetOutputIntent(int32_t index, GOOutputIntent* intent);
    void RemoveOutputIntent(int32_t index);
    bool RemoveOutputIntents();

    // Signals: 311 per box written or removed, 314 on release.
    static constexpr int32_t kBoxChangedSignal = 311;
    static constexpr int32_t kReleasedSignal = 314;
    // GSignal<GRef<GOPage>>.
    static constexpr int32_t kOutputIntentsRemovedSignal = 320;

protected:
    // A malformed ColorSpace category leaves the defaults unset.
    void ReadDeferredDefaultColorSpaces() override;

private:
    friend class GOPageBoxRead;

    void CheckPermissions(uint32_t wanted) const;
    void BoxExtent(int32_t type, double& w, double& h) const;
    // The box as stored, hops fallbacks into the read.
    GRect StoredBox(int32_t type, int32_t hops) const;
    GRect InheritedBox(int32_t type, int32_t hops) const;
    GMatrix Matrix(double unit) const;
    void ReleaseCaches();
    GADict GetOrCreateGroupDict();

    int32_t storedIndex = -1;
    GADict dict;
    std::unique_ptr<GOPageBoxFallbacks> ownFallbacks;
    GODocument* document = nullptr;
    std::unique_ptr<GOContent> content;
    // The failure of the content's parse, raised again by GetContent.
    std::exception_ptr contentFailure;
    GMaybeOwned<GOContent> alternateContent;
    bool useAlternateContent = false;
    std::unique_ptr<GOResourceManager> resources;
    std::unique_ptr<GOPageImp> imp;
    GRef<GOColorSpaceResource> groupColorSpace;
    std::unique_ptr<GArray<std::unique_ptr<GOAnnotation>>> annotations;
    GOOutputIntentList outputIntents;
    mutable GOPageBoxMemo boxMemo;
};

using GOPageBoxSignal = GPair<GRef<GOPage>, int32_t>;
