#pragma once

#include <cstdint>

#include "pdf/content/GOException.h"

// The graphics model's failures: one message code each, whose English text
// is in the model's message table (GORegisterMessages).
class GOSimpleException : public GOException {
public:
    explicit GOSimpleException(int32_t code) : GOException(code) {}
};

// Runs call; a failure of the object layer becomes GOSimpleException code,
// the graphics model's own failures pass unchanged.
template <class F>
auto GOWithCode(int32_t code, F&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const GOException&) {
        throw;
    } catch (const GAException&) {
        throw GOSimpleException(code);
    }
}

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
