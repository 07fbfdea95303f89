// The session classes' environment operations, over the session record of
// the workflow layer.
#include "certification/sessions/GpwSession.h"
#include "certification/workflow/GpwSessionRecord.h"

void GpwSessionComposite::GetEnvironment(GpwSessionRecord& record) const {
    record.Clear();
    if (GetPart1()) GetPart1()->GetEnvironment(record);
    if (GetPart2() && record.operatorBlock.IsEmpty()) GetPart2()->GetOperator(record.operatorBlock);
}

void GpwSessionUnknown::GetEnvironment(GpwSessionRecord& record) const { record.Clear(); }

void GpwSessionCertify2::GetEnvironment(GpwSessionRecord& record) const {
    record.Clear();
    GetOperator(record.operatorBlock);
}
