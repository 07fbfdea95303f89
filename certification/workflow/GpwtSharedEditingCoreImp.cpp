#include "certification/workflow/GpwtSharedEditingCoreImp.h"

#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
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

// A closing document has no tool, and none is made for it. A tool that
// records nothing has no session manager to tell.
bool GpwtSharedEditingCoreImp::SetDocumentVersion(const GADoc& doc, int32_t major, int32_t minor) {
    GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
    if (!tool) return false;
    if (GpwSessionManager* manager = tool->GetSessionManager()) manager->SetAlwaysRemoveVersionKey(true);
    GADoc handle(doc);
    handle.SetVersion(major, minor);
    return true;
}

bool GpwtSharedEditingCoreImp::RestoreHeaderVersion(const GADoc& doc) {
    GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
    if (!tool) return false;
    if (GpwSessionManager* manager = tool->GetSessionManager()) manager->SetRestoreHeaderVersion(true);
    return true;
}
