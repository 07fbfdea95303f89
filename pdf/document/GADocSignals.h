#pragma once

#include <cstdint>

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
}  // namespace GADocSignal

struct GADocWillSaveMessage {
    GADoc doc;
    const GADocSaveParams* params = nullptr;
};

struct GADocDidSaveMessage {
    GADoc doc;
    int32_t value = 0;
    bool flag = false;
};

// Sends the document on one of the GADoc signals.
void GASendDocSignal(int32_t id, const GADoc& doc);
