// Signing a generated 10,000-page file that holds one unsigned signature
// field, with one RSA-2048 PKCS#12 credential made by openssl beforehand,
// each run a child process of its own that writes the signed file as an
// update appended to a copy of the old one:
// - Ours: the file opened, the signing parameters set and the document
//   saved incrementally to the output (whole-file ByteRange, patched
//   signature).
// - mutool: mutool sign -s key.p12 -P secret -o out.pdf in.pdf <field>.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODocSignParams.h"

namespace {

constexpr int kPageCount = 10000;
// The field's object number in the generated file.
constexpr int kFieldObject = 3;

const std::string& KeyFile() {
    static const std::string path = pdfbench::SigningCredential();
    return path;
}

const std::string& UnsignedFile() {
    static const std::string path = pdfbench::SignableFile("unsigned.pdf", kPageCount, "Sig1");
    return path;
}

bool SignOurs(const std::string& path, const std::string& out) {
    if (!GOLib::Initialize()) return false;
    bool signedOk = false;
    {
        GODocument doc{GPathName(path.c_str())};
        doc.SetSignatureParams(
            GODocSignParams(GString("Sig1"), GPathName(KeyFile().c_str()), GBuffer("secret")));
        try {
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, GPathName(out.c_str()), 0, 0));
            signedOk = true;
        } catch (const GException&) {
        }
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return signedOk;
}

void Measure(benchmark::State& state, pdfbench::Run run) {
    if (KeyFile().empty()) {
        state.SkipWithError("openssl made no credential");
        return;
    }
    pdfbench::MeasureFile(state, run, UnsignedFile(), kPageCount);
}

pdfbench::Usage Ours(const std::string& path, int) {
    const std::string out = pdfbench::InFolder("ours.pdf");
    return pdfbench::RunChild([&] { return SignOurs(path, out); });
}

pdfbench::Usage Mutool(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "sign", "-s", KeyFile(), "-P", "secret", "-o",
                              pdfbench::InFolder("mutool.pdf"), path, std::to_string(kFieldObject)});
}

const int registered = [] {
    for (const pdfbench::Contender& c :
         {pdfbench::Contender{"Ours", Ours}, pdfbench::Contender{"mutool", Mutool}}) {
        const pdfbench::Run run = c.run;
        benchmark::RegisterBenchmark((std::string("SignedSave/") + c.name + "/10000").c_str(),
                                     [run](benchmark::State& state) { Measure(state, run); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    UnsignedFile();
    KeyFile();
    return 2;
}();

}  // namespace
