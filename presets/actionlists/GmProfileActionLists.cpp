// The action lists a profile carries as streams, and the cache of the
// files they are opened through.

#include <memory>
#include <utility>

#include "base/core/GException.h"
#include "base/io/GFileInStream.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"
#include "presets/actionlists/GmAcquiredActionList.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmCachedActionList.h"
#include "presets/actionlists/GmLimits.h"
#include "presets/actionlists/GmProfile.h"

namespace {

using namespace GmActionListKeys;

constexpr int32_t kGroupsEntry = 113;

const GName& GroupKey(int32_t group) {
    static const GName kKeys[3] = {"0", "1", "2"};
    return kKeys[group];
}

// One PDF object: the same handle, or the same indirect object.
bool SameObject(const GAObject& a, const GAObject& b) {
    if (!a.IsValid() || !b.IsValid()) return false;
    if (a.IsSame(b)) return true;
    return a.IsIndirect() && b.IsIndirect() && a.GetObjectNumber() > 0 &&
           a.GetObjectNumber() == b.GetObjectNumber() && a.GetGenerationNumber() == b.GetGenerationNumber();
}

// Keeps the document's modified flag as it was for its lifetime.
class KeepModifiedScope {
public:
    explicit KeepModifiedScope(const GADoc& d) : doc(d) { doc.BeginKeepModified(); }
    ~KeepModifiedScope() { doc.EndKeepModified(); }
    KeepModifiedScope(const KeepModifiedScope&) = delete;
    KeepModifiedScope& operator=(const KeepModifiedScope&) = delete;

private:
    GADoc doc;
};

bool IsStream(const GAObject& element) { return element.IsValid() && element.GetType() == kGAStreamType; }

// The stream dictionary of an element, or null for another kind.
GADict StreamDict(const GAObject& element) {
    return IsStream(element) ? GAStream(element).GetDict() : GADict();
}

// "Enabled" of an element; a missing or mistyped one means enabled.
bool ElementEnabled(const GAObject& element) {
    const GADict dict = StreamDict(element);
    bool enabled = true;
    return !dict.IsValid() || !GAGetBool(dict, kEnabled, enabled) || enabled;
}

// A direct element gets a place of its own before it moves.
GAObject Movable(GAObject element, const GADoc& doc) {
    if (element.IsValid() && !element.IsIndirect() && element.GetType() != kGANullType)
        GAImportInto(element, doc, element.GetImp()->IsInline());
    return element;
}

}  // namespace

bool GmProfile::GroupInRange(int32_t group) const {
    return valid && group >= 0 && group < (UsesGroupEntry() ? 3 : 2);
}

GAArray GmProfile::GroupArray(int32_t group) const {
    GAObject value;
    if (UsesGroupEntry()) {
        const GADict groups = FindCheck(kGroupsEntry);
        if (!groups.IsValid()) return GAArray();
        value = groups.Get(GroupKey(group));
    } else {
        value = data.Get(DataKey(group));
    }
    return value.GetType() == kGAArrayType ? GAArray(value) : GAArray();
}

void GmProfile::SeparateSharedGroup(int32_t group, GAArray& array) {
    const int32_t groups = UsesGroupEntry() ? 3 : 2;
    for (int32_t other = 0; other < groups; ++other) {
        if (other == group || !SameObject(GroupArray(other), array)) continue;
        // Reading splits what another writer shared; nothing counts as
        // changed.
        KeepModifiedScope keep(root.GetDoc());
        GAObject copy = array;
        GADeepCloneStrategy deep;
        copy.Clone(deep, root.GetDoc());
        if (UsesGroupEntry()) {
            FindCheck(kGroupsEntry).Put(GroupKey(group), copy);
            UnloadActionLists(group);
            array = GAArray(copy);
        } else {
            data.Put(DataKey(other), copy);
            UnloadActionLists(other);
        }
        return;
    }
}

GAArray GmProfile::GetActionListArray(int32_t group, bool create) {
    if (!GroupInRange(group)) return GAArray();
    GAArray array = GroupArray(group);
    if (array.IsValid()) {
        SeparateSharedGroup(group, array);
        return array;
    }
    if (!create) return GAArray();
    array = GAArray(root.GetDoc(), kGAIndirect);
    if (UsesGroupEntry()) {
        GetCheck(kGroupsEntry, true).Put(GroupKey(group), array);
    } else {
        SetData(group, array);
    }
    return array;
}

int32_t GmProfile::GetActionListCount(int32_t group) {
    const GAArray array = GetActionListArray(group, false);
    return array.IsValid() ? array.GetCount() : 0;
}

GAObject GmProfile::GroupElement(int32_t group, int32_t index) {
    const GAArray array = GetActionListArray(group, false);
    if (!array.IsValid() || index < 0 || index >= array.GetCount()) return GAObject();
    return array.Get(index);
}

bool GmProfile::GetActionListStream(int32_t group, int32_t index, GAStream& out) {
    const GAObject element = GroupElement(group, index);
    if (!IsStream(element)) return false;
    out = GAStream(element);
    return true;
}

void GmProfile::GetActionListNames(int32_t group, GArray<GString>& out) {
    out = GArray<GString>();
    const GAArray array = GetActionListArray(group, false);
    if (!array.IsValid()) return;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        GString name;
        const GADict dict = StreamDict(array.Get(i));
        if (dict.IsValid()) GAGetText(dict, kActionListName, name);
        out.Append(name);
    }
}

void GmProfile::GetActionListEnabledFlags(int32_t group, GArray<bool>& out) {
    out = GArray<bool>();
    const GAArray array = GetActionListArray(group, false);
    if (!array.IsValid()) return;
    for (int32_t i = 0; i < array.GetCount(); ++i) out.Append(ElementEnabled(array.Get(i)));
}

bool GmProfile::IsActionListEnabled(int32_t group, int32_t index) {
    return ElementEnabled(GroupElement(group, index));
}

int32_t GmProfile::GetActionListRestrictionID(int32_t group, int32_t index) {
    const GADict dict = StreamDict(GroupElement(group, index));
    if (!dict.IsValid()) return -1;
    const GAObject id = dict.Get(kRestrictionID);
    return id.GetType() == kGANumberType ? GANumber(id).GetInt() : -1;
}

GmProfile::StreamKey GmProfile::KeyOf(const GAObject& stream) {
    if (stream.IsIndirect() && stream.GetObjectNumber() > 0)
        return {int64_t{stream.GetObjectNumber()} * 65536 + stream.GetGenerationNumber(), nullptr};
    return {0, stream.GetImp()};
}

GmActionListFile* GmProfile::GetActionListFile(int32_t group, int32_t index) {
    const GAObject element = GroupElement(group, index);
    if (!IsStream(element)) return nullptr;
    CachedList& slot = actionListCache[group][KeyOf(element)];
    if (!slot.list) {
        slot.stream = element;
        slot.list = std::make_unique<GmCachedActionList>(GAStream(element));
    }
    return &slot.list->GetFile();
}

void GmProfile::GetActionListPath(int32_t group, int32_t index, GPathName& out) {
    out = GPathName();
    if (!GetActionListFile(group, index)) return;
    out = actionListCache[group][KeyOf(GroupElement(group, index))].list->GetPath();
}

GmActionList* GmProfile::GetActionList(int32_t group, int32_t index) {
    GmActionListFile* file = GetActionListFile(group, index);
    return file ? file->GetActionList() : nullptr;
}

void GmProfile::CloseCachedList(int32_t group, const GAObject& stream) {
    const auto found = actionListCache.find(group);
    if (found != actionListCache.end() && IsStream(stream)) found->second.erase(KeyOf(stream));
}

bool GmProfile::EmbedActionList(int32_t group, int32_t index, int32_t restrictionID, const GPathName& path) {
    if (!GroupInRange(group)) return false;
    if (index > GetActionListCount(group)) return false;
    const GADoc doc = root.GetDoc();
    GAStream stream;
    try {
        GString name;
        {
            GmAcquiredActionList acquired(path);
            const GmActionList* list = acquired.GetActionList();
            if (!list) return false;
            list->GetName(name);
        }
        GFileInStream in(path);
        // Nothing is embedded that could not be opened again.
        if (in.GetSize() > GmLimits::kMaxDecodedStream) return false;
        stream = GANewStream(in, doc);
        GADict dict = stream.GetDict();
        dict.Put(kActionListName, GAString(doc, name, kGADirect));
        if (restrictionID != -1) dict.Put(kRestrictionID, GANumber(doc, kGADirect, restrictionID));
    } catch (const GException&) {
        return false;
    }
    GAArray array = GetActionListArray(group, true);
    if (index < 0) {
        array.Append(stream);
    } else {
        array.Insert(index, stream);
    }
    Touch();
    return true;
}

bool GmProfile::AppendActionList(int32_t group, int32_t restrictionID, const GPathName& path) {
    return EmbedActionList(group, -1, restrictionID, path);
}

bool GmProfile::InsertActionList(int32_t group, int32_t index, int32_t restrictionID, const GPathName& path) {
    return index >= 0 && EmbedActionList(group, index, restrictionID, path);
}

void GmProfile::RemoveActionList(int32_t group, int32_t index) {
    GAArray array = GetActionListArray(group, false);
    if (!array.IsValid() || index < 0 || index >= array.GetCount()) return;
    const GAObject element = array.Get(index);
    array.Remove(index);
    CloseCachedList(group, element);
    Touch();
}

void GmProfile::SwapActionLists(int32_t group, int32_t a, int32_t b) {
    GAArray array = GetActionListArray(group, false);
    if (!array.IsValid() || a < 0 || b < 0 || a >= array.GetCount() || b >= array.GetCount()) return;
    if (a != b) {
        const GADoc doc = root.GetDoc();
        const GAObject first = Movable(array.Get(a), doc);
        const GAObject second = Movable(array.Get(b), doc);
        array.Put(a, second);
        array.Put(b, first);
    }
    Touch();
}

void GmProfile::SetActionListEnabled(int32_t group, int32_t index, bool enabled) {
    if (!UsesGroupEntry()) return;
    GADict dict = StreamDict(GroupElement(group, index));
    if (!dict.IsValid()) return;
    if (enabled) {
        dict.Remove(kEnabled);
    } else {
        dict.Put(kEnabled, GABool(root.GetDoc(), false, kGADirect));
    }
}

void GmProfile::SetActionListRestrictionID(int32_t group, int32_t index, int32_t restrictionID) {
    GADict dict = StreamDict(GroupElement(group, index));
    if (!dict.IsValid()) return;
    if (restrictionID == -1) {
        dict.Remove(kRestrictionID);
    } else {
        dict.Put(kRestrictionID, GANumber(root.GetDoc(), kGADirect, restrictionID));
    }
}

void GmProfile::SetActionLists(int32_t group, const GAObject& lists) {
    const bool isNull = !lists.IsValid() || lists.GetType() == kGANullType;
    if (!isNull && lists.GetType() != kGAArrayType) throw GAExWrongObjectType();
    if (!GroupInRange(group)) return;
    GAObject value;
    if (!isNull && GAArray(lists).GetCount() > 0) {
        value = lists;
        GAImportInto(value, root.GetDoc(), false);
    }
    UnloadActionLists(group);
    if (!UsesGroupEntry()) {
        SetData(group, value);
        return;
    }
    GADict groups = GetCheck(kGroupsEntry, value.IsValid());
    if (!groups.IsValid()) return;
    if (value.IsValid()) {
        groups.Put(GroupKey(group), value);
    } else {
        groups.Remove(GroupKey(group));
    }
    Touch();
}

GAArray GmProfile::DetachActionLists(int32_t group) {
    if (!GroupInRange(group)) return GAArray();
    GAArray array = GetActionListArray(group, false);
    SetActionLists(group, GAObject());
    return array;
}

void GmProfile::UnloadActionLists(int32_t group) { actionListCache.erase(group); }

void GmProfile::UnloadActionLists() { actionListCache.clear(); }
