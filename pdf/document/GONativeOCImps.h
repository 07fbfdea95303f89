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
    explicit GONativeOCConfigDictImp(const GADict& config) : config(config) {}

    const GADict& GetDict() const override { return config; }
    void AppendToOrder(const GADict& group) override;

private:
    GADict config;
};

class GONativeOCPropertiesImp final : public GOOCPropertiesImp {
public:
    // maker makes the default configuration's implementation.
    GONativeOCPropertiesImp(GOOCProperties* properties, GOOCPropertiesImpMaker& maker)
        : GOOCPropertiesImp(properties), maker(maker) {}

    GADict AddGroup(const GADict& group, bool addToOrder) override;
    GADict CreateGroup(const GString& name, bool addToOrder) override;
    void RemoveGroup(const GADict& group) override;

private:
    GOOCPropertiesImpMaker& maker;
};
