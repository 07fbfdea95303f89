#pragma once

#include <cstdint>

// The PDF version the engine writes when a save asks for none.
constexpr int32_t kGACurrentPDFMajor = 1;
constexpr int32_t kGACurrentPDFMinor = 7;
