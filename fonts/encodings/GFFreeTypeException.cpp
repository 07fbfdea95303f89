#include "fonts/encodings/GFFreeTypeException.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/core/GString.h"
#include "fonts/objects/GFMessages.h"

namespace {

struct ErrorText {
    int32_t code;
    const char* text;
};

// FreeType's own list of error texts, built from its error definitions:
// FT_Error_String answers null in builds without error strings.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST }
const ErrorText kErrorTexts[] =
#include FT_ERRORS_H
    ;

GLocalizedString MessageOf(int32_t error) {
    const char* text = GFFreeTypeException::GetErrorText(error);
    GLocalizedString message(text ? GFMessage::kFreeTypeErrorText : GFMessage::kFreeTypeError);
    message.AddIntArgument(error);
    if (text) message.AddStringArgument(GString(text));
    return message;
}

}  // namespace

GFFreeTypeException::GFFreeTypeException(int32_t freeTypeError)
    : GFException(MessageOf(freeTypeError)), errorCode(freeTypeError) {}

const char* GFFreeTypeException::GetErrorText(int32_t freeTypeError) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == freeTypeError) return entry.text;
    }
    return nullptr;
}
