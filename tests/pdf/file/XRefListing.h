#pragma once

// Cross-reference tables in the form of qpdf --show-xref, in number order:
// "n/g: uncompressed; offset = X" or "n/g: compressed; stream = S" (qpdf's
// index is dropped from its lines).

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pdf/file/GAXRefOriginal.h"
#include "support/ToolTestSupport.h"

namespace xreflisting {

inline std::string Listing(GAXRefOriginal& table) {
    GArray<GAObjectID> ids;
    table.GetInUseObjectIds(ids);
    std::vector<std::pair<std::pair<uint32_t, uint16_t>, std::string>> lines;
    for (const GAObjectID& id : ids) {
        if (!table.IsInUse(id)) continue;
        std::string line = std::to_string(id.GetNumber()) + "/" + std::to_string(id.generation) + ": ";
        line += table.IsCompressed(id)
                    ? "compressed; stream = " + std::to_string(table.GetObjectStreamId(id).GetNumber())
                    : "uncompressed; offset = " + std::to_string(table.GetOffset(id));
        lines.push_back({{id.GetNumber(), id.generation}, line});
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (auto& line : lines) all += line.second + "\n";
    return all;
}

// qpdf's listing of a file. Repairs make qpdf exit with 3, so a caller that
// lists damaged files passes exitMustBeZero false.
inline std::string QpdfListing(const std::string& path, bool exitMustBeZero) {
    std::string out;
    if (!tooltest::RunTool("qpdf --show-xref '" + path + "' 2>/dev/null", out) && exitMustBeZero) {
        return "<qpdf failed>";
    }
    std::istringstream in(out);
    std::string line;
    std::string all;
    while (std::getline(in, line)) {
        size_t index = line.find(", index = ");
        if (index != std::string::npos) line.erase(index);
        all += line + "\n";
    }
    return all;
}

}  // namespace xreflisting
