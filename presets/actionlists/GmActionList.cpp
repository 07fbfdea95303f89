#include "presets/actionlists/GmActionList.h"

#include <limits>

#include "base/core/GDateValue.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmContentRepository.h"
#include "presets/actionlists/TypedDictAccessors.h"

namespace {

using namespace GmActionListKeys;

constexpr int32_t kActionListFileType = 5;
// An empty password keeps the check value; the empty one matches an empty
// check value; any mode goes, stored as unsigned when negative.
constexpr GmDictMutator::LockRules kLockRules{true, false, false, true};
constexpr double kHighestVersion = 3.9999;

// The version split as the list stores it: major + minor / 1000.
void SplitVersion(double value, int32_t& major, int32_t& minor) {
    major = GATruncateNumber<int32_t>(value);
    minor = GATruncateNumber<int32_t>((value - major) * 1000 + 0.001);
}

}  // namespace

GmActionList::GmActionList() : GmDictMutator(kLockRules) {}

GmActionList::GmActionList(const GADict& dict, GmContentRepository* contentRepository)
    : GmDictMutator(kLockRules, dict), repository(contentRepository) {
    dropGlobalChangeInfo = true;
    ReadDict();
}

GmActionList::GmActionList(const GADoc& doc, GmContentRepository* contentRepository)
    : GmDictMutator(kLockRules), repository(contentRepository) {
    CreateIn(doc);
}

GmActionList::~GmActionList() = default;

void GmActionList::Read() {
    GDateValue date(true);
    const double version = root.GetNumber(kVersion).GetValue();
    if (root.Get(kType).GetType() != kGANameType || GAName(root.Get(kType)) != "ActionList") return;
    if (root.Get(kCreator).GetType() != kGANameType || GAName(root.Get(kCreator)) != "Quenlor") return;
    if (!(version <= kHighestVersion)) return;
    info = std::make_unique<TypedDictAccessors>(root.GetDict(kInfo), false, false);
    if (!info->Get(kLastChanged, date)) return;
    // The copies of the date are not protected by the lock: a copy that
    // disagrees marks a list that was changed outside, and the lock data
    // stays as it is.
    GDateValue copy;
    if (info->Get(kLastChanged2, copy) && copy != date) return;
    if (info->Get(kLastChanged3, copy) && copy != date) lastChanged3Differs = true;
    if (!ReadStoredLock()) return;
    ConvertOldLockForm();
    const GAObject data = root.Get(kData);
    if (data.GetType() == kGAArrayType) {
        const GAArray array(data);
        for (int32_t i = 0; i < array.GetCount(); ++i)
            if (array.Get(i).GetType() != kGADictType) return;
    }
    int32_t major = GATruncateNumber<int32_t>(version);
    if (major <= 1 && (AnyActionHas(kId100008) || AnyActionHas(kId100009))) return;
    if (major == 2 && AnyActionHas(kId100009)) return;
    if (modified) {
        SetModificationDate(date);
        modified = false;
    }
    valid = true;
}

void GmActionList::Create(const GADoc& doc) {
    root = GADict(doc, kGAIndirect);
    root.RemoveAll();
    root.Put(kType, GAName(doc, GBuffer("ActionList"), kGADirect));
    root.Put(kCreator, GAName(doc, GBuffer("Quenlor"), kGADirect));
    root.Put(kVersion, GANumber(doc, kGADirect, 1.0));
    root.Put(kIDWithinDatabase, GANumber(doc, kGADirect, 0));
    GADict infoDict(doc, kGAIndirect);
    root.Put(kInfo, infoDict);
    info = std::make_unique<TypedDictAccessors>(infoDict, false, false);
    GBuffer now;
    GDateValue(true).ToPDFString(now);
    infoDict.Put(kLastChanged, GAString(doc, now, kGADirect));
    valid = true;
    modified = true;
}

// GfmFileProperties.

GFileType* GmActionList::GetFileType() const { return GFileTypeRegistry::FindByID(kActionListFileType); }

void GmActionList::GetInfoText(const GName& key, GString& out) const {
    out.Clear();
    if (info) info->Get(key, out);
}

void GmActionList::SetInfoText(const GName& key, const GString& text) {
    if (!info) return;
    info->Set(key, text);
    Touch();
}

void GmActionList::GetDescription(GString& out) const { GetInfoText(kDescription, out); }
void GmActionList::SetDescription(const GString& description) { SetInfoText(kDescription, description); }

void GmActionList::GetExtraInfo(GfmInfoDict& out) const {
    static const GName kSummaryKeys[9] = {"HasAdd",
                                          "HasChange",
                                          "HasCheck",
                                          "HasCMMChange",
                                          "HasInform",
                                          "HasRemove",
                                          "HasRemoveProvenateInfo",
                                          "HasSelect",
                                          "HasSettings"};
    for (int32_t i = 0; i < 9; ++i) out.Set(kSummaryKeys[i], GString(summary[i] ? "true" : "false"));
    out.Set(GName("SelectionLevelDelta"), GString(selectionLevelDelta));
}

// GmMutator.

double GmActionList::VersionNumber(int32_t major, int32_t minor) const { return minor / 1000.0 + major; }

void GmActionList::GetVersion(int32_t& major, int32_t& minor) const {
    major = -1;
    minor = -1;
    if (!valid) return;
    SplitVersion(root.GetNumber(kVersion).GetValue(), major, minor);
}

bool GmActionList::GetModificationDate(GDateValue& out) const { return info && info->Get(kLastChanged, out); }

void GmActionList::SetModificationDate(const GDateValue& date) {
    if (!info) return;
    info->Set(kLastChanged, date);
    info->Set(kLastChanged2, date);
    info->Set(kLastChanged3, date);
    const GAObject global = info->GetDict().Get(kGlobalChangeInfo);
    if (global.GetType() == kGADictType)
        TypedDictAccessors(GADict(global), false, false).Set(kLastChanged, date);
    modified = true;
}

bool GmActionList::IsVersionSupported() const {
    int32_t major = 0;
    int32_t minor = 0;
    GetVersion(major, minor);
    return major >= 1 && major <= 3;
}

void GmActionList::UpdateVersion() {
    if (dropGlobalChangeInfo) RemoveGlobalChangeInfo();
    if (HasLockData()) return;
    const int32_t major = AnyActionHas(kId100009) ? 3 : (AnyActionHas(kId100008) ? 2 : 1);
    int32_t oldMajor = 0;
    int32_t minor = 0;
    GetVersion(oldMajor, minor);
    SetVersion(major, minor);
}

// GlobalChangeInfo.

bool GmActionList::FindGlobalChangeInfo(bool touch) {
    if (globalChangeInfo) return true;
    if (!info || info->GetDict().Get(kGlobalChangeInfo).GetType() != kGADictType) return false;
    globalChangeInfo =
        std::make_unique<TypedDictAccessors>(info->GetDict().GetDict(kGlobalChangeInfo), false, false);
    GDateValue own(true);
    GDateValue global(true);
    globalChangeInfo->Get(kLastChanged, global);
    GetModificationDate(own);
    if (own == global) return true;
    if (touch) {
        RemoveGlobalChangeInfo();
    } else {
        info->Remove(kGlobalChangeInfo);
        globalChangeInfo.reset();
    }
    return false;
}

TypedDictAccessors* GmActionList::GetGlobalChangeInfo(bool touch) {
    return FindGlobalChangeInfo(touch) ? globalChangeInfo.get() : nullptr;
}

void GmActionList::SetGlobalChangeInfo(const GAObject& object) {
    RemoveGlobalChangeInfo();
    if (!info) return;
    info->PutObject(kGlobalChangeInfo, object);
    dropGlobalChangeInfo = false;
    Touch();
}

void GmActionList::RemoveGlobalChangeInfo() {
    if (!info || !info->Has(kGlobalChangeInfo)) return;
    info->Remove(kGlobalChangeInfo);
    globalChangeInfo.reset();
    dropGlobalChangeInfo = false;
    Touch();
}

void GmActionList::SetSummary(bool hasAdd, bool hasChange, bool hasCheck, bool hasCMMChange, bool hasInform,
                              bool hasRemove, bool hasRemoveProvenateInfo, bool hasSelect, bool hasSettings,
                              int32_t levelDelta) {
    const bool flags[9] = {
        hasAdd,    hasChange,  hasCheck, hasCMMChange, hasInform, hasRemove, hasRemoveProvenateInfo,
        hasSelect, hasSettings};
    for (int32_t i = 0; i < 9; ++i) summary[i] = flags[i];
    selectionLevelDelta = levelDelta;
}

// Copies.

bool GmActionList::CopyFrom(const GmActionList& other) {
    if (!IsValid() || !other.IsValid()) return false;
    ClearContent();
    info.reset();
    globalChangeInfo.reset();
    actions.Reset();
    valid = other.valid;
    lock.TakeFrom(other.lock);
    dropGlobalChangeInfo = other.dropGlobalChangeInfo;
    lastChanged3Differs = other.lastChanged3Differs;
    GADeepCloneStrategy strategy;
    GACopyDictEntries(other.root, root, strategy);
    info = std::make_unique<TypedDictAccessors>(root.GetDict(kInfo), false, false);
    if (repository != nullptr && other.repository != nullptr && other.repository != repository)
        repository->MergeFrom(*other.repository);
    Touch();
    return true;
}

// Actions.

GAArray GmActionList::ExistingActions() const {
    if (actions.IsValid()) return actions;
    const GAObject data = root.IsValid() ? root.Get(kData) : GAObject();
    return data.IsValid() && data.GetType() == kGAArrayType ? GAArray(data) : GAArray();
}

bool GmActionList::AnyActionHas(const GName& key) const {
    const GAArray array = ExistingActions();
    if (!array.IsValid()) return false;
    for (int32_t i = 0; i < array.GetCount(); ++i)
        if (array.GetDict(i).Has(key)) return true;
    return false;
}

GAArray GmActionList::GetActions() {
    if (actions.IsValid()) return actions;
    const GAObject data = root.Get(kData);
    if (data.GetType() == kGAArrayType) {
        actions = GAArray(data);
    } else {
        actions = GAArray(root.GetDoc(), kGADirect);
        root.Put(kData, actions);
    }
    return actions;
}

int32_t GmActionList::GetActionCount() const {
    if (!valid) return 0;
    const GAArray array = ExistingActions();
    return array.IsValid() ? array.GetCount() : 0;
}

void GmActionList::AddAction() { GetActions().Append(GADict(root.GetDoc(), kGADirect)); }

void GmActionList::GetAction(int32_t index, TypedDictAccessors& accessor) const {
    if (!valid || index < 0 || index >= GetActionCount()) return;
    accessor.Attach(ExistingActions().GetDict(index));
}

void GmActionList::ClearActions() {
    ClearContent();
    GetActions().RemoveAll();
}

void GmActionList::ClearContent() {
    if (repository != nullptr) repository->Clear();
}

void GmActionList::GetActionContent(int32_t index, int32_t id, GOObjectList& out) const {
    if (repository == nullptr) return;
    TypedDictAccessors accessor(false, false);
    GetAction(index, accessor);
    if (!accessor.GetDict().IsValid()) return;
    GBuffer contentID;
    if (!accessor.Get(id, contentID)) return;
    repository->Retrieve(contentID, out);
}

GAObject GmActionList::GetCosmetics(bool create) {
    const GAObject cosmetics = root.Get(kCosmetics);
    if (cosmetics.GetType() == kGAArrayType || !create) return cosmetics;
    GAArray array(root.GetDoc(), kGADirect);
    root.Put(kCosmetics, array);
    return array;
}

int32_t GmActionList::GetCosmeticCount() const {
    if (!valid) return 0;
    const GAObject cosmetics = root.Get(kCosmetics);
    return cosmetics.GetType() == kGAArrayType ? GAArray(cosmetics).GetCount() : 0;
}

void GmActionList::AddCosmetic() { GAArray(GetCosmetics(true)).Append(GADict(root.GetDoc(), kGADirect)); }

void GmActionList::GetCosmetic(int32_t index, TypedDictAccessors& accessor) const {
    if (index < 0 || index >= GetCosmeticCount()) return;
    accessor.Attach(GAArray(root.Get(kCosmetics)).GetDict(index));
}

void GmActionList::RemoveCosmetics() { root.Remove(kCosmetics); }
