/*
 * Adds, creates and removes optional-content groups in the document's dictionaries and keeps the
 * matching objects in step. New groups are first listed in OCGs, then entered in the properties to
 * get their group object, and only then, if asked, put into the default configuration's order.
 */
#include "pdf/document/GONativeOCImps.h"

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"

namespace {

const GName kOCGs("OCGs");
const GName kType("Type");

}  // namespace

void GONativeOCConfigDictImp::AddGroupToOrder(GOOCGroup* group) {
    // The array is changed first and then read back, so that the configuration's order reflects
    // what the dictionary holds.
    config->AppendGroupToOrderArray(group);
    config->ReloadOrder();
}

void GONativeOCConfigDictImp::WriteOrder() { config->WriteOrderArray(); }

GOOCGroup* GONativeOCPropertiesImp::AddGroup(const GADict& group, bool addToOrder) {
    GOOCProperties* properties = GetProperties();
    // OCGs must be an array: the wrong-type error otherwise.
    properties->GetDict().GetArray(kOCGs).Append(group);
    GOOCGroup* made = properties->EnterGroup(group);
    if (addToOrder) properties->GetDefaultConfig()->AddGroupToOrder(made);
    return made;
}

GOOCGroup* GONativeOCPropertiesImp::CreateGroup(const GString& name, bool addToOrder) {
    GOOCProperties* properties = GetProperties();
    const GADoc doc = properties->GetDict().GetDoc();
    GADict group(doc, kGAIndirect);
    group.Put(kType, GAName(doc, GBuffer("OCG"), kGADirect));
    properties->GetDict().GetArray(kOCGs).Append(group);
    GOOCGroup* made = properties->EnterGroup(group);
    // The name can be set only now, through the group object that EnterGroup returns.
    made->SetName(name);
    if (addToOrder) properties->GetDefaultConfig()->AddGroupToOrder(made);
    return made;
}

void GONativeOCPropertiesImp::RemoveGroup(GOOCGroup* group) {
    GOOCProperties* properties = GetProperties();
    GArray<GOOCConfigDict*> configs;
    properties->GetAllConfigs(configs);
    // Orders are read afresh first: one that cannot be read (a cycle)
    // fails before anything changed.
    for (GOOCConfigDict* config : configs) config->ReloadOrder();
    group->RemoveFrom(properties->GetDict(), kOCGs, false);
    for (GOOCConfigDict* config : configs) config->RemoveGroup(group);
    // Comes last because the steps above still work with the group object.
    properties->ForgetGroup(group);
}
