#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"

bool GpwtCertifyWorkflowCoreImp::GetCertificateStatus(const GADoc&, const GBuffer&, GpwSessionState&, bool&,
                                                      GpwCertificateState&) {
    return false;
}

void GpwtCertifyWorkflowCoreImp::SuspendEditLogging(const GADoc&) {}

void GpwtCertifyWorkflowCoreImp::ResumeEditLogging(const GADoc&) {}

bool GpwtCertifyWorkflowCoreImp::AddEditLogRecord(const GADoc&, const GpwEditLogRecord&, int32_t) {
    return false;
}

void GpwtCertifyWorkflowCoreImp::TouchEditCategories(const GADoc&, uint32_t) {}
