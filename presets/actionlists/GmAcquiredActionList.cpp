#include "presets/actionlists/GmAcquiredActionList.h"

GmAcquiredActionList::GmAcquiredActionList(const GPathName& source) : GfmAcquiredFileT(source) {
    SetPresetFile(std::make_unique<GmActionListFile>(GetWorkingPath(), false));
}

GmAcquiredActionList::GmAcquiredActionList() : GfmAcquiredFileT(GPathName()) {
    SetPresetFile(std::make_unique<GmActionListFile>(GetWorkingPath(), true));
}

GmActionList* GmAcquiredActionList::GetActionList() const {
    return GetPresetFile() ? GetPresetFile()->GetActionList() : nullptr;
}
