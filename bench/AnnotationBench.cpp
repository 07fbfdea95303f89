// Reading every annotation of a generated 1,000-page file with 20
// annotations a page (five subtypes by turns): the subtype, rectangle, flags
// and contents of each, through the page's annotation list, beside
// qpdf --json --json-key=pages over the same file (which lists each page's
// annotations). Each run is a child process of its own; its peak resident
// memory is the counter peak_rss_kb.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/interactive/GOAnnotGeometry.h"
#include "pdf/interactive/GOAnnotSubtypes.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

constexpr int kAnnotationPages = 1000;
constexpr int kPerPage = 20;

const char* const kSubtypes[] = {"Text", "Square", "Line", "Ink", "Highlight"};

// Objects: 1 catalog, 2 pages, then per page the page, its content and its
// annotations.
std::string AnnotatedFile() {
    static std::string path;
    if (!path.empty()) return path;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    const std::string content = "0 0 m 100 100 l S";
    for (int p = 0; p < kAnnotationPages; ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        std::string annots;
        for (int a = 0; a < kPerPage; ++a) annots += std::to_string(page + 2 + a) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(page + 1) + " 0 R /Annots [" + annots + "] >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
        for (int a = 0; a < kPerPage; ++a) {
            const int x = 20 * a;
            objects.push_back(std::string("<< /Type /Annot /Subtype /") + kSubtypes[a % 5] + " /Rect [" +
                              std::to_string(x) + " 100 " + std::to_string(x + 15) + " 130] /F 4 /P " +
                              std::to_string(page) + " 0 R /Contents (Note " + std::to_string(a) +
                              " of page " + std::to_string(p) + ") /C [1 0 0] >>");
        }
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kAnnotationPages) + " >>";
    path = pdfbench::WriteObjects("annotated.pdf", objects);
    return path;
}

// The Contents of the five subtypes of the file.
void ReadContents(GOAnnotation& a, GString& text) {
    if (auto* t = dynamic_cast<GOAnnotText*>(&a)) return t->GetContents(text);
    if (auto* s = dynamic_cast<GOAnnotSquareCircle*>(&a)) return s->GetContents(text);
    if (auto* l = dynamic_cast<GOAnnotLine*>(&a)) return l->GetContents(text);
    if (auto* i = dynamic_cast<GOAnnotInk*>(&a)) return i->GetContents(text);
    if (auto* m = dynamic_cast<GOAnnotMarkup*>(&a)) return m->GetContents(text);
}

bool ReadAnnotations(const std::string& path, int pages) {
    if (!GOLib::Initialize()) return false;
    int64_t seen = 0;
    int64_t flags = 0;
    int64_t textBytes = 0;
    double area = 0;
    {
        GODocument doc{GPathName(path.c_str())};
        for (int32_t p = 0; p < doc.GetPageCount(); ++p) {
            GRef<GOPage> page = doc.GetPage(p);
            for (int32_t i = 0; i < page->GetAnnotCount(); ++i) {
                GOAnnotation* a = page->GetAnnot(i);
                GBuffer subtype;
                a->GetSubtype(subtype);
                const GRect rect = a->GetRect();
                area += (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
                flags += a->GetFlags();
                GString text;
                ReadContents(*a, text);
                textBytes += text.GetBuffer().GetLength() + subtype.GetLength();
                ++seen;
            }
        }
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return seen == static_cast<int64_t>(pages) * kPerPage && flags == 4 * seen && textBytes > 10 * seen &&
           area > 0;
}

pdfbench::Usage Ours(const std::string& path, int pages) {
    return pdfbench::RunChild([&] { return ReadAnnotations(path, pages); });
}

pdfbench::Usage Qpdf(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--json", "--json-key=pages", path});
}

const int registered = [] {
    const pdfbench::Contender contenders[] = {{"Ours", Ours}, {"qpdf", Qpdf}};
    for (const pdfbench::Contender& contender : contenders) {
        const pdfbench::Run run = contender.run;
        benchmark::RegisterBenchmark((std::string("AnnotationRead/") + contender.name).c_str(),
                                     [run](benchmark::State& state) {
                                         pdfbench::MeasureFile(state, run, AnnotatedFile(), kAnnotationPages);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

}  // namespace
