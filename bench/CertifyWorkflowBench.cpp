// 1,000 small generated documents (one page, one unsigned signature
// field), each opened, certified and saved as a new file, with one RSA-2048
// PKCS#12 credential made by openssl beforehand; each contender runs the
// whole set in a child process of its own:
// - Ours: the library's certification start, then for each document the
//   file opened, certification started, one certificate added and its
//   statement set through the workflow facade, and the facade's save
//   (mode 3: incremental, to a new file), which writes the session records
//   and seals the audit trail.
// - mutool: mutool sign -s key.p12 -P secret -o out.pdf in.pdf 3, once per
//   document (the signature only: mutool has no certificate records).
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms for the
// children's processor time).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PdfBenchSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

constexpr int kDocuments = 1000;

std::string Input(int i) { return pdfbench::InFolder("doc-" + std::to_string(i) + ".pdf"); }
std::string Output(int i) { return pdfbench::InFolder("out-" + std::to_string(i) + ".pdf"); }

const std::string& Key() {
    static const std::string key = pdfbench::SigningCredential();
    return key;
}

// The documents, made once: copies of one generated file.
const std::string& Documents() {
    static const std::string first = [] {
        const std::string source = pdfbench::SignableFile("source.pdf", 1, "Orvanta Preflight");
        if (source.empty()) return std::string();
        std::error_code failed;
        for (int i = 0; i < kDocuments && !failed; ++i)
            std::filesystem::copy_file(source, Input(i), std::filesystem::copy_options::overwrite_existing,
                                       failed);
        return failed ? std::string() : Input(0);
    }();
    return first;
}

class StatementType : public GpwCertificateTypeHandler {
public:
    void GetCertificateID(GpwCertificateID& record) const override {
        record = GpwCertificateID(GBuffer("org.vandrel.bench.statement"), GBuffer("1.0"),
                                  GString("Statement"), GpwCertificateKind::kGeneric);
    }
};

bool CertifyAll() {
    if (!GOLib::Initialize()) return false;
    workflowtest::RegisterProductTexts();
    GpwtCore::Initialize();
    GpwtCertifyWorkflowCoreImp* facade = GpwtCertifyWorkflowCoreImp::Instance();
    if (!facade) return false;
    GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    const GPathName keyFile(Key().c_str());
    layer->SetSigningKeyFolder(keyFile.GetParent());
    layer->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, keyFile.GetName());
    layer->SetSigningKeyPassword(GBuffer("secret"));
    const int32_t type = facade->RegisterCertificateType(std::make_unique<StatementType>(), -1);
    bool ok = type >= 0;
    for (int i = 0; ok && i < kDocuments; ++i) {
        try {
            GODocument document{GPathName(Input(i).c_str())};
            const GADoc doc = document.GetGADoc();
            GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
            if (!tool || !tool->GetSessionManager()) return false;
            tool->GetSessionManager()->StartCertification();
            GBuffer id;
            ok = facade->AddCertificate(doc, type, id);
            if (ok) {
                facade->SetCertificateStatement(doc, id, GString("Checked"));
                facade->SaveDocument(doc, GString("Certified"), 0, GPathName(Output(i).c_str()));
            }
        } catch (const GException&) {
            ok = false;
        }
        GADocNativeFactory::GetInstance()->Sweep();
    }
    GpwtCore::Terminate();
    GOLib::Terminate();
    return ok;
}

pdfbench::Usage Ours(const std::string&, int) { return pdfbench::RunChild(CertifyAll); }

pdfbench::Usage Mutool(const std::string&, int) {
    return pdfbench::RunChild([] {
        for (int i = 0; i < kDocuments; ++i) {
            if (pdfbench::RunTool(
                    {"mutool", "sign", "-s", Key(), "-P", "secret", "-o", Output(i), Input(i), "3"})
                    .peakKb < 0)
                return false;
        }
        return true;
    });
}

const std::string& Prepared() {
    static const std::string none;
    return Key().empty() ? none : Documents();
}

const int registered =
    pdfbench::RegisterOnFile("CertifyWorkflow", {{"Ours", Ours}, {"mutool", Mutool}}, Prepared, kDocuments);

}  // namespace
