#pragma once

// Stand-ins for the document tool's tests: the sessions of a document as a
// certificate list over an open version-2 session, a facade that keeps the
// client messages it is handed, and a certificate type handler that can
// refuse.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../kp2/KP2TestSupport.h"
#include "../sessions/CertificateHostSupport.h"
#include "base/core/GSubjectT.h"
#include "certification/kp2/KP2Root.h"
#include "certification/sessions/GpwActiveSessionCertificates.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwClientMessage.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"

namespace tooltest {

// The version-1 side without a legacy certificate.
class NoLegacySide : public GpwLegacyCertificateSide {
public:
    GpwCertificate* GetLegacyPreflightCertificate(bool) override { return nullptr; }
    void RemoveLegacyPreflightCertificate() override {}
    void SetDocState(GpwDocState) override {}
    void DropUnreportedEditRecords() override {}
};

// The open session's certificates of a document, as the session manager
// would give them; counts what the tool asks.
class ListSessions : public GpwtDocumentSessions {
public:
    ListSessions(const GADoc& doc, uint32_t mode)
        : mode(mode),
          root(std::make_unique<KP2::Root>(std::make_unique<kp2test::MemoryStore>())),
          host(doc, root.get()) {
        root->StartSession(false);
        part2 = std::make_unique<GpwActiveSessionCertify2>(host);
        list = std::make_unique<GpwActiveSessionCertificates>(host, *part2, side);
    }
    ~ListSessions() override {
        list.reset();
        part2.reset();
    }

    GpwSessionManager* GetManager() override { return nullptr; }
    GSubjectT<>& GetSubject() override { return subject; }
    bool HasCertificationData(bool) override { return hasData; }
    bool HasActiveSession() override { return active; }
    void GetCertificates(std::vector<GpwCertificate*>& out) override { list->GetCertificates(out); }
    size_t GetCertificateCount() override { return list->GetCertificateCount(); }
    std::unique_ptr<GpwCertificateInSession> MakeCertificate(const GpwCertificateID& type) override {
        return std::make_unique<GpwCertificateInSession>(type, host);
    }
    void AddCertificate(std::unique_ptr<GpwCertificateInSession> certificate) override {
        list->AddCertificate(std::move(certificate));
    }
    void RemoveCertificate(size_t index) override { list->RemoveCertificate(index); }
    size_t MoveCertificate(size_t index, int64_t offset) override {
        return list->MoveCertificate(index, offset);
    }
    bool TouchZones(uint32_t categories) override { return list->TouchZones(categories); }
    void RestartActiveSession() override {
        ++restarts;
        subject.Notify(0);
    }
    void RemoveCertification() override {
        ++removals;
        hasData = false;
        subject.Notify(0);
    }

    // A certificate put into the session behind the tool's back, as a
    // reload would find it.
    GpwCertificate& Put(const GpwCertificateID& type) {
        list->AddCertificate(MakeCertificate(type));
        std::vector<GpwCertificate*> all;
        list->GetCertificates(all);
        return *all.back();
    }

    uint32_t mode;
    bool hasData = true;
    bool active = true;
    int restarts = 0;
    int removals = 0;
    std::unique_ptr<KP2::Root> root;
    sessionstest::Host host;
    NoLegacySide side;
    std::unique_ptr<GpwActiveSessionCertify2> part2;
    std::unique_ptr<GpwActiveSessionCertificates> list;
    GSubjectT<> subject;
};

// One message as a listener saw it: its kind, key (empty for a broadcast)
// and certificate id.
struct Heard {
    int32_t kind;
    std::string key;
    std::string id;
    const void* doc;
};

inline std::string Str(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The facade as the tools see it: keeps each client message handed to it,
// from any thread.
class RecordingFacade : public GpwCertifyWorkflowInterface {
public:
    explicit RecordingFacade(std::vector<Heard>& heard) : heard(heard) {}
    int32_t GetOwnApplicationId() const override { return 1; }
    bool AddEditLogRecord(const GADoc&, const GpwEditLogRecord&, int32_t) override { return true; }
    void TouchEditCategories(const GADoc&, uint32_t) override {}
    void SuspendEditLogging(const GADoc&) override {}
    void ResumeEditLogging(const GADoc&) override {}
    void NotifyClientListeners(const GBuffer& key, const GpwClientMessage& message) override {
        Keep(Str(key), message);
    }
    void NotifyAllClientListeners(const GpwClientMessage& message) override { Keep("", message); }

private:
    void Keep(const std::string& key, const GpwClientMessage& message) {
        Heard h{message.GetKind(), key, "", nullptr};
        if (auto* one = dynamic_cast<const GpwClientMessageAboutSingleCertificate*>(&message)) {
            h.id = Str(one->GetCertificateID());
            h.doc = one->GetDocument().GetImp();
        } else if (auto* all = dynamic_cast<const GpwClientMessageCertDoc*>(&message)) {
            h.doc = all->GetDocument().GetImp();
        }
        std::lock_guard<std::mutex> held(lock);
        heard.push_back(h);
    }
    std::mutex lock;
    std::vector<Heard>& heard;
};

// Serves one type; accepts while accept is set, and answers its checks with
// the numbers given, counting the calls.
class Handler : public GpwCertificateTypeHandler {
public:
    Handler(const char* typeId, bool* accept, int32_t check, int32_t recheck, int* checks)
        : typeId(typeId), accept(accept), check(check), recheck(recheck), checks(checks) {}
    void GetCertificateID(GpwCertificateID& record) const override {
        record = GpwCertificateID(GBuffer(typeId), GBuffer("1.0"), GString("a type"),
                                  GpwCertificateKind::kGeneric);
    }
    bool AcceptCertificate(const GADoc&, const GBuffer&) override { return *accept; }
    int32_t CheckCertificate(const GADoc&, const GBuffer&) override {
        ++*checks;
        return check;
    }
    int32_t RecheckCertificate(const GADoc&, const GBuffer&) override {
        ++*checks;
        return recheck;
    }

private:
    const char* typeId;
    bool* accept;
    int32_t check;
    int32_t recheck;
    int* checks;
};

}  // namespace tooltest
