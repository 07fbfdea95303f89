#pragma once

#include <cstdint>

#include "base/core/GException.h"
#include "base/io/GLocalizedString.h"

class GString;

// The font engine's exception: a code of the font message table
// (GFMessages.h) with its arguments, or a message of its own under code 2450.
class GFException : public GException {
public:
    explicit GFException(int32_t code);
    // The code's text with the arguments filling %1, %2 in order.
    GFException(int32_t code, const GString& argument);
    GFException(int32_t code, int32_t argument);
    // Code 2450; the message is the text shown. The reported code is the code
    // of message, or of the message it labels (see GetReportedCode).
    explicit GFException(const GLocalizedString& message);
    // Code 2450 with a literal text.
    explicit GFException(const GString& text);

    GLocalizedString GetMessage() const override;

    // The font message code that the exception stands for: its own code, or
    // for one made from a message, that message's code with a label (700300)
    // taken off; 0 for a literal text.
    int32_t GetReportedCode() const { return reportedCode; }

    // The code of a message whose label (700300 "%1: %2") is taken off.
    static int32_t UnlabelledCode(const GLocalizedString& message);

private:
    GLocalizedString message;
    int32_t reportedCode;
};
