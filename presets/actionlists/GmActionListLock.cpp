// The password lock of action lists.

#include "presets/actionlists/GmActionList.h"
#include "presets/actionlists/GmActionListKeys.h"

using namespace GmActionListKeys;

bool GmActionList::HasLockData() const {
    if (!root.IsValid()) return false;
    return root.Get(kElm).GetType() == kGANumberType && root.Get(kEpw).GetType() == kGAStreamType &&
           root.Get(kEal).GetType() == kGAStreamType && root.Get(kEmd5).GetType() == kGAStreamType;
}

bool GmActionList::Lock() { return false; }

bool GmActionList::Unlock() { return false; }

void GmActionList::ConvertOldLockForm() {}
