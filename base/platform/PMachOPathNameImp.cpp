#include "base/platform/PMachOPathNameImp.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/platform/PPathText.h"

PMachOPathNameImp::~PMachOPathNameImp() = default;

bool PMachOPathNameImp::IsAbsolute() const { return PPathText::StartsWithSlash(GetPathString()); }

bool PMachOPathNameImp::IsRelative() const { return !IsAbsolute(); }

int32_t PMachOPathNameImp::GetRootLength() const { return IsAbsolute() ? 1 : 0; }

int32_t PMachOPathNameImp::GetNameStart() const {
    const std::string text = PPathText::ToBytes(GetPathString());
    if (text.empty() || text.back() == '/') return -1;
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? 0 : PPathText::UnitsIn(text, slash + 1);
}

uint32_t PMachOPathNameImp::Hash() const {
    return PPathText::HashNoCase(PPathText::ToBytes(GetPathString()));
}

void PMachOPathNameImp::MakeAbsolute() {
    const std::string text = PPathText::ToBytes(GetPathString());
    if (text.empty()) {
        SetPath(GString("/"));
        return;
    }
    if (text[0] == '/') return;
    if (text.compare(0, 2, "..") == 0) throw GSimpleException(GExceptionCode::kInvalidPath);
    SetPath(PPathText::FromBytes("/" + text));
}

GString PMachOPathNameImp::GetCurrentFolder() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return PPathText::FromBytes(buffer.c_str(), buffer.find('\0'));
        if (errno != ERANGE || buffer.size() > (1u << 20)) return GString();
        buffer.resize(buffer.size() * 2);
    }
}
