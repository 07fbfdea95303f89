/*
 * Turns the low-level signals of one document into GODocument signals and drops cached state
 * around each change. ConnectAll subscribes one receiver base per message type, and every Receive
 * overload ignores messages that IsOwn does not match to this document. Where a case both signals
 * and clears, kWillChange goes out before the cache is cleared, and kDidChange only after it, so
 * listeners can still use the old state first and never find it left over afterwards. Changes to
 * single pages go through GODocumentPages instead, between a will-release and a did-release signal
 * for each page index.
 */
#include "pdf/document/GODocumentMessages.h"

#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOPage.h"

using namespace GADocSignal;
using namespace GODocumentSignal;

// Stores the references and connects nothing, so no message arrives before ConnectAll. The three
// objects must stay alive for as long as the receivers are connected.
GODocumentMessages::GODocumentMessages(GODocument& document, GODocumentPages& pages, GODocumentInfo& info)
    : document(document), pages(pages), info(info) {}

GODocumentMessages::~GODocumentMessages() { DisconnectAll(); }

void GODocumentMessages::ConnectAll() {
    // Each reference selects one receiver base by its message type, which settles whose Connect is
    // called below.
    GReceiver<GADocWillSaveMessage>& willSave = *this;
    GReceiver<GADoc>& whole = *this;
    GReceiver<GADocDidSaveMessage>& didSave = *this;
    GReceiver<GPair<GADoc, int>>& content = *this;
    GReceiver<GADocInsertPagesMessage>& insert = *this;
    GReceiver<GADocDeletePagesMessage>& remove = *this;
    GReceiver<GADocMovePagesMessage>& move = *this;
    GReceiver<GADocDidChangePagesMessage>& changed = *this;
    GReceiver<GADocReplacePagesMessage>& replace = *this;
    GReceiver<GAOCDidChangeMessage>& optional = *this;
    willSave.Connect(GADocSignal::kWillSave);
    whole.Connect(kReleaseObjects);
    didSave.Connect(kDidSave);
    // kWillChange and kDidChange exist in both imported namespaces, so they need the qualifier
    // here and in the switch of Receive.
    for (int32_t id :
         {GADocSignal::kWillChange, kWillChangeAgain, GADocSignal::kDidChange, kDidChangeAgain, kWillClose})
        whole.Connect(id);
    for (int32_t id : {kPageContentChanged, kPageContentChangedAgain}) content.Connect(id);
    for (int32_t id : {kWillInsertPages, kWillInsertPagesAgain, kDidInsertPages, kDidInsertPagesAgain})
        insert.Connect(id);
    for (int32_t id : {kWillDeletePages, kDidDeletePages}) remove.Connect(id);
    for (int32_t id : {kWillMovePages, kDidMovePages}) move.Connect(id);
    changed.Connect(kDidChangePages);
    for (int32_t id : {kWillReplacePages, kDidReplacePages}) replace.Connect(id);
    optional.Connect(kOCDidChange);
}

namespace {

// M must be named at the call: the object derives from several GReceiver bases, so it cannot be
// deduced from the argument.
template <class M>
void DropConnections(GReceiver<M>& receiver) {
    for (int32_t id : receiver.GetIDs()) receiver.Disconnect(id);
}

}  // namespace

// Runs from the destructor, where an escaping exception would end the program. The first
// GException skips all the groups after it.
void GODocumentMessages::DisconnectAll() {
    try {
        DropConnections<GADocWillSaveMessage>(*this);
        DropConnections<GADoc>(*this);
        DropConnections<GADocDidSaveMessage>(*this);
        DropConnections<GPair<GADoc, int>>(*this);
        DropConnections<GADocInsertPagesMessage>(*this);
        DropConnections<GADocDeletePagesMessage>(*this);
        DropConnections<GADocMovePagesMessage>(*this);
        DropConnections<GADocDidChangePagesMessage>(*this);
        DropConnections<GADocReplacePagesMessage>(*this);
        DropConnections<GAOCDidChangeMessage>(*this);
    } catch (const GException&) {
        // The receivers' own destructors disconnect what is left.
    }
}

// Compares the underlying document, not the handle, so two different handles to one document
// match. Signals are looked up by id alone, which is why messages about other documents have to be
// filtered out here.
bool GODocumentMessages::IsOwn(const GADoc& other) const {
    // The handle is filled before the receivers connect and stays; an empty
    // one (a document whose open failed) owns no message.
    const GADoc& own = document.GetGADoc();
    return own.IsValid() && other.IsValid() && other.GetDocImp() == own.GetDocImp();
}

void GODocumentMessages::SendDocumentSignal(int32_t id) {
    GSignal<GODocument*>::Instance(id)->Send(&document);
}

void GODocumentMessages::SendPageSignal(int32_t id, int32_t index) {
    GSignal<GPair<GODocument*, int>>::Instance(id)->Send(GPair<GODocument*, int>{&document, index});
}

void GODocumentMessages::Receive(int32_t id, const GADoc& message) {
    if (!IsOwn(message)) return;
    switch (id) {
        case GADocSignal::kWillChange:
        case kWillChangeAgain:
            SendDocumentSignal(GODocumentSignal::kWillChange);
            document.ClearCachedState(true);
            return;
        case GADocSignal::kDidChange:
        case kDidChangeAgain:
            document.ClearCachedState(true);
            SendDocumentSignal(GODocumentSignal::kDidChange);
            return;
        // Only the cache goes; listeners are told nothing.
        case kReleaseObjects:
            document.ClearCachedState(true);
            return;
        // Observing stops before listeners hear of the close. This case sends no kDidChange, so a
        // listener must not count on a matching one.
        case kWillClose:
            // The XMP object goes with the document; none is made here.
            info.StopObserving();
            SendDocumentSignal(GODocumentSignal::kWillChange);
            document.ClearCachedState(true);
            return;
        default:
            return;
    }
}

// The cache is kept at this stage and cleared once kDidSave arrives.
void GODocumentMessages::Receive(int32_t id, const GADocWillSaveMessage& message) {
    if (id == GADocSignal::kWillSave && IsOwn(message.doc)) SendDocumentSignal(GODocumentSignal::kWillChange);
}

void GODocumentMessages::Receive(int32_t id, const GADocDidSaveMessage& message) {
    if (id != kDidSave || !IsOwn(message.doc)) return;
    document.ClearCachedState(true);
    SendDocumentSignal(GODocumentSignal::kDidChange);
}

// Releases one page and leaves the document-wide cache alone.
void GODocumentMessages::Receive(int32_t id, const GPair<GADoc, int>& message) {
    if ((id != kPageContentChanged && id != kPageContentChangedAgain) || !IsOwn(message.first)) return;
    const int32_t index = message.second;
    SendPageSignal(kWillReleasePage, index);
    // The page's object goes unless somebody holds it, pinned or not.
    pages.ReleasePage(index);
    SendPageSignal(kDidReleasePage, index);
}

void GODocumentMessages::Receive(int32_t id, const GADocInsertPagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillInsertPages || id == kWillInsertPagesAgain) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        // While insertingPages is set, the clear is skipped both before and after the insertion,
        // but both signals are still sent.
        if (!insertingPages) document.ClearCachedState(true);
    } else if (id == kDidInsertPages || id == kDidInsertPagesAgain) {
        if (!insertingPages) document.ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

void GODocumentMessages::Receive(int32_t id, const GADocMovePagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillMovePages) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        document.ClearCachedState(true);
    } else if (id == kDidMovePages) {
        document.ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

namespace {

// Before pages go: their dictionaries leave the document's tag set.
void UntagPages(GODocument& document, int32_t first, int32_t last) {
    // The range includes last. A negative first ends the loop at once, so nothing is untagged.
    for (int32_t index = first; index <= last && index >= 0; ++index) {
        const GRef<GOPage> page = document.GetPage(index);
        document.GetGADoc().UntagObject(page->GetDict());
        // With last at INT32_MAX the loop condition could never fail and the increment would
        // overflow, so the loop leaves here.
        if (index == INT32_MAX) break;
    }
}

}  // namespace

void GODocumentMessages::Receive(int32_t id, const GADocDeletePagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillDeletePages) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        // Has to happen at the will stage, while the indexes still name the pages that are about
        // to go.
        UntagPages(document, message.first, message.last);
        document.ClearCachedState(true);
    } else if (id == kDidDeletePages) {
        document.ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

void GODocumentMessages::Receive(int32_t id, const GADocReplacePagesMessage& message) {
    if (!IsOwn(message.doc)) return;
    if (id == kWillReplacePages) {
        SendDocumentSignal(GODocumentSignal::kWillChange);
        // The outgoing pages are untagged as for a deletion; after the replacement the same
        // indexes would give the new pages.
        UntagPages(document, message.first, message.last);
        document.ClearCachedState(true);
    } else if (id == kDidReplacePages) {
        document.ClearCachedState(true);
        SendDocumentSignal(GODocumentSignal::kDidChange);
    }
}

void GODocumentMessages::Receive(int32_t id, const GADocDidChangePagesMessage& message) {
    if (id != kDidChangePages || !IsOwn(message.doc)) return;
    // The test relies on the order of the enumerators: a change type takes part only if it lies
    // from kFirstReleasing to kLastReleasing, both included.
    if (message.changeType < GADocPagesChange::kFirstReleasing ||
        message.changeType > GADocPagesChange::kLastReleasing)
        return;
    // Bounded by the caller's range; an empty or reversed range sends nothing.
    for (int64_t index = message.first; index <= message.last; ++index)
        SendPageSignal(kWillReleasePage, static_cast<int32_t>(index));
    // One purge serves the whole range, between all the will signals and all the did signals. For
    // first 2 and last 4, listeners get will-release for 2, 3 and 4, then the purge runs, then
    // did-release follows for 2, 3 and 4. With first 5 and last 4 no signal is sent, but the purge
    // still runs. The 64-bit index lets the loops end even when last is INT32_MAX.
    pages.PurgeUnusedPages();
    for (int64_t index = message.first; index <= message.last; ++index)
        SendPageSignal(kDidReleasePage, static_cast<int32_t>(index));
}

// A change of optional content clears the cache without any document signal.
void GODocumentMessages::Receive(int32_t id, const GAOCDidChangeMessage& message) {
    if (id == kOCDidChange && IsOwn(message.doc)) document.ClearCachedState(true);
}
