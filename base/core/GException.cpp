#include "base/core/GException.h"

#include <exception>

#include "base/core/GErrorCodes.h"
#include "base/core/GExceptionContext.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"

GException::GException() : code(GExceptionCode::kGeneral) { CaptureContext(); }

GException::GException(int32_t c) : code(c) {
    if (code != GExceptionCode::kOutOfMemory) CaptureContext();
}

GException::GException(const GException& other) : code(other.code) {
    if (code != GExceptionCode::kOutOfMemory) CaptureContext();
}

GException& GException::operator=(const GException& other) {
    if (this == &other) return *this;
    context = other.context ? std::make_unique<GLocalizedString>(*other.context) : nullptr;
    code = other.code;
    return *this;
}

GException::~GException() = default;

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
            context = std::make_unique<GLocalizedString>(message);
    } catch (const std::bad_alloc&) {
        context.reset();
    } catch (const GException&) {
        context.reset();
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

GCustomException::GCustomException(int32_t c) : GException(c) {}

GCustomException::GCustomException(int32_t c, const GString& text)
    : GException(c), customText(std::make_unique<GString>(text)) {}

GCustomException::GCustomException(const GCustomException& other)
    : GException(other),
      customText(other.customText ? std::make_unique<GString>(*other.customText) : nullptr) {}

GCustomException& GCustomException::operator=(const GCustomException& other) {
    if (this == &other) return *this;
    std::unique_ptr<GString> copy = other.customText ? std::make_unique<GString>(*other.customText) : nullptr;
    GException::operator=(other);
    customText = std::move(copy);
    return *this;
}

GCustomException::~GCustomException() = default;

GLocalizedString GCustomException::GetMessage() const {
    if (customText) return GLocalizedString(*customText);
    return GException::GetMessage();
}

GAbortException::GAbortException() : GException(GExceptionCode::kAborted) {}

GMemoryException::GMemoryException() : GException(GExceptionCode::kOutOfMemory) {}

const char* GMemoryException::what() const noexcept { return std::bad_alloc::what(); }

namespace {

// The cause alone; describing it may fail in turn (no memory, no message
// table), which leaves only the code, never a new exception in a handler.
GString CauseOf(const GException& e) {
    GString cause(static_cast<int>(e.GetCode()));
    try {
        GString text = e.GetFullMessageText();
        if (text.IsEmpty()) return cause;
        cause += GString(": ");
        cause += text;
    } catch (const std::bad_alloc&) {
    } catch (const GException&) {
    }
    return cause;
}

}  // namespace

GString GCurrentExceptionText() {
    GString cause;
    try {
        const std::exception_ptr current = std::current_exception();
        if (current) std::rethrow_exception(current);
        cause = GString("unknown error");
    } catch (const GException& e) {
        cause = CauseOf(e);
    } catch (const std::exception& e) {
        cause = GString::FromUTF8(e.what());
    } catch (...) {
        cause = GString("unknown error");
    }
    return cause;
}

GString GCurrentExceptionCause() {
    GString line(" (");
    line += GCurrentExceptionText();
    line += GString(")");
    return line;
}
