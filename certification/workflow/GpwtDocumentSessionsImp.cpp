/*
 * Implements the document sessions interface on top of one GpwSessionManager, which each object
 * creates and owns. Certificate calls fetch the manager's active session anew every time. Without
 * one, queries answer empty, 0 or false, while adding, removing and moving throw std::logic_error.
 * The manager and subject handed out must not be used after the object is gone.
 */
#include "certification/workflow/GpwtDocumentSessionsImp.h"

#include <stdexcept>

#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwSessionManager.h"

namespace {

// The document's own session manager; certificate operations go to its
// active session.
class ManagerSessions : public GpwtDocumentSessions {
public:
    ManagerSessions(const GADoc& doc, uint32_t mode)
        : manager(std::make_unique<GpwSessionManager>(doc, mode)) {}

    GpwSessionManager* GetManager() override { return manager.get(); }
    // The manager itself is the subject, so observers attach directly to it.
    GSubjectT<>& GetSubject() override { return *manager; }
    bool HasCertificationData(bool useCache) override { return manager->HasCertificationData(useCache); }
    bool HasActiveSession() override { return manager->GetActiveSession() != nullptr; }
    void GetCertificates(std::vector<GpwCertificate*>& out) override {
        out.clear();
        if (GpwActiveSession* active = manager->GetActiveSession())
            active->GetCertificateList().GetCertificates(out);
    }
    size_t GetCertificateCount() override {
        GpwActiveSession* active = manager->GetActiveSession();
        return active ? active->GetCertificateList().GetCertificateCount() : 0;
    }
    std::unique_ptr<GpwCertificateInSession> MakeCertificate(const GpwCertificateID& type) override {
        // The certificate is bound to this manager but belongs to the caller until AddCertificate
        // takes it. Making one needs no active session; adding it does.
        return std::make_unique<GpwCertificateInSession>(type, *manager);
    }
    void AddCertificate(std::unique_ptr<GpwCertificateInSession> certificate) override {
        Active().GetCertificateList().AddCertificate(std::move(certificate));
    }
    void RemoveCertificate(size_t index) override { Active().GetCertificateList().RemoveCertificate(index); }
    size_t MoveCertificate(size_t index, int64_t offset) override {
        return Active().GetCertificateList().MoveCertificate(index, offset);
    }
    bool TouchZones(uint32_t categories) override {
        GpwActiveSession* active = manager->GetActiveSession();
        return active && active->GetCertificateList().TouchZones(categories);
    }
    void RestartActiveSession() override { manager->RestartActiveSession(); }
    void RemoveCertification() override { manager->RemoveCertification(); }

private:
    // For the changing operations, which have no sensible answer without a session. The reference
    // is meant for the one call, as restarting or removing can change the active session.
    GpwActiveSession& Active() {
        GpwActiveSession* active = manager->GetActiveSession();
        if (!active) throw std::logic_error("no active session");
        return *active;
    }

    std::unique_ptr<GpwSessionManager> manager;
};

}  // namespace

std::unique_ptr<GpwtDocumentSessions> GpwtMakeManagerSessions(const GADoc& doc, uint32_t mode) {
    return std::make_unique<ManagerSessions>(doc, mode);
}
