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
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        const std::string folder = pdfbench::Folder();
        const std::string command =
            "cd '" + folder +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
            "-days 3 -subj '/CN=Bench Signer' >/dev/null 2>&1 && openssl pkcs12 -export "
            "-inkey key.pem -in cert.pem -out key.p12 -passout pass:secret >/dev/null 2>&1";
        const bool made = std::system(command.c_str()) == 0;
        std::remove((folder + "/key.pem").c_str());
        return made ? folder + "/key.p12" : std::string();
    }();
    return path;
}

const std::string& UnsignedFile() {
    static const std::string path = [] {
        if (pdfbench::Folder().empty()) return std::string();
        // 1 catalog, 2 pages, 3 the field merged with its widget on the
        // first page, then one page and its content each.
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R] /SigFlags 1 >> >>", "",
            "<< /FT /Sig /T (Sig1) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 4 /P 4 0 R >>"};
        std::string kids;
        for (int p = 0; p < kPageCount; ++p) {
            const int page = 4 + 2 * p;
            kids += std::to_string(page) + " 0 R ";
            const std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(p + 1) + ") Tj ET";
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                              std::to_string(page + 1) + " 0 R" + (p == 0 ? " /Annots [3 0 R]" : "") + " >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                              "\nendstream");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPageCount) + " >>";
        return pdfbench::WriteObjects("unsigned.pdf", objects);
    }();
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
