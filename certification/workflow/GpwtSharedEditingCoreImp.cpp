#include "certification/workflow/GpwtSharedEditingCoreImp.h"

#include "pdf/objects/GADoc.h"

bool GpwtSharedEditingCoreImp::GetDocumentVersion(const GADoc& doc, int32_t& major, int32_t& minor) {
    doc.GetVersion(major, minor);
    return true;
}

bool GpwtSharedEditingCoreImp::SetVersionSetting(const GADoc& doc, int32_t value) {
    if (value != 0 && value != 1) return false;
    GADoc handle(doc);
    handle.GetSettings().SetVersionPolicy(value);
    return true;
}

bool GpwtSharedEditingCoreImp::SetDocumentVersion(const GADoc&, int32_t, int32_t) { return false; }

bool GpwtSharedEditingCoreImp::RestoreHeaderVersion(const GADoc&) { return false; }
