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
// DocWalkInterval/Ours repeats our walk of the largest file at collect
// intervals of 250 to 1,000,000 (the third argument), which is how the
// default is chosen: bench/ratios.py --base 1000 over those rows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../fuzz/DocFuzzEntries.h"
#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GPathName.h"
#include "pdf/document/GALib.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GADoc.h"

namespace {

// Opens read-only through the installed document maker, walks and decodes;
// true when every page had its content. With holdPages every page is held
// first, as the document's page edits hold them.
bool WalkDocument(const std::string& path, int expected, bool holdPages = false) {
    if (!GOLib::Initialize()) return false;
    int32_t pages = 0;
    int64_t bytes = 0;
    {
        GADoc doc(GPathName(path.c_str()), GBuffer(), false);
        auto& native = *static_cast<GADocNativeImp*>(doc.GetDocImp());
        std::vector<GADict> held;
        if (holdPages && !GOPageTree::CollectPages(GADict(doc.GetRoot().Get(GName("Pages"))), held))
            return false;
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

pdfbench::Usage Held(const std::string& path, int pages) {
    return pdfbench::RunChild([&] { return WalkDocument(path, pages, true); });
}

// The arguments: 0 classic table, 1 object streams; the page count.
const int registered = pdfbench::Register("DocWalk",
                                          {{"Ours", Ours},
                                           {"MuPDF", mupdfbench::Walk},
                                           {"qpdf", pdfbench::QpdfCheck},
                                           {"mutool", pdfbench::MutoolClean}},
                                          {1000, 10000, 100000});

// The arguments: the form, the page count and the collect interval, set in
// the parent so that the child starts with it.
// DocWalkInterval/Held holds every page first, as page edits do.
const int intervalRegistered = [] {
    const pdfbench::Contender contenders[] = {{"Ours", Ours}, {"Held", Held}};
    for (const pdfbench::Contender& contender : contenders) {
        const pdfbench::Run run = contender.run;
        auto* bench = benchmark::RegisterBenchmark(
            (std::string("DocWalkInterval/") + contender.name).c_str(), [run](benchmark::State& state) {
                const int32_t kept = GALib::GetCollectInterval();
                GALib::SetCollectInterval(static_cast<int32_t>(state.range(2)));
                pdfbench::Measure(state, run);
                GALib::SetCollectInterval(kept);
            });
        for (int form : {pdfbench::kClassic, pdfbench::kObjectStreams})
            for (int interval : {250, 1000, 2500, 10000, 100000, 1000000})
                bench->Args({form, 100000, interval});
        bench->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

}  // namespace
