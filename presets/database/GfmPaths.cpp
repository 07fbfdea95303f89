#include "presets/database/GfmPaths.h"

#include <filesystem>
#include <system_error>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "base/io/GSafeSave.h"
#include "base/io/GStdConvert.h"

namespace {

#if defined(__APPLE__) || defined(_WIN32)
constexpr bool kIgnoreCase = true;
#else
constexpr bool kIgnoreCase = false;
#endif

bool StartsWith(const GBuffer& text, const GBuffer& prefix) {
    const int32_t n = prefix.GetLength();
    if (text.GetLength() < n) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (text.GetData()[i] != prefix.GetData()[i]) return false;
    }
    return true;
}

}  // namespace

bool GfmPaths::IgnoresCase() { return kIgnoreCase; }

bool GfmPaths::IsEqual(const GPathName& a, const GPathName& b) {
    if constexpr (kIgnoreCase) {
        return a.IsEqual(b);
    } else {
        return a.GetNativeBytes() == b.GetNativeBytes();
    }
}

bool GfmPaths::IsInside(const GPathName& path, const GPathName& folder) {
    if constexpr (kIgnoreCase) {
        return path.IsInside(folder);
    } else {
        const GBuffer text = path.GetNativeBytes();
        GBuffer prefix = folder.GetNativeBytes();
        if (prefix.GetLength() == 0) return false;
        if (text == prefix) return true;
        if (prefix.GetData()[prefix.GetLength() - 1] != '/') prefix += '/';
        return StartsWith(text, prefix);
    }
}

std::string GfmPaths::Key(const GPathName& path) {
    const GBuffer bytes = path.GetNativeBytes();
    std::string key(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    if constexpr (kIgnoreCase) {
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool GfmPaths::ReplaceFileContent(const GPathName& file, const GBuffer& bytes) {
    try {
        GSafeSave::WriteFile(file, bytes);
        return true;
    } catch (const GException&) {
        return false;
    }
}

bool GfmPaths::IsFolder(const GPathName& path) {
    if (path.IsEmpty() || path.IsRelative()) return false;
    std::error_code error;
    return std::filesystem::is_directory(GStdConvert::PathToStdString(path), error);
}
