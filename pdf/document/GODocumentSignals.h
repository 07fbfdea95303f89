#pragma once

#include <cstdint>

// Ids of the process-wide signals a graphics document sends.
namespace GODocumentSignal {
// The document is about to change as a whole (GSignal<GODocument*>); also
// sent when it is destroyed.
constexpr int32_t kWillChange = 307;
// The document has changed as a whole (GSignal<GODocument*>).
constexpr int32_t kDidChange = 308;
}  // namespace GODocumentSignal
