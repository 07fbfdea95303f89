#pragma once

#include <cstdint>

#include "base/core/GPair.h"
#include "pdf/document/GADocSignals.h"

class GODocument;
class GODocumentInfo;
class GODocumentPages;

// How a graphics document follows the object layer's messages about its
// PDF document: which of them drop its cached state, and the signals it
// sends for them. The document's receivers connect through it and hand it
// every message; it ignores messages about another PDF document.
class GODocumentMessages {
public:
    GODocumentMessages(GODocument& document, GODocumentPages& pages, GODocumentInfo& info);
    GODocumentMessages(const GODocumentMessages&) = delete;
    GODocumentMessages& operator=(const GODocumentMessages&) = delete;

    // Connects the document's receivers to their ids, and disconnects them
    // all.
    void Connect();
    void Disconnect();

    void Receive(int32_t id, const GADoc& message);
    void Receive(int32_t id, const GADocWillSaveMessage& message);
    void Receive(int32_t id, const GADocDidSaveMessage& message);
    void Receive(int32_t id, const GPair<GADoc, int>& message);
    void Receive(int32_t id, const GADocInsertPagesMessage& message);
    void Receive(int32_t id, const GADocMovePagesMessage& message);
    void Receive(int32_t id, const GADocDeletePagesMessage& message);
    void Receive(int32_t id, const GADocDidChangePagesMessage& message);
    void Receive(int32_t id, const GADocReplacePagesMessage& message);
    void Receive(int32_t id, const GAOCDidChangeMessage& message);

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
