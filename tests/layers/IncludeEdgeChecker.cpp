#include "layers/IncludeEdgeChecker.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace includeedges {

namespace {

namespace fs = std::filesystem;

// An edge as its list line has it, and whether it allows headers as well.
struct Listed {
    std::string written;
    bool everyFile = false;
};

// Each allowed edge with the list line that names it.
struct Edges {
    std::map<std::pair<std::string, std::string>, int> any;
    std::map<std::pair<std::string, std::string>, int> sources;
    std::map<std::pair<std::string, std::string>, int> files;
    std::map<int, Listed> listed;
    std::set<std::string> roots;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

bool IsSource(const std::string& path) { return path.size() > 4 && path.ends_with(".cpp"); }

bool NamesFile(const std::string& path) { return path.ends_with(".h") || IsSource(path); }

// The folder of a path inside the tree: the whole folder that holds it, so
// that a sub-folder is a folder of its own.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A folder as the list names one: at least two parts, none of them empty.
bool IsFolder(const std::string& text) {
    std::vector<std::string> parts = Split(text, '/');
    if (parts.size() < 2 || text.ends_with("/") || NamesFile(text)) return false;
    return std::none_of(parts.begin(), parts.end(), [](const std::string& part) { return part.empty(); });
}

Edges ReadList(const std::string& listText, std::vector<std::string>& problems) {
    Edges edges;
    std::istringstream in(listText);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string text = line.substr(0, line.find('#'));
        std::istringstream words(text);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        if (tokens.empty()) continue;
        bool shaped = (tokens.size() == 3 || (tokens.size() == 4 && tokens[3] == "sources")) &&
                      tokens[1] == "->" && IsFolder(tokens[2]) &&
                      (IsFolder(tokens[0]) || (NamesFile(tokens[0]) && IsFolder(FolderOf(tokens[0]))));
        if (!shaped) {
            problems.push_back("list line " + std::to_string(number) + ": cannot read \"" + line + "\"");
            continue;
        }
        const std::string& from = tokens[0];
        const std::string& to = tokens[2];
        edges.roots.insert(Split(from, '/')[0]);
        edges.roots.insert(Split(to, '/')[0]);
        auto& kind = NamesFile(from) ? edges.files : tokens.size() == 4 ? edges.sources : edges.any;
        auto [at, added] = kind.insert({{from, to}, number});
        std::string written = from + " -> " + to + (tokens.size() == 4 ? " sources" : "");
        if (!added) {
            problems.push_back("list line " + std::to_string(number) + ": " + written +
                               " is listed again (first on line " + std::to_string(at->second) + ")");
            continue;
        }
        edges.listed[number] = {written, &kind == &edges.any};
    }
    return edges;
}

bool IsScanned(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

int LineOf(const std::map<std::pair<std::string, std::string>, int>& kind, const std::string& from,
           const std::string& to) {
    auto found = kind.find({from, to});
    return found == kind.end() ? 0 : found->second;
}

// The line of the narrowest edge that allows the file an include of <to>:
// the file's own line, then a line for sources only, then one for every
// file of its folder; 0 when none does.
int AllowingLine(const Edges& edges, const std::string& relative, const std::string& from,
                 const std::string& to) {
    if (int line = LineOf(edges.files, relative, to)) return line;
    if (int line = IsSource(relative) ? LineOf(edges.sources, from, to) : 0) return line;
    return LineOf(edges.any, from, to);
}

// The lines that allowed an include, each with whether a header was among
// the files that used it.
using Uses = std::map<int, bool>;

void CheckFile(const fs::path& file, const std::string& relative, const Edges& edges, Uses& used,
               std::vector<std::string>& problems) {
    std::ifstream in(file);
    std::string line;
    std::string from = FolderOf(relative);
    for (int number = 1; std::getline(in, line); ++number) {
        std::string target;
        if (!ParseInclude(line, target)) continue;
        std::string where = relative + ":" + std::to_string(number) + ": ";
        if (target.starts_with("../") || target.find("/../") != std::string::npos) {
            problems.push_back(where + "includes \"" + target + "\" by a path that climbs out of its folder");
            continue;
        }
        std::vector<std::string> parts = Split(target, '/');
        if (parts.size() < 2 || !edges.roots.count(parts[0])) continue;  // own folder or outside
        std::string to = FolderOf(target);
        if (to == from) continue;
        int allowing = AllowingLine(edges, relative, from, to);
        if (allowing) {
            used[allowing] = used[allowing] || !IsSource(relative);
        } else {
            problems.push_back(where + "includes \"" + target + "\", but " + from + " -> " + to +
                               (IsSource(relative) ? "" : " (from a header)") + " is not an allowed edge");
        }
    }
}

}  // namespace

bool ParseInclude(const std::string& line, std::string& path) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return false;
    size_t end = line.find(line[at] == '"' ? '"' : '>', at + 1);
    if (end == std::string::npos || end == at + 1) return false;
    path = line.substr(at + 1, end - at - 1);
    return true;
}

std::vector<std::string> Check(const fs::path& sourceRoot, const std::string& listText, UnusedEdges unused) {
    std::vector<std::string> problems;
    Edges edges = ReadList(listText, problems);
    Uses used;
    for (const std::string& root : edges.roots) {
        fs::path top = sourceRoot / root;
        std::error_code error;
        if (!fs::is_directory(top, error)) continue;
        for (auto it = fs::recursive_directory_iterator(top, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file() || !IsScanned(it->path())) continue;
            std::string relative = fs::relative(it->path(), sourceRoot).generic_string();
            CheckFile(it->path(), relative, edges, used, problems);
        }
        if (error) problems.push_back(root + ": cannot walk the folder: " + error.message());
    }
    if (unused == UnusedEdges::Fail) {
        for (const auto& [number, edge] : edges.listed) {
            auto use = used.find(number);
            std::string where = "list line " + std::to_string(number) + ": " + edge.written;
            if (use == used.end()) {
                problems.push_back(where + " is listed, but no include uses it");
            } else if (edge.everyFile && !use->second) {
                problems.push_back(where + " is listed for every file, but only .cpp files use it (list \"" +
                                   edge.written + " sources\")");
            }
        }
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

std::vector<std::vector<std::string>> CycleSets(const std::string& listText) {
    std::vector<std::string> ignored;
    Edges edges = ReadList(listText, ignored);
    std::map<std::string, std::set<std::string>> next;
    for (const auto* kind : {&edges.any, &edges.sources, &edges.files}) {
        for (const auto& [edge, line] : *kind) {
            const std::string from = NamesFile(edge.first) ? FolderOf(edge.first) : edge.first;
            next[from].insert(edge.second);
            next[edge.second];
        }
    }
    // Tarjan's strongly connected components; the graph has a few dozen
    // folders, so the recursion stays shallow.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> sets;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& folder) {
        index[folder] = low[folder] = counter++;
        stack.push_back(folder);
        onStack.insert(folder);
        for (const std::string& to : next[folder]) {
            if (!index.count(to)) {
                visit(to);
                low[folder] = std::min(low[folder], low[to]);
            } else if (onStack.count(to)) {
                low[folder] = std::min(low[folder], index[to]);
            }
        }
        if (low[folder] != index[folder]) return;
        std::vector<std::string> set;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            set.push_back(member);
        } while (member != folder);
        if (set.size() > 1) {
            std::sort(set.begin(), set.end());
            sets.push_back(set);
        }
    };
    for (const auto& [folder, targets] : next) {
        if (!index.count(folder)) visit(folder);
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

}  // namespace includeedges
