#pragma once

#include <cstdint>

// Throws the object layer's simple exception with this code: the one way
// the file readers fail.
[[noreturn]] void GAThrowFileError(int32_t code);
