#pragma once

// Files with a certification history written by hand (history_fixture.py),
// and the version-1 parts of a document's closed sessions made over cache
// entries of the Sessions array, as the session manager makes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/HistoryFuzzEntries.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "support/FileTestSupport.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace histtest {

// One part per element, each continuing the one before, over cache
// entries as the session manager makes them.
inline std::vector<std::unique_ptr<GpwHistorySessionCertify1>> ReadParts(const GADoc& doc) {
    return vandrelfuzz::HistoryElement::ReadParts(doc);
}

inline std::string Hex(const GBuffer& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(bytes.GetData()[i]);
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// What the fixture writer reports: the end of every revision (the original
// first) and the length each revision's stamp covers (0: none).
struct Written {
    std::string path;
    std::vector<int64_t> ends;
    std::vector<int64_t> stamps;
};

inline std::vector<int64_t> Numbers(const std::string& json, const std::string& key) {
    std::vector<int64_t> out;
    size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos) return out;
    at = json.find('[', at) + 1;
    const size_t end = json.find(']', at);
    std::istringstream in(json.substr(at, end - at));
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::stoll(item));
    return out;
}

// Writes the file the description gives into folder; an empty path when
// python3 is missing (a failure when oracles are required).
inline Written WriteFixture(const std::string& folder, const std::string& name,
                            const std::string& description) {
    Written written;
    if (!tooltest::RequireTool("python3")) return written;
    const std::string json = folder + "/" + name + ".json";
    filetest::WriteFile(json, description);
    const std::string path = folder + "/" + name;
    std::string out;
    const std::string script =
        std::string(testpaths::SourceDir()) + "/tests/certification/sessions/history_fixture.py";
    if (!tooltest::RunTool("python3 '" + script + "' '" + path + "' '" + json + "'", out)) {
        ADD_FAILURE() << "history_fixture.py failed: " << out;
        return written;
    }
    written.path = path;
    written.ends = Numbers(out, "ends");
    written.stamps = Numbers(out, "stamps");
    return written;
}

// The names of the history session files in folder.
inline std::vector<std::string> SessionFileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("HistSes_", 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace histtest
