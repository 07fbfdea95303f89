#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GSignal.h"
#include "certification/sessions/GpwActiveSessionCertificates.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionStamp.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAStream.h"

class GAFilter;
class GPathName;
class GpwActiveSessionCertify1;
class GpwActiveSessionCertify2;
class GpwCertificate;
struct GpwContactInfo;
class GpwEditLogRecord;
class GpwEditLogger;
class GpwSessionManager;
template <class T>
class GArray;

// The session being recorded: its version-1 and version-2 parts, its edit
// logger and its certificate list. Made by the session manager after each
// load or save, and deleted by it at the next.
class GpwActiveSession : public GpwSessionComposite, private GpwLegacyCertificateSide {
public:
    // The version-1 part continues previous (null for the first); both
    // parts start now. The session file goes to folder (the base library's
    // temporary folder when empty).
    GpwActiveSession(GpwSessionManager& manager, GpwSessionCertify1* previous, const GPathName& folder);
    ~GpwActiveSession() override;

    GpwSessionState GetState() const override { return GpwSessionState::kInWorkflow; }
    bool HasZorvikRecord() const override;
    bool GetZorvikFileID(int32_t index, GBuffer& fileId) const override;
    bool IsKindOf(const GName& typeName) const override;

    GADoc GetDocument() const;
    GpwSessionManager& GetManager() const { return manager; }
    GpwActiveSessionCertify1& GetCertify1() const { return *certify1; }
    GpwActiveSessionCertify2& GetCertify2() const { return *certify2; }
    GpwEditLogger& GetEditLogger() const { return *logger; }
    // The edit logger starts and stops listening to the document.
    void StartLogging();
    void StopLogging();
    // A record of the facade's own application.
    void AddEditRecord(const GpwEditLogRecord& record);

    // Both parts; the document counts as changed.
    void SetStartTime(const GDateValue& time);
    void SetEndTime(const GDateValue& time);
    // Both parts.
    void SetComment(const GString& text);
    const GpwContactInfo* GetJobInfo() const;
    void SetJobInfo(const GpwContactInfo& info, bool log);

    // The version-1 session stream of the save, a new stream of the
    // document.
    GAStream WriteVersion1Data(const GArray<GAFilter>& filters);
    void ReadRemovedSignatures(const GAObject& sessionStream);
    GpwSessionStamp::Result PatchStamp(const GAStream& sessionStream, const GADict* signatureField);
    // With the signature's ByteRange where the save wrote it.
    GpwSessionStamp::Result PatchStamp(const GAStream& sessionStream, int64_t rangeStart, int64_t rangeEnd);
    GADict GetZorvikDict() const;

    // The certificate list.
    GpwActiveSessionCertificates& GetCertificateList() { return *certificates; }
    const GpwActiveSessionCertificates& GetCertificateList() const { return *certificates; }

private:
    GpwLegacyCertificateSide& LegacySide() { return *this; }
    // GpwLegacyCertificateSide
    GpwCertificate* GetLegacyPreflightCertificate(bool create) override;
    void RemoveLegacyPreflightCertificate() override;
    void SetDocState(GpwDocState state) override;
    void DropUnreportedEditRecords() override;

    // Hears the signatures removed from the document while the session is
    // open (748, 749) for the version-1 part.
    class RemovedSignatureListener : public GReceiver<GADocDigSignatureMessage> {
    public:
        explicit RemovedSignatureListener(GpwActiveSessionCertify1& part);
        ~RemovedSignatureListener() override;
        void Receive(int32_t id, const GADocDigSignatureMessage& message) override;

    private:
        GpwActiveSessionCertify1& part;
    };

    GpwSessionManager& manager;
    std::unique_ptr<GpwActiveSessionCertify1> certify1;
    std::unique_ptr<GpwActiveSessionCertify2> certify2;
    std::unique_ptr<GpwEditLogger> logger;
    std::unique_ptr<GpwActiveSessionCertificates> certificates;
    std::unique_ptr<RemovedSignatureListener> removedListener;
};
