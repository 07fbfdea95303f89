/*
 * Reads the README as plain lines and holds it against the folders on disk and the layer lists the
 * caller passes in. ReadTable finds a table by its exact heading; ReadRows shapes the layout table
 * for Check, while CheckStatus takes the raw cells. Check gathers rows, source folders and heights
 * first, then walks the rows in README order and at the end looks for source folders that no row
 * named. Findings are added as text to a vector and the work goes on, so one call can report
 * several.
 */
#include "layers/ReadmeLayout.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace readmelayout {

namespace {

namespace fs = std::filesystem;

// Must equal the README's line character for character, apart from blanks at its ends; with other
// spacing between the bars the table counts as missing.
const char* const kHeader = "| folder | target | height | what |";
const char* const kStatusHeader = "| # | subsystem | status | folders |";

// Strips only spaces and tabs. Text that is all blanks gives an empty string; for "  ab " first is
// 2 and the last kept position is 3, so 3 - 2 + 1 = 2 characters are taken.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text between one pair of backticks that is the whole cell; empty for
// any other cell.
std::string Quoted(const std::string& cell) {
    const std::string text = Trimmed(cell);
    // Three characters are the least that can hold a name between two backticks; the size test
    // also keeps a lone backtick from serving as both ends.
    if (text.size() < 3 || text.front() != '`' || text.back() != '`') return std::string();
    const std::string inside = text.substr(1, text.size() - 2);
    return inside.find('`') == std::string::npos ? inside : std::string();
}

// Splits at each bar and leaves the blanks in. For "| x | y |" the text before the first bar is
// dropped and " x " and " y " are kept; nothing follows the last bar, so no empty cell is added.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row);
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) cells.push_back(cell);
    return cells;
}

struct TableRow {
    int line = 0;
    std::vector<std::string> cells;
};

// The rows of the table under header, after its separator line; false when
// there is no such table.
bool ReadTable(const std::string& readmeText, const char* header, std::vector<TableRow>& rows) {
    std::istringstream in(readmeText);
    std::string line;
    int number = 0;
    bool found = false;
    while (!found && std::getline(in, line)) {
        ++number;
        found = Trimmed(line) == header;
    }
    if (!found) return false;
    bool separator = true;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = Trimmed(line);
        if (!text.starts_with("|")) break;
        // Only the first row can be the separator, and only if it is made of bars, dashes, colons
        // and spaces. A first row with other text is kept as data.
        if (separator) {
            separator = false;
            if (text.find_first_not_of("|-: ") == std::string::npos) continue;
        }
        rows.push_back({number, Cells(text)});
    }
    return true;
}

struct Row {
    int line = 0;
    std::string folder;
    std::string target;
    std::string height;
};

// The rows of the layout table, or a problem when there is none.
std::vector<Row> ReadRows(const std::string& readmeText, std::vector<std::string>& problems) {
    std::vector<Row> rows;
    std::vector<TableRow> table;
    // Check goes on with no rows after this, so it reports each source folder as lacking a row
    // too.
    if (!ReadTable(readmeText, kHeader, table)) {
        problems.push_back(std::string("README.md has no layout table (headed \"") + kHeader + "\")");
        return rows;
    }
    for (const TableRow& cells : table) {
        Row row;
        row.line = cells.line;
        // A row that is a single bar has no cells. Trailing slashes are dropped because
        // SourceFolders writes base/io, not base/io/, and the two are compared as strings.
        row.folder = cells.cells.empty() ? std::string() : Quoted(cells.cells[0]);
        while (row.folder.ends_with("/")) row.folder.pop_back();
        if (row.folder.empty()) {
            problems.push_back("README.md:" + std::to_string(cells.line) +
                               ": a layout row whose first cell is no folder in backticks");
            continue;
        }
        // A missing cell, or a target without its backticks, leaves the field empty, and Check
        // reads that as a folder without a target.
        if (cells.cells.size() > 1) row.target = Quoted(cells.cells[1]);
        if (cells.cells.size() > 2) row.height = Trimmed(cells.cells[2]);
        rows.push_back(row);
    }
    return rows;
}

// Looks at the folder's own files only, since SourceFolders asks again for each subfolder. A
// folder that cannot be read counts as holding none.
bool HoldsSources(const fs::path& folder) {
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string extension = it->path().extension().string();
        if ((extension == ".h" || extension == ".cpp") && it->is_regular_file(error)) return true;
    }
    return false;
}

// Each source folder in or below a layer folder, with the target of the
// deepest layer folder that holds it.
std::map<std::string, std::string> SourceFolders(const fs::path& sourceRoot,
                                                 const std::vector<LayerFolder>& layerFolders,
                                                 std::vector<std::string>& problems) {
    std::map<std::string, std::string> found;
    std::map<std::string, size_t> depth;
    for (const LayerFolder& layer : layerFolders) {
        const fs::path top = sourceRoot / layer.folder;
        std::error_code error;
        if (!fs::is_directory(top, error)) {
            problems.push_back("layer folder " + layer.folder + " (target " + layer.target +
                               ") does not exist");
            continue;
        }
        std::vector<fs::path> folders = {top};
        for (auto it = fs::recursive_directory_iterator(top, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
        }
        for (const fs::path& folder : folders) {
            if (!HoldsSources(folder)) continue;
            const std::string name = fs::relative(folder, sourceRoot).generic_string();
            auto known = depth.find(name);
            // Layer folders that hold the same folder are nested in each other, so the longer path
            // is the deeper one. With layers core/runtime (12 characters) and core/runtime/logging
            // (20), the folder core/runtime/logging goes to the second, in either order of the
            // list.
            if (known != depth.end() && known->second >= layer.folder.size()) continue;
            depth[name] = layer.folder.size();
            found[name] = layer.target;
        }
    }
    return found;
}

}  // namespace

std::vector<LayerFolder> ReadLayerFolders(const std::string& text) {
    std::vector<LayerFolder> folders;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        folders.push_back({Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))});
    }
    return folders;
}

std::vector<LayerLinks> ReadLayerLinks(const std::string& text) {
    std::vector<LayerLinks> layers;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        LayerLinks layer{Trimmed(line.substr(0, colon)), {}};
        // Extraction skips runs of blanks, so a layer with nothing after the colon gets an empty
        // list of links.
        std::istringstream links(line.substr(colon + 1));
        std::string link;
        while (links >> link) layer.links.push_back(link);
        layers.push_back(layer);
    }
    return layers;
}

// Walks the links depth first and stores each result, so a layer is measured once. If a links
// nothing, b links a, and c links both, c takes the larger of 0 + 1 and 1 + 1 and stands at 2.
std::map<std::string, int> Heights(const std::vector<LayerLinks>& layers) {
    // Points into layers, which does not change during the call. When a target is given twice, the
    // later entry is used.
    std::map<std::string, const LayerLinks*> byTarget;
    for (const LayerLinks& layer : layers) byTarget[layer.target] = &layer;
    std::map<std::string, int> heights;
    // -2 while a layer's links are being measured: meeting it again is a
    // cycle. The layers are few, so the walk recurses.
    auto measure = [&](auto& self, const std::string& target) -> int {
        auto known = heights.find(target);
        if (known != heights.end()) return known->second == -2 ? -1 : known->second;
        heights[target] = -2;
        int height = 0;
        for (const std::string& link : byTarget.at(target)->links) {
            // Skipped before the recursive call, which also keeps byTarget.at from being asked for
            // a name it does not have.
            if (!byTarget.count(link)) continue;
            const int below = self(self, link);
            // A negative height is passed up, so a layer that merely links into a cycle gets -1 as
            // well.
            if (below < 0) {
                height = -1;
                break;
            }
            height = std::max(height, below + 1);
        }
        heights[target] = height;
        return height;
    };
    for (const LayerLinks& layer : layers) measure(measure, layer.target);
    return heights;
}

std::vector<std::string> Check(const fs::path& sourceRoot, const std::string& readmeText,
                               const std::vector<LayerFolder>& layerFolders,
                               const std::vector<LayerLinks>& layerLinks) {
    std::vector<std::string> problems;
    const std::vector<Row> rows = ReadRows(readmeText, problems);
    const std::map<std::string, std::string> sources = SourceFolders(sourceRoot, layerFolders, problems);
    std::set<std::string> targets;
    for (const LayerFolder& layer : layerFolders) targets.insert(layer.target);
    const std::map<std::string, int> heights = Heights(layerLinks);

    // Line of the first row for each folder. A row is entered before the later checks, so one that
    // fails them still counts when the end looks for folders without a row.
    std::map<std::string, int> seen;
    int highest = 0;
    int highestLine = 0;
    for (const Row& row : rows) {
        const std::string where =
            "README.md:" + std::to_string(row.line) + ": the layout row for " + row.folder;
        if (row.line > kLayoutLastLine)
            problems.push_back(where + " stands after line " + std::to_string(kLayoutLastLine));
        auto first = seen.emplace(row.folder, row.line);
        if (!first.second) {
            problems.push_back(where + " repeats the row of line " + std::to_string(first.first->second));
            continue;
        }
        std::error_code error;
        if (!fs::is_directory(sourceRoot / row.folder, error)) {
            problems.push_back(where + " names a folder that does not exist");
            continue;
        }
        auto source = sources.find(row.folder);
        // A source folder must name its target, so an empty cell is a mismatch here. A folder
        // absent from sources, such as one that holds only subfolders, may leave it out.
        if (source != sources.end() && row.target != source->second) {
            problems.push_back(where + " names the target \"" + row.target + "\", but " + source->second +
                               " builds it");
            continue;
        }
        if (!row.target.empty() && !targets.count(row.target)) {
            problems.push_back(where + " names the target \"" + row.target + "\", which is no layer's");
            continue;
        }
        if (row.target.empty()) {
            if (!row.height.empty()) problems.push_back(where + " gives a height without a target");
            continue;
        }
        auto height = heights.find(row.target);
        const std::string expected =
            height == heights.end() ? std::string("?") : std::to_string(height->second);
        if (row.height != expected) {
            problems.push_back(where + " gives the height \"" + row.height + "\", but " + row.target +
                               " stands at " + expected);
        } else if (height->second < highest) {
            problems.push_back(where + " (height " + expected + ") comes after a row of height " +
                               std::to_string(highest) + " (line " + std::to_string(highestLine) + ")");
        } else {
            // Only a row that passes sets the mark. Heights 0, 1, 1, 0, 1 give one problem, for
            // the fourth row: equal heights may follow each other, and the mark stays at 1.
            highest = height->second;
            highestLine = row.line;
        }
    }
    for (const auto& [folder, target] : sources) {
        if (!seen.count(folder))
            problems.push_back("source folder " + folder + " (target " + target +
                               ") has no row in the README's layout table");
    }
    // Sorted as text, not by line number: a problem at README.md:10 comes before one at
    // README.md:9.
    std::sort(problems.begin(), problems.end());
    return problems;
}

std::vector<std::string> CheckStatus(const std::string& readmeText) {
    std::vector<TableRow> table;
    if (!ReadTable(readmeText, kStatusHeader, table))
        return {std::string("README.md has no status table (headed \"") + kStatusHeader + "\")"};
    static const std::set<std::string> kWords = {"built", "partly built", "not yet"};
    std::vector<std::string> problems;
    for (const TableRow& row : table) {
        // The status is the third cell; a row too short to have one is reported with an empty
        // status.
        const std::string status = row.cells.size() > 2 ? Trimmed(row.cells[2]) : std::string();
        if (!kWords.count(status)) {
            problems.push_back("README.md:" + std::to_string(row.line) + ": the status \"" + status +
                               "\" is none of built, partly built and not yet");
        }
    }
    return problems;
}

std::vector<std::string> CheckDocsList(const fs::path& sourceRoot, const std::string& readmeText) {
    std::vector<std::string> problems;
    std::error_code error;
    const fs::path docs = sourceRoot / "docs";
    // When docs cannot be opened, the loop does not run and nothing is reported.
    for (auto it = fs::recursive_directory_iterator(docs, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = "docs/" + fs::relative(it->path(), docs).generic_string();
        // The backticks belong to the search, so a longer name that contains this one does not
        // count as naming it.
        if (readmeText.find("`" + name + "`") == std::string::npos)
            problems.push_back(name + " is not listed in the README");
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

}  // namespace readmelayout
