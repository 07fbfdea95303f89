// The check entries of profiles and their restrictions.

#include <utility>
#include <vector>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/database/GfmInfoRecord.h"

namespace {

using namespace GmActionListKeys;

// The entry of the action-list groups, and the one the version-3 layout
// drops.
constexpr int32_t kGroupsEntry = 113;
constexpr int32_t kDroppedEntry = 116;
const GName kThirdGroup("2");

GString OnText(bool on) { return GString(on ? "1" : "0"); }

// Whether any restriction is enabled; elements of another kind count as
// not enabled.
bool AnyEnabled(const GAArray& restrictions) {
    for (int32_t i = 0; i < restrictions.GetCount(); ++i) {
        const GAObject element = restrictions.Get(i);
        bool enabled = false;
        if (element.GetType() == kGADictType && GAGetBool(GADict(element), kEnabled, enabled) && enabled) {
            return true;
        }
    }
    return false;
}

}  // namespace

GADict GmProfile::FindCheck(int32_t id) const {
    if (!valid) return GADict();
    const GAObject entry = data.Get(DataKey(id));
    return entry.GetType() == kGADictType ? GADict(entry) : GADict();
}

GAArray GmProfile::FindRestrictions(int32_t id) const {
    const GADict check = FindCheck(id);
    if (!check.IsValid()) return GAArray();
    const GAObject value = check.Get(kRestrictions);
    return value.GetType() == kGAArrayType ? GAArray(value) : GAArray();
}

GADict GmProfile::GetCheck(int32_t id, bool create) {
    GADict check = FindCheck(id);
    if (check.IsValid() || !create || !valid) return check;
    check = GADict(root.GetDoc(), kGADirect);
    GASetText(check, kOn, OnText(false));
    data.Put(DataKey(id), check);
    return check;
}

bool GmProfile::IsCheckOn(int32_t id) const {
    const GADict check = FindCheck(id);
    if (!check.IsValid()) return false;
    const GAObject on = check.Get(kOn);
    if (on.GetType() != kGANullType) {
        GString text;
        return GAGetText(check, kOn, text) && GfmInfoRecord::LeadingInteger(text) == 1;
    }
    // Restrictions carry the state where "On" is gone: a check turned off
    // through them reads off.
    const GAArray restrictions = FindRestrictions(id);
    return !restrictions.IsValid() || restrictions.GetCount() == 0 || AnyEnabled(restrictions);
}

void GmProfile::SetCheckOn(int32_t id, bool on) {
    if (!valid) return;
    if (UsesOnText()) {
        if (IsCheckOn(id) == on) return;
        GADict check = GetCheck(id, true);
        GASetText(check, kOn, OnText(on));
        Touch();
        return;
    }
    const GAArray restrictions = FindRestrictions(id);
    if (!restrictions.IsValid()) return;
    for (int32_t i = 0; i < restrictions.GetCount(); ++i) {
        GADict restriction = restrictions.GetDict(i);
        if (restriction.GetBool(kEnabled).GetValue() == on) continue;
        restriction.Put(kEnabled, GABool(root.GetDoc(), on, kGADirect));
        Touch();
    }
}

void GmProfile::RemoveCheckOn(int32_t id) {
    GADict check = FindCheck(id);
    if (check.IsValid()) check.Remove(kOn);
}

GAArray GmProfile::GetCheckItems(int32_t id, bool create) {
    GADict check = FindCheck(id);
    if (check.IsValid()) {
        const GAObject items = check.Get(kItems);
        if (items.GetType() == kGAArrayType) return GAArray(items);
    }
    if (!create || !valid) return GAArray();
    check = GetCheck(id, true);
    GAArray items(root.GetDoc(), kGADirect);
    check.Put(kItems, items);
    return items;
}

void GmProfile::SetCheckItems(int32_t id, const GAObject& items) {
    if (!valid) return;
    const bool isNull = !items.IsValid() || items.GetType() == kGANullType;
    GADict check = isNull ? FindCheck(id) : GetCheck(id, true);
    if (!isNull && items.GetType() == kGAArrayType) {
        GAObject copy = items;
        GAImportInto(copy, root.GetDoc(), false);
        check.Put(kItems, copy);
        Touch();
        return;
    }
    if (check.IsValid() && check.Get(kItems).GetType() != kGANullType) {
        check.Remove(kItems);
        Touch();
    }
}

GAArray GmProfile::GetRestrictions(int32_t id, bool create) {
    GAArray restrictions = FindRestrictions(id);
    if (restrictions.IsValid() || !create || !valid) return restrictions;
    GADict check = GetCheck(id, true);
    restrictions = GAArray(root.GetDoc(), kGADirect);
    check.Put(kRestrictions, restrictions);
    return restrictions;
}

void GmProfile::GetRestrictionIDs(int32_t id, GArray<int32_t>& out) const {
    const GAArray restrictions = FindRestrictions(id);
    if (!restrictions.IsValid()) return;
    for (int32_t i = 0; i < restrictions.GetCount(); ++i)
        out.Append(restrictions.GetDict(i).GetNumber(kID).GetInt());
}

GADict GmProfile::GetRestriction(int32_t id, int32_t index) const {
    const GAArray restrictions = FindRestrictions(id);
    if (!restrictions.IsValid()) throw GAExWrongObjectType();
    return restrictions.GetDict(index);
}

int32_t GmProfile::IndexOfRestriction(int32_t id, int32_t restrictionID) const {
    const GAArray restrictions = FindRestrictions(id);
    if (!restrictions.IsValid()) return -1;
    for (int32_t i = 0; i < restrictions.GetCount(); ++i)
        if (restrictions.GetDict(i).GetNumber(kID).GetInt() == restrictionID) return i;
    return -1;
}

GADict GmProfile::RestrictionByID(int32_t id, int32_t restrictionID) const {
    const int32_t index = IndexOfRestriction(id, restrictionID);
    if (index < 0) throw GAExWrongObjectType();
    return FindRestrictions(id).GetDict(index);
}

void GmProfile::AddRestriction(int32_t id, int32_t restrictionID) {
    if (!valid) return;
    GAArray restrictions = GetRestrictions(id, true);
    const GADoc doc = root.GetDoc();
    GADict restriction(doc, kGADirect);
    restriction.Put(kID, GANumber(doc, kGADirect, restrictionID));
    restriction.Put(kEnabled, GABool(doc, IsCheckOn(id), kGADirect));
    restrictions.Append(restriction);
    FindCheck(id).Remove(kOn);
    Touch();
}

void GmProfile::RemoveRestriction(int32_t id, int32_t restrictionID) {
    const int32_t index = IndexOfRestriction(id, restrictionID);
    if (index < 0) return;
    GAArray restrictions = FindRestrictions(id);
    const GADict removed = restrictions.GetDict(index);
    restrictions.Remove(index);
    if (restrictions.GetCount() == 0) {
        // The check keeps its state: "On" where it has one, else what its
        // last restriction gave it.
        GADict check = FindCheck(id);
        check.Remove(kRestrictions);
        bool enabled = false;
        GAGetBool(removed, kEnabled, enabled);
        if (!check.Has(kOn)) GASetText(check, kOn, OnText(enabled));
    }
    Touch();
}

void GmProfile::SetRestrictionID(int32_t id, int32_t restrictionID, int32_t newID) {
    RestrictionByID(id, restrictionID).Put(kID, GANumber(root.GetDoc(), kGADirect, newID));
}

bool GmProfile::IsRestrictionEnabled(int32_t id, int32_t restrictionID) const {
    const int32_t index = IndexOfRestriction(id, restrictionID);
    if (index < 0) return false;
    return FindRestrictions(id).GetDict(index).GetBool(kEnabled).GetValue();
}

void GmProfile::SetRestrictionEnabled(int32_t id, int32_t restrictionID, bool enabled) {
    RestrictionByID(id, restrictionID).Put(kEnabled, GABool(root.GetDoc(), enabled, kGADirect));
    Touch();
}

GAObject GmProfile::GetRestrictionValue(int32_t id, int32_t restrictionID, const GName& key) const {
    return RestrictionByID(id, restrictionID).Get(key);
}

void GmProfile::SetRestrictionValue(int32_t id, int32_t restrictionID, const GName& key,
                                    const GAObject& value) {
    GADict restriction = RestrictionByID(id, restrictionID);
    GAObject copy = value;
    if (copy.IsValid()) GAImportInto(copy, root.GetDoc(), false);
    restriction.Put(key, copy);
    Touch();
}

void GmProfile::ConvertToVersion3() {
    if (!valid) return;
    GADict groups = FindCheck(kGroupsEntry);
    if (groups.IsValid()) groups.Remove(kThirdGroup);
    std::vector<GAObject> entries;
    {
        GADictIterator it(data);
        GAObject value;
        while (it.NextValue(value)) entries.push_back(value);
    }
    for (const GAObject& value : entries) {
        GADict check(value);
        const GAObject restrictions = check.Get(kRestrictions);
        if (restrictions.GetType() != kGAArrayType) continue;
        const bool enabled = GAArray(restrictions).GetDict(0).GetBool(kEnabled).GetValue();
        GASetText(check, kOn, OnText(enabled));
        check.Remove(kRestrictions);
    }
    data.Remove(DataKey(kDroppedEntry));
    Touch();
}
