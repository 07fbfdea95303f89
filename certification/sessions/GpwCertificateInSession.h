#pragma once

#include <memory>

#include "certification/sessions/GpwCertificate.h"

class GpwSessionCertify1;

namespace KP2 {
class Certificate;
class Root;
class Session;
}  // namespace KP2

// What the certificates of a document ask of the document's session
// manager: the document, its version-2 data and the sessions.
class GpwCertificateHost {
public:
    virtual ~GpwCertificateHost();
    virtual GADoc GetDocument() const = 0;
    // Null when the document has no version-2 data.
    virtual KP2::Root* GetContainer() const = 0;
    // The session whose version-2 part is over that session; null when none.
    virtual GpwSession* FindSession(const KP2::Session* session) const = 0;
    // The session whose version-1 part is that one; null when none.
    virtual GpwSession* FindSession(const GpwSessionCertify1* part) const = 0;
};

// A certificate of the version-2 data. Before its first change a
// certificate of a closed session is cloned into the open session, at the
// same place of the container's list; getters read it as it is.
class GpwCertificateInSession : public GpwCertificate {
public:
    // A new version-2 certificate of the type (preflight class for kind 2),
    // owned until released.
    GpwCertificateInSession(const GpwCertificateID& type, GpwCertificateHost& host);
    // Wraps one of the container's certificates without owning it.
    GpwCertificateInSession(KP2::Certificate& certificate, GpwCertificateHost& host);
    ~GpwCertificateInSession() override;

    KP2::Certificate* GetKP2Certificate() const { return certificate; }
    // The caller takes over the certificate; null when it was not owned.
    std::unique_ptr<KP2::Certificate> ReleaseKP2Certificate();

    GBuffer GetInstanceID() const override { return instanceId; }
    GADoc GetDocument() const override;
    const GpwCertificateID& GetCertificateID() const override { return type; }
    void SetTypeVersion(const GBuffer& version) override;
    void SetTypeDescription(const GString& description) override;
    void GetImplementationDescription(GString& text) const override;
    GpwSession* GetSession() const override;
    void SetState(GpwCertificateState state) override;
    GpwCertificateState GetState() const override;
    void GetStateDescription(GString& text) const override;
    void SetStateDescription(const GString& text) override;
    bool IsTouched() const override;
    bool HasData(const GName& key) const override;
    void SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) override;
    void SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) override;
    void GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const override;
    void RemoveData(const GName& key) override;
    void RemoveAllData() override;
    void SetDataDescription(const GString& text) override;
    void GetDataDescription(GString& text) const override;
    void SetFingerprint(const GBuffer& fingerprint) override;
    void GetFingerprint(GBuffer& fingerprint) const override;
    void CopyDataTo(GpwCertificate& other) const override;
    void SetZones(uint32_t categories) override;
    void GetZones(uint32_t& categories) const override;
    void GetStatementDescription(GString& text) const override;
    void SetStatementDescription(const GString& text) override;
    bool GetTime(GDateValue& time) const override;

private:
    // Clones a certificate of a closed session into the open one.
    void PrepareChange();
    void SetImplementation();
    void MarkChanged() const;

    GpwCertificateHost* host;
    KP2::Certificate* certificate;
    std::unique_ptr<KP2::Certificate> owned;
    GpwCertificateID type;
    GBuffer instanceId;
};

// A legacy and a version-2 certificate seen as one. The keys PDFProfile,
// ReportDatabase1, ReportDatabase2 and SignOffDatabase2 go to the legacy
// part, every other to the version-2 part. Owns neither.
class GpwCertificateComposite : public GpwCertificate {
public:
    GpwCertificateComposite(GpwCertificate* legacy, GpwCertificateInSession* inSession);
    void SetLegacy(GpwCertificate* value) { legacy = value; }
    void SetInSession(GpwCertificateInSession* value) { inSession = value; }
    GpwCertificate* GetLegacy() const { return legacy; }
    GpwCertificateInSession* GetInSession() const { return inSession; }

    GBuffer GetInstanceID() const override;
    GADoc GetDocument() const override;
    const GpwCertificateID& GetCertificateID() const override;
    void SetTypeVersion(const GBuffer& version) override;
    void SetTypeDescription(const GString& description) override;
    void GetImplementationDescription(GString& text) const override;
    GpwSession* GetSession() const override;
    void SetState(GpwCertificateState state) override;
    GpwCertificateState GetState() const override;
    void GetStateDescription(GString& text) const override;
    void SetStateDescription(const GString& text) override;
    bool IsTouched() const override { return false; }
    bool HasData(const GName& key) const override;
    void SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) override;
    void SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) override;
    void GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const override;
    void RemoveData(const GName& key) override;
    void RemoveAllData() override;
    void SetDataDescription(const GString& text) override;
    void GetDataDescription(GString& text) const override;
    void SetFingerprint(const GBuffer& fingerprint) override;
    void GetFingerprint(GBuffer& fingerprint) const override;
    void CopyDataTo(GpwCertificate& other) const override;
    void SetZones(uint32_t categories) override;
    void GetZones(uint32_t& categories) const override;
    void GetStatementDescription(GString& text) const override;
    void SetStatementDescription(const GString& text) override;
    bool GetTime(GDateValue& time) const override;

    // Whether the key belongs to the legacy part.
    static bool IsLegacyKey(const GName& key);

private:
    GpwCertificate& Route(const GName& key) const;

    GpwCertificate* legacy;
    GpwCertificateInSession* inSession;
};
