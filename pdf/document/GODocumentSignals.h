#pragma once

#include <cstdint>

#include "base/core/GPair.h"

class GADocSaveParams;
class GODocument;

// Ids of the process-wide signals a graphics document sends, with their
// payloads. Every one is sent synchronously on the sender's thread.
namespace GODocumentSignal {
// Before / after a page is deleted (GSignal<GPair<GODocument*, int>>).
constexpr int32_t kWillDeletePage = 301;
constexpr int32_t kDidDeletePage = 302;
// Before / after a page is inserted (GSignal<GPair<GODocument*, int>>).
constexpr int32_t kWillInsertPage = 303;
constexpr int32_t kDidInsertPage = 304;
// Before / after the page objects of a changed page are released
// (GSignal<GPair<GODocument*, int>>).
constexpr int32_t kWillReleasePage = 305;
constexpr int32_t kDidReleasePage = 306;
// The document is about to change as a whole (GSignal<GODocument*>); also
// sent when it is destroyed.
constexpr int32_t kWillChange = 307;
// The document has changed as a whole (GSignal<GODocument*>).
constexpr int32_t kDidChange = 308;
// Output intents were removed (GSignal<GODocument*>).
constexpr int32_t kOutputIntentsRemoved = 316;
// A save of the document starts
// (GSignal<GPair<GODocument*, const GADocSaveParams*>>).
constexpr int32_t kWillSave = 317;
// Before / after a page is moved
// (GSignal<GPair<GODocument*, GPair<int, int>>>).
constexpr int32_t kWillMovePage = 318;
constexpr int32_t kDidMovePage = 319;
// A page has written back the appearances of its annotations
// (GSignal<GPair<GODocument*, int>>).
constexpr int32_t kAnnotationsWritten = 321;
}  // namespace GODocumentSignal

// The payloads of the page and save signals.
using GOPageNumberMessage = GPair<GODocument*, int>;
using GOMovePageMessage = GPair<GODocument*, GPair<int, int>>;
using GOSaveMessage = GPair<GODocument*, const GADocSaveParams*>;
