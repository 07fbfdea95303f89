// Every page of a generated 10,000-page file with a deep page tree whose
// nodes pass MediaBox, CropBox and Rotate down: our side gets each page from
// the document, its five boxes (clipped, as pdfinfo shows them) and its
// default matrix; beside it pdfinfo -box -f 1 -l 10000 and mutool pages on
// the same file, and our engine start and open alone. Each run is a child
// process of its own (peak_rss_kb as in the other PDF benchmarks). Ratios:
// bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "DocumentBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "support/ClassicPdf.h"

namespace {

constexpr int kFanOut = 4;

// A page tree of fan-out 4 over pages leaves (depth 7 for 10,000 pages):
// the root holds the MediaBox, the nodes of level 2 a CropBox, those of
// level 3 a Rotate; every third page has a TrimBox of its own.
std::string DeepTreePdf(int pages) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::vector<int> level;
    for (int i = 0; i < pages; ++i) {
        objects.push_back("");
        level.push_back(static_cast<int>(objects.size()));
    }
    std::vector<std::vector<int>> levels = {level};
    while (levels.back().size() > 1) {
        std::vector<int> parents;
        const std::vector<int>& kids = levels.back();
        for (size_t i = 0; i < kids.size(); i += kFanOut) {
            objects.push_back("");
            parents.push_back(static_cast<int>(objects.size()));
        }
        levels.push_back(parents);
    }
    // Object 2 is the root: swap it with the last node made.
    const int rootNumber = levels.back()[0];
    std::vector<int> parentOf(objects.size() + 1, 0);
    std::vector<int> countOf(objects.size() + 1, 0);
    for (size_t depth = 0; depth + 1 < levels.size(); ++depth) {
        for (size_t i = 0; i < levels[depth].size(); ++i)
            parentOf[levels[depth][i]] = levels[depth + 1][i / kFanOut];
    }
    auto number = [&](int n) { return n == rootNumber ? 2 : n == 2 ? rootNumber : n; };
    auto ref = [&](int n) { return std::to_string(number(n)) + " 0 R"; };
    for (int n : levels[0]) {
        std::string body = "<< /Type /Page /Parent " + ref(parentOf[n]);
        if (n % 3 == 0) body += " /TrimBox [20 20 500 700]";
        objects[static_cast<size_t>(number(n) - 1)] = body + " >>";
        for (int p = parentOf[n]; p != 0; p = parentOf[p]) ++countOf[p];
    }
    const size_t top = levels.size() - 1;
    for (size_t depth = 1; depth < levels.size(); ++depth) {
        for (size_t i = 0; i < levels[depth].size(); ++i) {
            const int n = levels[depth][i];
            std::string kids;
            for (size_t k = i * kFanOut; k < levels[depth - 1].size() && k < (i + 1) * kFanOut; ++k)
                kids += ref(levels[depth - 1][k]) + " ";
            std::string body =
                "<< /Type /Pages /Count " + std::to_string(countOf[n]) + " /Kids [" + kids + "]";
            if (parentOf[n] != 0) body += " /Parent " + ref(parentOf[n]);
            if (depth == top) body += " /MediaBox [0 0 612 792]";
            if (depth == top - 1) body += " /CropBox [10 10 600 780]";
            if (depth == top - 2) body += " /Rotate " + std::to_string(90 * static_cast<int>(i % 4));
            objects[static_cast<size_t>(number(n) - 1)] = body + " >>";
        }
    }
    return ClassicPdf(objects);
}

const std::string& DeepTreeFile() {
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        const std::string made = pdfbench::InFolder("deep-tree.pdf");
        std::ofstream(made, std::ios::binary) << DeepTreePdf(pdfbench::kPages);
        return made;
    }();
    return path;
}

pdfbench::Usage Ours(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            double sum = 0;
            for (int i = 0; i < pages; ++i) {
                const GRef<GOPage> page = doc.GetPage(i);
                for (int type = GOPage::kMediaBox; type <= GOPage::kBleedBox; ++type) {
                    const GRect box = page->GetPageBox(type, true);
                    sum += box.x1 - box.x0;
                }
                sum += page->GetDefaultMatrix().e;
            }
            ok = doc.GetPageCount() == pages && sum > 0;
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

// The engine's start, the open and the page count alone: the part of Ours
// that does not grow with the pages got.
pdfbench::Usage OpenOnly(const std::string& path, int pages) {
    return pdfbench::RunOnDocument(path, [pages](GODocument& doc) { return doc.GetPageCount() == pages; });
}

pdfbench::Usage Pdfinfo(const std::string& path, int pages) {
    return pdfbench::RunTool({"pdfinfo", "-box", "-f", "1", "-l", std::to_string(pages), path});
}

pdfbench::Usage MutoolPages(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "pages", path});
}

const int registered = [] {
    const std::pair<const char*, pdfbench::Run> contenders[] = {
        {"Ours", Ours}, {"OpenOnly", OpenOnly}, {"pdfinfo", Pdfinfo}, {"mutool", MutoolPages}};
    for (const auto& [name, run] : contenders) {
        benchmark::RegisterBenchmark((std::string("PageAccess/") + name).c_str(),
                                     [run = run](benchmark::State& state) {
                                         pdfbench::MeasureFile(state, run, DeepTreeFile(), pdfbench::kPages);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    DeepTreeFile();
    return 4;
}();

}  // namespace
