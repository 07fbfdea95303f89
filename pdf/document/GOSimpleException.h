#pragma once

#include <cstdint>

#include "base/core/GException.h"

// The graphics model's failures: one message code each (GOErrorCodes.h).
class GOSimpleException : public GException {
public:
    explicit GOSimpleException(int32_t code) : GException(code) {}
};

// The permission bits of a PDF document.
namespace GOPermission {
constexpr uint32_t kPrint = 0x1;
constexpr uint32_t kPrintHighQuality = 0x2;
constexpr uint32_t kModify = 0x4;
constexpr uint32_t kAnnotate = 0x8;
constexpr uint32_t kFillForms = 0x10;
constexpr uint32_t kAssemble = 0x20;
constexpr uint32_t kExtractAccessibility = 0x40;
constexpr uint32_t kCopy = 0x80;
constexpr uint32_t kOwner = 0x100;
}  // namespace GOPermission
