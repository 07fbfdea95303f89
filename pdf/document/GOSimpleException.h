#pragma once

#include <cstdint>

#include "pdf/content/GOException.h"

// The graphics model's failures: one message code each, whose English text
// is in the model's message table (GORegisterMessages).
class GOSimpleException : public GOException {
public:
    explicit GOSimpleException(int32_t code) : GOException(code) {}
};

namespace GOExceptionCode {
// A literal or hex string cut by the end of content; sent, never thrown.
constexpr int32_t kUnterminatedString = 1100100;
constexpr int32_t kInvalidExtGState = 1113000;
constexpr int32_t kMissingFontName = 1114020;
constexpr int32_t kMissingTilingMatrix = 1118003;
constexpr int32_t kCouldNotAcquirePage = 1119000;
constexpr int32_t kCouldNotInsertPage = 1119001;
constexpr int32_t kCouldNotRemovePage = 1119003;
constexpr int32_t kCouldNotMovePage = 1119005;
constexpr int32_t kXMPInitialize = 1119501;
constexpr int32_t kXMPTerminate = 1119502;
constexpr int32_t kCouldNotGenerateContent = 1121015;
constexpr int32_t kInvalidFunction = 1122001;
constexpr int32_t kNoModifyPermission = 1122100;
constexpr int32_t kNoAnnotatePermission = 1122101;
// A signed save was asked; there is no signing.
constexpr int32_t kSignatureNotFound = 1130600;
}  // namespace GOExceptionCode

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
