// A 4,000 x 4,000 8-bit RGB image (Flate, Decode [1 0 1 0 1 0]) turned into
// grey and stored again with Flate, each run a child process of its own
// (peak resident memory in peak_rss_kb, processor time in cpu_ms):
// - Ours: the file opened, its page parsed, and the placed image's
//   ApplyFilter with an RGB-to-grey chaining filter: the samples pulled
//   through the source (inflate, Decode), the filter and the sink, and the
//   new data deflated into a new stream.
// - Loop: what a user of zlib writes for the same job over the same stored
//   bytes: inflate whole, invert and weigh each pixel, deflate whole at
//   level 6.
// - gs: ghostscript's pdfwrite with -sColorConversionStrategy=Gray on the
//   file, images kept at their size and stored with Flate.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GrayChainingFilter.h"

namespace {

constexpr int kSide = 4000;

// The stored (deflated) samples, made once.
const std::string& Stored() {
    static const std::string stored = [] {
        std::string raw(size_t(kSide) * kSide * 3, '\0');
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < 3; ++c)
                    raw[(size_t(y) * kSide + x) * 3 + c] =
                        static_cast<char>((x * (c + 1) + y * 3 + (x ^ y) % 17) & 255);
        uLongf size = compressBound(raw.size());
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  raw.size(), 6);
        out.resize(size);
        return out;
    }();
    return stored;
}

const std::string& ImageFile() {
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        const std::string file = pdfbench::InFolder("image.pdf");
        vandrelfuzz::TestPdfWriter writer;
        const std::string content = "q 400 0 0 400 0 0 cm /Im Do Q";
        writer.Object("<< /Type /Catalog /Pages 2 0 R >>");
        writer.Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        writer.Object(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Resources << /XObject << /Im 5 0 R >> >> "
            "/Contents 4 0 R >>");
        writer.Object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
        writer.Object(
            "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
            std::to_string(kSide) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0] /Filter /FlateDecode "
            "/Length " +
            std::to_string(Stored().size()) + " >>\nstream\n" + Stored() + "\nendstream");
        std::ofstream(file, std::ios::binary) << writer.Finish();
        return file;
    }();
    return path;
}

bool ConvertOurs(const std::string& path) {
    if (!GOLib::Initialize()) return false;
    bool done = false;
    {
        GODocument document{GPathName(path.c_str())};
        GRef<GOPage> page = document.GetPage(0);
        GOContent* content = page->GetContent();
        for (int32_t i = 0; i < content->GetCount(); ++i) {
            auto* image = dynamic_cast<GOImage*>(content->GetObject(i));
            if (image == nullptr) continue;
            GOColorSpaceResource* gray = GOObjectFactory::GetInstance()->GetDeviceGraySpace();
            done = image->ApplyFilter(std::make_unique<GrayChainingFilter>(gray)) &&
                   image->GetResource()->GetStream().GetDict().Has(GName("Length"));
        }
    }
    GOLib::Terminate();
    return done;
}

bool ConvertLoop() {
    const std::string& stored = Stored();
    std::string raw(size_t(kSide) * kSide * 3, '\0');
    uLongf size = raw.size();
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(stored.data()),
                   stored.size()) != Z_OK)
        return false;
    std::string gray(size_t(kSide) * kSide, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
    for (size_t i = 0; i < gray.size(); ++i) {
        const double r = 1 - in[3 * i] / 255.0, g = 1 - in[3 * i + 1] / 255.0, b = 1 - in[3 * i + 2] / 255.0;
        gray[i] = static_cast<char>(static_cast<int>((0.299 * r + 0.587 * g + 0.114 * b) * 255 + 0.5));
    }
    uLongf packed = compressBound(gray.size());
    std::string out(packed, '\0');
    return compress2(reinterpret_cast<Bytef*>(out.data()), &packed,
                     reinterpret_cast<const Bytef*>(gray.data()), gray.size(), 6) == Z_OK;
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return ConvertOurs(path); });
}

pdfbench::Usage Loop(const std::string&, int) {
    return pdfbench::RunChild([] { return ConvertLoop(); });
}

pdfbench::Usage Ghostscript(const std::string& path, int) {
    return pdfbench::RunTool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                              "-sColorConversionStrategy=Gray", "-dProcessColorModel=/DeviceGray",
                              "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
                              "-dAutoFilterGrayImages=false", "-dGrayImageFilter=/FlateEncode",
                              "-dDownsampleColorImages=false", "-dDownsampleGrayImages=false",
                              "-sOutputFile=" + pdfbench::InFolder("gs.pdf"), path});
}

void Register(const char* name, pdfbench::Run run) {
    benchmark::RegisterBenchmark(
        (std::string("ImageGray/") + name).c_str(),
        [run](benchmark::State& state) { pdfbench::MeasureFile(state, run, ImageFile(), 1); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

const int registered = [] {
    Register("Ours", Ours);
    Register("Loop", Loop);
    Register("gs", Ghostscript);
    ImageFile();
    return 3;
}();

}  // namespace
