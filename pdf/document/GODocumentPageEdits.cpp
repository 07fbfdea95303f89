#include "pdf/document/GODocumentPageEdits.h"

#include <algorithm>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentMessages.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"

namespace {

void SendPageNumber(int32_t id, GODocument* document, int32_t number) {
    GSignal<GOPageNumberMessage>::Instance(id)->Send(GOPageNumberMessage{document, number});
}

void SendMove(int32_t id, GODocument* document, int32_t to, int32_t from) {
    GSignal<GOMovePageMessage>::Instance(id)->Send(GOMovePageMessage{document, GPair<int, int>{to, from}});
}

}  // namespace

GODocumentPageEdits::GODocumentPageEdits(GODocument& document, GODocumentPages& pages)
    : document(document), pages(pages) {}

template <class Step>
void GODocumentPageEdits::InsertBetweenSignals(int32_t number, Step&& step) {
    SendPageNumber(GODocumentSignal::kWillInsertPage, &document, number);
    try {
        step();
    } catch (const GAException&) {
        pages.UpdateCount();
        throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
    } catch (...) {
        pages.UpdateCount();
        throw;
    }
    pages.UpdateCount();
    SendPageNumber(GODocumentSignal::kDidInsertPage, &document, number);
}

void GODocumentPageEdits::RemovePage(int32_t number) {
    document.CheckPermissions(GOPermission::kAssemble);
    const int32_t k = pages.ToPageIndex(number);
    if (k < 0) return;
    GADict dict;
    try {
        pages.EnsurePageList();
        dict = pages.FindPageDict(k);
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
    }
    if (!dict.IsValid()) throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
    SendPageNumber(GODocumentSignal::kWillDeletePage, &document, number);
    try {
        const GRef<GOPage> page(new GOPage(&document, dict, k));
        page->UnlinkArticleBeads();
        document.GetGADoc().UntagObject(dict);
        if (const GRef<GODPartNode> node = page->GetDPartNode()) {
            int32_t first = 0;
            int32_t last = 0;
            if (node->GetPageRange(first, last) && first <= k && k <= last) node->OnPageRemoved(k - first);
        }
        const bool listed = pages.IsPageListCurrent();
        document.GetImp()->RemovePage(page);
        pages.AfterRemove(listed, k);
        pages.RekeyPages([k](int32_t i) { return i == k ? -1 : i > k ? i - 1 : i; });
        SendPageNumber(GODocumentSignal::kDidDeletePage, &document, number);
        pages.UpdateCount();
    } catch (const GAException&) {
        pages.UpdateCount();
        throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
    }
}

void GODocumentPageEdits::InsertNewPage(int32_t number, const GRect& mediaBox) {
    document.CheckPermissions(GOPermission::kAssemble);
    InsertBetweenSignals(number, [&] {
        const int32_t k = pages.InsertionIndex(number);
        if (k < 0) throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
        pages.NormalizeTree();
        const int32_t before = pages.GetTreeCount();
        document.GetImp()->InsertNewPage(k, mediaBox);
        // An append moves no page: the pins past the end stay as they are.
        if (k < before) pages.RekeyPages([k](int32_t i) { return i >= k ? i + 1 : i; });
    });
}

void GODocumentPageEdits::InsertPage(int32_t number, const GRef<GOPage>& page) {
    document.CheckPermissions(GOPermission::kAssemble);
    // Only a page of this document's own PDF document fits its tree.
    if (!page || !page->GetDict().IsValid() ||
        page->GetDict().GetDoc().GetDocImp() != document.GetGADoc().GetDocImp())
        throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
    InsertBetweenSignals(number, [&] {
        int32_t k = pages.InsertionIndex(number);
        if (k < 0) throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
        pages.NormalizeTree();
        pages.UpdateCount();
        // A number past the end appends.
        const int32_t count = pages.GetCachedCount();
        if (count >= 0 && k > count) k = count;
        document.GetImp()->InsertPage(k, page);
        pages.RekeyPages([k](int32_t i) { return i >= k ? i + 1 : i; });
        page->SetStoredIndex(k);
        pages.AddCachedPage(k, page);
    });
}

void GODocumentPageEdits::MovePage(int32_t to, int32_t from) {
    document.CheckPermissions(GOPermission::kAssemble);
    SendMove(GODocumentSignal::kWillMovePage, &document, to, from);
    try {
        const int32_t t = pages.ToPageIndex(to);
        const int32_t f = pages.ToPageIndex(from);
        pages.NormalizeTree();
        const int32_t count = pages.GetTreeCount();
        // Indexes outside the tree move nothing.
        if (t >= 0 && f >= 0 && t < count && f < count && t != f) {
            const bool listed = pages.EnsurePageList();
            document.GetImp()->MovePage(t, f);
            pages.AfterMove(listed, t, f);
            pages.RekeyPages([t, f](int32_t i) {
                if (i == f) return t;
                if (t <= i && i < f) return i + 1;
                if (f < i && i <= t) return i - 1;
                return i;
            });
        }
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kCouldNotMovePage);
    }
    SendMove(GODocumentSignal::kDidMovePage, &document, to, from);
}

void GODocumentPageEdits::InsertPages(int32_t number, GODocument& source, int32_t first, int32_t count,
                                      bool forms, GACloneStrategy* strategy) {
    const bool wasInserting = document.Messages().IsInsertingPages();
    document.Messages().SetInsertingPages(true);
    struct Restore {
        GODocument& document;
        bool value;
        ~Restore() { document.Messages().SetInsertingPages(value); }
    } restore{document, wasInserting};
    document.CheckPermissions(GOPermission::kAssemble);
    // A copy into the source itself would walk what it is writing.
    if (&source == &document) throw GOSimpleException(GOExceptionCode::kCouldNotInsertPage);
    const GADocInsertPagesMessage message{document.GetGADoc(), number - 1, source.GetGADoc(), first,
                                          first + count - 1,   0};
    GADeepCloneStrategy fallback;
    GACloneStrategy& objects = strategy != nullptr ? *strategy : fallback;
    try {
        GSignal<GADocInsertPagesMessage>::Instance(GADocSignal::kWillInsertPages)->Send(message);
        const int32_t k = pages.InsertionIndex(number);
        if (k < 0) throw GOSimpleException(GOExceptionCode::kCouldNotInsertPage);
        pages.NormalizeTree();
        const int32_t before = pages.GetTreeCount();
        const int32_t at = std::min(k, before);
        document.GetImp()->InsertPagesFrom(at, source, first, count, forms, objects);
        pages.UpdateCount();
        const int32_t added = pages.GetCachedCount() - before;
        if (added > 0) pages.RekeyPages([at, added](int32_t i) { return i >= at ? i + added : i; });
        GSignal<GADocInsertPagesMessage>::Instance(GADocSignal::kDidInsertPages)->Send(message);
        pages.UpdateCount();
    } catch (const GAException&) {
        pages.UpdateCount();
        throw GOSimpleException(GOExceptionCode::kCouldNotInsertPage);
    } catch (...) {
        pages.UpdateCount();
        throw;
    }
}
