// Opening a generated file (each page with its own content stream and
// resources) and saving it, each run a child process of its own whose peak
// resident memory is the counter peak_rss_kb, beside what a user would run
// instead on the same file. Two forms of the file: a classic table, and
// object streams with a cross-reference stream.
// - DocSave, 10,000 pages: saved whole into a new file, beside qpdf in out,
//   mutool clean in out and MuPDF's library in-process. Our full save keeps
//   the objects as read (no new object streams), as mutool clean does; qpdf
//   keeps the object streams.
// - DocSaveLinearized, 10,000 and 100,000 pages: saved linearised into a
//   new file, beside qpdf --linearize and MuPDF's linearised save.
// - DocSaveIncremental, 10,000 and 100,000 pages: the Info dictionary's
//   Title set and the update appended to the file itself, beside MuPDF's
//   incremental save of the same change (qpdf writes no updates). Each run
//   has a fresh copy of the file, made and synced to disk outside the
//   timing.
// - DocSaveImages: the full and linearised saves of a file of three large
//   image streams (30 MB in all).
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms or
// --counter peak_rss_kb for the children's processor time or peak memory).
// Our saves make their data durable (fdatasync before the rename of a new
// file, fsync after an appended update); MuPDF, qpdf and mutool do not.
// The same run with bench/NoSyncPreload.c preloaded shows them without:
//   cc -O2 -shared -fPIC -o /tmp/nosync.so bench/NoSyncPreload.c
//   LD_PRELOAD=/tmp/nosync.so build-bench/bench/bench_DocSaveBench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAString.h"

namespace {

// Saves through the document handle, opened as a user opens it.
bool SaveDocument(const std::string& path, const std::string& target, int32_t flags) {
    if (!GOLib::Initialize()) return false;
    GADocSaveParams params(flags, GPathName(target.c_str()), 0, 0);
    {
        GADoc doc{GPathName(path.c_str())};
        doc.Save(params);
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return true;
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return SaveDocument(path, pdfbench::InFolder("ours.pdf"), 0); });
}

pdfbench::Usage OursLinearized(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        return SaveDocument(path, pdfbench::InFolder("ours-linear.pdf"), GADocSaveParams::kLinearized);
    });
}

pdfbench::Usage QpdfLinearize(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--linearize", path, pdfbench::InFolder("qpdf-linear.pdf")});
}

// MuPDF's save of the whole file, in-process.
bool MupdfSave(const std::string& path, const std::string& target, bool linear) {
    mupdfbench::Document d(path);
    if (!d.doc) return false;
    bool ok = true;
    fz_context* ctx = d.ctx;
    pdf_write_options options = pdf_default_write_options;
    options.do_linear = linear ? 1 : 0;
    fz_try(ctx) { pdf_save_document(ctx, d.doc, target.c_str(), &options); }
    fz_catch(ctx) { ok = false; }
    return ok;
}

pdfbench::Usage Mupdf(const std::string& path, int) {
    return pdfbench::RunChild([&] { return MupdfSave(path, pdfbench::InFolder("mupdf.pdf"), false); });
}

pdfbench::Usage MupdfLinearized(const std::string& path, int) {
    return pdfbench::RunChild([&] { return MupdfSave(path, pdfbench::InFolder("mupdf-linear.pdf"), true); });
}

// Three pages, each drawing a 10 MB image of its own (grey, uncompressed).
const std::string& ImageFile() {
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        const std::string file = pdfbench::InFolder("images.pdf");
        const int side = 3162;  // 3162 x 3162 grey samples, about 10 MB
        std::string data(static_cast<size_t>(side) * side, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 24);
        vandrelfuzz::TestPdfWriter writer;
        auto object = [&](const std::string& body) { writer.Object(body); };
        object("<< /Type /Catalog /Pages 2 0 R >>");
        object("<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>");
        for (int p = 0; p < 3; ++p) {
            const int page = 3 + 3 * p;
            const std::string content = "q 600 0 0 600 0 0 cm /Im Do Q";
            object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Resources << /XObject << /Im " +
                   std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
            object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                   "\nendstream");
            object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                   std::to_string(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                   std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
        }
        std::ofstream(file, std::ios::binary) << writer.Finish();
        return file;
    }();
    return path;
}

// The arguments: 0 classic table, 1 object streams; the page count.
const int registered = pdfbench::Register(
    "DocSave",
    {{"Ours", Ours}, {"qpdf", pdfbench::QpdfCopy}, {"mutool", pdfbench::MutoolClean}, {"MuPDF", Mupdf}});

constexpr std::initializer_list<int> kSizes = {10000, 100000};

const int linearizedRegistered = pdfbench::Register(
    "DocSaveLinearized", {{"Ours", OursLinearized}, {"qpdf", QpdfLinearize}, {"MuPDF", MupdfLinearized}},
    kSizes);

// The Title set through the document and the update appended to the file.
bool AppendTitle(const std::string& path) {
    if (!GOLib::Initialize()) return false;
    const auto before = std::filesystem::file_size(path);
    {
        GADoc doc{GPathName(path.c_str())};
        GADict info = doc.GetOrCreateInfo();
        info.Put(GName("Title"), GAString(doc, GBuffer("Quarterly report"), kGADirect));
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return std::filesystem::file_size(path) > before;
}

pdfbench::Usage OursIncremental(const std::string& path, int) {
    return pdfbench::RunChild([&] { return AppendTitle(path); });
}

// MuPDF's incremental save of the same change, to the file it opened.
bool MupdfAppendTitle(const std::string& path) {
    const auto before = std::filesystem::file_size(path);
    {
        mupdfbench::Document d(path);
        if (!d.doc) return false;
        bool ok = true;
        fz_context* ctx = d.ctx;
        fz_try(ctx) {
            pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, d.doc), PDF_NAME(Info));
            if (!pdf_is_dict(ctx, info)) {
                // The new object opens the update, whose trailer takes Info.
                info = pdf_add_new_dict(ctx, d.doc, 1);
                pdf_dict_put_drop(ctx, pdf_trailer(ctx, d.doc), PDF_NAME(Info), info);
            }
            pdf_dict_put_text_string(ctx, info, PDF_NAME(Title), "Quarterly report");
            pdf_write_options options = pdf_default_write_options;
            options.do_incremental = 1;
            pdf_save_document(ctx, d.doc, path.c_str(), &options);
        }
        fz_catch(ctx) { ok = false; }
        if (!ok) return false;
    }
    return std::filesystem::file_size(path) > before;
}

pdfbench::Usage MupdfIncremental(const std::string& path, int) {
    return pdfbench::RunChild([&] { return MupdfAppendTitle(path); });
}

// A fresh copy of the file for every run, its bytes on disk before the
// timing resumes (so that a sync in the run writes only the update).
std::string FreshCopy(const std::string& source) {
    const std::string copy = pdfbench::InFolder("update.pdf");
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    const int fd = ::open(copy.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return synced ? copy : std::string();
}

const int incrementalRegistered = [] {
    for (const pdfbench::Contender& contender :
         {pdfbench::Contender{"Ours", OursIncremental}, pdfbench::Contender{"MuPDF", MupdfIncremental}}) {
        const pdfbench::Run run = contender.run;
        auto* bench = benchmark::RegisterBenchmark(
            (std::string("DocSaveIncremental/") + contender.name).c_str(), [run](benchmark::State& state) {
                const int pages = static_cast<int>(state.range(1));
                pdfbench::MeasureFile(state, run, pdfbench::FileFor(static_cast<int>(state.range(0)), pages),
                                      pages, FreshCopy);
            });
        for (int pages : kSizes)
            bench->Args({pdfbench::kClassic, pages})->Args({pdfbench::kObjectStreams, pages});
        bench->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

// The same contenders on the file of large images.
const int registeredImages = [] {
    for (const pdfbench::Contender& contender :
         {pdfbench::Contender{"Ours", Ours}, pdfbench::Contender{"qpdf", pdfbench::QpdfCopy},
          pdfbench::Contender{"mutool", pdfbench::MutoolClean}, pdfbench::Contender{"MuPDF", Mupdf},
          pdfbench::Contender{"OursLinearized", OursLinearized},
          pdfbench::Contender{"qpdfLinearize", QpdfLinearize},
          pdfbench::Contender{"MuPDFLinearized", MupdfLinearized}}) {
        const pdfbench::Run run = contender.run;
        benchmark::RegisterBenchmark(
            (std::string("DocSaveImages/") + contender.name).c_str(),
            [run](benchmark::State& state) { pdfbench::MeasureFile(state, run, ImageFile(), 3); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    ImageFile();
    return 7;
}();

}  // namespace
