#pragma once

#include <memory>

#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GADict.h"

// The document layer's own optional-content implementations, over the
// dictionaries of the catalog's OCProperties.

// A group's changes need nothing written here.
class GONativeOCGroupImp final : public GOOCGroupImp {
public:
    void NameChanged(const GString&) override {}
    void StateChanged(bool) override {}
};

class GONativeOCConfigDictImp final : public GOOCConfigDictImp {
public:
    explicit GONativeOCConfigDictImp(GOOCConfigDict* config) : config(config) {}

    void AddGroupToOrder(GOOCGroup* group) override;
    void WriteOrder() override;

private:
    GOOCConfigDict* config;
};

class GONativeOCPropertiesImp final : public GOOCPropertiesImp {
public:
    explicit GONativeOCPropertiesImp(GOOCProperties* properties) : GOOCPropertiesImp(properties) {}

    GOOCGroup* AddGroup(const GADict& group, bool addToOrder) override;
    GOOCGroup* CreateGroup(const GString& name, bool addToOrder) override;
    // Every copy leaves OCGs, and the group leaves every configuration
    // (ON, OFF, Locked, RBGroups, Order, usage applications); its
    // dictionary then has no group.
    void RemoveGroup(GOOCGroup* group) override;
};
