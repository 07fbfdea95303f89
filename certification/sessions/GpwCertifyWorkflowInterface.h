#pragma once

#include <cstdint>
#include <memory>

class GADoc;
class GBuffer;
class GpwCertificateTypeHandler;
class GpwClientMessage;
class GpwEditLogRecord;
enum class GpwCertificateState : int32_t;
enum class GpwSessionState : int32_t;

// What the sessions, certificates and edit logger ask of the workflow
// facade. The process holds at most one; the workflow's start sets it and
// its last stop deletes it. Called on the threads that work on documents
// after the start.
class GpwCertifyWorkflowInterface {
public:
    virtual ~GpwCertifyWorkflowInterface();

    // The registry id of the facade's own application.
    virtual int32_t GetOwnApplicationId() const = 0;
    // -1 as the id: the facade's own application.
    virtual bool AddEditLogRecord(const GADoc& doc, const GpwEditLogRecord& record,
                                  int32_t applicationId) = 0;
    virtual void TouchEditCategories(const GADoc& doc, uint32_t categories) = 0;
    virtual void SuspendEditLogging(const GADoc& doc) = 0;
    virtual void ResumeEditLogging(const GADoc& doc) = 0;
    // The standing of the certificate with that instance id in the
    // document: its session's state, whether it is touched, and its state.
    // False, with the outputs as they were, for an unknown certificate.
    virtual bool GetCertificateStatus(const GADoc& doc, const GBuffer& instanceId,
                                      GpwSessionState& sessionState, bool& touched,
                                      GpwCertificateState& state);
    // Hands the message to the client listeners registered under the key
    // (a certificate's type id), in order; nothing by default.
    virtual void NotifyClientListeners(const GBuffer& key, const GpwClientMessage& message);
    // The same for the listeners of every key.
    virtual void NotifyAllClientListeners(const GpwClientMessage& message);
    // The handler registered for the type id, or null.
    virtual GpwCertificateTypeHandler* GetCertificateTypeHandler(const GBuffer& typeId) const;
    // The document is about to be saved with its open session closed: the
    // client listeners hear it. Nothing by default.
    virtual void NotifyDocumentWillSave(const GADoc& doc);

    // Null outside the workflow's start and stop.
    static GpwCertifyWorkflowInterface* GetInstance();
    // Replaces (and deletes) the one held.
    static void SetInstance(std::unique_ptr<GpwCertifyWorkflowInterface> facade);
};
