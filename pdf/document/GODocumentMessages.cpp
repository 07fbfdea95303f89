// The document's handlers of the object layer's messages, and the signals
// it sends for them. Every handler ignores messages about another GADoc.

#include "base/core/GPair.h"
#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOPage.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GADocSignal;
using namespace GODocumentSignal;

void GODocument::SendDocumentSignal(int32_t id) { GSignal<GODocument*>::Instance(id)->Send(this); }

void GODocument::SendPageSignal(int32_t id, int32_t index) {
    GSignal<GPair<GODocument*, int>>::Instance(id)->Send(GPair<GODocument*, int>{this, index});
}

void GODocument::Receive(int32_t id, const GADoc& message) {
    if (!IsOwn(message)) return;
    switch (id) {
        case GADocSignal::kWillChange:
        case kWillChangeAgain:
            SendDocumentSignal(GODocumentSignal::kWillChange);
            ClearCachedState(true);
            return;
        case GADocSignal::kDidChange:
        case kDidChangeAgain:
            ClearCachedState(true);
            SendDocumentSignal(GODocumentSignal::kDidChange);
            return;
        case kReleaseObjects:
            ClearCachedState(true);
            return;
        case kWillClose: {
            // The XMP object goes with the document; none is made here.
            if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) {
                GOXMPMetadata* meta = factory->GetXMPMetadata(doc, false, false);
                if (meta != nullptr && GetSubjects().Contains(meta)) meta->Detach(this);
            }
            SendDocumentSignal(GODocumentSignal::kWillChange);
            ClearCachedState(true);
            return;
        }
        default:
            return;
    }
}

void GODocument::Receive(int32_t id, const GADocWillSaveMessage& message) {
    if (id == GADocSignal::kWillSave && IsOwn(message.doc)) SendDocumentSignal(GODocumentSignal::kWillChange);
}

void GODocument::Receive(int32_t id, const GADocDidSaveMessage& message) {
    if (id != kDidSave || !IsOwn(message.doc)) return;
    ClearCachedState(true);
    SendDocumentSignal(GODocumentSignal::kDidChange);
}

void GODocument::Receive(int32_t id, const GPair<GADoc, int>& message) {
    if ((id != kPageContentChanged && id != kPageContentChangedAgain) || !IsOwn(message.first)) return;
    const int32_t index = message.second;
    SendPageSignal(kWillReleasePage, index);
    // The page's object goes unless somebody holds it, pinned or not.
    GArray<int32_t> pins = pinnedPages;
    pinnedPages.Remove(index);
    while (pinnedPages.Contains(index)) pinnedPages.Remove(index);
    try {
        PurgeUnusedPages();
    } catch (...) {
        pinnedPages = pins;
        throw;
    }
    pinnedPages = pins;
    SendPageSignal(kDidReleasePage, index);
}

void GODocument::Receive(int32_t id, const GADocInsertPagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillInsertPages || id == kWillInsertPagesAgain) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        if (!insertingPages) ClearCachedState(true);
    } else if (id == kDidInsertPages || id == kDidInsertPagesAgain) {
        if (!insertingPages) ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

void GODocument::Receive(int32_t id, const GADocMovePagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillMovePages) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        ClearCachedState(true);
    } else if (id == kDidMovePages) {
        ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

namespace {

// Before pages go: their dictionaries leave the document's tag set.
void UntagPages(GODocument& document, int32_t first, int32_t last) {
    for (int32_t index = first; index <= last && index >= 0; ++index) {
        const GRef<GOPage> page = document.GetPage(index);
        document.GetGADoc().UntagObject(page->GetDict());
        if (index == INT32_MAX) break;
    }
}

}  // namespace

void GODocument::Receive(int32_t id, const GADocDeletePagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillDeletePages) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        UntagPages(*this, message.first, message.last);
        ClearCachedState(true);
    } else if (id == kDidDeletePages) {
        ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

void GODocument::Receive(int32_t id, const GADocReplacePagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillReplacePages) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        UntagPages(*this, message.first, message.last);
        ClearCachedState(true);
    } else if (id == kDidReplacePages) {
        ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

void GODocument::Receive(int32_t id, const GADocDidChangePagesMessage& message) {
    if (id != kDidChangePages || !IsOwn(message.doc)) return;
    if (message.changeType < GADocPagesChange::kFirstReleasing ||
        message.changeType > GADocPagesChange::kLastReleasing)
        return;
    // Bounded by the caller's range; an empty or reversed range sends nothing.
    for (int64_t index = message.first; index <= message.last; ++index)
        SendPageSignal(kWillReleasePage, static_cast<int32_t>(index));
    PurgeUnusedPages();
    for (int64_t index = message.first; index <= message.last; ++index)
        SendPageSignal(kDidReleasePage, static_cast<int32_t>(index));
}

void GODocument::Receive(int32_t id, const GAOCDidChangeMessage& message) {
    if (id == kOCDidChange && IsOwn(message.doc)) ClearCachedState(true);
}
