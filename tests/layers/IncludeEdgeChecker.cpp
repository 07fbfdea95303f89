#include "layers/IncludeEdgeChecker.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace includeedges {

namespace {

namespace fs = std::filesystem;

struct Edges {
    std::set<std::pair<std::string, std::string>> any;
    std::set<std::pair<std::string, std::string>> sources;
    std::set<std::pair<std::string, std::string>> files;
    std::set<std::string> roots;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The folder of a path inside the tree: its first two parts.
std::string FolderOf(const std::string& path) {
    std::vector<std::string> parts = Split(path, '/');
    if (parts.size() < 2) return parts.empty() ? std::string() : parts[0];
    return parts[0] + "/" + parts[1];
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
                      tokens[1] == "->" && Split(tokens[2], '/').size() == 2 &&
                      Split(tokens[0], '/').size() >= 2;
        if (!shaped) {
            problems.push_back("list line " + std::to_string(number) + ": cannot read \"" + line + "\"");
            continue;
        }
        const std::string& from = tokens[0];
        const std::string& to = tokens[2];
        edges.roots.insert(Split(from, '/')[0]);
        edges.roots.insert(Split(to, '/')[0]);
        if (Split(from, '/').size() > 2) {
            edges.files.insert({from, to});
        } else if (tokens.size() == 4) {
            edges.sources.insert({from, to});
        } else {
            edges.any.insert({from, to});
        }
    }
    return edges;
}

bool IsSource(const std::string& path) { return path.size() > 4 && path.ends_with(".cpp"); }

bool IsScanned(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

void CheckFile(const fs::path& file, const std::string& relative, const Edges& edges,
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
        std::pair<std::string, std::string> edge{from, to};
        bool allowed = edges.any.count(edge) || (IsSource(relative) && edges.sources.count(edge)) ||
                       edges.files.count({relative, to});
        if (!allowed) {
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

std::vector<std::string> Check(const fs::path& sourceRoot, const std::string& listText) {
    std::vector<std::string> problems;
    Edges edges = ReadList(listText, problems);
    for (const std::string& root : edges.roots) {
        fs::path top = sourceRoot / root;
        std::error_code error;
        if (!fs::is_directory(top, error)) continue;
        for (auto it = fs::recursive_directory_iterator(top, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file() || !IsScanned(it->path())) continue;
            std::string relative = fs::relative(it->path(), sourceRoot).generic_string();
            CheckFile(it->path(), relative, edges, problems);
        }
        if (error) problems.push_back(root + ": cannot walk the folder: " + error.message());
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

}  // namespace includeedges
