#pragma once

#include "certification/workflow/GpwSharedEditing.h"

// The shared-editing facade of the certification start: the document's
// version read and set so that the document's sessions take it into
// account.
class GpwtSharedEditingCoreImp : public GpwSharedEditingInterface {
public:
    bool GetDocumentVersion(const GADoc& doc, int32_t& major, int32_t& minor) override;
    bool SetVersionSetting(const GADoc& doc, int32_t value) override;
    bool SetDocumentVersion(const GADoc& doc, int32_t major, int32_t minor) override;
    bool RestoreHeaderVersion(const GADoc& doc) override;
};
