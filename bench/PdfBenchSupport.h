#pragma once

// What the PDF benchmarks share: the generated files (1,000 to 100,000
// pages) in their two forms, in a temporary folder removed at exit, and runs
// in child processes whose peak resident size wait4 reports, so that our
// side and in-process peers (the work done in a forked child) and the tools
// (exec'd in one) are measured alike.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../fuzz/PdfFuzzSupport.h"
#include "BenchChild.h"

namespace pdfbench {

// The page count of the benchmarks that run on one size.
constexpr int kPages = 10000;

// The first argument of every PDF benchmark: 0 classic table, 1 object
// streams with a cross-reference stream (qpdf's: each stream holds objects
// of neighbouring numbers), 2 object streams filled by turns (neighbouring
// numbers in different streams); the second the page count.
enum Form { kClassic = 0, kObjectStreams = 1, kInterleavedObjectStreams = 2 };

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

// Writes text as a file of the folder by name; its path, empty without a
// folder or when it could not be written.
inline std::string WriteText(const std::string& name, const std::string& text) {
    if (Folder().empty()) return std::string();
    const std::string out = InFolder(name);
    FILE* file = std::fopen(out.c_str(), "wb");
    if (file == nullptr) return std::string();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? out : std::string();
}

// The text of a file whose objects 1, 2, ... are the given texts, with a
// classic cross-reference table and object 1 as the root.
inline std::string ObjectsText(const std::vector<std::string>& objects) {
    std::string text = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = text.size();
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        text += line;
    }
    text += "trailer\n<< /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " >>\nstartxref\n" +
            std::to_string(table) + "\n%%EOF\n";
    return text;
}

// Writes the file of ObjectsText under name in the folder; its path, empty
// when it could not be written.
inline std::string WriteObjects(const std::string& name, const std::vector<std::string>& objects) {
    return WriteText(name, ObjectsText(objects));
}

// A file of pages that share the objects given, numbered from 3 on after the
// catalog and the Pages node: each page has resources (a dictionary's text
// that names them) and a content stream of its own, content(page). Its path,
// empty when it could not be written.
template <class Content>
std::string WritePages(const std::string& name, const std::vector<std::string>& shared,
                       const std::string& resources, int pages, Content content) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    objects.insert(objects.end(), shared.begin(), shared.end());
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        const std::string text = content(p);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                          " /Contents " + std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return WriteObjects(name, objects);
}

// The files of a page count, each made once: the generator's classic table,
// the same objects packed into object streams by qpdf (streams compressed),
// and packed by turns into streams of about 100 objects each. Empty when the
// file could not be made.
inline std::string FileFor(int form, int pages) {
    static std::map<std::pair<int, int>, std::string> made;
    const auto key = std::make_pair(form, pages);
    if (auto found = made.find(key); found != made.end()) return found->second;
    std::string path;
    const std::string classic = InFolder("classic-" + std::to_string(pages) + ".pdf");
    if (Folder().empty()) {
    } else if (form == kClassic) {
        std::ofstream(classic, std::ios::binary) << vandrelfuzz::MakeTestPdf(pages);
        path = classic;
    } else if (form == kInterleavedObjectStreams) {
        path = InFolder("interleaved-" + std::to_string(pages) + ".pdf");
        std::ofstream(path, std::ios::binary)
            << vandrelfuzz::MakeInterleavedObjectStreamsPdf(pages, std::max(1, pages / 50));
    } else if (const std::string source = FileFor(kClassic, pages); !source.empty()) {
        path = InFolder("objstm-" + std::to_string(pages) + ".pdf");
        std::string command = "qpdf --object-streams=generate '" + source + "' '" + path + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::remove(path.c_str());
            path.clear();
        }
    }
    made[key] = path;
    return path;
}

using benchchild::RunChild;
using benchchild::RunTool;
using benchchild::Usage;

// One run of a contender on the file at path, of the given page count.
using Run = Usage (*)(const std::string& path, int pages);

// What a run reads, made from the file before the run: a path, or empty
// when it could not be made.
using Prepare = std::string (*)(const std::string& path);

// Times one run per iteration of a contender on the file at path, of the
// given page count (Measure: the file of the benchmark's arguments); with
// prepare, each run reads what prepare made, the timing paused meanwhile.
// Counters: peak_rss_kb, the peak of the last run, and cpu_ms, the child's
// mean processor time (steadier than the real time on a busy machine).
inline void MeasureFile(benchmark::State& state, Run run, const std::string& path, int pages,
                        Prepare prepare = nullptr) {
    if (path.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    Usage last;
    double cpuMs = 0;
    for (auto _ : state) {
        std::string input = path;
        if (prepare) {
            state.PauseTiming();
            input = prepare(path);
            state.ResumeTiming();
        }
        last = input.empty() ? Usage{} : run(input, pages);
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
    const int pages = static_cast<int>(state.range(1));
    MeasureFile(state, run, FileFor(static_cast<int>(state.range(0)), pages), pages);
}

struct Contender {
    const char* name;
    Run run;
};

// Registers group/name for every contender, over the forms of the file
// (the classic table and qpdf's object streams unless given) and every page
// count given (the arguments), in real time and milliseconds; answers the
// count.
inline int Register(const char* group, std::initializer_list<Contender> contenders,
                    std::initializer_list<int> pageCounts = {kPages},
                    std::initializer_list<int> forms = {kClassic, kObjectStreams}) {
    for (const Contender& contender : contenders) {
        const std::string name = std::string(group) + "/" + contender.name;
        const Run run = contender.run;
        auto* bench = benchmark::RegisterBenchmark(name.c_str(),
                                                   [run](benchmark::State& state) { Measure(state, run); });
        for (int pages : pageCounts)
            for (int form : forms) bench->Args({form, pages});
        bench->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    // Every file made before the first run, and the memory that took given
    // back: each child starts from the same parent, whatever ran before it.
    for (int pages : pageCounts)
        for (int form : forms) FileFor(form, pages);
    ::malloc_trim(0);
    return static_cast<int>(contenders.size());
}

// Registers group/name for every contender over the one file that file()
// makes (once, before the first run), in real time and milliseconds; count
// is the amount of work of a run. Answers the number of contenders.
using FileMaker = const std::string& (*)();
inline int RegisterOnFile(const char* group, std::initializer_list<Contender> contenders, FileMaker file,
                          int count) {
    for (const Contender& contender : contenders) {
        const Run run = contender.run;
        benchmark::RegisterBenchmark(
            (std::string(group) + "/" + contender.name).c_str(),
            [run, file, count](benchmark::State& state) { MeasureFile(state, run, file(), count); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    file();
    return static_cast<int>(contenders.size());
}

// qpdf --check: reads every object and decodes the streams.
// A generated file of pages pages whose first page holds one unsigned
// signature field, object 3, named field (merged with its widget); written
// once under name.
inline std::string SignableFile(const std::string& name, int pages, const std::string& field) {
    // 1 catalog, 2 pages, 3 the field, then one page and its content each.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R] /SigFlags 1 >> >>", "",
        "<< /FT /Sig /T (" + field + ") /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 4 /P 4 0 R >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int page = 4 + 2 * p;
        kids += std::to_string(page) + " 0 R ";
        const std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(p + 1) + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(page + 1) + " 0 R" + (p == 0 ? " /Annots [3 0 R]" : "") + " >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return WriteObjects(name, objects);
}

// An RSA-2048 PKCS#12 credential (password "secret", mode 0600) made by
// openssl in the folder; its path, or empty when openssl made none.
inline std::string SigningCredential() {
    if (Folder().empty()) return std::string();
    const std::string command =
        "cd '" + Folder() +
        "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
        "-days 3 -subj '/CN=Bench Signer' >/dev/null 2>&1 && openssl pkcs12 -export "
        "-inkey key.pem -in cert.pem -out key.p12 -passout pass:secret >/dev/null 2>&1 && chmod 600 key.p12";
    const bool made = std::system(command.c_str()) == 0;
    std::remove((Folder() + "/key.pem").c_str());
    return made ? Folder() + "/key.p12" : std::string();
}

// Registers group/Ours/<pages> and group/mutool/<pages> over the signable
// file of that many pages whose field (object 3) is field, signed with
// SigningCredential: ours(in, out, key) in a child of its own, and mutool
// sign with the same credential; both write a new file. One group a
// program.
using SignRun = bool (*)(const std::string& in, const std::string& out, const std::string& key);
struct Signing {
    SignRun ours = nullptr;
    std::string key;
};
inline Signing& CurrentSigning() {
    static Signing signing;
    return signing;
}
inline int RegisterSigning(const char* group, const std::string& field, int pages, SignRun ours) {
    CurrentSigning() = Signing{ours, SigningCredential()};
    const std::string file = SignableFile(std::string(group) + ".pdf", pages, field);
    const Run ourRun = [](const std::string& in, int) {
        const std::string out = InFolder("ours.pdf");
        return RunChild([&] { return CurrentSigning().ours(in, out, CurrentSigning().key); });
    };
    const Run mutool = [](const std::string& in, int) {
        return RunTool({"mutool", "sign", "-s", CurrentSigning().key, "-P", "secret", "-o",
                        InFolder("mutool.pdf"), in, "3"});
    };
    for (const Contender& c : {Contender{"Ours", ourRun}, Contender{"mutool", mutool}}) {
        const Run run = c.run;
        benchmark::RegisterBenchmark(
            (std::string(group) + "/" + c.name + "/" + std::to_string(pages)).c_str(),
            [run, file, pages](benchmark::State& state) {
                if (CurrentSigning().key.empty())
                    state.SkipWithError("openssl made no credential");
                else
                    MeasureFile(state, run, file, pages);
            })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    ::malloc_trim(0);
    return 2;
}

inline Usage QpdfCheck(const std::string& path, int) { return RunTool({"qpdf", "--check", path}); }
// qpdf in out: a whole new file.
inline Usage QpdfCopy(const std::string& path, int) { return RunTool({"qpdf", path, InFolder("qpdf.pdf")}); }
// mutool clean in out: reads every object and writes them again.
inline Usage MutoolClean(const std::string& path, int) {
    return RunTool({"mutool", "clean", path, InFolder("mutool.pdf")});
}

}  // namespace pdfbench
