#include "certification/sessions/GpwHistorySessionCertify2.h"

GpwHistorySessionCertify2::GpwHistorySessionCertify2(const GADoc& doc, KP2::Session* session)
    : GpwSessionCertify2(doc, session), state(GpwSessionCertify2State::kRecorded) {}

GpwHistorySessionCertify2::GpwHistorySessionCertify2(const GADoc& doc, KP2::Root&, int64_t, bool,
                                                     const GpwSessionCertify1*)
    : GpwSessionCertify2(doc, nullptr), state(GpwSessionCertify2State::kRecordedAfterwards) {}

GpwHistorySessionCertify2::~GpwHistorySessionCertify2() = default;
