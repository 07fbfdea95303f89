#pragma once

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"

namespace pdftest {

inline std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

inline std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

}  // namespace pdftest
