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

// A set of folders that the list lets include each other round a cycle.
struct Declared {
    int line = 0;
    std::set<std::string> folders;
};

// Each allowed edge with the list line that names it.
struct Edges {
    std::map<std::pair<std::string, std::string>, int> any;
    std::map<std::pair<std::string, std::string>, int> sources;
    std::map<std::pair<std::string, std::string>, int> files;
    std::map<int, Listed> listed;
    std::set<std::string> roots;
    std::vector<Declared> cycles;
};

// Folder to the folders its files include.
using Graph = std::map<std::string, std::set<std::string>>;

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

// "cycle <size>: <folder> ...": size folders, at least two, none twice.
bool ReadCycle(const std::vector<std::string>& tokens, Declared& declared) {
    if (tokens.size() < 4 || tokens[1].size() < 2 || !tokens[1].ends_with(":")) return false;
    const std::string size = tokens[1].substr(0, tokens[1].size() - 1);
    if (size.size() > 4 ||
        !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (std::stoul(size) != tokens.size() - 2) return false;
    declared.folders.clear();
    for (size_t i = 2; i < tokens.size(); ++i) {
        if (!IsFolder(tokens[i]) || !declared.folders.insert(tokens[i]).second) return false;
    }
    return true;
}

void AddCycle(Edges& edges, const std::vector<std::string>& tokens, int number, const std::string& line,
              std::vector<std::string>& problems) {
    Declared declared;
    declared.line = number;
    if (!ReadCycle(tokens, declared)) {
        problems.push_back("list line " + std::to_string(number) + ": cannot read \"" + line + "\"");
        return;
    }
    for (const Declared& earlier : edges.cycles) {
        for (const std::string& folder : declared.folders) {
            if (!earlier.folders.count(folder)) continue;
            problems.push_back("list line " + std::to_string(number) + ": " + folder +
                               " is in the cycle of line " + std::to_string(earlier.line) + " too");
            return;
        }
    }
    for (const std::string& folder : declared.folders) edges.roots.insert(Split(folder, '/')[0]);
    edges.cycles.push_back(declared);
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
        if (tokens[0] == "cycle") {
            AddCycle(edges, tokens, number, line, problems);
            continue;
        }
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
               Graph& graph, std::vector<std::string>& problems) {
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
            graph[from].insert(to);
            used[allowing] = used[allowing] || !IsSource(relative);
        } else {
            problems.push_back(where + "includes \"" + target + "\", but " + from + " -> " + to +
                               (IsSource(relative) ? "" : " (from a header)") + " is not an allowed edge");
        }
    }
}

// The strongly connected sets of more than one folder, each sorted, the sets
// sorted. Tarjan's algorithm; the graph has a few dozen folders, so the
// recursion stays shallow.
std::vector<std::vector<std::string>> StronglyConnected(const Graph& graph) {
    Graph next = graph;
    for (const auto& [folder, targets] : graph) {
        for (const std::string& to : targets) next[to];
    }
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

template <class Folders>
std::string Joined(const Folders& folders) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : " ") + folder;
    return text;
}

std::string CycleLine(size_t size, const std::string& folders) {
    return "cycle " + std::to_string(size) + ": " + folders;
}

// Each cycle set of the tree against the list's declarations: a set that no
// line declares fails, and so does a set that has grown past its line. A
// set that has shrunk or split, or gone, fails too unless the list was
// written for another tree.
void CheckCycles(const Graph& graph, const Edges& edges, UnusedEdges unused,
                 std::vector<std::string>& problems) {
    const std::vector<std::vector<std::string>> sets = StronglyConnected(graph);
    std::map<std::string, size_t> setOf;
    for (size_t i = 0; i < sets.size(); ++i) {
        for (const std::string& folder : sets[i]) setOf[folder] = i;
    }
    std::vector<bool> declared(sets.size(), false);
    for (const Declared& cycle : edges.cycles) {
        std::set<size_t> touched;
        for (const std::string& folder : cycle.folders) {
            auto found = setOf.find(folder);
            if (found != setOf.end()) touched.insert(found->second);
        }
        const std::string where = "list line " + std::to_string(cycle.line) + ": " +
                                  CycleLine(cycle.folders.size(), Joined(cycle.folders)) +
                                  " is declared, but ";
        bool grown = false;
        for (size_t i : touched) {
            declared[i] = true;
            if (std::all_of(sets[i].begin(), sets[i].end(),
                            [&](const std::string& folder) { return cycle.folders.count(folder) > 0; }))
                continue;
            grown = true;
            problems.push_back(where + "its set has grown to " + std::to_string(sets[i].size()) +
                               " folders: " + Joined(sets[i]));
        }
        if (grown || unused == UnusedEdges::Allow) continue;
        if (touched.empty()) {
            problems.push_back(where + "its folders are in no cycle");
        } else if (touched.size() > 1) {
            std::string parts;
            for (size_t i : touched) parts += (parts.empty() ? "" : "; ") + Joined(sets[i]);
            problems.push_back(where + "its folders are now in " + std::to_string(touched.size()) +
                               " sets: " + parts);
        } else if (const auto& set = sets[*touched.begin()]; set.size() < cycle.folders.size()) {
            problems.push_back(where + "its set has shrunk to " + std::to_string(set.size()) + " folders: " +
                               Joined(set) + " (list \"" + CycleLine(set.size(), Joined(set)) + "\")");
        }
    }
    for (size_t i = 0; i < sets.size(); ++i) {
        if (declared[i]) continue;
        problems.push_back("cycle set " + Joined(sets[i]) + " is not declared (list \"" +
                           CycleLine(sets[i].size(), Joined(sets[i])) + "\")");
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
    Graph graph;
    for (const std::string& root : edges.roots) {
        fs::path top = sourceRoot / root;
        std::error_code error;
        if (!fs::is_directory(top, error)) continue;
        for (auto it = fs::recursive_directory_iterator(top, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file() || !IsScanned(it->path())) continue;
            std::string relative = fs::relative(it->path(), sourceRoot).generic_string();
            CheckFile(it->path(), relative, edges, used, graph, problems);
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
    CheckCycles(graph, edges, unused, problems);
    std::sort(problems.begin(), problems.end());
    return problems;
}

std::vector<std::vector<std::string>> CycleSets(const std::string& listText) {
    std::vector<std::string> ignored;
    Edges edges = ReadList(listText, ignored);
    Graph graph;
    for (const auto* kind : {&edges.any, &edges.sources, &edges.files}) {
        for (const auto& [edge, line] : *kind) {
            graph[NamesFile(edge.first) ? FolderOf(edge.first) : edge.first].insert(edge.second);
        }
    }
    return StronglyConnected(graph);
}

std::vector<std::vector<std::string>> DeclaredCycles(const std::string& listText) {
    std::vector<std::string> ignored;
    std::vector<std::vector<std::string>> sets;
    for (const Declared& cycle : ReadList(listText, ignored).cycles) {
        sets.emplace_back(cycle.folders.begin(), cycle.folders.end());
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

}  // namespace includeedges
