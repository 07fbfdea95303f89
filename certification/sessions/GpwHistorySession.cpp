#include "certification/sessions/GpwHistorySession.h"

GpwHistorySession::GpwHistorySession(GMaybeOwned<GpwHistorySessionCertify1> part1,
                                     GMaybeOwned<GpwHistorySessionCertify2> part2, int64_t length)
    : certify1(std::move(part1)), certify2(std::move(part2)), length(length) {
    SetParts(certify1.Get(), certify2.Get());
}

GpwHistorySession::~GpwHistorySession() {
    // The version-2 part goes first.
    certify2 = GMaybeOwned<GpwHistorySessionCertify2>();
    certify1 = GMaybeOwned<GpwHistorySessionCertify1>();
}

void GpwHistorySession::SetCertify1(GMaybeOwned<GpwHistorySessionCertify1> part) {
    if (part.Get() == certify1.Get()) {
        if (part.IsOwned() && !certify1.IsOwned()) {
            part.Disown();
            certify1 = GMaybeOwned<GpwHistorySessionCertify1>::Adopt(certify1.Get());
        }
        return;
    }
    certify1 = std::move(part);
    SetParts(certify1.Get(), certify2.Get());
}

bool GpwHistorySession::GetStamp(GBuffer& stamp) const { return certify1 && certify1->GetStamp(stamp); }

int64_t GpwHistorySession::GetHistoryLength() const { return certify1 ? certify1->GetHistoryLength() : -1; }

GpwSessionState GpwHistorySession::GetState() const { return GpwSessionState::kEditedOutside; }

bool GpwHistorySession::HasZorvikRecord() const { return certify1 && certify1->HasZorvikDict(); }

bool GpwHistorySession::GetZorvikFileID(int32_t index, GBuffer& fileId) const {
    return certify1 && certify1->GetZorvikFileID(index, fileId);
}

bool GpwHistorySession::IsKindOf(const GName& typeName) const {
    return typeName == GpwSessionTypeName(GpwSessionKind::kHistory);
}
