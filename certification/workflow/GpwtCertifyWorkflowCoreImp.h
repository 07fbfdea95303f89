#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "certification/sessions/GpwCertificate.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwSession.h"
#include "certification/workflow/GpwClientMessage.h"

class GAObject;
class GInStream;
class GPathName;
class GString;
class GpwActiveSession;
class GpwSessionManager;
class GpwtCertificateTool;
class GpwtProvenateDocumentTool;
struct GpwApplicationInfo;

// The one object through which hosts and the certification code reach the
// workflow: the applications taking part, the certificate types, the client
// listeners and every per-document operation. A per-document operation
// finds or makes the document's tool and forwards to it, its session
// manager or one of its certificate tools; for a document that is closing
// (no tool is made for it) it answers false, 0 or nothing. The certificate
// operations throw GpwCertificateIDException (1201200) for an unknown
// (document, certificate id) pair; nothing else throws on its own, PDF
// layer errors of a save pass to the caller. No lock: used on the thread
// that owns the documents.
class GpwtCertifyWorkflowCoreImp : public GpwCertifyWorkflowInterface {
public:
    GpwtCertifyWorkflowCoreImp();
    // Unregisters the own application and empties the certificate-type and
    // application registries.
    ~GpwtCertifyWorkflowCoreImp() override;
    GpwtCertifyWorkflowCoreImp(const GpwtCertifyWorkflowCoreImp&) = delete;
    GpwtCertifyWorkflowCoreImp& operator=(const GpwtCertifyWorkflowCoreImp&) = delete;

    // The installed facade, or null.
    static GpwtCertifyWorkflowCoreImp* Instance();
    static bool Exists() { return Instance() != nullptr; }

    // Application ids: -1 stands for the facade's own application.
    int32_t RegisterApplication(const GpwApplicationInfo& identity);
    bool UnregisterApplication(int32_t applicationId);
    int32_t GetOwnApplicationId() const override { return ownApplicationId; }
    void SetOwnApplicationId(int32_t id) { ownApplicationId = id; }

    // The registry takes the handler; -1 when the type is not registered.
    int32_t RegisterCertificateType(std::unique_ptr<GpwCertificateTypeHandler> handler,
                                    int32_t applicationId);
    bool UnregisterCertificateType(int32_t index);
    int32_t FindCertificateType(const GBuffer& typeId) const;
    GpwCertificateTypeHandler* GetCertificateTypeHandler(const GBuffer& typeId) const override;

    void AddClientListener(GpwClientListener* listener, const GBuffer& key);
    // The first occurrence goes; a list left empty goes with its key unless
    // it is being walked (it goes when the walk ends).
    void RemoveClientListener(GpwClientListener* listener, const GBuffer& key);
    void NotifyClientListeners(const GBuffer& key, const GpwClientMessage& message) override;
    void NotifyAllClientListeners(const GpwClientMessage& message) override;
    // The listeners under the key (0 for an unknown key).
    int32_t GetClientListenerCount(const GBuffer& key) const;

    // Sessions and saving.
    void RestartSession(const GADoc& doc);
    bool HasCertificationData(const GADoc& doc);
    bool HasCertificationDataCached(const GADoc& doc);
    void RemoveCertification(const GADoc& doc);
    // Flags, two low bits: 0 saves in mode 3 (merge identical objects,
    // incremental), 1 in mode 1, 2 in mode 2, 3 in mode 0 (full). An empty
    // target saves to the document's own file. Edit logging stays
    // suspended: the save ends the session.
    void SaveDocument(const GADoc& doc, const GString& comment, int32_t flags, const GPathName& target);
    // The save mode of SaveDocument's flags.
    static int32_t SaveModeOf(int32_t flags);
    int32_t GetSessionCount(const GADoc& doc);
    // The index must be below the session count.
    GpwSessionState GetSessionState(const GADoc& doc, int32_t index);
    bool TakeOverCertification(const GADoc& source, const GADoc& target, bool dropLast);
    // Records an edit made outside the workflow as a session with the name.
    bool RecordExternalSession(const GADoc& doc, const GString& name);
    void SetPrivateDataFilter(const GADoc& doc, const GAObject& filter);

    // Certificates of the active session.
    // False when the type index is not registered, the document has no tool
    // or no certification data, or the type's handler refuses.
    bool AddCertificate(const GADoc& doc, int32_t typeIndex, GBuffer& certificateId);
    void GetCertificateIds(const GADoc& doc, std::vector<GBuffer>& ids);
    void RemoveCertificate(const GADoc& doc, const GBuffer& certificateId);
    bool GetProofOfPreflightCertificateId(const GADoc& doc, GBuffer& certificateId);

    // The certificate operations. Setters whose value equals the current one
    // change nothing and send no message; the others send one
    // modified-certificate message (GetCertificateStatus, the data-info
    // setter and the getters send none).
    void SetCertificateType(const GADoc& doc, const GBuffer& id, const GpwCertificateID& type);
    void GetCertificateType(const GADoc& doc, const GBuffer& id, GpwCertificateID& type);
    void SetCertificateStatement(const GADoc& doc, const GBuffer& id, const GString& text);
    void GetCertificateStatement(const GADoc& doc, const GBuffer& id, GString& text);
    void SetCertificateZones(const GADoc& doc, const GBuffer& id, uint32_t categories);
    void GetCertificateZones(const GADoc& doc, const GBuffer& id, uint32_t& categories);
    void SetCertificateState(const GADoc& doc, const GBuffer& id, GpwCertificateState state);
    // The session state is kInWorkflow when the certificate has no session.
    // Unlike the other certificate operations this one, which the
    // certificates themselves ask, answers false for an unknown id.
    bool GetCertificateStatus(const GADoc& doc, const GBuffer& id, GpwSessionState& sessionState,
                              bool& touched, GpwCertificateState& state) override;
    void SetCertificateStateDesc(const GADoc& doc, const GBuffer& id, const GString& text);
    void GetCertificateStateDesc(const GADoc& doc, const GBuffer& id, GString& text);
    void SetCertificateData(const GADoc& doc, const GBuffer& id, const GString& key, const GBuffer& value,
                            GpwCertificateDataType type);
    void SetCertificateDataFromStream(const GADoc& doc, const GBuffer& id, const GString& key,
                                      std::unique_ptr<GInStream> stream);
    bool HasCertificateData(const GADoc& doc, const GBuffer& id, const GString& key);
    void GetCertificateData(const GADoc& doc, const GBuffer& id, const GString& key, GBuffer& value,
                            GpwCertificateDataType& type);
    void RemoveCertificateData(const GADoc& doc, const GBuffer& id, const GString& key);
    void SetCertificateDataInfo(const GADoc& doc, const GBuffer& id, const GString& description,
                                const GBuffer& fingerprint);
    void GetCertificateDataInfo(const GADoc& doc, const GBuffer& id, GString& description,
                                GBuffer& fingerprint);

    // Edit logging of the active session; nothing without one.
    void SuspendEditLogging(const GADoc& doc) override;
    void ResumeEditLogging(const GADoc& doc) override;
    bool AddEditLogRecord(const GADoc& doc, const GpwEditLogRecord& record, int32_t applicationId) override;
    // The edit logger's result goes to result; false without an active
    // session.
    bool AddEditLogRecord(const GADoc& doc, const GpwEditLogRecord& record, int32_t& result,
                          int32_t applicationId);
    // 1 when the record with the sequence number was removed, else 0.
    int32_t RemoveEditLogRecord(const GADoc& doc, int32_t sequenceNumber, int32_t applicationId);
    void TouchEditCategories(const GADoc& doc, uint32_t categories) override;
    // The will-save message (kind 3) to the listeners of every key.
    void NotifyDocumentWillSave(const GADoc& doc) override;

    // Enabling lowers the disable count, disabling raises it; the new count.
    int32_t SetWorkflowEnabled(bool enabled);
    bool IsWorkflowEnabled() const { return disableCount == 0; }

private:
    struct ListenerList;

    ListenerList* FindList(const GBuffer& key) const;
    void Walk(ListenerList& list, const GpwClientMessage& message);
    void DropEmptyLists();
    int32_t ApplicationIdOf(int32_t applicationId) const;
    // The document's tool, made on first use; null while it closes.
    static GpwtProvenateDocumentTool* ToolOf(const GADoc& doc);
    // The certificate tool of the pair; GpwCertificateIDException when none.
    static GpwSessionManager* ManagerOf(const GADoc& doc);
    static GpwActiveSession* ActiveSessionOf(const GADoc& doc);
    // The active session of a document that already has its tool; never
    // makes one.
    static GpwActiveSession* DrivenSessionOf(const GADoc& doc);
    static GpwtCertificateTool& CertificateToolOf(const GADoc& doc, const GBuffer& id);

    int32_t ownApplicationId = -1;
    std::vector<std::unique_ptr<ListenerList>> listeners;
    int32_t walks = 0;
    int32_t disableCount = 0;
};

// The counted start and stop of the whole certification layer; only the
// first start and the last stop work. The start makes and installs the
// facade (with the product's identity as its own application) and the
// shared-editing facade, starts the core layer (which starts the action-list
// layer) and registers the edit-log report texts. The stop deletes the
// document tools and the certificate-tool registry and stops the core layer;
// the facades go with the last shared-editing stop. Both on one thread.
void GpwCertificationStart();
void GpwCertificationStop();
int32_t GpwCertificationStartCount();
