// Closing the open session of a generated 1,000-page file: its version-1
// part with 10,000 edit-log records written as the session stream, and its
// version-2 part with 1,000 certificates (statement, state, zones, a data
// entry and a fingerprint each) closed and written into the document's
// XMP, the document then saved incrementally; each run a child process of
// its own:
// - Ours: the file opened, both parts filled, the certificates closed, the
//   session stream written into the Sessions array, the container written
//   into the XMP and its session ended, the file saved as an update.
// - qpdf: qpdf in.pdf out.pdf (a plain rewrite of the same file).
// Ratios: bench/ratios.py --base Ours (real time).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "PdfBenchSupport.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwActiveSessionCertificates.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAFilter.h"

namespace {

constexpr int kPageCount = 1000;
constexpr int kRecords = 10000;
constexpr int kCertificates = 1000;

// The document and its container, as the session manager gives them.
class Host : public GpwCertificateHost {
public:
    Host(const GADoc& doc, KP2::Root& root) : doc(doc), root(root) {}
    GADoc GetDocument() const override { return doc; }
    KP2::Root* GetContainer() const override { return &root; }
    GpwSession* FindSession(const KP2::Session*) const override { return nullptr; }
    GpwSession* FindSession(const GpwSessionCertify1*) const override { return nullptr; }

private:
    GADoc doc;
    KP2::Root& root;
};

// No legacy preflight certificate on the version-1 side.
class NoLegacy : public GpwLegacyCertificateSide {
public:
    GpwCertificate* GetLegacyPreflightCertificate(bool) override { return nullptr; }
    void RemoveLegacyPreflightCertificate() override {}
    void SetDocState(GpwDocState) override {}
    void DropUnreportedEditRecords() override {}
};

GpwCertificateID BenchType() {
    return GpwCertificateID(GBuffer("com.orvanta.bench.check"), GBuffer("1.2"), GString("Bench check"),
                            GpwCertificateKind::kGeneric);
}

// The checking application and its type, whose certificates it implements.
class Handler : public GpwCertificateTypeHandler {
public:
    void GetCertificateID(GpwCertificateID& record) const override { record = BenchType(); }
};

void RegisterType() {
    GpwApplicationInfo checker{GString("Bench Checker"), GString("Checker"),
                               GString("com.orvanta.bench.checker"), GString("2.1"), GString("")};
    std::unique_ptr<GpwCertificateTypeHandler> holder = std::make_unique<Handler>();
    GpwCertificateTypeRegistry::Register(holder, GpwApplicationRegistry::Register(checker));
}

void AddCertificates(GpwCertificateHost& host, GpwActiveSessionCertificates& list) {
    const GpwCertificateID type = BenchType();
    for (int i = 0; i < kCertificates; ++i) {
        auto certificate = std::make_unique<GpwCertificateInSession>(type, host);
        const std::string n = std::to_string(i);
        certificate->SetStatementDescription(GString(("page range checked " + n).c_str()));
        certificate->SetState(i % 3 == 0 ? GpwCertificateState::kWarnings : GpwCertificateState::kSuccess);
        certificate->SetZones(i % 2 == 0 ? 0x00000C00u : 0x00000004u);
        certificate->SetData(GName("Result"), GBuffer(("result of check " + n).c_str()),
                             GpwCertificateDataType::kText);
        certificate->SetFingerprint(GBuffer(("fp" + n).c_str()));
        list.AddCertificate(std::move(certificate));
    }
}

bool CloseSession(const std::string& in, const std::string& out) {
    if (!GOLib::Initialize()) return false;
    KP2::Toolkit::Initialize();
    RegisterType();
    bool saved = false;
    try {
        GADoc doc(GPathName(in.c_str()), GBuffer(""), true);
        {
            KP2::Root root(std::make_unique<GpwPrivateDataReaderWriter>(doc));
            Host host(doc, root);
            root.StartSession(false)->SetStartByte(1);
            GpwActiveSessionCertify2 part2(host);
            NoLegacy side;
            GpwActiveSessionCertificates certificates(host, part2, side);
            GpwActiveSessionCertify1 part(nullptr, nullptr, doc, GPathName(pdfbench::Folder().c_str()));
            part.SetComment(GString("bench session"));
            part2.SetComment("bench session");
            for (int i = 0; i < kRecords; ++i) {
                GpwEditLogRecord record({{GString("enUS"), GString("Changed page content")}});
                record.AddRegion({i % kPageCount, {{0, 0, 100, 100}}});
                part.GetEditLog().AddRecord(-1, record);
            }
            AddCertificates(host, certificates);

            certificates.CloseCertificatesVersion1();
            GAStream stream = part.WriteSessionStream(GArray<GAFilter>());
            GAArray sessions(doc, kGAIndirect);
            sessions.Append(stream);
            doc.GetRoot().Put(GName("Sessions"), sessions);
            GOXMPMetadata xmp;
            root.WriteXMP(xmp.GetMeta());
            xmp.WriteToDocument(doc);
            root.EndSession();
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, GPathName(out.c_str()), 0, 0));
            saved = root.GetCertificates().size() == static_cast<size_t>(kCertificates);
        }
        doc.Close();
    } catch (const GException&) {
    } catch (const std::exception&) {
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GpwCertificateTypeRegistry::Clear();
    GpwApplicationRegistry::Clear();
    KP2::Toolkit::Terminate();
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
