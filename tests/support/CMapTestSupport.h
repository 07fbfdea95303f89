#pragma once

// A parsed-stream manager over the CMaps of poppler-data, for the tests that
// find predefined CMaps by name. Names are looked up in an index of the
// installed files; each file is parsed once per manager.

#include <filesystem>
#include <map>
#include <string>

#include "base/core/GBuffer.h"
#include "fonts/encodings/GFCMap.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFStreamKind.h"
#include "support/FileTestSupport.h"

namespace cmaptest {

inline const std::string kPopplerCMaps = "/usr/share/poppler/cMap";

class PopplerCMapManager : public GFParsedStreamManager {
public:
    PopplerCMapManager() {
        if (!std::filesystem::is_directory(kPopplerCMaps)) return;
        for (const auto& item : std::filesystem::recursive_directory_iterator(kPopplerCMaps))
            if (item.is_regular_file()) files.emplace(item.path().filename().string(), item.path().string());
    }

    bool Find(const GBuffer& name, const GName& kind, GFParsedStream& out, bool) override {
        ++finds;
        const auto file = files.find(std::string(name.GetData(), static_cast<size_t>(name.GetLength())));
        if (file == files.end()) return false;
        auto parsed = cache.find(file->first);
        if (parsed == cache.end())
            parsed = cache.emplace(file->first, GFCMap(filetest::P(file->second))).first;
        if (!GFStreamKind::Includes(kind, parsed->second.GetType())) return false;
        out.Assign(parsed->second);
        return true;
    }

    bool IsInstalled() const { return !files.empty(); }
    // How often a name was asked for.
    int finds = 0;

private:
    std::map<std::string, std::string> files;
    std::map<std::string, GFCMap> cache;
};

}  // namespace cmaptest
