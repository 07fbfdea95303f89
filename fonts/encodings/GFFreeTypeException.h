#pragma once

#include <cstdint>

#include "fonts/objects/GFException.h"

// A FreeType error as a font exception: code 2450 with the message
// "freetype internal error N, text" (700002) when FreeType's error list names
// the code, else "freetype internal error N" (700001).
class GFFreeTypeException : public GFException {
public:
    explicit GFFreeTypeException(int32_t freeTypeError);

    int32_t GetErrorCode() const { return errorCode; }

    // FreeType's text of an error code, or null when its list has none.
    static const char* GetErrorText(int32_t freeTypeError);

private:
    int32_t errorCode;
};
