// Sealing a generated 10,000-page file through the audit trail, with one
// RSA-2048 PKCS#12 credential made by openssl beforehand, each run a child
// process of its own that writes the sealed file as an update appended to
// a copy of the old one:
// - Ours: the file opened, the core layer given the key, a signature
//   tracker on the document, the audit-trail field looked up and its
//   signing set, and the document saved incrementally.
// - mutool: mutool sign -s key.p12 -P secret -o out.pdf in.pdf <field>.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <string>

#include "PdfBenchSupport.h"
#include "WorkflowBenchSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "certification/workflow/GpwSignatureTracker.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"

namespace {

constexpr int kPageCount = 10000;

bool SealOurs(const std::string& path, const std::string& out, const std::string& key) {
    if (!workflowbench::StartWorkflow(key)) return false;
    bool sealed = false;
    {
        GODocument doc{GPathName(path.c_str())};
        GpwSignatureTracker tracker(doc.GetGADoc());
        tracker.SetAuditSigningRequested(true);
        GpwSignAuditTrail(doc, 0);
        try {
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, GPathName(out.c_str()), 0, 0));
            sealed = !tracker.IsSignatureSeen();
        } catch (const GException&) {
        }
    }
    workflowbench::StopWorkflow();
    return sealed;
}

const int registered = pdfbench::RegisterSigning("AuditTrail", "Orvanta Preflight", kPageCount, SealOurs);

}  // namespace
