// Opening a generated file of 1,000, 10,000 or 100,000 pages (each page with
// its own content stream and resources) through the document API, walking
// every page through the page tree and decoding every content stream, beside
// MuPDF's library doing the same in-process, qpdf --check (reads every
// object and decodes the streams) and mutool clean (reads and writes it
// again) on the same file. Each run is a child process of its own; its peak
// resident memory is the counter peak_rss_kb. Two forms of the file: a
// classic table, and object streams with a cross-reference stream.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms or
// --counter peak_rss_kb for the children's processor time or peak memory).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../fuzz/DocFuzzEntries.h"
#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GOLib.h"
#include "pdf/objects/GADoc.h"

namespace {

// Opens read-only through the installed document maker, walks and decodes;
// true when every page had its content.
bool WalkDocument(const std::string& path, int expected) {
    if (!GOLib::Initialize()) return false;
    int32_t pages = 0;
    int64_t bytes = 0;
    {
        GADoc doc(GPathName(path.c_str()), GBuffer(), false);
        auto& native = *static_cast<GADocNativeImp*>(doc.GetDocImp());
        pages = vandrelfuzz::WalkDocPages(
            native, [&](const std::string& text) { bytes += static_cast<int64_t>(text.size()); });
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return pages == expected && bytes > 30 * static_cast<int64_t>(expected);
}

pdfbench::Usage Ours(const std::string& path, int pages) {
    return pdfbench::RunChild([&] { return WalkDocument(path, pages); });
}

// The arguments: 0 classic table, 1 object streams; the page count.
const int registered = pdfbench::Register("DocWalk",
                                          {{"Ours", Ours},
                                           {"MuPDF", mupdfbench::Walk},
                                           {"qpdf", pdfbench::QpdfCheck},
                                           {"mutool", pdfbench::MutoolClean}},
                                          {1000, 10000, 100000});

}  // namespace
