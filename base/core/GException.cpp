#include "base/core/GException.h"

#include "base/core/GExceptionContext.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"

GException::GException() : code(GExceptionCode::kGeneral), context(nullptr) { CaptureContext(); }

GException::GException(int32_t c) : code(c), context(nullptr) {
    if (code != GExceptionCode::kOutOfMemory) CaptureContext();
}

GException::GException(const GException& other) : code(other.code), context(nullptr) {
    if (code != GExceptionCode::kOutOfMemory) CaptureContext();
}

GException& GException::operator=(const GException& other) {
    if (this == &other) return *this;
    GLocalizedString* copy = other.context ? new GLocalizedString(*other.context) : nullptr;
    delete context;
    context = copy;
    code = other.code;
    return *this;
}

GException::~GException() { delete context; }

namespace {

// Set while this thread captures a context, so that an exception raised by the
// capture itself (the table's lock) does not capture again.
thread_local bool tCapturing = false;

}  // namespace

// The process-wide new-handler is deliberately left alone here: swapping it
// per exception races between threads and can lose the allocator's handler.
// Running out of memory while describing the context only costs the context;
// so does a failure of the record's own description, which must not replace
// the error being built.
void GException::CaptureContext() {
    if (tCapturing) return;
    tCapturing = true;
    struct Reset {
        ~Reset() { tCapturing = false; }
    } reset;
    try {
        GLocalizedString message;
        if (GExceptionContext::CaptureMessage(message) && !message.IsEmpty())
            context = new GLocalizedString(message);
    } catch (const std::bad_alloc&) {
        context = nullptr;
    } catch (const GException&) {
        context = nullptr;
    }
}

GLocalizedString GException::GetMessage() const { return GLocalizedString(code); }

GLocalizedString GException::GetFullMessage() const {
    if (!context) return GetMessage();
    GLocalizedString full(*context);
    full.Append(GLocalizedString(GString(": ")));
    full.Append(GetMessage());
    return full;
}

int32_t GException::GetCode() const { return code; }

GString GException::GetMessageText() const { return GetMessage().GetText(); }

GString GException::GetFullMessageText() const { return GetFullMessage().GetText(); }

GCustomException::GCustomException(int32_t c) : GException(c), customText(nullptr) {}

GCustomException::GCustomException(int32_t c, const GString& text)
    : GException(c), customText(new GString(text)) {}

GCustomException::GCustomException(const GCustomException& other)
    : GException(other), customText(other.customText ? new GString(*other.customText) : nullptr) {}

GCustomException& GCustomException::operator=(const GCustomException& other) {
    if (this == &other) return *this;
    GString* copy = other.customText ? new GString(*other.customText) : nullptr;
    GException::operator=(other);
    delete customText;
    customText = copy;
    return *this;
}

GCustomException::~GCustomException() { delete customText; }

GLocalizedString GCustomException::GetMessage() const {
    if (customText) return GLocalizedString(*customText);
    return GException::GetMessage();
}

GAbortException::GAbortException() : GException(GExceptionCode::kAborted) {}

GMemoryException::GMemoryException() : GException(GExceptionCode::kOutOfMemory) {}

const char* GMemoryException::what() const noexcept { return std::bad_alloc::what(); }
