/*
 * Gives typed access to the entries of a PDF output-intent dictionary and manages the
 * OutputIntents array that holds such dictionaries. A GOOutputIntent works directly on its
 * dictionary, calls CheckKept before touching it, and announces most edits through Changed.
 * GOOutputIntentList turns array elements into intents through a cache, so that an element keeps
 * yielding the same object while its entry stays. Add, Set and Remove go through WritableArray,
 * which first gives the owner a direct array of its own.
 */
#include "pdf/document/GOOutputIntent.h"

#include <utility>

#include "base/core/GName.h"
#include "base/core/GSignal.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kOutputIntents("OutputIntents");
const GName kOutputCondition("OutputCondition");
const GName kOutputConditionIdentifier("OutputConditionIdentifier");
const GName kDestOutputProfile("DestOutputProfile");
const GName kDestOutputProfileRef("DestOutputProfileRef");
const GName kRegistryName("RegistryName");
const GName kS("S");
const GName kInfo("Info");
const GName kMixingHints("MixingHints");
const GName kSpectralData("SpectralData");
const GName kURLs("URLs");
const GName kFS("FS");
const GName kF("F");
const GName kType("Type");
const GBuffer kOutputIntentName("OutputIntent");
const GBuffer kURL("URL");

// A string value as text; false with out emptied for anything else.
bool ReadString(const GADict& dict, const GName& key, GString& out) {
    out = GString();
    const GAObject value = dict.Get(key);
    if (value.GetType() != kGAStringType) return false;
    GAString(value).GetText(out);
    return true;
}

void WriteString(GADict& dict, const GName& key, const GString& text) {
    dict.Put(key, GAString(dict.GetDoc(), text, kGADirect));
}

// An explicit null counts as absent, as PDF treats a null entry like a missing one.
bool IsPresent(const GADict& dict, const GName& key) {
    const GAObject value = dict.Get(key);
    return value.IsValid() && value.GetType() != kGANullType;
}

}  // namespace

// Null means that the strategy threw or that there is no object factory; an exception from
// CreateOutputIntent is not caught here.
std::unique_ptr<GOOutputIntent> GOOutputIntent::Clone(GOCloneStrategy& strategy) const {
    CheckKept();
    GAObject copy = dict;
    try {
        strategy.CloneObject(copy, true);
    } catch (const GAException&) {
        return nullptr;
    }
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    return factory == nullptr ? nullptr : factory->CreateOutputIntent(copy);
}

void GOOutputIntent::Changed() { GSignal<GOOutputIntent*>::Instance(kChangedSignal)->Send(this); }

bool GOOutputIntent::GetSubtype(GBuffer& out) const {
    CheckKept();
    // Emptied first, so a buffer reused over several intents holds no earlier subtype when false
    // is returned.
    out.SetLength(0);
    const GAObject value = dict.Get(kS);
    if (value.GetType() != kGANameType) return false;
    GAName(value).GetBytes(out);
    return true;
}

void GOOutputIntent::SetSubtype(const GBuffer& subtype) {
    CheckKept();
    dict.Put(kS, GAName(dict.GetDoc(), subtype, kGADirect));
}

bool GOOutputIntent::GetOutputCondition(GString& out) const {
    CheckKept();
    const GAObject value = dict.Get(kOutputCondition);
    // A name is accepted besides a string. SetOutputCondition writes a string, so a condition
    // stored as a name changes type when it is set again.
    if (value.GetType() == kGANameType) {
        out = GString(GAName(value).GetBytes());
        return true;
    }
    return ReadString(dict, kOutputCondition, out);
}

void GOOutputIntent::SetOutputCondition(const GString& text) {
    CheckKept();
    WriteString(dict, kOutputCondition, text);
    Changed();
}

void GOOutputIntent::RemoveOutputCondition() {
    CheckKept();
    dict.Remove(kOutputCondition);
    Changed();
}

bool GOOutputIntent::GetOutputConditionIdentifier(GString& out) const {
    CheckKept();
    return ReadString(dict, kOutputConditionIdentifier, out);
}

void GOOutputIntent::SetOutputConditionIdentifier(const GString& text) {
    CheckKept();
    WriteString(dict, kOutputConditionIdentifier, text);
    Changed();
}

bool GOOutputIntent::GetRegistryName(GString& out) const {
    CheckKept();
    return ReadString(dict, kRegistryName, out);
}

void GOOutputIntent::SetRegistryName(const GString& text) {
    CheckKept();
    WriteString(dict, kRegistryName, text);
    Changed();
}

void GOOutputIntent::RemoveRegistryName() {
    CheckKept();
    dict.Remove(kRegistryName);
    Changed();
}

bool GOOutputIntent::GetInfo(GString& out) const {
    CheckKept();
    return ReadString(dict, kInfo, out);
}

void GOOutputIntent::SetInfo(const GString& text) {
    CheckKept();
    WriteString(dict, kInfo, text);
    Changed();
}

bool GOOutputIntent::HasDestOutputProfile() const {
    CheckKept();
    return IsPresent(dict, kDestOutputProfile);
}

GAObject GOOutputIntent::GetDestOutputProfile() const {
    CheckKept();
    return dict.Get(kDestOutputProfile);
}

void GOOutputIntent::SetDestOutputProfile(const GAObject& profile) {
    CheckKept();
    dict.Put(kDestOutputProfile, profile);
    Changed();
}

void GOOutputIntent::RemoveDestOutputProfile() {
    CheckKept();
    dict.Remove(kDestOutputProfile);
    Changed();
}

bool GOOutputIntent::HasDestOutputProfileRef() const {
    CheckKept();
    return IsPresent(dict, kDestOutputProfileRef);
}

GAObject GOOutputIntent::GetDestOutputProfileRef() const {
    CheckKept();
    return dict.Get(kDestOutputProfileRef);
}

void GOOutputIntent::SetDestOutputProfileRef(const GAObject& reference) {
    CheckKept();
    dict.Put(kDestOutputProfileRef, reference);
    Changed();
}

void GOOutputIntent::RemoveDestOutputProfileRef() {
    CheckKept();
    dict.Remove(kDestOutputProfileRef);
    Changed();
}

// Adds to out without emptying it, and passes over unfit elements silently. With three elements, a
// URL specification with text in F, one with an empty F and a plain string, out grows by one.
void GOOutputIntent::GetDestOutputProfileURLs(GArray<GString>& out) const {
    CheckKept();
    const GAObject reference = dict.Get(kDestOutputProfileRef);
    if (reference.GetType() != kGADictType) return;
    const GAObject urls = GADict(reference).Get(kURLs);
    if (urls.GetType() != kGAArrayType) return;
    const GAArray list(urls);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const GAObject element = list.Get(i);
        if (element.GetType() != kGADictType) continue;
        const GADict fileSpec(element);
        const GAObject fs = fileSpec.Get(kFS);
        // F is a URL only under the URL file system; otherwise it names a file.
        if (fs.GetType() != kGANameType || !(GAName(fs).GetBytes() == kURL)) continue;
        GString text;
        if (!ReadString(fileSpec, kF, text) || text.IsEmpty()) continue;
        text.ToUnicode();
        out.Append(text);
    }
}

bool GOOutputIntent::HasMixingHints() const {
    CheckKept();
    return IsPresent(dict, kMixingHints);
}

std::optional<GADict> GOOutputIntent::GetMixingHints() const {
    CheckKept();
    if (!IsPresent(dict, kMixingHints)) return std::nullopt;
    return dict.GetDict(kMixingHints);
}

void GOOutputIntent::RemoveMixingHints() {
    CheckKept();
    dict.Remove(kMixingHints);
    Changed();
}

bool GOOutputIntent::HasSpectralData() const {
    CheckKept();
    return IsPresent(dict, kSpectralData);
}

void GOOutputIntent::RemoveSpectralData() {
    CheckKept();
    dict.Remove(kSpectralData);
    Changed();
}

// Counts raw elements, including those for which Get answers null, so it matches the number GetAll
// appends.
int32_t GOOutputIntentList::GetCount(const GADict& owner) {
    const GAObject list = owner.Get(kOutputIntents);
    return list.GetType() == kGAArrayType ? GAArray(list).GetCount() : 0;
}

// The cache holds the reference behind the returned pointer, so a caller that keeps the intent
// past Forget, Clear or a replacing Set needs a reference of its own.
GOOutputIntent* GOOutputIntentList::Get(const GAObject& element) {
    if (!element.IsValid()) return nullptr;
    const GAObjectKey key(element);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.Get();
    if (element.GetType() != kGADictType) return nullptr;
    GRef<GOOutputIntent> intent;
    try {
        intent = GMakeRef<GOOutputIntent>(GADict(element));
    } catch (const GAException&) {
        // Nothing is cached for a failed element, so the next call tries it again.
        return nullptr;
    }
    // Taken before the move, which leaves intent empty.
    GOOutputIntent* made = intent.Get();
    cache.emplace(key, std::move(intent));
    return made;
}

void GOOutputIntentList::GetAll(const GADict& owner, GArray<GOOutputIntent*>& out) {
    const GAObject list = owner.Get(kOutputIntents);
    if (list.GetType() != kGAArrayType) return;
    const GAArray elements(list);
    // An element without an intent adds a null, which keeps the appended positions in step with
    // the array indexes.
    for (int32_t i = 0; i < elements.GetCount(); ++i) out.Append(Get(elements.Get(i)));
}

int32_t GOOutputIntentList::CountSubtype(const GADict& owner, const GBuffer& subtype) {
    GArray<GOOutputIntent*> intents;
    GetAll(owner, intents);
    int32_t count = 0;
    GBuffer s;
    for (int32_t i = 0; i < intents.GetCount(); ++i)
        if (intents[i] != nullptr && intents[i]->GetSubtype(s) && s == subtype) ++count;
    return count;
}

// Gives the owner an array it can edit without changing another holder's. A missing or wrongly
// typed entry becomes a new direct array, a direct array is used as it is, and an indirect one is
// replaced by a direct copy. An existing array keeps its element order and count, so an index
// checked before the call still fits.
GAArray GOOutputIntentList::WritableArray(GADict& owner) {
    const GAObject list = owner.Get(kOutputIntents);
    GADoc doc = owner.GetDoc();
    if (list.GetType() != kGAArrayType) {
        GAArray fresh(doc, kGADirect);
        owner.Put(kOutputIntents, fresh);
        return fresh;
    }
    if (!list.IsIndirect()) return GAArray(list);
    // The shared array stays as it is for whoever else refers to it.
    // Indirect elements are shared, direct ones copied.
    const GAArray shared(list);
    GAArray copy(doc, kGADirect);
    GAShallowCloneStrategy shallow;
    for (int32_t i = 0; i < shared.GetCount(); ++i) {
        GAObject element = shared.Get(i);
        if (!element.IsIndirect()) element.Clone(shallow, doc);
        copy.Append(element);
    }
    owner.Put(kOutputIntents, copy);
    return copy;
}

void GOOutputIntentList::Forget(const GAObject& element) {
    if (!element.IsValid()) return;
    auto found = cache.find(GAObjectKey(element));
    if (found == cache.end()) return;
    GOLetGo(found->second);
    cache.erase(found);
}

GOOutputIntent* GOOutputIntentList::Add(GADict owner) {
    GADoc doc = owner.GetDoc();
    // Indirect, so that the dictionary stays the same object when WritableArray copies an array:
    // direct elements are cloned there, and a cached intent would be left with the old one.
    GADict dict(doc, kGAIndirect);
    dict.Put(kType, GAName(doc, kOutputIntentName, kGADirect));
    WritableArray(owner).Append(dict);
    return Get(dict);
}

void GOOutputIntentList::Set(GADict owner, int32_t index, GOOutputIntent* intent) {
    if (intent == nullptr) return;
    // Keeps the intent alive while cache entries are let go below, one of which may hold the last
    // other reference.
    const GRef<GOOutputIntent> held(intent);
    intent->CheckKept();
    const GAObjectKey key(intent->GetDict());
    GRef<GOOutputIntent>& slot = cache[key];
    // Another intent may already stand for the same dictionary; the given one takes its place, so
    // Get returns it from now on.
    if (slot != held) {
        GOLetGo(slot);
        slot = held;
    }
    GAArray list = WritableArray(owner);
    if (index >= 0 && index < list.GetCount()) {
        const GAObject old = list.Get(index);
        // Writing the same dictionary back to its index must not drop the entry installed above.
        if (!(GAObjectKey(old) == key)) Forget(old);
    }
    list.Put(index, intent->GetDict());
}

bool GOOutputIntentList::Remove(GADict owner, int32_t index) {
    const GAObject current = owner.Get(kOutputIntents);
    if (current.GetType() != kGAArrayType || index < 0 || index >= GAArray(current).GetCount()) return false;
    // Done before WritableArray, which may put clones in place of direct elements; Get was given
    // the element of the array as it stood.
    Forget(GAArray(current).Get(index));
    WritableArray(owner).Remove(index);
    return true;
}

bool GOOutputIntentList::RemoveAll(GADict owner) {
    // The cache is emptied in either case; false only says that the owner had no OutputIntents
    // entry to remove.
    Clear();
    if (!IsPresent(owner, kOutputIntents)) return false;
    owner.Remove(kOutputIntents);
    return true;
}

void GOOutputIntentList::Clear() {
    // Each intent is let go before the map drops its reference, as in Forget.
    for (auto& entry : cache) GOLetGo(entry.second);
    cache.clear();
}
