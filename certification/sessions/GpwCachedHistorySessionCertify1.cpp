#include "certification/sessions/GpwCachedHistorySessionCertify1.h"

#include "certification/sessions/GpwSessionManager.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAObjectImp.h"

GpwCachedHistorySessionCertify1::GpwCachedHistorySessionCertify1(const GADoc& doc,
                                                                 const GpwSessionManager& manager,
                                                                 int32_t index)
    : GACachedObject(doc), manager(manager), index(index) {}

GpwCachedHistorySessionCertify1::~GpwCachedHistorySessionCertify1() = default;

GRef<GpwCachedHistorySessionCertify1> GpwCachedHistorySessionCertify1::Make(const GADoc& doc,
                                                                            const GpwSessionManager& manager,
                                                                            int32_t index) {
    return GRef<GpwCachedHistorySessionCertify1>(new GpwCachedHistorySessionCertify1(doc, manager, index));
}

GAObject GpwCachedHistorySessionCertify1::Load() const {
    GAArray array = manager.GetV1SessionsArray();
    if (!array.IsValid() || index < 0 || index >= array.GetCount()) return GAObject();
    return array.Get(index);
}

GRef<GRefCount> GpwCachedHistorySessionCertify1::Compute() {
    GAObject record = Load();
    return GRef<GRefCount>(record.GetImp());
}

GAObject GpwCachedHistorySessionCertify1::GetRecord() {
    GRef<GRefCount> value = Get();
    return GAObject(static_cast<GAObjectImp*>(value.Get()));
}
