// Every page of the 10,000-page file copied into a new document and saved,
// in a child process of its own, beside
// qpdf --empty --pages in.pdf 1-z -- out.pdf. Ratios:
// bench/ratios.py --base Ours --counter cpu_ms (peak_rss_kb for memory).

#include <benchmark/benchmark.h>

#include <string>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"

namespace {

using pdfbench::WithEngine;

pdfbench::Usage OursCopy(const std::string& source, int) {
    return pdfbench::RunChild([&] {
        return WithEngine([&] {
            GODocument from{GPathName(source.c_str())};
            GODocument to;
            const int32_t count = from.GetPageCount();
            to.InsertPages(0, from, 0, count, true, nullptr);
            const std::string out = pdfbench::InFolder("ours-copy.pdf");
            to.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
            return to.GetPageCount() == count;
        });
    });
}

pdfbench::Usage QpdfCopy(const std::string& source, int) {
    return pdfbench::RunTool(
        {"qpdf", "--empty", "--pages", source, "1-z", "--", pdfbench::InFolder("qpdf-copy.pdf")});
}

const int registered = pdfbench::Register("CopyAll", {{"Ours", OursCopy}, {"qpdf", QpdfCopy}},
                                          {pdfbench::kPages}, {pdfbench::kClassic});

}  // namespace
