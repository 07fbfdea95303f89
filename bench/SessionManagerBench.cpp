// 100 edit-and-save cycles of a generated 1,000-page document, each edit a
// square annotation on the first page and each save incremental and signed,
// with one RSA-2048 PKCS#12 credential made by openssl beforehand; each run
// is a child process of its own working on a fresh copy of the file:
// - Ours: the document opened under certification (a session manager that
//   starts recording), then 100 times: the annotation added and the
//   document saved, which closes and stamps the session, seals the audit
//   trail and reads the history back.
// - mutool: 100 times mutool run (the same annotation, the signature value
//   taken off, saved incrementally) and mutool sign -s key.p12 -P secret
//   on the signature field, which appends the signed update.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PdfBenchSupport.h"
#include "WorkflowBenchSupport.h"
#include "base/core/GException.h"
#include "base/core/GRect.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwSessionManager.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationFactory.h"

namespace {

constexpr int kPageCount = 1000;
constexpr int kCycles = 100;

std::string& Credential() {
    static std::string key = pdfbench::SigningCredential();
    return key;
}

const std::string& Input() {
    static const std::string path = pdfbench::SignableFile("cycles.pdf", kPageCount, "Orvanta Preflight");
    return path;
}

// Each run edits its own copy.
std::string FreshCopy(const std::string& path) {
    const std::string copy = pdfbench::InFolder("work.pdf");
    const std::string command = "cp '" + path + "' '" + copy + "'";
    return std::system(command.c_str()) == 0 ? copy : std::string();
}

bool CyclesOurs(const std::string& path) {
    if (!workflowbench::StartWorkflow(Credential())) return false;
    bool saved = false;
    try {
        GODocument doc{GPathName(path.c_str())};
        GpwSessionManager manager(doc.GetGADoc(), 0);
        manager.StartCertification();
        for (int i = 0; i < kCycles; ++i) {
            const double x = 10 + i;
            doc.GetPage(0)->AddAnnot(GOAnnotationFactory::CreateNewAnnotation(
                doc.GetGADoc(), GBuffer("Square"), GRect{x, 10, x + 50, 60}));
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        }
        saved = manager.GetActiveSession() != nullptr && !manager.IsAuditTrailInvalid();
    } catch (const GException&) {
        saved = false;
    }
    workflowbench::StopWorkflow();
    return saved;
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return CyclesOurs(path); });
}

pdfbench::Usage Mutool(const std::string& path, int) {
    static const std::string script = pdfbench::WriteText(
        "edit.js",
        "var doc = new PDFDocument(scriptArgs[0]);\n"
        "var annot = doc.loadPage(0).createAnnotation(\"Square\");\n"
        "annot.setRect([10 + Number(scriptArgs[1]), 10, 60 + Number(scriptArgs[1]), 60]);\n"
        "annot.update();\n"
        "doc.getTrailer().Root.AcroForm.Fields[0].delete(\"V\");\n"
        "doc.save(scriptArgs[0], \"incremental\");\n");
    const std::string next = pdfbench::InFolder("next.pdf");
    const std::string loop = "for i in $(seq 0 " + std::to_string(kCycles - 1) + "); do mutool run '" +
                             script + "' '" + path + "' $i && mutool sign -s '" + Credential() +
                             "' -P secret -o '" + next + "' '" + path + "' 3 >/dev/null && mv '" + next +
                             "' '" + path + "' || exit 1; done";
    return pdfbench::RunTool({"sh", "-c", loop});
}

int Register() {
    for (const pdfbench::Contender& c :
         {pdfbench::Contender{"Ours", Ours}, pdfbench::Contender{"mutool", Mutool}}) {
        const pdfbench::Run run = c.run;
        benchmark::RegisterBenchmark(
            ("SessionCycles/" + std::string(c.name) + "/" + std::to_string(kCycles)).c_str(),
            [run](benchmark::State& state) {
                if (Credential().empty())
                    state.SkipWithError("openssl made no credential");
                else
                    pdfbench::MeasureFile(state, run, Input(), kPageCount, FreshCopy);
            })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    Input();
    Credential();
    return 2;
}

const int registered = Register();

}  // namespace
