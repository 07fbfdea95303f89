#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwSession.h"

class GpwActiveSessionCertify2;

// What the certificate list of the open session asks of its version-1
// side.
class GpwLegacyCertificateSide {
public:
    virtual ~GpwLegacyCertificateSide();
    // The legacy preflight certificate; with create not set null unless a
    // profile is in force or the certificate exists.
    virtual GpwCertificate* GetLegacyPreflightCertificate(bool create) = 0;
    // The legacy certificate goes; the document state becomes kDefault.
    virtual void RemoveLegacyPreflightCertificate() = 0;
    virtual void SetDocState(GpwDocState state) = 0;
    // Empties the edit logger's records since its last report, unless the
    // logger is reporting at that moment.
    virtual void DropUnreportedEditRecords() = 0;
};

// The certificates of the open session as one ordered list: each
// container certificate through its face, except that the container
// certificate mirroring the legacy preflight certificate (mirror mark
// "Legacy" = "true") is shown joined with it as one composite. The list is
// built on first use and kept until ResetCertificates. Container
// exceptions pass to the caller.
class GpwActiveSessionCertificates {
public:
    GpwActiveSessionCertificates(GpwCertificateHost& host, GpwActiveSessionCertify2& part2,
                                 GpwLegacyCertificateSide& part1);
    ~GpwActiveSessionCertificates();
    GpwActiveSessionCertificates(const GpwActiveSessionCertificates&) = delete;
    GpwActiveSessionCertificates& operator=(const GpwActiveSessionCertificates&) = delete;

    void GetCertificates(std::vector<GpwCertificate*>& out);
    // The container's count; does not build the list.
    size_t GetCertificateCount() const;
    // The container takes the face's certificate.
    void AddCertificate(std::unique_ptr<GpwCertificateInSession> face);
    void RemoveCertificate(size_t index);
    size_t MoveCertificate(size_t index, int64_t offset);
    // Same identifier text and major version; -1 when none.
    int64_t FindCertificateOfType(const GpwCertificateID& type);
    // The element standing for the container's proof-of-preflight
    // certificate, or null.
    GpwCertificate* GetProofOfPreflightCertificate();
    // The saved data keep version 1; true when something changed.
    bool CloseCertificatesVersion1();
    // The saved data are version 2 only; true when there was a composite.
    bool CloseCertificatesVersion2();
    // Touches the container's certificates whose zones meet the category
    // mask and returns the container's result.
    bool TouchZones(uint32_t categories);
    void ResetCertificates();

    GpwCertificateComposite* GetComposite() const { return composite.get(); }

    static bool IsOfType(const GpwCertificate& certificate, const GpwCertificateID& type);
    static bool HasMirrorMark(const GpwCertificate& certificate);
    static void SetMirrorMark(GpwCertificate& certificate);
    static void RemoveMirrorMark(GpwCertificate& certificate);

private:
    void Build();
    std::unique_ptr<GpwCertificateInSession> NewFace(const GpwCertificateID& type) const;
    size_t PositionOf(const GpwCertificate* element) const;

    GpwCertificateHost& host;
    GpwActiveSessionCertify2& part2;
    GpwLegacyCertificateSide& part1;
    bool built = false;
    std::unique_ptr<GpwCertificateComposite> composite;
    std::unique_ptr<GpwCertificateComposite> parkedComposite;
    std::unique_ptr<GpwCertificateInSession> parkedFace;
    // Faces belong to the version-2 part, the composite to this list.
    std::vector<GpwCertificate*> list;
};
