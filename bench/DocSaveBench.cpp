// Opening a generated 10,000-page file (each page with its own content
// stream and resources) and saving it whole into a new file, beside
// qpdf in out, mutool clean in out and MuPDF's library in-process on the
// same file; and saving it linearised beside qpdf --linearize and MuPDF's
// linearised save. Each run is a child process of its own; its peak
// resident memory is the counter peak_rss_kb. Two forms of the file: a
// classic table, and object streams with a cross-reference stream; besides,
// a file of three large image streams (30 MB in all). Our full save keeps
// the objects as read (no new object streams), as mutool clean does; qpdf
// keeps the object streams.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms or
// --counter peak_rss_kb for the children's processor time or peak memory).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADoc.h"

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
const int registered = pdfbench::Register("DocSave", {{"Ours", Ours},
                                                      {"qpdf", pdfbench::QpdfCopy},
                                                      {"mutool", pdfbench::MutoolClean},
                                                      {"MuPDF", Mupdf},
                                                      {"OursLinearized", OursLinearized},
                                                      {"qpdfLinearize", QpdfLinearize},
                                                      {"MuPDFLinearized", MupdfLinearized}});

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
