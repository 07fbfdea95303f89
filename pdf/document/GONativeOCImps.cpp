#include "pdf/document/GONativeOCImps.h"

#include <utility>
#include <vector>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kOCGs("OCGs");
const GName kD("D");
const GName kConfigs("Configs");
const GName kOrder("Order");
const GName kON("ON");
const GName kOFF("OFF");
const GName kLocked("Locked");
const GName kRBGroups("RBGroups");
const GName kAS("AS");
const GName kType("Type");
const GName kName("Name");

// Order nests no deeper than this; deeper arrays are left as they are.
constexpr int32_t kMaxOrderDepth = 32;

bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }
bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }

// Removes every element of array that is group; true when one went.
bool RemoveFrom(GAArray array, const GADict& group) {
    bool removed = false;
    for (int32_t i = array.GetCount(); i-- > 0;) {
        if (GOPageTree::IsSameObject(array.Get(i), group)) {
            array.Remove(i);
            removed = true;
        }
    }
    return removed;
}

// The group out of Order and its nested arrays, each array once.
void RemoveFromOrder(const GAArray& order, const GADict& group) {
    std::vector<std::pair<GAArray, int32_t>> open{{order, 0}};
    GOPageTree::VisitedSet seen;
    while (!open.empty()) {
        auto [array, depth] = open.back();
        open.pop_back();
        if (depth > kMaxOrderDepth || !seen.TryEnter(array, depth)) continue;
        RemoveFrom(array, group);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            const GAObject item = array.Get(i);
            if (IsArray(item)) open.emplace_back(GAArray(item), depth + 1);
        }
    }
}

// One configuration forgets the group.
void DropFromConfig(GADict config, const GADict& group) {
    for (const GName& key : {kON, kOFF}) {
        const GAObject list = config.Get(key);
        if (IsArray(list) && RemoveFrom(GAArray(list), group) && GAArray(list).GetCount() == 0)
            config.Remove(key);
    }
    const GAObject order = config.Get(kOrder);
    if (IsArray(order)) RemoveFromOrder(GAArray(order), group);
    const GAObject locked = config.Get(kLocked);
    if (IsArray(locked)) RemoveFrom(GAArray(locked), group);
    const GAObject radio = config.Get(kRBGroups);
    if (IsArray(radio)) {
        const GAArray sets(radio);
        for (int32_t i = 0; i < sets.GetCount(); ++i)
            if (IsArray(sets.Get(i))) RemoveFrom(GAArray(sets.Get(i)), group);
    }
    const GAObject usage = config.Get(kAS);
    if (IsArray(usage)) {
        const GAArray applications(usage);
        for (int32_t i = 0; i < applications.GetCount(); ++i) {
            const GAObject application = applications.Get(i);
            if (!IsDict(application)) continue;
            const GAObject groups = GADict(application).Get(kOCGs);
            if (IsArray(groups)) RemoveFrom(GAArray(groups), group);
        }
    }
}

}  // namespace

void GONativeOCConfigDictImp::AppendToOrder(const GADict& group) {
    GAObject order = config.Get(kOrder);
    if (!IsArray(order)) {
        order = GAArray(config.GetDoc(), kGADirect);
        config.Put(kOrder, order);
    }
    GAArray(order).Append(group);
}

GADict GONativeOCPropertiesImp::AddGroup(const GADict& group, bool addToOrder) {
    GADict properties = GetProperties()->GetDict();
    // OCGs must be there: the wrong-type error otherwise.
    properties.GetArray(kOCGs).Append(group);
    if (addToOrder) {
        GADict config = GAGetOrCreateDict(properties, kD, kGADirect);
        maker.CreateOCConfigDictImp(config)->AppendToOrder(group);
    }
    return group;
}

GADict GONativeOCPropertiesImp::CreateGroup(const GString& name, bool addToOrder) {
    const GADoc doc = GetProperties()->GetDoc();
    GADict group(doc, kGAIndirect);
    group.Put(kType, GAName(doc, GBuffer("OCG"), kGADirect));
    group.Put(kName, GAString(doc, name, kGADirect));
    return AddGroup(group, addToOrder);
}

void GONativeOCPropertiesImp::RemoveGroup(const GADict& group) {
    const GADict properties = GetProperties()->GetDict();
    GAArray groups = properties.GetArray(kOCGs);
    for (int32_t i = 0; i < groups.GetCount(); ++i) {
        if (GOPageTree::IsSameObject(groups.Get(i), group)) {
            groups.Remove(i);
            break;
        }
    }
    const GAObject defaults = properties.Get(kD);
    if (IsDict(defaults)) DropFromConfig(GADict(defaults), group);
    const GAObject configs = properties.Get(kConfigs);
    if (!IsArray(configs)) return;
    const GAArray list(configs);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (IsDict(list.Get(i))) DropFromConfig(GADict(list.Get(i)), group);
}
