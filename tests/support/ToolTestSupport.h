#pragma once

#include <cstdio>
#include <string>

namespace tooltest {

// Output of a shell command (a fixed text of the test), or false when it
// could not run or failed.
inline bool RunTool(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    return ::pclose(pipe) == 0;
}

// The output of a shell command without its final line ends, whether or not
// the command succeeded.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    RunTool(command, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

inline bool HaveTool(const char* name) {
    return !RunCommand(std::string("command -v ") + name + " 2>/dev/null").empty();
}

inline bool HavePython() {
    std::string out;
    return RunTool("python3 -c 'print(1)' 2>/dev/null", out) && out == "1\n";
}

}  // namespace tooltest
