#include <unordered_map>
#include <utility>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/objects/GAException.h"

namespace {

void SendPageNumber(int32_t id, GODocument* document, int32_t number) {
    GSignal<GOPageNumberMessage>::Instance(id)->Send(GOPageNumberMessage{document, number});
}

void SendMove(int32_t id, GODocument* document, int32_t to, int32_t from) {
    GSignal<GOMovePageMessage>::Instance(id)->Send(GOMovePageMessage{document, GPair<int, int>{to, from}});
}

// An insertion between its two signals: a failure of the object layer
// becomes 1119003, and the page count is read again on every way out.
template <class Step>
void InsertBetweenSignals(GODocument& document, int32_t number, Step&& step) {
    SendPageNumber(GODocumentSignal::kWillInsertPage, &document, number);
    try {
        step();
    } catch (const GAException&) {
        document.UpdatePageCount();
        throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
    } catch (...) {
        document.UpdatePageCount();
        throw;
    }
    document.UpdatePageCount();
    SendPageNumber(GODocumentSignal::kDidInsertPage, &document, number);
}

}  // namespace

template <class Rule>
void GODocument::RekeyPages(Rule&& rule) {
    ++cacheWalks;
    std::unordered_map<int32_t, GRef<GOPage>> rekeyed;
    for (auto& entry : pageCache) {
        GRef<GOPage>& page = entry.second;
        const int32_t to = rule(entry.first);
        if (to < 0) {
            if (page && page->GetRefCount() == 1) {
                try {
                    page->NotifyReleased();
                } catch (const GException&) {
                    // A receiver's failure does not keep the page.
                }
            }
            // A page held elsewhere is no longer in the tree.
            if (page) page->SetStoredIndex(-1);
            continue;
        }
        if (page && to != entry.first) page->SetStoredIndex(to);
        rekeyed.emplace(to, std::move(page));
    }
    pageCache.swap(rekeyed);
    GArray<int32_t> pins;
    for (int32_t i = 0; i < pinnedPages.GetCount(); ++i) {
        const int32_t to = rule(pinnedPages[i]);
        if (to >= 0) pins.Append(to);
    }
    pinnedPages = pins;
    --cacheWalks;
}

bool GODocument::IsPageListCurrent() const {
    return pageListGeneration >= 0 && imp && pageListGeneration == imp->GetTreeGeneration();
}

bool GODocument::EnsurePageList() {
    if (IsPageListCurrent()) return true;
    pageList.clear();
    pageListGeneration = -1;
    if (!GOPageTree::CollectPages(doc.GetRoot().GetDict(GODocumentKey::kPages), pageList)) return false;
    pageListGeneration = imp->GetTreeGeneration();
    return true;
}

int32_t GODocument::InsertionIndex(int32_t number) const {
    const int32_t index = ToPageIndex(number);
    if (index >= 0 || pageIndexMap == nullptr) return index;
    int32_t last = -1;
    for (int32_t n = number - 1; n >= 0; --n) {
        last = ToPageIndex(n);
        if (last >= 0) break;
    }
    return last + 1;
}

void GODocument::RemovePage(int32_t number) {
    CheckPermissions(GOPermission::kAssemble);
    const int32_t k = ToPageIndex(number);
    if (k < 0) return;
    GADict dict;
    try {
        EnsurePageList();
        dict = FindPageDict(k);
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
    }
    if (!dict.IsValid()) throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
    SendPageNumber(GODocumentSignal::kWillDeletePage, this, number);
    try {
        const GRef<GOPage> page(new GOPage(this, dict, k));
        page->UnlinkArticleBeads();
        doc.UntagObject(dict);
        if (const GRef<GODPartNode> node = page->GetDPartNode()) {
            int32_t first = 0;
            int32_t last = 0;
            if (node->GetPageRange(first, last) && first <= k && k <= last) node->DropPage(k - first);
        }
        const bool listed = IsPageListCurrent();
        imp->RemovePage(page);
        if (listed && static_cast<size_t>(k) < pageList.size()) {
            pageList.erase(pageList.begin() + k);
            pageListGeneration = imp->GetTreeGeneration();
        }
        RekeyPages([k](int32_t i) { return i == k ? -1 : i > k ? i - 1 : i; });
        SendPageNumber(GODocumentSignal::kDidDeletePage, this, number);
        UpdatePageCount();
    } catch (const GAException&) {
        UpdatePageCount();
        throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
    }
}

void GODocument::InsertNewPage(int32_t number, const GRect& mediaBox) {
    CheckPermissions(GOPermission::kAssemble);
    InsertBetweenSignals(*this, number, [&] {
        const int32_t k = InsertionIndex(number);
        if (k < 0) throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
        NormalizePageTree();
        if (pageCount == -1) UpdatePageCount();
        const int32_t before = pageCount;
        imp->InsertNewPage(k, mediaBox);
        // An append moves no page: the pins past the end stay as they are.
        if (k < before) RekeyPages([k](int32_t i) { return i >= k ? i + 1 : i; });
    });
}

void GODocument::InsertPage(int32_t number, const GRef<GOPage>& page) {
    CheckPermissions(GOPermission::kAssemble);
    // Only a page of this document's own PDF document fits its tree.
    if (!page || !page->GetDict().IsValid() || page->GetDict().GetDoc().GetDocImp() != doc.GetDocImp())
        throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
    InsertBetweenSignals(*this, number, [&] {
        int32_t k = InsertionIndex(number);
        if (k < 0) throw GOSimpleException(GOExceptionCode::kCouldNotRemovePage);
        NormalizePageTree();
        UpdatePageCount();
        // A number past the end appends.
        if (pageCount >= 0 && k > pageCount) k = pageCount;
        imp->InsertPage(k, page);
        RekeyPages([k](int32_t i) { return i >= k ? i + 1 : i; });
        page->SetStoredIndex(k);
        pageCache.emplace(k, page);
    });
}

void GODocument::MovePage(int32_t to, int32_t from) {
    CheckPermissions(GOPermission::kAssemble);
    SendMove(GODocumentSignal::kWillMovePage, this, to, from);
    try {
        const int32_t t = ToPageIndex(to);
        const int32_t f = ToPageIndex(from);
        NormalizePageTree();
        if (pageCount == -1) UpdatePageCount();
        // Indexes outside the tree move nothing.
        if (t >= 0 && f >= 0 && t < pageCount && f < pageCount && t != f) {
            const bool listed = EnsurePageList();
            imp->MovePage(t, f);
            if (listed && static_cast<size_t>(t) < pageList.size() &&
                static_cast<size_t>(f) < pageList.size()) {
                const GADict moved = pageList[static_cast<size_t>(f)];
                pageList.erase(pageList.begin() + f);
                pageList.insert(pageList.begin() + t, moved);
                pageListGeneration = imp->GetTreeGeneration();
            }
            RekeyPages([t, f](int32_t i) {
                if (i == f) return t;
                if (t <= i && i < f) return i + 1;
                if (f < i && i <= t) return i - 1;
                return i;
            });
        }
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kCouldNotMovePage);
    }
    SendMove(GODocumentSignal::kDidMovePage, this, to, from);
}

void GODocument::InsertPages(int32_t, GODocument&, int32_t, int32_t, bool, GOCloneStrategy*) {
    CheckPermissions(GOPermission::kAssemble);
    // Pages are not copied between documents: nothing is sent or changed.
    throw GOSimpleException(GOExceptionCode::kCouldNotInsertPage);
}
