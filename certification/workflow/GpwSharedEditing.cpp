#include "certification/workflow/GpwSharedEditing.h"

#include "base/core/GStaticSlot.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwHostIdentity.h"

namespace {

int32_t& Count() {
    static int32_t count = 0;
    return count;
}

GStaticSlot<GpwSharedEditingInterface>& Slot() {
    static GStaticSlot<GpwSharedEditingInterface> facade;
    return facade;
}

}  // namespace

GpwSharedEditingInterface::~GpwSharedEditingInterface() = default;

void GpwSharedEditing::SetInstance(std::unique_ptr<GpwSharedEditingInterface> facade) {
    std::unique_ptr<GpwSharedEditingInterface> old(Slot().exchange(facade.release()));
}

GpwSharedEditingInterface* GpwSharedEditing::GetInstance() { return Slot().load(); }

void GpwSharedEditingStart() { ++Count(); }

void GpwSharedEditingStop() {
    int32_t& count = Count();
    if (count <= 0 || --count > 0) return;
    GpwSharedEditing::SetInstance(nullptr);
    GpwCertifyWorkflowInterface::SetInstance(nullptr);
    GpwHostIdentity::Release();
}

int32_t GpwSharedEditingCount() { return Count(); }
