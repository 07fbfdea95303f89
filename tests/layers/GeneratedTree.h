#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace layertest {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A small source tree made for one case and removed after it: each file with
// its text; a path that ends in "/" is an empty folder.
class GeneratedTree {
public:
    explicit GeneratedTree(const std::vector<std::pair<std::string, std::string>>& files) {
        std::string pattern = (std::filesystem::temp_directory_path() / "edges-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root = pattern;
        for (const auto& [path, text] : files) {
            if (path.ends_with("/")) {
                std::filesystem::create_directories(root / path);
                continue;
            }
            std::filesystem::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
    }
    ~GeneratedTree() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
    GeneratedTree(const GeneratedTree&) = delete;
    GeneratedTree& operator=(const GeneratedTree&) = delete;

    const std::filesystem::path& Root() const { return root; }

private:
    std::filesystem::path root;
};

}  // namespace layertest
