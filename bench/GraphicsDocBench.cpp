// Opening a generated file of 10,000 pages as a graphics document, counting
// its pages and normalising its page tree, beside opening it as a bare PDF
// document and reading the count, qpdf --show-npages and pdfinfo on the same
// file. Each run is a child process of its own (peak_rss_kb as in the other
// PDF benchmarks). Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADoc.h"

namespace {

using pdfbench::WithEngine;

pdfbench::Usage Ours(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        return WithEngine([&] {
            GODocument doc{GPathName(path.c_str())};
            doc.UpdatePageCount();
            doc.NormalizePageTree();
            return doc.Pages().GetCachedCount() == pages;
        });
    });
}

pdfbench::Usage BareOpen(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        return WithEngine([&] {
            GADoc doc(GPathName(path.c_str()));
            const int32_t count = doc.GetRoot().GetDict("Pages").GetNumber("Count").GetInt();
            doc.Close();
            return count == pages;
        });
    });
}

pdfbench::Usage QpdfPages(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--show-npages", path});
}

pdfbench::Usage Pdfinfo(const std::string& path, int) { return pdfbench::RunTool({"pdfinfo", path}); }

const int registered = pdfbench::Register(
    "GraphicsDoc", {{"Ours", Ours}, {"GADocOpen", BareOpen}, {"qpdf", QpdfPages}, {"pdfinfo", Pdfinfo}},
    {10000});

}  // namespace
