#pragma once

#include <cstdint>

// The message codes the file reader raises, and the one place that throws
// them, so that every reader fails with the same exception family.
namespace GAFileError {

constexpr int32_t kWrongObjectType = 1000000;
constexpr int32_t kNoXRef = 1000108;
constexpr int32_t kParserError = 1000110;
constexpr int32_t kNoTrailer = 1000113;
constexpr int32_t kCorruptXRef = 1000114;
constexpr int32_t kNoHeader = 1000120;

}  // namespace GAFileError

// Throws the object layer's simple exception with this code.
[[noreturn]] void GAThrowFileError(int32_t code);
