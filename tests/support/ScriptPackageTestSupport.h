#pragma once

// Script packages made by the tests: a folder of files with a manifest,
// zipped by the zip tool (with or without a password).

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <map>
#include <string>

#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace packagetest {

// Writes each file (its name relative to folder), making its folders.
inline void WriteTree(const std::string& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(path.parent_path());
        filetest::WriteFile(path.string(), content);
    }
}

inline std::string Manifest(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Manifest>" + body + "</Manifest>\n";
}

// The entries of a usable package's manifest: declaration, icon, type and
// one JavaScript program.
inline std::string PackageEntries(const std::string& type) {
    return "<ScriptDeclarationFile>declaration.xml</ScriptDeclarationFile>"
           "<ScriptIconFile>icon.png</ScriptIconFile>"
           "<ScriptPackageType>" +
           type +
           "</ScriptPackageType>"
           "<ScriptProgramFiles><ScriptProgramFile ScriptLanguage=\"JavaScript\">main.js</ScriptProgramFile>"
           "</ScriptProgramFiles>";
}

inline const char* Declaration() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Declaration>"
           "<ElementFields><Mode Type=\"string\">fast</Mode></ElementFields>"
           "<ConnectionFields><Route Type=\"string\">a</Route></ConnectionFields>"
           "<ElementFields><Second/></ElementFields>"
           "</Declaration>\n";
}

// Zips the content of folder into archive (a new file) with the zip tool;
// false when the tool failed or is missing (a failure under CI).
inline bool Zip(const std::string& folder, const std::string& archive, const std::string& password = {}) {
    if (!tooltest::RequireTool("zip")) return false;
    std::string out;
    const std::string protect = password.empty() ? std::string() : " -P '" + password + "'";
    return tooltest::RunTool("cd '" + folder + "' && zip -q -r -X" + protect + " '" + archive + "' . 2>&1",
                             out);
}

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace packagetest
