#pragma once

#include <cstdint>

// Bounds of what the action-list layer reads from its files.
namespace GmLimits {
// The decoded size of any stream of an action list or profile (byte values,
// embedded action lists, locked copies): beyond it the value is refused.
constexpr int32_t kMaxDecodedStream = 64 << 20;
}  // namespace GmLimits
