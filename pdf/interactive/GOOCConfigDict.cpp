/*
 * Reads and edits one optional-content configuration dictionary: which groups are on, off or
 * locked, how they take part in printing, and the tree in which they are displayed. State queries
 * go to the dictionary each time, while the order tree and the usage applications are held in
 * memory too, so an edit has to keep both sides in step. Order travels from the dictionary through
 * ReloadOrder and ParseOrder into child items, and back through WriteOrder and WriteOrderItems.
 * Edits of the state lists and of Order pass through GetDirectArray first, so that they land in an
 * array belonging to this configuration.
 */
#include "pdf/interactive/GOOCConfigDict.h"

#include <utility>
#include <vector>

#include "base/core/GName.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kName("Name");
const GName kBaseState("BaseState");
const GName kON("ON");
const GName kOFF("OFF");
const GName kLocked("Locked");
const GName kRBGroups("RBGroups");
const GName kAS("AS");
const GName kOrder("Order");
const GName kEvent("Event");
const GName kOCGs("OCGs");
const GName kCategory("Category");
const GBuffer kPrintName("Print");

// Order arrays nest no deeper than this.
constexpr int32_t kMaxOrderDepth = 64;

// A missing value and a value of another type both answer false, so callers need no separate test
// before wrapping the value.
bool IsOfType(const GAObject& value, GAObjectType type) { return value.IsValid() && value.GetType() == type; }

}  // namespace

GOOCOrderItem::~GOOCOrderItem() { RemoveChildren(); }

// Works through a flat list, so a deep tree costs no call stack. Each item hands its children to
// the list before it is destroyed; its own destructor then finds nothing left to descend into.
void GOOCOrderItem::RemoveChildren() {
    std::vector<std::unique_ptr<GOOCOrderItem>> doomed;
    for (auto& child : children) doomed.push_back(std::move(child));
    children = GArray<std::unique_ptr<GOOCOrderItem>>();
    while (!doomed.empty()) {
        std::unique_ptr<GOOCOrderItem> item = std::move(doomed.back());
        doomed.pop_back();
        for (auto& child : item->children) doomed.push_back(std::move(child));
        item->children = GArray<std::unique_ptr<GOOCOrderItem>>();
    }
}

// Climbs from the item to the root, looking up each index among the siblings, then appends the
// indexes in reverse. The first child of the root's second child gives 1, 0; the root itself
// appends nothing.
void GOOCOrderItem::GetPath(GArray<int32_t>& path) const {
    std::vector<int32_t> reversed;
    for (const GOOCOrderItem* item = this; item->parent != nullptr; item = item->parent) {
        int32_t index = -1;
        const auto& siblings = item->parent->children;
        for (int32_t i = 0; i < siblings.GetCount(); ++i) {
            if (siblings[i].get() == item) {
                index = i;
                break;
            }
        }
        reversed.push_back(index);
    }
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) path.Append(*it);
}

// The current item stays at the front of the queue until the following call, which is when its
// children are read and queued. Deleting the current item between two calls would leave a dangling
// pointer there.
bool GOOCOrderIterator::Next() {
    if (!started) {
        started = true;
        return !queue.empty();
    }
    if (queue.empty()) return false;
    GOOCOrderItem* item = queue.front();
    queue.pop_front();
    for (auto& child : item->children) queue.push_back(child.get());
    return !queue.empty();
}

GBuffer GOOCUsageApplication::GetEvent() const { return dict.GetName(kEvent).GetBytes(); }

GArray<GBuffer> GOOCUsageApplication::GetCategories() const {
    GArray<GBuffer> names;
    const GAArray list = dict.GetArray(kCategory);
    for (int32_t i = 0; i < list.GetCount(); ++i) names.Append(list.GetName(i).GetBytes());
    return names;
}

void GOOCUsageApplication::GetGroups(GArray<GOOCGroup*>& groups) const {
    config->GetProperties()->GetGroups(groups, dict.Get(kOCGs));
}

// Edits the OCGs array in place and stops at the first match. A caller that wants every copy gone
// has to repeat the call until it answers false.
bool GOOCUsageApplication::RemoveGroup(const GOOCGroup* group) {
    const GAObject value = dict.Get(kOCGs);
    if (!IsOfType(value, kGAArrayType)) return false;
    GAArray list(value);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (GOPageTree::IsSameObject(list.Get(i), group->GetDict())) {
            list.Remove(i);
            return true;
        }
    }
    return false;
}

// Wraps each AS entry once, with a pointer back to this configuration. An AS that is missing or no
// array leaves the list empty.
GOOCConfigDict::GOOCConfigDict(GOOCProperties* properties, const GADict& dict)
    : properties(properties), dict(dict) {
    imp = properties->GetMaker().CreateOCConfigDictImp(this);
    const GAObject as = dict.Get(kAS);
    if (IsOfType(as, kGAArrayType)) {
        const GAArray list(as);
        for (int32_t i = 0; i < list.GetCount(); ++i)
            applications.Append(std::make_unique<GOOCUsageApplication>(this, list.GetDict(i)));
    }
    ReloadOrder();
}

// Defined here because destroying the unique_ptr to GOOCConfigDictImp needs the complete type,
// which the header only forward-declares.
GOOCConfigDict::~GOOCConfigDict() = default;

GString GOOCConfigDict::GetName() const {
    GOOCProperties::CheckKept(properties);
    GString text;
    const GAObject name = dict.Get(kName);
    if (IsOfType(name, kGAStringType)) GAString(name).GetText(text);
    return text;
}

void GOOCConfigDict::SetName(const GString& text) {
    GOOCProperties::CheckKept(properties);
    dict.Put(kName, GAString(dict.GetDoc(), text, kGADirect));
}

GOOCState GOOCConfigDict::GetBaseState() const {
    GOOCProperties::CheckKept(properties);
    // Tested before the name is read, since a missing key means ON while a value that is no name
    // is an error.
    if (!dict.Has(kBaseState)) return kGOOCStateOn;
    const GBuffer name = dict.GetName(kBaseState).GetBytes();
    if (name == GBuffer("OFF")) return kGOOCStateOff;
    if (name == GBuffer("Unchanged")) return kGOOCStateUnchanged;
    return kGOOCStateOn;
}

void GOOCConfigDict::GetONGroups(GArray<GOOCGroup*>& groups) const {
    GOOCProperties::CheckKept(properties);
    properties->GetGroups(groups, dict.Get(kON));
}

void GOOCConfigDict::GetOFFGroups(GArray<GOOCGroup*>& groups) const {
    GOOCProperties::CheckKept(properties);
    properties->GetGroups(groups, dict.Get(kOFF));
}

void GOOCConfigDict::GetLockedGroups(GArray<GOOCGroup*>& groups) const {
    GOOCProperties::CheckKept(properties);
    properties->GetGroups(groups, dict.Get(kLocked));
}

void GOOCConfigDict::GetRBGroups(GArray<GArray<GOOCGroup*>>& sets) const {
    GOOCProperties::CheckKept(properties);
    sets = GArray<GArray<GOOCGroup*>>();
    const GAObject value = dict.Get(kRBGroups);
    if (!IsOfType(value, kGAArrayType)) return;
    const GAArray list(value);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        // A fresh list for each set, so the groups of one set cannot run into the next.
        GArray<GOOCGroup*> groups;
        properties->GetGroups(groups, list.GetArray(i));
        sets.Append(std::move(groups));
    }
}

// Only one of the two lists is consulted: OFF under base ON, ON under any other base. Unchanged
// therefore counts as off here unless ON lists the group. The const_cast only matches the element
// type of the list; the group is not altered.
bool GOOCConfigDict::IsGroupOn(const GOOCGroup* group) const {
    GOOCProperties::CheckKept(properties);
    GArray<GOOCGroup*> listed;
    if (GetBaseState() == kGOOCStateOn) {
        GetOFFGroups(listed);
        return !listed.Contains(const_cast<GOOCGroup*>(group));
    }
    GetONGroups(listed);
    return listed.Contains(const_cast<GOOCGroup*>(group));
}

// Works in two passes: every group first gets the base state, then the listed exceptions are
// overwritten with the opposite. Unchanged is grouped with ON here, unlike in IsGroupOn, so an
// unlisted group comes out on.
void GOOCConfigDict::GetGroupStates(GOOCGroupStates& states) const {
    GOOCProperties::CheckKept(properties);
    states.RemoveAll();
    GArray<GOOCGroup*> all;
    properties->GetAllGroups(all);
    const bool baseOff = GetBaseState() == kGOOCStateOff;
    for (GOOCGroup* group : all)
        if (group != nullptr) states.Set(group, !baseOff);
    GArray<GOOCGroup*> listed;
    if (baseOff)
        GetONGroups(listed);
    else
        GetOFFGroups(listed);
    // The list can hold null for a dictionary that is no group of the document, and such entries
    // are passed over.
    for (GOOCGroup* group : listed)
        if (group != nullptr) states.Set(group, baseOff);
}

// An indirect array can be referenced from other places in the document, and editing it would
// change those too. The direct copy replaces it under key, so later calls return that copy. A
// missing value or one that is no array comes back as it is, and callers must test the type.
GAObject GOOCConfigDict::GetDirectArray(const GName& key) {
    GOOCProperties::CheckKept(properties);
    const GAObject value = dict.Get(key);
    if (!IsOfType(value, kGAArrayType) || !value.IsIndirect()) return value;
    const GAArray old(value);
    GAArray copy(dict.GetDoc(), kGADirect);
    GAShallowCloneStrategy strategy;
    for (int32_t i = 0; i < old.GetCount(); ++i) {
        GAObject element = old.Get(i);
        // Direct elements are cloned because they belong to the old array; indirect ones stay
        // references to the same objects, so group dictionaries keep their identity.
        if (element.IsValid() && !element.IsIndirect()) element.Clone(strategy, dict.GetDoc());
        copy.Append(element);
    }
    dict.Put(key, copy);
    return copy;
}

void GOOCConfigDict::RemoveEveryFrom(const GName& key, const GOOCGroup* group) {
    const GAObject value = GetDirectArray(key);
    if (!IsOfType(value, kGAArrayType)) return;
    GAArray array(value);
    // Runs from the end so that a removal does not shift entries still to be visited: in [A G G
    // B], index 2 goes, then index 1, leaving [A B].
    for (int32_t i = array.GetCount(); i-- > 0;)
        if (GOPageTree::IsSameObject(array.Get(i), group->GetDict())) array.Remove(i);
}

void GOOCConfigDict::SetGroupState(GOOCGroup* group, bool on) {
    GOOCProperties::CheckKept(properties);
    const GOOCState base = GetBaseState();
    group->NotifyStateChange(on);
    const GName& leaving = on ? kOFF : kON;
    const GName& joining = on ? kON : kOFF;
    RemoveEveryFrom(leaving, group);
    // Under base ON, switching a group on only needs it out of OFF, while switching it off also
    // needs an entry in OFF. Under Unchanged neither state is given by the base, so the group
    // always joins a list.
    const bool baseGives = on ? base == kGOOCStateOn : base == kGOOCStateOff;
    if (baseGives) return;
    GAObject value = GetDirectArray(joining);
    if (!IsOfType(value, kGAArrayType)) {
        value = GAArray(dict.GetDoc(), kGADirect);
        dict.Put(joining, value);
    }
    // Clears earlier copies so that the append leaves exactly one. The array is direct by now, so
    // this call works on the same array that value holds.
    RemoveEveryFrom(joining, group);
    GAArray(value).Append(group->GetDict());
}

void GOOCConfigDict::GetUsageApplications(GArray<GOOCUsageApplication*>& list) const {
    GOOCProperties::CheckKept(properties);
    for (const auto& application : applications) list.Append(application.get());
}

// Gathers the categories of the applications whose event is Print and which list the group. Names
// are kept once, so two such applications that both name Print yield a single entry.
void GOOCConfigDict::CollectPrintCategories(const GOOCGroup* group, GArray<GBuffer>& names) const {
    GArray<GOOCGroup*> groups;
    for (const auto& application : applications) {
        if (application->GetEvent() != kPrintName) continue;
        application->GetGroups(groups);
        if (!groups.Contains(const_cast<GOOCGroup*>(group))) continue;
        for (const GBuffer& name : application->GetCategories()) names.AddUnique(name);
    }
}

GOOCState GOOCConfigDict::GetPrintUsageState(const GOOCGroup* group) const {
    GOOCProperties::CheckKept(properties);
    GArray<GBuffer> names;
    CollectPrintCategories(group, names);
    // The group's own print state counts only when Print is the sole category that applies. No
    // category, or Print together with another one, gives Unchanged.
    if (names.GetCount() == 1 && names[0] == kPrintName) return group->GetPrintState();
    return kGOOCStateUnchanged;
}

// If Print alone already governs the group, only the group's own state is set. Otherwise the group
// leaves the Print applications, and for a state other than Unchanged it gets a new application of
// its own. The answer is true when either the applications or the group's state changed.
bool GOOCConfigDict::SetPrintUsageState(GOOCGroup* group, GOOCState state) {
    GOOCProperties::CheckKept(properties);
    bool needed = false;
    if (state != kGOOCStateUnchanged) {
        GArray<GBuffer> names;
        CollectPrintCategories(group, names);
        if (names.GetCount() == 1 && names[0] == kPrintName) return group->SetPrintState(state);
        needed = true;
    }
    bool changed = false;
    for (const auto& application : applications)
        if (application->GetEvent() == kPrintName && application->RemoveGroup(group)) changed = true;
    // Comes after the removal loop, which would otherwise take the group out of the new
    // application again.
    if (needed) {
        const GADoc doc = dict.GetDoc();
        GAArray as = GAGetOrCreateArray(dict, kAS, kGAIndirect);
        GADict application(doc, kGAIndirect);
        application.Put(kEvent, GAName(doc, kPrintName, kGADirect));
        GAArray groups(doc, kGADirect);
        groups.Append(group->GetDict());
        application.Put(kOCGs, groups);
        GAArray categories(doc, kGADirect);
        categories.Append(GAName(doc, kPrintName, kGADirect));
        application.Put(kCategory, categories);
        as.Append(application);
        // The list is filled from AS only at construction, so the new application has to be
        // entered here as well for later print queries to see it.
        applications.Append(std::make_unique<GOOCUsageApplication>(this, application));
        changed = true;
    }
    const bool own = group->SetPrintState(state);
    return own || changed;
}

void GOOCConfigDict::RemoveGroup(GOOCGroup* group) {
    GOOCProperties::CheckKept(properties);
    for (const GName* key : {&kON, &kOFF, &kLocked}) {
        // Called for its effect alone: it makes the array direct before RemoveFrom edits it.
        GetDirectArray(*key);
        group->RemoveFrom(dict, *key, true);
    }
    const GAObject radio = GetDirectArray(kRBGroups);
    if (IsOfType(radio, kGAArrayType)) {
        GAArray sets(radio);
        for (int32_t i = sets.GetCount(); i-- > 0;) {
            const GAObject set = sets.Get(i);
            if (!IsOfType(set, kGAArrayType)) continue;
            // Only the outer array was made direct; a set that is itself an indirect array is
            // edited in place. A set left without members stays in RBGroups.
            GAArray members(set);
            for (int32_t j = members.GetCount(); j-- > 0;)
                if (GOPageTree::IsSameObject(members.Get(j), group->GetDict())) members.Remove(j);
        }
    }
    // Order is rewritten only when an item went, so a configuration that never showed the group
    // keeps its Order untouched.
    if (RemoveOrderItems(group)) WriteOrder();
    for (const auto& application : applications)
        while (application->RemoveGroup(group)) {
        }
}

// Removes every item of the group along with whatever is nested below it: with B and C under A,
// removing A takes all three.
bool GOOCConfigDict::RemoveOrderItems(const GOOCGroup* group) {
    bool removed = false;
    while (true) {
        // The search starts over after each removal, because the iterator's queue may still point
        // at deleted items.
        GOOCOrderIterator it(this);
        GOOCOrderItem* found = nullptr;
        while (it.Next()) {
            if (it.GetItem()->group == group) {
                found = it.GetItem();
                break;
            }
        }
        // The root carries no group and has no parent, so a search for a null group ends here
        // without removing anything.
        if (found == nullptr || found->parent == nullptr) return removed;
        auto& siblings = found->parent->children;
        for (int32_t i = 0; i < siblings.GetCount(); ++i) {
            if (siblings[i].get() == found) {
                std::unique_ptr<GOOCOrderItem> doomed = std::move(siblings[i]);
                siblings.RemoveAt(i);
                break;
            }
        }
        removed = true;
    }
}

void GOOCConfigDict::ReloadOrder() {
    GOOCProperties::CheckKept(properties);
    RemoveChildren();
    // ParseOrder sets a label only when the array begins with a string, so the old one has to be
    // cleared first.
    label = GString();
    const GAObject order = dict.Get(kOrder);
    if (IsOfType(order, kGAArrayType)) ParseOrder(this, GAArray(order));
}

// An unlabelled nested array belongs to the item just before it, a labelled one becomes an item of
// its own. [A [B C] ["Maps" D]] gives A with children B and C, then a label item Maps with child
// D. An unlabelled array with no item before it is passed over, as are elements that are neither
// dictionary nor array.
void GOOCConfigDict::ParseOrder(GOOCOrderItem* item, const GAArray& array) {
    // Explicit stack: (item, array, next element, depth).
    struct Frame {
        GOOCOrderItem* item;
        GAArray array;
        int32_t next;
        int32_t depth;
    };
    std::vector<Frame> frames;
    GOPageTree::VisitedSet seen;
    auto open = [&](GOOCOrderItem* target, const GAArray& nested, int32_t depth) {
        // The exception ends the whole parse, and the items appended up to then stay in the tree.
        if (depth > kMaxOrderDepth || !seen.TryEnter(nested, depth)) throw GAExWrongObjectType();
        int32_t start = 0;
        if (nested.GetCount() > 0 && IsOfType(nested.Get(0), kGAStringType)) {
            GAString(nested.Get(0)).GetText(target->label);
            // The string has been taken as the label, so reading starts at the element after it.
            start = 1;
        }
        frames.push_back({target, nested, start, depth});
    };
    open(item, array, 0);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next >= frame.array.GetCount()) {
            frames.pop_back();
            continue;
        }
        const GAObject element = frame.array.Get(frame.next++);
        // Item and depth are copied out because open pushes a frame, which can move the vector's
        // storage and invalidate the frame reference.
        GOOCOrderItem* target = frame.item;
        const int32_t depth = frame.depth;
        if (IsOfType(element, kGADictType)) {
            if (GOOCGroup* group = properties->GetGroupOfObject(element))
                target->children.Append(std::make_unique<GOOCOrderItem>(target, group));
        } else if (IsOfType(element, kGAArrayType)) {
            const GAArray nested(element);
            const bool labelled = nested.GetCount() > 0 && IsOfType(nested.Get(0), kGAStringType);
            if (labelled) {
                auto child = std::make_unique<GOOCOrderItem>(target, nullptr);
                GOOCOrderItem* raw = child.get();
                target->children.Append(std::move(child));
                open(raw, nested, depth + 1);
            } else if (target->children.GetCount() > 0) {
                open(target->children[target->children.GetCount() - 1].get(), nested, depth + 1);
            }
        }
    }
}

void GOOCConfigDict::AddGroupToOrder(GOOCGroup* group) {
    GOOCProperties::CheckKept(properties);
    imp->AddGroupToOrder(group);
}

// Changes the dictionary only; the group appears in the tree after ReloadOrder.
void GOOCConfigDict::AppendGroupToOrderArray(const GOOCGroup* group) {
    GAObject order = GetDirectArray(kOrder);
    if (!IsOfType(order, kGAArrayType)) {
        order = GAArray(dict.GetDoc(), kGADirect);
        dict.Put(kOrder, order);
    }
    GAArray(order).Append(group->GetDict());
}

void GOOCConfigDict::WriteOrder() {
    GOOCProperties::CheckKept(properties);
    imp->WriteOrder();
}

GAObject GOOCConfigDict::WriteOrderArray() {
    const GAObject order = GetDirectArray(kOrder);
    const bool empty = children.GetCount() == 0;
    if (IsOfType(order, kGAArrayType)) {
        if (empty) {
            dict.Remove(kOrder);
        } else {
            GAArray array(order);
            // The array under Order is kept and refilled from the tree. Elements that ParseOrder
            // passed over are not in the tree and so are not written back.
            array.RemoveAll();
            WriteOrderItems(this, array);
        }
    } else if (!empty) {
        GAArray array(dict.GetDoc(), kGADirect);
        dict.Put(kOrder, array);
        WriteOrderItems(this, array);
    }
    return dict.Get(kOrder);
}

// The reverse of ParseOrder: a label goes first in its array, a group's dictionary goes into the
// parent's array, and its children follow in a nested array. A with child B is written as A [B].
void GOOCConfigDict::WriteOrderItems(const GOOCOrderItem* item, GAArray array) {
    struct Frame {
        const GOOCOrderItem* item;
        GAArray array;
        int32_t next;
    };
    const GADoc doc = dict.GetDoc();
    auto open = [&](std::vector<Frame>& frames, const GOOCOrderItem* target, GAArray into) {
        // The size before the push is the new array's depth, so depth 64 is still written, the
        // same limit as in ParseOrder.
        if (frames.size() > static_cast<size_t>(kMaxOrderDepth)) throw GAExWrongObjectType();
        GString text = target->label;
        text.ToUnicode();
        if (!text.IsEmpty()) into.Append(GAString(doc, text, kGADirect));
        frames.push_back({target, into, 0});
    };
    std::vector<Frame> frames;
    open(frames, item, array);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next >= frame.item->children.GetCount()) {
            frames.pop_back();
            continue;
        }
        const GOOCOrderItem* child = frame.item->children[frame.next++].get();
        // Copied before open pushes a frame, after which the frame reference may no longer be
        // valid.
        GAArray into = frame.array;
        if (child->group != nullptr) into.Append(child->group->GetDict());
        if (child->children.GetCount() > 0) {
            GAArray nested(doc, kGADirect);
            into.Append(nested);
            open(frames, child, nested);
        }
    }
}
