#pragma once

#include <cstdint>

#include "base/core/GException.h"
#include "base/io/GLocalizedString.h"

class GName;
class GString;

// The one exception of the variables engine: a message of its table with
// its arguments. The code is the message code (GvErrorCodes.h).
class GvException : public GException {
public:
    explicit GvException(int32_t code);
    GvException(int32_t code, const GString& argument);
    GvException(int32_t code, const GString& first, const GString& second);
    // The name's bytes read as UTF-8.
    GvException(int32_t code, const GName& argument);
    GvException(int32_t code, const GLocalizedString& nested);
    explicit GvException(const GLocalizedString& message);

    GLocalizedString GetMessage() const override;

    // Registers the English message table ("enUS", WinAnsi).
    static void RegisterMessages();

private:
    GLocalizedString message;
};
