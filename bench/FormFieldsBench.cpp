// Listing and naming every field of a generated form of 20,000 fields
// (5,000 roots with three text fields each, merged with their widgets on
// 150 pages), each run a child process of its own:
// - Ours: the file opened, every field of the tree listed through the form
//   manager, and each field's full name, type and terminal test read.
// - qpdf: qpdf --json=2 --json-key=acroform on the same file, which lists
//   every terminal field with its full name, type and parent.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/engine/GOLib.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int kRoots = 5000;
constexpr int kKidsPerRoot = 3;
constexpr int kFieldCount = kRoots * (kKidsPerRoot + 1);
constexpr int kWidgetsPerPage = 100;

const std::string& FormFile() {
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        constexpr int widgets = kRoots * kKidsPerRoot;
        constexpr int pages = (widgets + kWidgetsPerPage - 1) / kWidgetsPerPage;
        // 1 catalog, 2 pages, 3 form, 4.. pages, then roots each followed
        // by its kids.
        std::vector<std::string> objects(3 + pages);
        const int firstRoot = 4 + pages;
        std::string fields;
        std::vector<std::string> annots(pages);
        for (int r = 0; r < kRoots; ++r) {
            const int root = firstRoot + r * (kKidsPerRoot + 1);
            fields += std::to_string(root) + " 0 R ";
            std::string kids;
            for (int k = 1; k <= kKidsPerRoot; ++k) kids += std::to_string(root + k) + " 0 R ";
            objects.push_back("<< /T (group" + std::to_string(r) + ") /FT /Tx /Kids [" + kids + "] >>");
            for (int k = 1; k <= kKidsPerRoot; ++k) {
                const int widget = r * kKidsPerRoot + k - 1;
                const int page = widget / kWidgetsPerPage;
                annots[static_cast<size_t>(page)] += std::to_string(root + k) + " 0 R ";
                objects.push_back("<< /T (text" + std::to_string(k) + ") /Parent " + std::to_string(root) +
                                  " 0 R /V (value) /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P " +
                                  std::to_string(4 + page) + " 0 R >>");
            }
        }
        std::string kids;
        for (int p = 0; p < pages; ++p) {
            kids += std::to_string(4 + p) + " 0 R ";
            objects[static_cast<size_t>(3 + p)] =
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" +
                annots[static_cast<size_t>(p)] + "] >>";
        }
        objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
        objects[2] = "<< /Fields [" + fields + "] >>";
        return pdfbench::WriteObjects("form.pdf", objects);
    }();
    return path;
}

bool ListFields(const std::string& path) {
    if (!GOLib::Initialize()) return false;
    size_t named = 0;
    int32_t count = 0;
    int32_t terminal = 0;
    {
        GADoc doc{GPathName(path.c_str())};
        GArray<GRef<GOInteractiveFormField>> fields;
        GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->GetFields(fields);
        count = fields.GetCount();
        for (int32_t i = 0; i < count; ++i) {
            named += static_cast<size_t>(fields[i]->GetFullName().GetBuffer().GetLength());
            named += static_cast<size_t>(fields[i]->GetType().GetLength());
            if (fields[i]->IsTerminal()) ++terminal;
        }
        fields.SetSize(0);
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return count == kFieldCount && terminal == kRoots * kKidsPerRoot && named > 0;
}

void Measure(benchmark::State& state, pdfbench::Run run) {
    pdfbench::MeasureFile(state, run, FormFile(), kFieldCount);
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return ListFields(path); });
}

pdfbench::Usage Qpdf(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--json=2", "--json-key=acroform", path});
}

const int registered = [] {
    for (const pdfbench::Contender& c :
         {pdfbench::Contender{"Ours", Ours}, pdfbench::Contender{"qpdf", Qpdf}}) {
        const pdfbench::Run run = c.run;
        benchmark::RegisterBenchmark((std::string("FormFields/") + c.name + "/20000").c_str(),
                                     [run](benchmark::State& state) { Measure(state, run); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    FormFile();
    return 2;
}();

}  // namespace
