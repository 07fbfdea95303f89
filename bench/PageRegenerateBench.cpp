// Every page of a generated 1,000-page file parsed into the content model,
// marked changed, written back by the content generator and the file saved
// whole, beside `mutool clean -s`, which parses and rewrites every content
// stream of the same file. Each page holds text in two sizes with TJ
// kerning, stroked and filled paths with a clip, a shared image and a shared
// form (a path and text of its own), all placed by the page's number.
// Each run is a child process of its own (counters peak_rss_kb and cpu_ms).
// Ratios: bench/ratios.py --base Ours (real time; --time cpu, or
// --counter peak_rss_kb).
// Our save makes its file durable (fdatasync before the rename); mutool's
// does not. With bench/NoSyncPreload.c preloaded both run without:
//   cc -O2 -shared -fPIC -o /tmp/nosync.so bench/NoSyncPreload.c
//   LD_PRELOAD=/tmp/nosync.so build-bench/bench/bench_PageRegenerateBench

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"

namespace {

constexpr int kPages = 1000;

std::string PageContent(int page) {
    const std::string n = std::to_string(page);
    const std::string shift = std::to_string(page % 50);
    std::string text = "BT /F1 18 Tf 40 750 Td (Page " + n + ") Tj ET\n";
    text += "BT /F1 10 Tf 12 TL 40 720 Td\n";
    for (int line = 0; line < 20; ++line) {
        text += "(Line " + std::to_string(line) + " of page " + n + ", text set in a standard font) Tj T*\n";
        if (line % 5 == 4) text += "[(Ke) -120 (rned) 40 (text)] TJ T*\n";
    }
    text += "ET\n";
    text += "q 0.2 0.4 0.8 rg 40 " + shift + " 100 80 re f Q\n";
    text += "q 1 0 0 RG 2 w [4 2] 0 d 300 400 m 400 " + std::to_string(450 + page % 100) +
            " 500 400 560 480 c S Q\n";
    text += "q 300 100 150 150 re W n 0 0.6 0 rg 280 80 m 480 80 l 380 280 l h f* Q\n";
    text += "q 120 0 0 90 " + std::to_string(40 + page % 200) + " 150 cm /Im1 Do Q\n";
    text += "q 1 0 0 1 300 " + std::to_string(500 + page % 100) + " cm /Fx1 Do Q\n";
    return text;
}

const std::string& Input() {
    static const std::string path = [] {
        std::string widths;
        for (int c = 32; c < 127; ++c) widths += "556 ";
        std::string image(32 * 32 * 3, '\0');
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 13) & 0xFF);
        const std::string form = "0.5 g 0 0 200 60 re f BT /F1 14 Tf 1 g 10 20 Td (A shared form) Tj ET";
        // 3 the font, 4 the image, 5 the form.
        const std::vector<std::string> shared = {
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
            "/LastChar 126 /Widths [" +
                widths + "] >>",
            "<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB /BitsPerComponent "
            "8 "
            "/Length " +
                std::to_string(image.size()) + " >>\nstream\n" + image + "\nendstream",
            "<< /Type /XObject /Subtype /Form /BBox [0 0 200 60] /Resources << /Font << /F1 3 0 R >> >> "
            "/Length " +
                std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"};
        return pdfbench::WritePages("pages.pdf", shared,
                                    "<< /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R /Fx1 5 0 R >> >>",
                                    kPages, PageContent);
    }();
    return path;
}

bool OursRegenerate(const std::string& in, const std::string& out) {
    return pdfbench::WithEngine([&] {
        GODocument doc{GPathName(in.c_str())};
        if (doc.GetPageCount() != kPages) return false;
        for (int32_t i = 0; i < doc.GetPageCount(); ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            GOContent* content = page->GetContent();
            if (content == nullptr || content->GetCount() == 0) return false;
            content->SetModified();
            page->UpdateContent();
        }
        doc.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
        return true;
    });
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return OursRegenerate(path, pdfbench::InFolder("ours.pdf")); });
}

pdfbench::Usage Mutool(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "clean", "-s", path, pdfbench::InFolder("mutool.pdf")});
}

const int registered =
    pdfbench::RegisterOnFile("PageRegenerate", {{"Ours", Ours}, {"mutool", Mutool}}, Input, kPages);

}  // namespace
