/*
 * Gives access to one optional-content group through its dictionary. Name, Intent and Usage are
 * read again at each call, so an edit made through another handle to the same dictionary shows at
 * once. SetName and NotifyStateChange also tell the implementation object, which a group without
 * an owner does not have. Visibility is not stored here: IsVisible looks the group up by its
 * address in a state map that the caller supplies.
 */
#include "pdf/interactive/GOOCGroup.h"

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kName("Name");
const GName kIntent("Intent");
const GName kUsage("Usage");
const GName kPrint("Print");
const GName kView("View");
const GName kExport("Export");
const GName kPrintState("PrintState");
const GName kViewState("ViewState");
const GName kExportState("ExportState");
const GBuffer kOnName("ON");
const GBuffer kOffName("OFF");

bool IsOfType(const GAObject& value, GAObjectType type) { return value.IsValid() && value.GetType() == type; }

// A shallow copy in place of an indirect dictionary under key, which others
// may share.
void MakePrivate(GADict dict, const GName& key) {
    GAObject value = dict.Get(key);
    // A direct dictionary has a single holder, so it can be edited in place; a missing or
    // wrong-typed value is left for the caller to handle.
    if (!IsOfType(value, kGADictType) || !value.IsIndirect()) return;
    GAShallowCloneStrategy strategy;
    GAObject copy = value;
    copy.Clone(strategy, dict.GetDoc());
    // Repoints this one key; other holders of the old object keep it unchanged. The copy is
    // shallow, so a nested indirect dictionary is still shared and needs its own call.
    dict.Put(key, copy);
}

}  // namespace

GOOCGroupBase::~GOOCGroupBase() = default;

GOOCGroup::GOOCGroup(GOOCProperties* owner, const GADict& dict) : GOOCGroupBase(owner, dict) {
    // Without an owner imp stays empty, which is why each use of it is guarded.
    if (owner != nullptr) imp = owner->GetMaker().CreateOCGroupImp();
}

GOOCGroup::~GOOCGroup() = default;

GString GOOCGroup::GetName() const {
    GOOCProperties::CheckKept(GetOwner());
    GString text;
    GetDict().GetString(kName).GetText(text);
    return text;
}

void GOOCGroup::SetName(const GString& text) {
    GOOCProperties::CheckKept(GetOwner());
    GADict dict = GetDict();
    dict.Put(kName, GAString(dict.GetDoc(), text, kGADirect));
    // Told after the dictionary is written, so an implementation that reads the name back gets the
    // new text.
    if (imp) imp->NameChanged(text);
}

void GOOCGroup::GetText(GString& text) const {
    GOOCProperties::CheckKept(GetOwner());
    // Fetched untyped and tested, unlike in GetName, so that an odd Name gives empty text instead
    // of an error. Describe relies on this.
    const GAObject name = GetDict().Get(kName);
    if (IsOfType(name, kGAStringType))
        GAString(name).GetText(text);
    else
        text = GString();
}

bool GOOCGroup::NameMatches(const GString& pattern, bool ignoreCase, bool contains, bool negate,
                            bool regex) const {
    GOOCProperties::CheckKept(GetOwner());
    return GetName().Matches(pattern, ignoreCase, contains, negate, regex);
}

GArray<GBuffer> GOOCGroup::GetIntent() const {
    GOOCProperties::CheckKept(GetOwner());
    GArray<GBuffer> intents;
    const GAObject intent = GetDict().Get(kIntent);
    // A null value counts as a missing Intent.
    if (!intent.IsValid() || intent.GetType() == kGANullType) return intents;
    if (intent.GetType() == kGAArrayType) {
        const GAArray list(intent);
        for (int32_t i = 0; i < list.GetCount(); ++i) intents.Append(list.GetName(i).GetBytes());
    } else {
        intents.Append(GAName(intent).GetBytes());
    }
    return intents;
}

// Walks Usage, then category, then key, and gives Unchanged as soon as a level is missing or has
// the wrong type. With Usage << /Print << /PrintState /OFF >> >>, the keys Print and PrintState
// give Off; a name other than ON or OFF gives Unchanged.
GOOCState GOOCGroup::ReadUsageState(const GName& category, const GName& key) const {
    const GAObject usage = GetDict().Get(kUsage);
    if (!IsOfType(usage, kGADictType)) return kGOOCStateUnchanged;
    const GAObject entry = GADict(usage).Get(category);
    if (!IsOfType(entry, kGADictType)) return kGOOCStateUnchanged;
    const GAObject state = GADict(entry).Get(key);
    if (!IsOfType(state, kGANameType)) return kGOOCStateUnchanged;
    const GBuffer bytes = GAName(state).GetBytes();
    if (bytes == kOnName) return kGOOCStateOn;
    if (bytes == kOffName) return kGOOCStateOff;
    return kGOOCStateUnchanged;
}

GOOCState GOOCGroup::GetViewState() const {
    GOOCProperties::CheckKept(GetOwner());
    return ReadUsageState(kView, kViewState);
}
GOOCState GOOCGroup::GetPrintState() const {
    GOOCProperties::CheckKept(GetOwner());
    return ReadUsageState(kPrint, kPrintState);
}
GOOCState GOOCGroup::GetExportState() const {
    GOOCProperties::CheckKept(GetOwner());
    return ReadUsageState(kExport, kExportState);
}

bool GOOCGroup::SetPrintState(GOOCState state) {
    GOOCProperties::CheckKept(GetOwner());
    // Compared before anything is unshared, so a call that changes nothing makes no copies.
    if (state == GetPrintState()) return false;
    GADict dict = GetDict();
    // Usage has to be private before Print: the copy of Print is put into Usage, and in a shared
    // Usage it would reach the other groups too.
    MakePrivate(dict, kUsage);
    // Read after MakePrivate, since the key may now hold the copy.
    const GAObject usage = dict.Get(kUsage);
    if (IsOfType(usage, kGADictType)) MakePrivate(GADict(usage), kPrint);
    if (state != kGOOCStateOn && state != kGOOCStateOff) {
        if (!IsOfType(usage, kGADictType) || !GADict(usage).Has(kPrint)) return false;
        GADict(usage).Remove(kPrint);
        return true;
    }
    GADict usageDict = GAGetOrCreateDict(dict, kUsage, kGAIndirect);
    GADict print = GAGetOrCreateDict(usageDict, kPrint, kGAIndirect);
    const GBuffer& wanted = state == kGOOCStateOn ? kOnName : kOffName;
    const GAObject current = print.Get(kPrintState);
    if (IsOfType(current, kGANameType) && GAName(current).GetBytes() == wanted) return false;
    print.Put(kPrintState, GAName(dict.GetDoc(), wanted, kGADirect));
    return true;
}

bool GOOCGroup::RemoveFrom(GADict dict, const GName& key, bool dropEmpty) const {
    GOOCProperties::CheckKept(GetOwner());
    const GAObject value = dict.Get(key);
    if (!value.IsValid()) return false;
    if (value.GetType() == kGAArrayType) {
        GAArray array(value);
        bool removed = false;
        // Runs backwards so that a removal does not shift elements still to be visited: for [A B
        // A] and group A, indexes 2 and 0 go and [B] is left.
        for (int32_t i = array.GetCount(); i-- > 0;) {
            if (GOPageTree::IsSameObject(array.Get(i), GetDict())) {
                array.Remove(i);
                removed = true;
            }
        }
        // With dropEmpty an array that was empty from the start also loses its key, and that
        // counts as a change.
        if (dropEmpty && array.GetCount() == 0) {
            dict.Remove(key);
            return true;
        }
        return removed;
    }
    if (GOPageTree::IsSameObject(value, GetDict())) {
        dict.Remove(key);
        return true;
    }
    return false;
}

void GOOCGroup::NotifyStateChange(bool on) {
    GOOCProperties::CheckKept(GetOwner());
    if (imp) imp->StateChanged(on);
}

void GOOCGroup::Describe(GString& text) const {
    GOOCProperties::CheckKept(GetOwner());
    GString name;
    GetText(name);
    text = GString("'");
    text += name;
    text += GString("'");
}

bool GOOCGroup::IsVisible(const GOOCGroupStates& states) const {
    GOOCProperties::CheckKept(GetOwner());
    const bool* state = states.Find(this);
    return state == nullptr || *state;
}

void GOOCGroup::CollectGroups(GArray<GOOCGroup*>& groups) const {
    GOOCProperties::CheckKept(GetOwner());
    // The list holds non-const pointers, hence the cast; the group itself is not changed.
    GOOCGroup* self = const_cast<GOOCGroup*>(this);
    groups.AddUnique(self);
}
