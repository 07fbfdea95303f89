#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "pdf/objects/GADict.h"

class GName;
class GOOCGroup;
class GOOCGroupImp;
class GOOCProperties;
class GString;

// A three-valued optional-content state: a usage state of a group or the
// base state of a configuration.
enum GOOCState : int32_t { kGOOCStateOn = 0, kGOOCStateOff = 1, kGOOCStateUnchanged = 2 };

// Group states: true for ON, false for OFF. A group without an entry is ON.
using GOOCGroupStates = GHashMap<const GOOCGroup*, bool>;

// What optional-content groups and membership dictionaries share: asked
// whether marked content is visible under given group states.
class GOOCGroupBase {
public:
    GOOCGroupBase(GOOCProperties* owner, const GADict& dict) : owner(owner), dict(dict) {}
    virtual ~GOOCGroupBase();
    GOOCGroupBase(const GOOCGroupBase&) = delete;
    GOOCGroupBase& operator=(const GOOCGroupBase&) = delete;

    // The properties that made the object; null for a group made on its own.
    GOOCProperties* GetOwner() const { return owner; }
    const GADict& GetDict() const { return dict; }

    virtual bool IsMembershipDict() const = 0;
    // Replaces text by the object's text form.
    virtual void Describe(GString& text) const = 0;
    virtual bool IsVisible(const GOOCGroupStates& states) const = 0;
    // Whether the object is, or depends on, the group.
    virtual bool Uses(const GOOCGroup* group) const = 0;
    // Appends the groups the object depends on that groups lacks.
    virtual void CollectGroups(GArray<GOOCGroup*>& groups) const = 0;

private:
    GOOCProperties* owner;
    GADict dict;
};

// An optional-content group over its dictionary (Type OCG). Nothing is
// cached: every read goes to the dictionary.
class GOOCGroup final : public GOOCGroupBase {
public:
    // The implementation comes from the owner's maker.
    GOOCGroup(GOOCProperties* owner, const GADict& dict);
    // A group of no properties, without an implementation.
    explicit GOOCGroup(const GADict& dict) : GOOCGroup(nullptr, dict) {}
    ~GOOCGroup() override;

    // The Name text; the object layer's wrong-type error when Name is no
    // string.
    GString GetName() const;
    // Name = text as a direct text string; the implementation is told.
    void SetName(const GString& text);
    // The group's display text: its Name as text; empty when Name is no
    // string.
    void GetText(GString& text) const;
    // The name matched against pattern as GString::Matches does.
    bool NameMatches(const GString& pattern, bool ignoreCase, bool contains, bool negate, bool regex) const;
    // The Intent names: none when Intent is missing, one for a name, every
    // element for an array (a non-name element: the wrong-type error).
    GArray<GBuffer> GetIntent() const;

    // Usage/View/ViewState etc.: ON, OFF, or Unchanged when unset or odd.
    GOOCState GetViewState() const;
    GOOCState GetPrintState() const;
    GOOCState GetExportState() const;
    // Writes Usage/Print/PrintState (Unchanged removes Print), unsharing a
    // shared Usage or Print first; true when something changed.
    bool SetPrintState(GOOCState state);

    // Removes the group from the value under key of dict: every occurrence
    // from an array (then the key too, with dropEmpty, when the array is
    // left empty), or the key when it holds the group itself. True when
    // something went.
    bool RemoveFrom(GADict dict, const GName& key, bool dropEmpty) const;
    // Tells the implementation of a coming state change.
    void NotifyStateChange(bool on);

    bool IsMembershipDict() const override { return false; }
    // 'name' in single quotes.
    void Describe(GString& text) const override;
    bool IsVisible(const GOOCGroupStates& states) const override;
    bool Uses(const GOOCGroup* group) const override { return group == this; }
    void CollectGroups(GArray<GOOCGroup*>& groups) const override;

private:
    GOOCState ReadUsageState(const GName& category, const GName& key) const;

    std::unique_ptr<GOOCGroupImp> imp;
};
