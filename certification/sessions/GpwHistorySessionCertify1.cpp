#include "certification/sessions/GpwHistorySessionCertify1.h"

GpwHistorySessionCertify1::GpwHistorySessionCertify1(GpwSessionManager* manager, GRef<GACachedObject> element,
                                                     GpwSessionCertify1* previous, const GPathName&)
    : GpwSessionCertify1(manager, previous), element(std::move(element)) {
    storedState = GpwDocState::kUnverified;
}

GpwHistorySessionCertify1::~GpwHistorySessionCertify1() = default;

GpwDocState GpwHistorySessionCertify1::GetDocState() const { return storedState; }
bool GpwHistorySessionCertify1::GetStartTime(GDateValue& time) const {
    time = startTime;
    return false;
}
bool GpwHistorySessionCertify1::GetEndTime(GDateValue& time) const {
    time = endTime;
    return false;
}
void GpwHistorySessionCertify1::GetEnvironment(GpwSessionRecord& record) const { record = environment; }
void GpwHistorySessionCertify1::GetOperator(GpwContactInfo& info) const { info = environment.operatorBlock; }
const GpwContactInfo* GpwHistorySessionCertify1::GetJobInfo() const { return nullptr; }
const GpwEditLog* GpwHistorySessionCertify1::GetEditLog() const { return editLog.get(); }
GAStream GpwHistorySessionCertify1::GetSessionStream() const { return GAStream(); }
const GADoc& GpwHistorySessionCertify1::GetDocument() const { return element->GetDoc(); }
bool GpwHistorySessionCertify1::GetStamp(GBuffer&) const { return false; }
uint32_t GpwHistorySessionCertify1::GetHistoryLength() const { return 0; }
int64_t GpwHistorySessionCertify1::FindEarlierStampOffset(int64_t) const { return -1; }
bool GpwHistorySessionCertify1::HasZorvikDict() const { return false; }
bool GpwHistorySessionCertify1::IsZorvikEntryInvalid(int32_t) const { return true; }
void GpwHistorySessionCertify1::GetZorvikSessionStamp(int32_t, GBuffer&) const {}
bool GpwHistorySessionCertify1::GetZorvikFileID(int32_t, GBuffer&) const { return false; }
