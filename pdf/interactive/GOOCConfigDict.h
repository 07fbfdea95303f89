#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"

class GName;
class GOOCConfigDict;
class GOOCConfigDictImp;
class GOOCProperties;

// One entry of a display order: a group, a labelled sub-list, or the root
// (the configuration). An item owns its children.
class GOOCOrderItem {
public:
    GOOCOrderItem() = default;
    GOOCOrderItem(GOOCOrderItem* parent, GOOCGroup* group) : parent(parent), group(group) {}
    // Deletes the subtree, deepest items first, without recursion.
    virtual ~GOOCOrderItem();
    GOOCOrderItem(const GOOCOrderItem&) = delete;
    GOOCOrderItem& operator=(const GOOCOrderItem&) = delete;

    // Appends the child indexes from the root down to the item (-1 where
    // the item is missing from its parent's children).
    void GetPath(GArray<int32_t>& path) const;
    // Deletes every child with its subtree.
    void RemoveChildren();

    // Not owned; null for the root.
    GOOCOrderItem* parent = nullptr;
    // The label of a labelled sub-list (or of the root); empty otherwise.
    GString label;
    // Not owned; null for a label item and for the root.
    GOOCGroup* group = nullptr;
    GArray<std::unique_ptr<GOOCOrderItem>> children;
};

// Walks an order tree breadth-first: the root, then level by level.
class GOOCOrderIterator {
public:
    explicit GOOCOrderIterator(GOOCOrderItem* root) : queue{root} {}
    // The first call starts at the root; later calls move on. False at the
    // end.
    bool Next();
    // The current item; only after Next answered true.
    GOOCOrderItem* GetItem() const { return queue.front(); }

private:
    bool started = false;
    std::deque<GOOCOrderItem*> queue;
};

// One usage application dictionary of a configuration's AS.
class GOOCUsageApplication {
public:
    GOOCUsageApplication(GOOCConfigDict* config, const GADict& dict) : config(config), dict(dict) {}

    const GADict& GetDict() const { return dict; }
    // The Event name's bytes; the wrong-type error when it is missing or
    // no name.
    GBuffer GetEvent() const;
    // Every Category name's bytes, in order.
    GArray<GBuffer> GetCategories() const;
    // The groups of OCGs, null for a dictionary that is no group.
    void GetGroups(GArray<GOOCGroup*>& groups) const;
    // Removes the group's first occurrence from OCGs; true when it was there.
    bool RemoveGroup(const GOOCGroup* group);

private:
    GOOCConfigDict* config;
    GADict dict;
};

// An optional-content configuration (D or an entry of Configs), the root
// of its display order. Answers are read from the dictionary on each call,
// except the usage applications (read at construction) and the order tree
// (read at construction and by ReloadOrder).
class GOOCConfigDict final : public GOOCOrderItem {
public:
    // The implementation comes from the properties' maker.
    GOOCConfigDict(GOOCProperties* properties, const GADict& dict);
    ~GOOCConfigDict() override;

    GOOCProperties* GetProperties() const { return properties; }
    const GADict& GetDict() const { return dict; }

    // The Name text; empty when Name is no string.
    GString GetName() const;
    void SetName(const GString& text);
    // ON when BaseState is missing or an unknown name; the wrong-type error
    // when it is no name.
    GOOCState GetBaseState() const;

    // The groups of ON, OFF or Locked, null for a dictionary that is no
    // group of the document.
    void GetONGroups(GArray<GOOCGroup*>& groups) const;
    void GetOFFGroups(GArray<GOOCGroup*>& groups) const;
    void GetLockedGroups(GArray<GOOCGroup*>& groups) const;
    void GetRBGroups(GArray<GArray<GOOCGroup*>>& sets) const;

    // Under base ON: on unless in OFF; else off unless in ON.
    bool IsGroupOn(const GOOCGroup* group) const;
    // Every group of the document: base OFF enters all off and then ON on;
    // otherwise all on and then OFF off.
    void GetGroupStates(GOOCGroupStates& states) const;
    // Every copy of the group leaves the array it is leaving; it joins the
    // other array (once) when base does not already give the state.
    void SetGroupState(GOOCGroup* group, bool on);
    // The value under key, an indirect array replaced first by a direct copy.
    GAObject GetDirectArray(const GName& key);

    void GetUsageApplications(GArray<GOOCUsageApplication*>& applications) const;
    GOOCState GetPrintUsageState(const GOOCGroup* group) const;
    bool SetPrintUsageState(GOOCGroup* group, GOOCState state);

    // Drops the group from ON, OFF, Locked, RBGroups, the order (written
    // back when an item went) and the usage applications.
    void RemoveGroup(GOOCGroup* group);

    // The order tree read again from Order.
    void ReloadOrder();
    // Reads one Order array (or nested array) into item. Nested arrays
    // deeper than 64, or met twice on one path, are skipped.
    void ParseOrder(GOOCOrderItem* item, const GAArray& array);
    // Through the implementation: the group appended to Order, the tree
    // read again.
    void AddGroupToOrder(GOOCGroup* group);
    // The group's dictionary appended to Order (made when missing).
    void AppendGroupToOrderArray(const GOOCGroup* group);
    // Through the implementation: the tree written into Order.
    void WriteOrder();
    // The tree written into Order (removed for an empty tree); the value
    // under Order afterwards.
    GAObject WriteOrderArray();
    void WriteOrderItems(const GOOCOrderItem* item, GAArray array);

private:
    void CollectPrintCategories(const GOOCGroup* group, GArray<GBuffer>& names) const;
    void RemoveEveryFrom(const GName& key, const GOOCGroup* group);
    bool RemoveOrderItems(const GOOCGroup* group);

    GOOCProperties* properties;
    GADict dict;
    GArray<std::unique_ptr<GOOCUsageApplication>> applications;
    std::unique_ptr<GOOCConfigDictImp> imp;
};
