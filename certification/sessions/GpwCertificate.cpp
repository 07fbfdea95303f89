#include "certification/sessions/GpwCertificate.h"

#include <string>

#include "certification/kp2/KP2Certificate.h"

namespace {

int32_t VersionPart(const GBuffer& version, int part) {
    const std::string text(version.GetData(), static_cast<size_t>(version.GetLength()));
    const size_t dot = text.find('.');
    const std::string piece =
        part == 0 ? text.substr(0, dot) : (dot == std::string::npos ? "" : text.substr(dot + 1));
    int64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

GpwCertificateID::GpwCertificateID(const GBuffer& typeId, const GBuffer& version, const GString& description,
                                   GpwCertificateKind kind)
    : typeId(typeId), version(version), description(description), kind(kind) {}

int32_t GpwCertificateID::GetMajorVersion() const { return VersionPart(version, 0); }

int32_t GpwCertificateID::GetMinorVersion() const { return VersionPart(version, 1); }

GpwCertificate::~GpwCertificate() = default;

int32_t GpwCertificateStateToKP2(GpwCertificateState state) {
    switch (state) {
        case GpwCertificateState::kErrors:
            return KP2::kStateErrors;
        case GpwCertificateState::kWarnings:
            return KP2::kStateWarnings;
        case GpwCertificateState::kSuccess:
            return KP2::kStateSuccess;
        case GpwCertificateState::kInfo:
            return KP2::kStateInfo;
        case GpwCertificateState::kUnknown:
            break;
    }
    return KP2::kStateUnknown;
}

GpwCertificateState GpwCertificateStateFromKP2(int32_t kp2State) {
    switch (kp2State) {
        case KP2::kStateErrors:
            return GpwCertificateState::kErrors;
        case KP2::kStateWarnings:
            return GpwCertificateState::kWarnings;
        case KP2::kStateInfo:
            return GpwCertificateState::kInfo;
        case KP2::kStateSuccess:
            return GpwCertificateState::kSuccess;
        default:
            return GpwCertificateState::kUnknown;
    }
}

void GpwCopyCertificate(const GpwCertificate& source, GpwCertificate& destination, bool replace) {
    destination.SetState(source.IsTouched() ? GpwCertificateState::kUnknown : source.GetState());
    GString text;
    source.GetStateDescription(text);
    destination.SetStateDescription(text);
    if (replace) destination.RemoveAllData();
    source.CopyDataTo(destination);
    source.GetDataDescription(text);
    destination.SetDataDescription(text);
    GBuffer fingerprint;
    source.GetFingerprint(fingerprint);
    destination.SetFingerprint(fingerprint);
    uint32_t zones = 0;
    source.GetZones(zones);
    destination.SetZones(zones);
    source.GetStatementDescription(text);
    destination.SetStatementDescription(text);
}
