#pragma once

// What the PDF benchmarks share: the generated 10,000-page file in its two
// forms, in a temporary folder removed at exit, and runs in child processes
// whose peak resident size wait4 reports, so that our side (the work done in
// a forked child) and the tools (exec'd in one) are measured alike.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "../fuzz/PdfFuzzSupport.h"

namespace pdfbench {

constexpr int kPages = 10000;

// The argument of every PDF benchmark: 0 classic table, 1 object streams
// with a cross-reference stream.
enum Form { kClassic = 0, kObjectStreams = 1 };

// A private folder under /tmp, removed with everything in it at exit.
class BenchFolder {
public:
    BenchFolder() {
        char pattern[] = "/tmp/pdfbench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) path = made;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path; }

private:
    std::string path;
};

inline const std::string& Folder() {
    static const BenchFolder folder;
    return folder.Path();
}

// A file of the folder by name.
inline std::string InFolder(const std::string& name) { return Folder() + "/" + name; }

// The two files, made once: the generator's classic table, and the same
// objects packed into object streams by qpdf (streams compressed). Empty when
// the file could not be made.
inline std::string FileFor(int form) {
    static const std::string classic = [] {
        if (Folder().empty()) return std::string();
        std::string path = InFolder("classic.pdf");
        std::ofstream(path, std::ios::binary) << vandrelfuzz::MakeTestPdf(kPages);
        return path;
    }();
    static const std::string streams = [] {
        if (classic.empty()) return std::string();
        std::string path = InFolder("objstm.pdf");
        std::string command = "qpdf --object-streams=generate '" + classic + "' '" + path + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::remove(path.c_str());
            return std::string();
        }
        return path;
    }();
    return form == kClassic ? classic : streams;
}

// What a child used: its peak resident size in KiB (-1 when it failed) and
// its processor time (user and system) in milliseconds.
struct Usage {
    long peakKb = -1;
    double cpuMs = 0;
};

// Runs body in a child and answers what it used; a failed child (also by an
// exception) has no peak. The child leaves through _exit: no destructor of
// this process runs there.
template <class Body>
Usage RunChild(Body body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    Usage used;
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return used;
    }
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    used.peakKb = usage.ru_maxrss;
    used.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return used;
}

// Runs a tool (looked up on PATH) with its output discarded.
inline Usage RunTool(const std::vector<std::string>& args) {
    return RunChild([&] {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execvp(argv[0], argv.data());
        return false;
    });
}

// One run of a contender on the file at path.
using Run = Usage (*)(const std::string& path);

// Times one run per iteration of a contender on the file at path (Measure:
// the file of the benchmark's argument). Counters: peak_rss_kb, the peak of the last run, and
// cpu_ms, the child's mean processor time (steadier than the real time on a
// busy machine).
inline void MeasureFile(benchmark::State& state, Run run, const std::string& path) {
    if (path.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    Usage last;
    double cpuMs = 0;
    for (auto _ : state) {
        last = run(path);
        if (last.peakKb < 0) {
            state.SkipWithError("the run failed");
            return;
        }
        cpuMs += last.cpuMs;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(last.peakKb);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

inline void Measure(benchmark::State& state, Run run) {
    MeasureFile(state, run, FileFor(static_cast<int>(state.range(0))));
}

struct Contender {
    const char* name;
    Run run;
};

// Registers group/name for every contender, over both forms of the file
// (the argument), in real time and milliseconds; answers the count.
inline int Register(const char* group, std::initializer_list<Contender> contenders) {
    for (const Contender& contender : contenders) {
        const std::string name = std::string(group) + "/" + contender.name;
        const Run run = contender.run;
        benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { Measure(state, run); })
            ->Arg(kClassic)
            ->Arg(kObjectStreams)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return static_cast<int>(contenders.size());
}

// qpdf --check: reads every object and decodes the streams.
inline Usage QpdfCheck(const std::string& path) { return RunTool({"qpdf", "--check", path}); }
// qpdf in out: a whole new file.
inline Usage QpdfCopy(const std::string& path) { return RunTool({"qpdf", path, InFolder("qpdf.pdf")}); }
// mutool clean in out: reads every object and writes them again.
inline Usage MutoolClean(const std::string& path) {
    return RunTool({"mutool", "clean", path, InFolder("mutool.pdf")});
}

}  // namespace pdfbench
