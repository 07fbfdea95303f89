#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "pdf/content/GOReleasable.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"

class GOCloneStrategy;

// The graphics model's handle over one output-intent dictionary. Every
// accessor reads or writes the dictionary itself, so two intents over one
// dictionary see the same values. The setters and removers but SetSubtype
// send kChangedSignal (GSignal<GOOutputIntent*>) after the change.
//
// A list (GOOutputIntentList) keeps the intents it hands out until their
// element is replaced or removed or the list is cleared, as at every save.
// A host that keeps one beyond that holds it in a GRef: the intent is then
// released, and every operation on it but GetDict fails with the object
// layer's 1000102.
class GOOutputIntent : public GRefCount, public GOReleasable {
public:
    explicit GOOutputIntent(const GADict& dict) : dict(dict) {}

    // A new intent over the copy the strategy makes of the dictionary
    // (forced); null when the object layer fails.
    std::unique_ptr<GOOutputIntent> Clone(GOCloneStrategy& strategy) const;

    // The name bytes of S; false with out emptied when S is no name.
    bool GetSubtype(GBuffer& out) const;
    void SetSubtype(const GBuffer& subtype);
    // A string as text, or a name's bytes as ASCII.
    bool GetOutputCondition(GString& out) const;
    void SetOutputCondition(const GString& text);
    void RemoveOutputCondition();
    // These three read strings only.
    bool GetOutputConditionIdentifier(GString& out) const;
    void SetOutputConditionIdentifier(const GString& text);
    bool GetRegistryName(GString& out) const;
    void SetRegistryName(const GString& text);
    void RemoveRegistryName();
    bool GetInfo(GString& out) const;
    void SetInfo(const GString& text);

    // The stored objects as they are (the null object when absent); storing
    // the null object removes the key.
    bool HasDestOutputProfile() const;
    GAObject GetDestOutputProfile() const;
    void SetDestOutputProfile(const GAObject& profile);
    void RemoveDestOutputProfile();
    bool HasDestOutputProfileRef() const;
    GAObject GetDestOutputProfileRef() const;
    void SetDestOutputProfileRef(const GAObject& reference);
    void RemoveDestOutputProfileRef();
    // Appends the non-empty F texts of the entries of the profile
    // reference's URLs whose FS is URL.
    void GetDestOutputProfileURLs(GArray<GString>& out) const;

    const GADict& GetDict() const { return dict; }
    GADict& GetDict() { return dict; }

    bool HasMixingHints() const;
    // No value without MixingHints; a value of another type than a
    // dictionary raises the wrong-type error.
    std::optional<GADict> GetMixingHints() const;
    void RemoveMixingHints();
    bool HasSpectralData() const;
    void RemoveSpectralData();

    static constexpr int32_t kChangedSignal = 315;

private:
    void Changed();

    GADict dict;
};

// The OutputIntents array of a catalog or a page, with the intents made for
// its elements. The list owns its intents.
class GOOutputIntentList {
public:
    GOOutputIntentList() = default;
    ~GOOutputIntentList() { Clear(); }
    GOOutputIntentList(const GOOutputIntentList&) = delete;
    GOOutputIntentList& operator=(const GOOutputIntentList&) = delete;

    static int32_t GetCount(const GADict& owner);
    // The cached intent of the element, made on first use; null for an
    // element that is no dictionary or when the object layer fails.
    GOOutputIntent* Get(const GAObject& element);
    void GetAll(const GADict& owner, GArray<GOOutputIntent*>& out);
    int32_t CountSubtype(const GADict& owner, const GBuffer& subtype);
    // A new indirect dictionary of Type OutputIntent appended.
    GOOutputIntent* Add(GADict owner);
    // Takes intent over; the intent of the element it replaces is deleted.
    void Set(GADict owner, int32_t index, GOOutputIntent* intent);
    // True when an element was removed.
    bool Remove(GADict owner, int32_t index);
    // Deletes every intent; removes OutputIntents, true when it was there.
    bool RemoveAll(GADict owner);
    // Deletes every intent.
    void Clear();
    int32_t GetCachedCount() const { return static_cast<int32_t>(cache.size()); }

private:
    // OutputIntents changeable in place: an indirect array is replaced by a
    // direct copy whose elements are shared; anything but an array by a new
    // empty direct array.
    static GAArray WritableArray(GADict& owner);
    void Forget(const GAObject& element);

    struct KeyHash {
        size_t operator()(const GAObjectKey& key) const { return key.Hash(); }
    };
    std::unordered_map<GAObjectKey, GRef<GOOutputIntent>, KeyHash> cache;
};
