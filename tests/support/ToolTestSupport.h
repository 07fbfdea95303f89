#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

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

// Whether every oracle must run: set by CI (any value but "", "0" or
// "false"). Then a missing or failing oracle fails its test; elsewhere the
// test is skipped.
inline bool OraclesRequired() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

// For checks that run only when the tool is there: true when it is; a
// failure of the test when it is not and oracles are required.
inline bool RequireTool(const char* name) {
    const bool have = name == std::string("python3") ? HavePython() : HaveTool(name);
    if (!have && OraclesRequired())
        ADD_FAILURE() << name << " is not installed (run scripts/install-deps.sh)";
    return have;
}

// qpdf's check of a file: its exit status and its findings, each as
// "WARNING" or "ERROR" and the text after the last colon (without the file's
// name and the object's place, which a copy changes).
struct QpdfCheck {
    int status = -1;
    std::vector<std::string> findings;
};

inline QpdfCheck CheckWithQpdf(const std::string& path) {
    QpdfCheck check;
    std::string out;
    RunTool("qpdf --check '" + path + "' 2>&1; echo \"exit $?\"", out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("exit ", 0) == 0) check.status = std::atoi(line.c_str() + 5);
        if (line.rfind("WARNING", 0) == 0 || line.rfind("ERROR", 0) == 0)
            check.findings.push_back(line.substr(0, line.find(' ')) + line.substr(line.rfind(": ")));
    }
    return check;
}

}  // namespace tooltest

// Ends a test whose oracle is missing or failed: skipped, or failed when
// oracles are required (CI set).
#define TOOLTEST_ORACLE_UNAVAILABLE(why)                                                     \
    do {                                                                                     \
        if (::tooltest::OraclesRequired()) FAIL() << "oracle unavailable under CI: " << why; \
        GTEST_SKIP() << why;                                                                 \
    } while (0)
