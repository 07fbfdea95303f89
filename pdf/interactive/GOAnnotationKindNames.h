#pragma once

#include <cstdint>

// Registers the English display names of the annotation kinds (1130000 to
// 1130028) under "enUS"; the engine's start calls it.
void RegisterAnnotationStrings();

// The first and last display-name ids, and the one of a Subtype no class
// takes.
namespace GOAnnotStringID {
constexpr int32_t kFirst = 1130000;
constexpr int32_t kLast = 1130028;
constexpr int32_t kCustom = 1130019;
}  // namespace GOAnnotStringID
