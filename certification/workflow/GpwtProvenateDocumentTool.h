#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GSignal.h"
#include "base/core/GSubjectT.h"
#include "certification/sessions/GpwCertificate.h"
#include "pdf/objects/GADoc.h"

class GpwCertificateInSession;
class GpwSessionManager;
class GpwtCertificateTool;
class GpwtProvenateDocumentTool;

// The preference group and keys that say which versions of certification
// data are recorded. A key is on when absent or "true".
namespace GpwtProvenatePrefs {
extern const char* const kGroup;
extern const char* const kWriteVersion1;
extern const char* const kWriteVersion2;
}  // namespace GpwtProvenatePrefs

// The session manager's mode from the preferences: bit 0 version-1 data,
// bit 1 version-2 data. Both keys off gives 0, "record nothing": no session
// manager is made, and a warning is logged.
uint32_t GpwtProvenateRecordingMode();

// What a document tool asks of its document's session manager.
class GpwtDocumentSessions {
public:
    virtual ~GpwtDocumentSessions();
    // Null for a stand-in.
    virtual GpwSessionManager* GetManager() = 0;
    // Notifies (aspect 0) when the sessions were built again.
    virtual GSubjectT<>& GetSubject() = 0;
    virtual bool HasCertificationData(bool useCache) = 0;
    virtual bool HasActiveSession() = 0;
    // The active session's certificates in order; empty without one.
    virtual void GetCertificates(std::vector<GpwCertificate*>& out) = 0;
    virtual size_t GetCertificateCount() = 0;
    // A new certificate of the type for the active session, not yet in it.
    virtual std::unique_ptr<GpwCertificateInSession> MakeCertificate(const GpwCertificateID& type) = 0;
    virtual void AddCertificate(std::unique_ptr<GpwCertificateInSession> certificate) = 0;
    virtual void RemoveCertificate(size_t index) = 0;
    // The new index.
    virtual size_t MoveCertificate(size_t index, int64_t offset) = 0;
    // True when some zone changed.
    virtual bool TouchZones(uint32_t categories) = 0;
    virtual void RestartActiveSession() = 0;
    virtual void RemoveCertification() = 0;
};

// Makes the sessions of a document for a recording mode (never 0).
using GpwtDocumentSessionsMaker =
    std::function<std::unique_ptr<GpwtDocumentSessions>(const GADoc&, uint32_t)>;

// An object told of a document tool's changes. Not owned by the tool.
class GpwtProvenateDocumentListener {
public:
    virtual ~GpwtProvenateDocumentListener();
    virtual void DocumentChanged(GpwtProvenateDocumentTool& tool, int32_t value) = 0;
    // Kind: GpwtProvenateDocumentTool::kAdded, kRemoved or kModified.
    virtual void CertificateChanged(GpwtProvenateDocumentTool& tool, int32_t kind,
                                    GpwCertificate& certificate) = 0;
};

// The workflow's object for one open document under certification: it owns
// the document's session manager, keeps one certificate tool per
// certificate of the active session, in the session's order, and turns
// changes into notices to its listeners and client messages to the
// facade's listeners. Listeners and observers may come and go during a
// notice. Used on the thread that owns the document.
//
// With "record nothing" in the preferences the tool has no session manager:
// it has no certification data, no certificates, and its operations do
// nothing.
class GpwtProvenateDocumentTool : public GObserverT<> {
public:
    // Notice kinds of CertificateChanged.
    enum : int32_t { kAdded = 2, kRemoved = 3, kModified = 4 };

    explicit GpwtProvenateDocumentTool(const GADoc& doc);
    ~GpwtProvenateDocumentTool() override;
    GpwtProvenateDocumentTool(const GpwtProvenateDocumentTool&) = delete;
    GpwtProvenateDocumentTool& operator=(const GpwtProvenateDocumentTool&) = delete;

    const GADoc& GetDocument() const { return document; }
    // Null with "record nothing".
    GpwSessionManager* GetSessionManager() const;
    GpwtDocumentSessions* GetSessions() const { return sessions.get(); }
    bool HasCertificationData(bool useCache) const;
    void GetCertificates(std::vector<GpwCertificate*>& out) const;

    // Document notice 1, the session manager restarts the active session,
    // document notice 0.
    void RestartSession();
    void RemoveCertification();
    // The new certificate's index, or -1 when the type is not registered,
    // there is no active session or the type's handler refuses it.
    int32_t AddCertificate(const GBuffer& typeId);
    // std::out_of_range for an index outside the list.
    void RemoveCertificateAt(int32_t index);
    // True when a zone changed (then with a document notice 0).
    bool TouchCategories(uint32_t categories);
    void MoveCertificate(int32_t index, int32_t newIndex);
    // -1 when not one of the tool's certificates.
    int32_t IndexOfCertificate(const GpwCertificate* certificate) const;
    int32_t GetCertificateCount() const { return tools.GetCount(); }
    // Null outside the list.
    GpwtCertificateTool* GetCertificateTool(int32_t index) const;
    GpwCertificateState GetCertificateState(int32_t index) const;
    // The registered types that have a handler.
    void ListCertificateTypes(std::vector<const GpwCertificateID*>& out) const;

    // The results of the type handler's checks; 0 without a handler.
    int32_t CheckCertificate(int32_t index);
    // 3 without asking when flag is 0 and the certificate is a success.
    int32_t RecheckCertificate(int32_t index, int32_t flag);
    int32_t RecheckAllCertificates();

    // Listeners in list order, then a document message (kind 5) to every
    // client listener.
    void NotifyDocumentChanged(int32_t value);
    // Listeners in list order, then the client message of the kind under
    // the certificate's type id.
    void NotifyCertificateChanged(int32_t kind, GpwCertificate& certificate);

    void AddListener(GpwtProvenateDocumentListener* listener);
    void RemoveListener(GpwtProvenateDocumentListener* listener);

    // Observer updates: a certificate tool changed its certificate (without
    // aspect), or the session manager built its sessions again (with one).
    void Update(Subject* subject) override;
    void Update(Subject* subject, int32_t aspect) override;

    // Tests and tools put their own sessions in; null goes back to the
    // session manager.
    static void SetSessionsMaker(GpwtDocumentSessionsMaker maker);

protected:
    virtual void CertificateChanged(GpwtCertificateTool& tool);
    virtual void SessionsChanged();

private:
    void BuildTools();
    void DeleteTools();
    void EnsureIndex(int32_t index) const;

    GArray<GpwtProvenateDocumentListener*> listeners;
    GADoc document;
    std::unique_ptr<GpwtDocumentSessions> sessions;
    GArray<std::unique_ptr<GpwtCertificateTool>> tools;
};

// The process-wide keeper of the document tools: it makes a document's tool
// on first use and deletes it when the document starts to close (707).
// Until the document has closed (708) no tool is made for it again, and
// GetTool answers null. Documents on several threads may ask at once: the
// tables are locked, and a tool is made and deleted outside the lock, on its
// document's thread.
class GpwtProvenateDocumentToolManager : public GReceiver<GADoc> {
public:
    GpwtProvenateDocumentToolManager();
    ~GpwtProvenateDocumentToolManager() override;
    GpwtProvenateDocumentToolManager(const GpwtProvenateDocumentToolManager&) = delete;
    GpwtProvenateDocumentToolManager& operator=(const GpwtProvenateDocumentToolManager&) = delete;

    // Made on first use.
    static GpwtProvenateDocumentToolManager& Instance();
    static bool HasInstance();
    // The certification stop deletes the manager with its tools.
    static void DeleteInstance();

    // The document's tool, made when there is none; null while the document
    // is closing.
    GpwtProvenateDocumentTool* GetTool(const GADoc& doc);
    // The tool when there is one; makes none.
    GpwtProvenateDocumentTool* FindTool(const GADoc& doc) const;
    bool IsClosing(const GADoc& doc) const;
    int32_t GetToolCount() const;

    void Receive(int32_t id, const GADoc& doc) override;

private:
    mutable std::mutex lock;
    struct Entry {
        GADoc doc;
        std::unique_ptr<GpwtProvenateDocumentTool> tool;
    };

    // Keyed by the document's implementation object.
    GHashMap<const void*, Entry> documentTools;
    GHashMap<const void*, GADoc> closing;
    GHashMap<const void*, GADoc> making;
};
