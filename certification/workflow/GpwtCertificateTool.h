#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "certification/sessions/GpwCertificate.h"
#include "pdf/objects/GADoc.h"

class GInStream;
enum class GpwSessionState : int32_t;

// No certificate of that id in that document: code 1201200, "Non-existing
// certificate ID". Carries the id that was asked for.
class GpwCertificateIDException : public GException {
public:
    static constexpr int32_t kCode = 1201200;

    explicit GpwCertificateIDException(const GBuffer& certificateId);

    const GBuffer& GetCertificateID() const { return certificateId; }

private:
    GBuffer certificateId;
};

// One certificate of a document's open session, as the workflow facade and
// the document tool see it. The changing operations change the certificate
// and then tell the tool's observers (NotifyObservers); those that find the
// value already in place tell nobody.
//
// Every tool is entered in one process-wide registry under (document,
// certificate id). A newer tool for the same pair takes the entry over; a
// tool removes the entry only while it is its own, so the newer one stays
// reachable. Used on the thread that owns the documents.
class GpwtCertificateTool : public GSubjectT<> {
public:
    // The certificate belongs to the open session and outlives the tool.
    explicit GpwtCertificateTool(GpwCertificate& certificate);
    ~GpwtCertificateTool() override;

    GpwCertificate* GetCertificate() const { return certificate; }
    GADoc GetDocument() const { return document; }
    const GBuffer& GetCertificateId() const { return certificateId; }

    // Version and description of the record; nothing when both are there.
    void SetType(const GpwCertificateID& type);
    void SetStatement(const GString& text);
    void SetZones(uint32_t categories);
    void SetState(GpwCertificateState state);
    void SetStateDesc(const GString& text);
    void SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type);
    void SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream);
    void RemoveData(const GName& key);
    // Description, then fingerprint; tells nobody.
    void SetDataInfo(const GString& description, const GBuffer& fingerprint);

    void GetType(GpwCertificateID& type) const;
    void GetStatement(GString& text) const;
    uint32_t GetZones() const;
    // The state of the certificate's session (1, in the workflow, when it
    // has none), whether it is touched, and its own state, which is also
    // returned.
    GpwCertificateState GetStatus(GpwSessionState& sessionState, bool& touched) const;
    void GetStateDesc(GString& text) const;
    bool HasData(const GName& key) const;
    void GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const;
    void GetDataInfo(GString& description, GBuffer& fingerprint) const;

    // The registered tool of (doc, id), or null.
    static GpwtCertificateTool* Find(const GADoc& doc, const GBuffer& certificateId);
    // Registered tools.
    static int32_t GetRegisteredCount();
    // The certification stop deletes the registry; the next tool makes it
    // again.
    static void DeleteRegistry();

private:
    GpwCertificate* certificate;
    GBuffer certificateId;
    GADoc document;
};

// The certificate tool of (doc, id): the document tool manager is asked
// for the document's tool first, which makes the certificate tools of a
// document seen for the first time. Throws GpwCertificateIDException with
// the id when the pair is unknown.
GpwtCertificateTool& GpwFindCertificateTool(const GADoc& doc, const GBuffer& certificateId);
