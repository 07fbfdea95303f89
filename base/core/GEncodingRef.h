#pragma once

#include "base/core/GRef.h"

class GEncoding;

// Strings hold their encoding through a handle in headers where GEncoding is
// only declared; the count is changed out of line, beside the string code.
template <>
struct GRefTraits<GEncoding> {
    static void AddRef(const GEncoding* encoding);
    static void Release(const GEncoding* encoding);
};
