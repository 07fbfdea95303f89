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
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

constexpr int kPageCount = 10000;

bool SignOurs(const std::string& path, const std::string& out, const std::string& key) {
    if (!GOLib::Initialize()) return false;
    bool signedOk = false;
    {
        GODocument doc{GPathName(path.c_str())};
        doc.SetSignatureParams(GODocSignParams(GString("Sig1"), GPathName(key.c_str()), GBuffer("secret")));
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

const int registered = pdfbench::RegisterSigning("SignedSave", "Sig1", kPageCount, SignOurs);

}  // namespace
