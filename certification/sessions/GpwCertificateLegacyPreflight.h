#pragma once

#include <memory>

#include "certification/sessions/GpwCertificate.h"
#include "certification/sessions/GpwSession.h"

class GpwCertificateHost;

// What the legacy certificate changes in the open version-1 session.
class GpwLegacyPreflightStore {
public:
    virtual ~GpwLegacyPreflightStore();
    virtual GADoc GetDocument() const = 0;
    // Marks the document changed only when the number differs.
    virtual void SetDocState(GpwDocState state) = 0;
    // Stores the stream under ProfileDB (kProfileDB), ReportDatabase
    // (kReportDatabase) or, with kNoDatabase, SignOffDatabase; a null
    // stream removes it.
    virtual void SetDatabase(GpwSessionCertify1::DatabaseKind kind, std::unique_ptr<GInStream> stream) = 0;
    // The stream holds a profile file; null removes the profile.
    virtual void SetProfile(std::unique_ptr<GInStream> stream) = 0;
    // The bytes of the profile in force as a profile file; false when none.
    virtual bool GetProfileFile(GBuffer& bytes) const = 0;
};

// The preflight result of the version-1 session data seen as a
// certificate. The version-1 format knows no warnings: SetState with
// warnings stores DocState 3 and reads back as success ("Preflighted
// successfully"); the version-2 certificate keeps the warnings.
class GpwCertificateLegacyPreflight : public GpwCertificate {
public:
    static inline const char* const kProfileKey = "PDFProfile";
    static inline const char* const kReportDatabase1Key = "ReportDatabase1";
    static inline const char* const kReportDatabase2Key = "ReportDatabase2";
    static inline const char* const kSignOffDatabase2Key = "SignOffDatabase2";

    // host may be null: then no session is found.
    GpwCertificateLegacyPreflight(GpwSessionCertify1& session, GpwLegacyPreflightStore& store,
                                  const GpwCertificateHost* host);

    // The record of the legacy preflight type, its description in the
    // strings loaded at the call.
    static GpwCertificateID GetLegacyType();

    GBuffer GetInstanceID() const override { return GBuffer(); }
    GADoc GetDocument() const override { return store->GetDocument(); }
    const GpwCertificateID& GetCertificateID() const override { return type; }
    void SetTypeVersion(const GBuffer&) override {}
    void SetTypeDescription(const GString&) override {}
    void GetImplementationDescription(GString& text) const override;
    GpwSession* GetSession() const override;
    void SetState(GpwCertificateState state) override;
    GpwCertificateState GetState() const override;
    void GetStateDescription(GString& text) const override;
    void SetStateDescription(const GString&) override {}
    bool IsTouched() const override { return false; }
    bool HasData(const GName& key) const override;
    void SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) override;
    void SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) override;
    void GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const override;
    void RemoveData(const GName& key) override;
    void RemoveAllData() override;
    void SetDataDescription(const GString&) override {}
    void GetDataDescription(GString& text) const override { text = profileName; }
    void SetFingerprint(const GBuffer&) override {}
    void GetFingerprint(GBuffer&) const override {}
    void CopyDataTo(GpwCertificate& other) const override;
    void SetZones(uint32_t) override {}
    void GetZones(uint32_t&) const override {}
    void GetStatementDescription(GString& text) const override { text = statement; }
    void SetStatementDescription(const GString&) override {}
    bool GetTime(GDateValue& time) const override;

private:
    GpwSessionCertify1* session;
    GpwLegacyPreflightStore* store;
    const GpwCertificateHost* host;
    GpwCertificateID type;
    GString profileName;
    GString statement;
};
