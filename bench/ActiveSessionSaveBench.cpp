// Closing the open session of a generated 1,000-page file: its version-1
// part with 10,000 edit-log records and 1,000 removed signatures written
// as the session stream, and the document saved incrementally, each run a
// child process of its own:
// - Ours: the file opened, the session part filled, the session stream
//   written into the Sessions array and the file saved as an update.
// - qpdf: qpdf in.pdf out.pdf (a plain rewrite of the same file).
// Ratios: bench/ratios.py --base Ours (real time).

#include <benchmark/benchmark.h>

#include <string>

#include "PdfBenchSupport.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"

namespace {

constexpr int kPageCount = 1000;
constexpr int kRecords = 10000;
constexpr int kSignatures = 1000;

bool CloseSession(const std::string& in, const std::string& out) {
    if (!GOLib::Initialize()) return false;
    bool saved = false;
    try {
        GADoc doc(GPathName(in.c_str()), GBuffer(""), true);
        {
            GpwActiveSessionCertify1 part(nullptr, nullptr, doc, GPathName(pdfbench::Folder().c_str()));
            part.SetComment(GString("bench session"));
            for (int i = 0; i < kRecords; ++i) {
                GpwEditLogRecord record({{GString("enUS"), GString("Changed page content")}});
                record.AddRegion({i % kPageCount, {{0, 0, 100, 100}}});
                part.GetEditLog().AddRecord(-1, record);
            }
            for (int i = 0; i < kSignatures; ++i) {
                GADict signature(doc, kGAIndirect);
                signature.Put(GName("Type"), GAName(doc, GBuffer("Sig"), kGADirect));
                signature.Put(GName("M"), GANumber(doc, kGADirect, i));
                part.Receive(GpwRemovedSignatures::kRemovedSignature, doc, GADict(), signature);
            }
            GAStream stream = part.WriteSessionStream(GArray<GAFilter>());
            GAArray sessions(doc, kGAIndirect);
            sessions.Append(stream);
            doc.GetRoot().Put(GName("Sessions"), sessions);
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, GPathName(out.c_str()), 0, 0));
            saved = true;
        }
        doc.Close();
    } catch (const GException&) {
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return saved;
}

pdfbench::Usage Ours(const std::string& in, int) {
    const std::string out = pdfbench::InFolder("session-ours.pdf");
    return pdfbench::RunChild([&] { return CloseSession(in, out); });
}

pdfbench::Usage Qpdf(const std::string& in, int) {
    return pdfbench::RunTool({"qpdf", in, pdfbench::InFolder("session-qpdf.pdf")});
}

const int registered = pdfbench::Register("ActiveSessionSave", {{"Ours", Ours}, {"qpdf", Qpdf}}, {kPageCount},
                                          {pdfbench::kClassic});

}  // namespace
