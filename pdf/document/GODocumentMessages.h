#pragma once

#include <cstdint>

#include "base/core/GPair.h"
#include "base/core/GSignal.h"
#include "pdf/native/GADocSignals.h"

class GODocument;
class GODocumentInfo;
class GODocumentPages;

// How a graphics document follows the object layer's messages about its
// PDF document: which of them drop its cached state, and the signals it
// sends for them. It is the document's receiver of those messages: they
// arrive on the sender's thread under the sending signal's mutex, and the
// ones about another PDF document are ignored without touching the
// document's state.
class GODocumentMessages : public GReceiver<GADoc>,
                           public GReceiver<GADocWillSaveMessage>,
                           public GReceiver<GADocDidSaveMessage>,
                           public GReceiver<GPair<GADoc, int>>,
                           public GReceiver<GADocInsertPagesMessage>,
                           public GReceiver<GADocDeletePagesMessage>,
                           public GReceiver<GADocDidChangePagesMessage>,
                           public GReceiver<GADocReplacePagesMessage>,
                           public GReceiver<GADocMovePagesMessage>,
                           public GReceiver<GAOCDidChangeMessage> {
public:
    GODocumentMessages(GODocument& document, GODocumentPages& pages, GODocumentInfo& info);
    // Disconnects before the parts it refers to go.
    ~GODocumentMessages() override;
    GODocumentMessages(const GODocumentMessages&) = delete;
    GODocumentMessages& operator=(const GODocumentMessages&) = delete;

    // Connects the receivers to their ids, and disconnects them all.
    void ConnectAll();
    void DisconnectAll();

    void Receive(int32_t id, const GADoc& message) override;
    void Receive(int32_t id, const GADocWillSaveMessage& message) override;
    void Receive(int32_t id, const GADocDidSaveMessage& message) override;
    void Receive(int32_t id, const GPair<GADoc, int>& message) override;
    void Receive(int32_t id, const GADocInsertPagesMessage& message) override;
    void Receive(int32_t id, const GADocMovePagesMessage& message) override;
    void Receive(int32_t id, const GADocDeletePagesMessage& message) override;
    void Receive(int32_t id, const GADocDidChangePagesMessage& message) override;
    void Receive(int32_t id, const GADocReplacePagesMessage& message) override;
    void Receive(int32_t id, const GAOCDidChangeMessage& message) override;

    // Raised while the document itself inserts pages of another document;
    // the insertion messages then keep the cached state.
    bool IsInsertingPages() const { return insertingPages; }
    void SetInsertingPages(bool value) { insertingPages = value; }

private:
    // A message about this document's GADoc.
    bool IsOwn(const GADoc& other) const;
    void SendDocumentSignal(int32_t id);
    void SendPageSignal(int32_t id, int32_t index);

    GODocument& document;
    GODocumentPages& pages;
    GODocumentInfo& info;
    bool insertingPages = false;
};
