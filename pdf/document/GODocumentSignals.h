#pragma once

#include <cstdint>

#include "base/core/GPair.h"

class GADocSaveParams;
class GODocument;

// Ids of the process-wide signals a graphics document sends.
namespace GODocumentSignal {
// A page is about to be removed / has been (GSignal<GOPageNumberMessage>,
// the caller's page number).
constexpr int32_t kWillDeletePage = 301;
constexpr int32_t kDidDeletePage = 302;
// A page is about to be inserted / has been (GSignal<GOPageNumberMessage>).
constexpr int32_t kWillInsertPage = 303;
constexpr int32_t kDidInsertPage = 304;
// The document is about to change as a whole (GSignal<GODocument*>); also
// sent when it is destroyed.
constexpr int32_t kWillChange = 307;
// The document has changed as a whole (GSignal<GODocument*>).
constexpr int32_t kDidChange = 308;
// Output intents were removed (GSignal<GODocument*>).
constexpr int32_t kOutputIntentsRemoved = 316;
// A save starts (GSignal<GOSaveMessage>).
constexpr int32_t kWillSave = 317;
// A page is about to be moved / has been (GSignal<GOMovePageMessage>: the
// destination and source numbers).
constexpr int32_t kWillMovePage = 318;
constexpr int32_t kDidMovePage = 319;
}  // namespace GODocumentSignal

using GOPageNumberMessage = GPair<GODocument*, int>;
using GOMovePageMessage = GPair<GODocument*, GPair<int, int>>;
using GOSaveMessage = GPair<GODocument*, const GADocSaveParams*>;
