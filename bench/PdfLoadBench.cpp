// Loading every object of a generated file of 1,000, 10,000 or 100,000 pages
// (each page with its own content stream and resources: 3 objects a page and
// 2 more), beside what a user would run instead on the same file: MuPDF's
// library loading every object in-process, qpdf --check (reads every object
// and checks the streams) and mutool clean (reads and writes it again). Each run is a
// child process of its own, so the peak resident memory reported
// (peak_rss_kb) is that run's alone. Two forms of the file: a classic table,
// object streams with a cross-reference stream (written by qpdf), and object
// streams filled by turns, so that objects of neighbouring numbers lie in
// different streams (form 2).
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms or
// --counter peak_rss_kb for the children's processor time or peak memory).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/startup/GBaseLib.h"
#include "pdf/document/GALib.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"

namespace {

using pdfbench::kPages;

pdfbench::Usage Ours(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GANativePDFFile file{GPathName(path.c_str())};
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        GArray<GAObjectID> failed;
        int64_t loaded = loader.LoadAll(failed);
        return failed.IsEmpty() && loaded > 3 * pages;
    });
}

// The arguments: the form of the file (0 to 2); the page count.
constexpr std::initializer_list<int> kPageCounts = {1000, 10000, 100000};
constexpr std::initializer_list<int> kForms = {pdfbench::kClassic, pdfbench::kObjectStreams,
                                               pdfbench::kInterleavedObjectStreams};
const int registered = pdfbench::Register("PdfLoad",
                                          {{"Ours", Ours},
                                           {"MuPDF", mupdfbench::LoadAll},
                                           {"qpdf", pdfbench::QpdfCheck},
                                           {"mutool", pdfbench::MutoolClean}},
                                          kPageCounts, kForms);

// The cross-reference table alone of the classic file (30,003 entries of 20
// bytes), beside qpdf --show-xref, which reads and lists it.
pdfbench::Usage XRefOurs(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GANativePDFFile file{GPathName(path.c_str())};
        GAXRefOriginal table(&file);
        GANativeXRefParser(table).Read();
        GArray<GAObjectID> ids;
        table.GetInUseObjectIds(ids);
        return ids.GetCount() == 3 * kPages + 2;
    });
}

pdfbench::Usage XRefQpdf(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--show-xref", path});
}

void RegisterXRef(const char* name, pdfbench::Run run) {
    benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { pdfbench::Measure(state, run); })
        ->Args({pdfbench::kClassic, kPages})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

const int xrefRegistered =
    (RegisterXRef("PdfXRef/Ours", XRefOurs), RegisterXRef("PdfXRef/qpdf", XRefQpdf), 2);

// The same objects as file-backed objects, through a document's object
// factory at its default housekeeping intervals.
pdfbench::Usage Document(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GRef<GAObjectImp> doc(new GADocNativeImp(GPathName(path.c_str()), GBuffer(), false));
        auto* imp = static_cast<GADocNativeImp*>(doc->AsDoc());
        imp->Open();
        GANativeObjectFactory& factory = *imp->GetNativeFactory();
        GArray<GAObjectID> ids;
        factory.GetXRef().GetOriginal().GetInUseObjectIds(ids);
        // In number order, as MuPDF's loop asks for them.
        std::sort(ids.begin(), ids.end(),
                  [](const GAObjectID& a, const GAObjectID& b) { return a.GetNumber() < b.GetNumber(); });
        int64_t loaded = 0;
        for (const GAObjectID& id : ids)
            if (factory.GetObject(id).GetType() != kGANullType) ++loaded;
        imp->Close();
        return loaded > 3 * pages;
    });
}

const int documentRegistered = pdfbench::Register("PdfLoad", {{"Document", Document}}, kPageCounts, kForms);

// PdfLoad/Document on the largest file at collect intervals of 250 to
// 1,000,000 (the third argument, set in the parent so that the child starts
// with it): bench/ratios.py --base 1000 over the PdfLoadInterval rows.
const int intervalRegistered = [] {
    auto* bench = benchmark::RegisterBenchmark("PdfLoadInterval/Document", [](benchmark::State& state) {
        const int32_t kept = GALib::GetCollectInterval();
        GALib::SetCollectInterval(static_cast<int32_t>(state.range(2)));
        pdfbench::Measure(state, Document);
        GALib::SetCollectInterval(kept);
    });
    for (int form : {pdfbench::kClassic, pdfbench::kObjectStreams})
        for (int interval : {250, 1000, 2500, 10000, 100000, 1000000}) bench->Args({form, 100000, interval});
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
    return 1;
}();

// A damaged file of many object streams (no table: opening it rebuilds the
// table by scanning), by its count of streams, made once.
std::string DamagedFile(int streams) {
    const std::string path = pdfbench::InFolder("damaged-" + std::to_string(streams) + ".pdf");
    if (pdfbench::Folder().empty()) return std::string();
    if (!std::filesystem::exists(path))
        std::ofstream(path, std::ios::binary) << vandrelfuzz::MakeDamagedObjectStreamsPdf(streams);
    return path;
}

// The loader (as PdfLoad/Ours) and the document (as PdfLoad/Document)
// open the file and read every object the rebuilt table lists, as qpdf
// --check does; mutool info reads the page tree and resources.
pdfbench::Usage DamagedOurs(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GANativePDFFile file{GPathName(path.c_str())};
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        GArray<GAObjectID> failed;
        const int64_t loaded = loader.LoadAll(failed);
        return opened.IsRebuilt() && failed.IsEmpty() && loaded > 2;
    });
}

pdfbench::Usage DamagedDocument(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GRef<GAObjectImp> doc(new GADocNativeImp(GPathName(path.c_str()), GBuffer(), false));
        auto* imp = static_cast<GADocNativeImp*>(doc->AsDoc());
        imp->Open();
        GANativeObjectFactory& factory = *imp->GetNativeFactory();
        GArray<GAObjectID> ids;
        factory.GetXRef().GetOriginal().GetInUseObjectIds(ids);
        int64_t loaded = 0;
        for (const GAObjectID& id : ids)
            if (factory.GetObject(id).GetType() != kGANullType) ++loaded;
        const bool rebuilt = imp->WasRebuilt();
        imp->Close();
        return rebuilt && loaded == ids.GetCount();
    });
}

pdfbench::Usage MutoolInfo(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "info", path});
}

// qpdf --check on a damaged file succeeds with warnings: exit status 3.
pdfbench::Usage QpdfCheckDamaged(const std::string& path, int) {
    return pdfbench::RunTool({"sh", "-c", "qpdf --check \"$0\"; s=$?; [ $s -eq 0 ] || [ $s -eq 3 ]", path});
}

// The argument: the count of object streams. Ratios: bench/ratios.py
// --base Ours over the PdfDamaged rows; the growth from 20,000 to 160,000
// (8 times the streams) is the ratio of one contender's two rows.
const int damagedRegistered = [] {
    const pdfbench::Contender contenders[] = {{"Ours", DamagedOurs},
                                              {"Document", DamagedDocument},
                                              {"qpdf", QpdfCheckDamaged},
                                              {"mutool", MutoolInfo}};
    for (const pdfbench::Contender& contender : contenders) {
        const pdfbench::Run run = contender.run;
        benchmark::RegisterBenchmark((std::string("PdfDamaged/") + contender.name).c_str(),
                                     [run](benchmark::State& state) {
                                         const std::string path =
                                             DamagedFile(static_cast<int>(state.range(0)));
                                         pdfbench::MeasureFile(state, run, path, 1);
                                     })
            ->Arg(20000)
            ->Arg(160000)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 4;
}();

}  // namespace
