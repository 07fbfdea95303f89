#include "certification/sessions/GpwCertifyWorkflowInterface.h"

#include "base/core/GStaticSlot.h"

namespace {

GStaticSlot<GpwCertifyWorkflowInterface>& Slot() {
    static GStaticSlot<GpwCertifyWorkflowInterface> facade;
    return facade;
}

}  // namespace

GpwCertifyWorkflowInterface::~GpwCertifyWorkflowInterface() = default;

GpwCertifyWorkflowInterface* GpwCertifyWorkflowInterface::GetInstance() { return Slot().load(); }

void GpwCertifyWorkflowInterface::SetInstance(std::unique_ptr<GpwCertifyWorkflowInterface> facade) {
    // The old one goes after the slot holds the new one.
    std::unique_ptr<GpwCertifyWorkflowInterface> old(Slot().exchange(facade.release()));
}

bool GpwCertifyWorkflowInterface::GetCertificateStatus(const GADoc&, const GBuffer&, GpwSessionState&, bool&,
                                                       GpwCertificateState&) {
    return false;
}

void GpwCertifyWorkflowInterface::NotifyClientListeners(const GBuffer&, const GpwClientMessage&) {}

void GpwCertifyWorkflowInterface::NotifyAllClientListeners(const GpwClientMessage&) {}

GpwCertificateTypeHandler* GpwCertifyWorkflowInterface::GetCertificateTypeHandler(const GBuffer&) const {
    return nullptr;
}

void GpwCertifyWorkflowInterface::NotifyDocumentWillSave(const GADoc&) {}
