/*
 * Joins the two records that may exist of one closed session, a version-1 part and a version-2
 * part, and answers from whichever is there. The base class works with plain pointers to the
 * parts, so a version-1 part that is exchanged or given away during the session's life is followed
 * by a new SetParts. Stamp, length and Zorvik questions go to the version-1 part alone, while the
 * state is weighed from both.
 */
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
    // Both handles name one object here. The offered one gives up its ownership first, so the
    // object never has two owners that would each delete it.
    if (part.Get() == certify1.Get()) {
        if (part.IsOwned()) {
            part.Disown();
            if (!certify1.IsOwned()) certify1 = GMaybeOwned<GpwHistorySessionCertify1>::Adopt(certify1.Get());
        }
        return;
    }
    certify1 = std::move(part);
    SetParts(certify1.Get(), certify2.Get());
}

std::unique_ptr<GpwHistorySessionCertify1> GpwHistorySession::ReleaseCertify1() {
    std::unique_ptr<GpwHistorySessionCertify1> part = certify1.Release();
    // Release gives null for a borrowed part, and the base then keeps its pointers.
    if (part) SetParts(nullptr, certify2.Get());
    return part;
}

bool GpwHistorySession::GetStamp(GBuffer& stamp) const { return certify1 && certify1->GetStamp(stamp); }

int64_t GpwHistorySession::GetHistoryLength() const {
    // A part without a readable stamp answers 0, so 0 and -1 mean different things.
    return certify1 ? static_cast<int64_t>(certify1->GetHistoryLength()) : -1;
}

GpwSessionState GpwHistorySession::GetState() const {
    using State = GpwSessionState;
    using State2 = GpwSessionCertify2State;
    const bool has1 = certify1.Get() != nullptr;
    const bool has2 = certify2.Get() != nullptr;
    if (!has1 && !has2) return State::kEditedOutside;
    if (!has1) {
        switch (certify2->GetState()) {
            case State2::kRecorded:
                return State::kInWorkflow;
            case State2::kRecordedAfterwards:
                return State::kEditedOutside;
            case State2::kCorrupt:
                break;
        }
        return State::kCorrupt;
    }
    const GpwDocState d = certify1->GetDocState();
    if (!has2) {
        switch (d) {
            case GpwDocState::kNone:
                return State::kNotInWorkflow;
            case GpwDocState::kDefault:
            case GpwDocState::kPreflightErrors:
            case GpwDocState::kPreflightSuccess:
                return State::kInWorkflow;
            case GpwDocState::kRecordedAfterwards:
                return State::kEditedOutside;
            default:
                return State::kCorrupt;
        }
    }
    const State2 s = certify2->GetState();
    // Damage in either part outweighs the other. After that, both must say recorded afterwards for
    // kEditedOutside: kRecordedAfterwards with kRecorded gives kInWorkflow.
    if (d == GpwDocState::kUnverified || s == State2::kCorrupt) return State::kCorrupt;
    if (d == GpwDocState::kRecordedAfterwards && s == State2::kRecordedAfterwards)
        return State::kEditedOutside;
    return State::kInWorkflow;
}

bool GpwHistorySession::HasZorvikRecord() const { return certify1 && certify1->HasZorvikDict(); }

bool GpwHistorySession::GetZorvikFileID(int32_t index, GBuffer& fileId) const {
    return certify1 && certify1->GetZorvikFileID(index, fileId);
}

bool GpwHistorySession::IsKindOf(const GName& typeName) const {
    return typeName == GpwSessionTypeName(GpwSessionKind::kHistory);
}
