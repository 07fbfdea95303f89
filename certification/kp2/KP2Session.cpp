#include "certification/kp2/KP2Session.h"

#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2User.h"

namespace KP2 {

Session::~Session() {
    for (auto& entry : certificates) entry.second->SetSession(nullptr);
}

const std::tm& Session::GetEndTime() {
    if (!endTimeSet) endTime = CurrentTime();
    return endTime;
}

void Session::SetEndTime(const std::tm& value) {
    endTime = value;
    endTimeSet = true;
}

void Session::AttachCertificate(const std::shared_ptr<Certificate>& certificate) {
    if (!certificate || certificates.count(certificate.get()) != 0) return;
    certificates.emplace(certificate.get(), certificate);
    ++certificateChanges;
    certificate->SetSession(this);
}

std::shared_ptr<Certificate> Session::FindCertificate(const Certificate* certificate) const {
    auto found = certificates.find(certificate);
    return found == certificates.end() ? nullptr : found->second;
}

void Session::DetachCertificate(const Certificate* certificate) {
    auto found = certificates.find(certificate);
    if (found == certificates.end()) return;
    // The share goes last: the certificate may go with it.
    std::shared_ptr<Certificate> held = std::move(found->second);
    certificates.erase(found);
    ++certificateChanges;
    held->SetSession(nullptr);
}

void Session::Strip() {
    stripped = true;
    endTime = ZeroTime();
    endTimeSet = true;
    comment = AltText();
    changeDescriptions.clear();
    data.clear();
    user.reset();
    toolId.clear();
    toolVersion.clear();
    toolDescription = AltText();
    applicationId.clear();
    applicationVersion.clear();
    applicationDescription = AltText();
}

void Session::Validate() const {
    if (id < 0) throw PropertyException(Code::kPropertyMissing, "session_id");
    if (startByte < 0) throw PropertyException(Code::kPropertyMissing, "start_byte");
}

}  // namespace KP2
