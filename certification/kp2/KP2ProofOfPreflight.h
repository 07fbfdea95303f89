#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2XMPSource.h"

namespace KP2 {

// A certificate of the "Preflight" class: the generic fields and whether it
// stands for a proof of preflight (written as no_pop when it does not).
class PreflightCertificate : public GenericCertificate {
public:
    PreflightCertificate();
    PreflightCertificate(const PreflightCertificate& other) = default;
    std::unique_ptr<Certificate> Clone() const override;
    bool HasProofOfPreflight() const { return proofOfPreflight; }
    void SetHasProofOfPreflight(bool value) { proofOfPreflight = value; }

private:
    bool proofOfPreflight = true;
};

class PreflightCertificateClass : public GenericCertificateClass {
public:
    const std::string& GetClassId() const override;
    std::unique_ptr<Certificate> NewCertificate() const override;
    void ReadXMP(Root& container, const std::string& itemPath, Certificate& certificate) const override;
    void WriteXMP(const Certificate& certificate, Root& container,
                  const std::string& itemPath) const override;
};

// The eight properties of a GWG proof-of-preflight ticket at the top of a
// document's XMP.
struct ProofOfPreflight {
    std::string profileName;
    std::string profileCreator;
    std::string profileCreatorVersion;
    std::string profileFormatVersion;
    std::string profileFingerprint;
    std::string resultsDescription;
    std::tm executedDate{};
    int32_t results = kStateUnknown;

    // None when the XMP has no ticket; SimpleException 2 for a ticket
    // without a required property, 3 for a bad result or date.
    static std::unique_ptr<ProofOfPreflight> Read(const XMPSource& xmp);
    bool operator==(const ProofOfPreflight& other) const;
    bool operator!=(const ProofOfPreflight& other) const { return !(*this == other); }
};

// A valid, untouched proof-of-preflight certificate (a ticket's mirror).
bool IsProofOfPreflightCertificate(const Certificate& certificate);
// a before b: a certificate with a time before one without, later times
// first.
bool CompareCertificateTimes(const Certificate* a, const Certificate* b);
// The eight properties from source to target (absent ones removed there).
void CopyProofOfPreflight(const GXmpMeta& source, GXmpMeta& target);

}  // namespace KP2
