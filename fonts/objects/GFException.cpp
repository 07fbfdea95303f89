#include "fonts/objects/GFException.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GString.h"
#include "fonts/objects/GFMessages.h"

GFException::GFException(int32_t code) : GException(code), message(code), reportedCode(code) {}

GFException::GFException(int32_t code, const GString& argument)
    : GException(code), message(code), reportedCode(code) {
    message.AddStringArgument(argument);
}

GFException::GFException(int32_t code, int32_t argument)
    : GException(code), message(code), reportedCode(code) {
    message.AddIntArgument(argument);
}

GFException::GFException(const GLocalizedString& m)
    : GException(GExceptionCode::kGeneral), message(m), reportedCode(UnlabelledCode(m)) {}

GFException::GFException(const GString& text)
    : GException(GExceptionCode::kGeneral), message(text), reportedCode(0) {}

GLocalizedString GFException::GetMessage() const { return message; }

int32_t GFException::UnlabelledCode(const GLocalizedString& m) {
    const GLocalizedString* inner = &m;
    while (inner->GetStringID() == GFMessage::kLabel) {
        const GLocalizedString* labelled = inner->GetMessageArgument(1);
        if (!labelled) break;
        inner = labelled;
    }
    return inner->GetStringID();
}
