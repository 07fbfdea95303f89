// Placed forms on a generated file of 1,000 pages, each placing the same
// three form XObjects (shared by every page), each run a child process of
// its own:
// - Ours: the file opened, every placed form's content parsed and its
//   bounds taken, then in each page one form edited (its first object
//   deleted) and the page's content written back, which regenerates that
//   form into a new stream of its own; the file saved.
// - mutool: mutool clean -s on the same file, which rewrites the content of
//   every page and form.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOForm.h"

namespace {

constexpr int kPageCount = 1000;

// Three forms of paths and colour changes, then pages placing all three.
const std::string& FormFile() {
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
        std::string kids;
        for (int f = 0; f < 3; ++f) {
            std::string content;
            for (int i = 0; i < 40; ++i) {
                content += std::to_string(0.02 * i) + " g " + std::to_string(i) + " " +
                           std::to_string(i * f) + " 10 5 re f 0 0 1 RG " + std::to_string(i) + " 0 m 50 " +
                           std::to_string(i) + " l S\n";
            }
            objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length " +
                              std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        }
        for (int p = 0; p < kPageCount; ++p) {
            const int page = static_cast<int>(objects.size()) + 1;
            kids += std::to_string(page) + " 0 R ";
            const std::string content =
                "q 1 0 0 1 10 10 cm /F1 Do Q q 1 0 0 1 200 10 cm /F2 Do Q q 0.5 0 0 0.5 10 300 cm /F3 Do Q";
            objects.push_back(
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject "
                "<< /F1 3 0 R /F2 4 0 R /F3 5 0 R >> >> /Contents " +
                std::to_string(page + 1) + " 0 R >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                              "\nendstream");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPageCount) + " >>";
        return pdfbench::WriteObjects("forms.pdf", objects);
    }();
    return path;
}

void Generate(GOContent& content, GOResourceManager& resources, GArray<GBuffer>& streams) {
    GOContentGenerator generator(&resources);
    content.Accept(&generator);
    generator.TakeStreams(streams);
}

bool EditForms(const std::string& path) {
    if (!GOLib::Initialize()) return false;
    GOPage::SetContentGenerator(Generate);
    {
        GODocument document{GPathName(path.c_str())};
        GOTraversalScope inDocument(GOTraversalContext::PushDocument(&document));
        // The pages are held for the walk: a page written back makes the
        // next GetPage of a page not held walk the document again.
        std::vector<GRef<GOPage>> pages;
        for (int32_t i = 0; i < document.GetPageCount(); ++i) pages.push_back(document.GetPage(i));
        double area = 0;
        for (const GRef<GOPage>& page : pages) {
            GOTraversalScope onPage(GOTraversalContext::PushPage(page.Get()));
            GOContent* content = page->GetContent();
            GOForm* edited = nullptr;
            for (int32_t j = 0; j < content->GetCount(); ++j) {
                GOContentObject* object = content->GetObject(j);
                if (!object->GetKindSet().Contains(GOObjectKind::kForm)) continue;
                auto* form = static_cast<GOForm*>(object);
                form->GetContent();
                GRect bounds;
                form->GetBounds(bounds, 0);
                area += (bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0);
                if (edited == nullptr) edited = form;
            }
            if (edited == nullptr || edited->GetContent()->GetCount() == 0) return false;
            edited->GetContent()->DeleteAt(0);
            page->UpdateContent();
        }
        if (area <= 0) return false;
        document.GetGADoc().Save(GADocSaveParams(0, GPathName(pdfbench::InFolder("ours.pdf").c_str()), 0, 0));
    }
    GOPage::SetContentGenerator(nullptr);
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return true;
}

void Measure(benchmark::State& state, pdfbench::Run run) {
    pdfbench::MeasureFile(state, run, FormFile(), kPageCount);
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return EditForms(path); });
}

pdfbench::Usage MutoolSanitize(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "clean", "-s", path, pdfbench::InFolder("mutool.pdf")});
}

const int registered = [] {
    for (const pdfbench::Contender& c :
         {pdfbench::Contender{"Ours", Ours}, pdfbench::Contender{"mutool", MutoolSanitize}}) {
        const pdfbench::Run run = c.run;
        benchmark::RegisterBenchmark((std::string("FormRegenerate/") + c.name + "/1000").c_str(),
                                     [run](benchmark::State& state) { Measure(state, run); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    FormFile();
    return 2;
}();

}  // namespace
