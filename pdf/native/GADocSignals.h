#pragma once

#include <cstdint>

#include "base/core/GSignal.h"
#include "pdf/objects/GADoc.h"

class GADocSaveParams;

// Ids of the process-wide signals a document sends.
namespace GADocSignal {
// Before a save: GADocWillSaveMessage.
constexpr int32_t kWillSave = 704;
// Before a save and during the last close: the document's objects are about
// to be written or released (GADoc).
constexpr int32_t kReleaseObjects = 705;
// After a successful save: GADocDidSaveMessage.
constexpr int32_t kDidSave = 706;
// First step of the last close (GADoc).
constexpr int32_t kWillClose = 707;
// After the last close (GADoc).
constexpr int32_t kDidClose = 708;

// The document as a whole is about to change (GADoc): two ids.
constexpr int32_t kWillChange = 700;
constexpr int32_t kWillChangeAgain = 702;
// The document as a whole has changed (GADoc): two ids.
constexpr int32_t kDidChange = 701;
constexpr int32_t kDidChangeAgain = 703;
// Pages are about to be inserted / have been inserted
// (GADocInsertPagesMessage): two ids each.
constexpr int32_t kWillInsertPages = 712;
constexpr int32_t kDidInsertPages = 713;
constexpr int32_t kWillInsertPagesAgain = 714;
constexpr int32_t kDidInsertPagesAgain = 715;
// Pages have been deleted / are about to be (GADocDeletePagesMessage).
constexpr int32_t kDidDeletePages = 716;
constexpr int32_t kWillDeletePages = 719;
// Pages are about to be replaced / have been (GADocReplacePagesMessage).
constexpr int32_t kWillReplacePages = 717;
constexpr int32_t kDidReplacePages = 718;
// Pages are about to be moved / have been (GADocMovePagesMessage).
constexpr int32_t kWillMovePages = 720;
constexpr int32_t kDidMovePages = 721;
// Pages have changed; the change type says how (GADocDidChangePagesMessage).
constexpr int32_t kDidChangePages = 722;
// Annotations were imported into the document (GADoc).
constexpr int32_t kAnnotsImported = 710;
// An annotation dictionary was changed (GPair<GADoc, GADict>).
constexpr int32_t kAnnotDictChanged = 711;
// The outline changed: five ids, each with the bookmark's dictionary
// (GPair<GADoc, GADict>).
constexpr int32_t kFirstBookmarkChange = 723;
constexpr int32_t kLastBookmarkChange = 727;
// Article threads: added and removed (GADoc), one changed (GPair<GADoc,
// GADict>).
constexpr int32_t kArticleThreadAdded = 728;
constexpr int32_t kArticleThreadRemoved = 729;
constexpr int32_t kArticleThreadChanged = 730;
// Thumbnails and page labels have changed (GADoc).
constexpr int32_t kThumbnailsChanged = 731;
constexpr int32_t kPageLabelsChanged = 732;
// A name tree or a number tree has changed, with its root (GPair<GADoc,
// GAObject>): two ids each.
constexpr int32_t kNameTreeChanged = 733;
constexpr int32_t kNameTreeChangedAgain = 734;
constexpr int32_t kNumberTreeChanged = 735;
constexpr int32_t kNumberTreeChangedAgain = 736;
// An annotation was added to a page (GAPageAddAnnotMessage) or removed
// from one (GAPageRemoveAnnotMessage).
constexpr int32_t kDidAddAnnot = 740;
constexpr int32_t kDidRemoveAnnot = 742;
// The content of one page has been modified (GPair<GADoc, int>): two ids.
constexpr int32_t kPageContentChanged = 737;
constexpr int32_t kPageContentChangedAgain = 738;
// The digital-signature support has removed a signature field
// (GADocDigSignatureMessage).
constexpr int32_t kDidRemoveSignatureField = 748;
// The optional content has changed (GAOCDidChangeMessage).
constexpr int32_t kOCDidChange = 752;
}  // namespace GADocSignal

struct GADocWillSaveMessage {
    GADoc doc;
    const GADocSaveParams* params = nullptr;
};

// value is 0 after a written file, kSaveFailed when the save threw after
// its will-save message (the file is as it was).
struct GADocDidSaveMessage {
    static constexpr int32_t kSaveFailed = 1;
    GADoc doc;
    int32_t value = 0;
    bool flag = false;
};

// Pages of source, first to last, go in after index after of doc.
struct GADocInsertPagesMessage {
    GADoc doc;
    int32_t after = 0;
    GADoc source;
    int32_t first = 0;
    int32_t last = 0;
    int32_t extra = 0;
};

struct GADocDeletePagesMessage {
    GADoc doc;
    int32_t first = 0;
    int32_t last = 0;
};

struct GADocReplacePagesMessage {
    GADoc doc;
    int32_t first = 0;
    int32_t last = 0;
};

struct GADocMovePagesMessage {
    GADoc doc;
};

// The change types of GADocDidChangePagesMessage after which the page
// objects of the changed pages are released.
namespace GADocPagesChange {
constexpr int32_t kFirstReleasing = 7;
constexpr int32_t kLastReleasing = 10;
}  // namespace GADocPagesChange

struct GADocDidChangePagesMessage {
    GADoc doc;
    int32_t first = 0;
    int32_t last = 0;
    int32_t extra = 0;
    int32_t changeType = 0;
};

// The page's dictionary, the annotation's and the page's index.
struct GAPageAddAnnotMessage {
    GADict page;
    GADict annot;
    int32_t pageIndex = 0;
};

// The page's dictionary, the annotation's index in Annots and the page's
// index.
struct GAPageRemoveAnnotMessage {
    GADict page;
    int32_t annotIndex = 0;
    int32_t pageIndex = 0;
};

struct GAOCDidChangeMessage {
    GADoc doc;
};

// A signature field of the document and its signature value.
struct GADocDigSignatureMessage {
    GADoc doc;
    GADict field;
    GAObject value;
};

// Sends the document on one of the GADoc signals.
void GASendDocSignal(int32_t id, const GADoc& doc);

// Sends a message on the signal of its type with id.
template <class M>
void GASendDocMessage(int32_t id, const M& message) {
    GSignal<M>::Instance(id)->Send(message);
}
