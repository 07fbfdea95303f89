#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GSet.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GAObject.h"

class GAObjectImp;

// Copies everything (decision 0).
class GADeepCloneStrategy : public GACloneStrategy {
public:
    int32_t DecideElement(const GAObject& element) override;
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
    GAObject ReplaceElement(const GAObject& element) override;
    GAObject ReplaceEntry(const GName& key, const GAObject& value) override;
};

// Copies direct members and shares indirect ones (decision 1).
class GAShallowCloneStrategy : public GADeepCloneStrategy {
public:
    int32_t DecideElement(const GAObject& element) override;
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
};

// A shallow copy that copies the values of chosen keys in full.
class GACloneKeepStrategy : public GAShallowCloneStrategy {
public:
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
    void AddClonedKey(const GName& key);

private:
    GSet<GName> clonedKeys;
};

// A deep copy that leaves out chosen objects and the entries of chosen keys.
class GAPartialCloneStrategy : public GADeepCloneStrategy {
public:
    int32_t DecideElement(const GAObject& element) override;
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
    void ExcludeObject(const GAObject& object);
    void ExcludeKey(const GName& key);

private:
    GHashMap<GAObjectImp*, GAObject> excludedObjects;
    GSet<GName> excludedKeys;
};

// Replacements by identity of the source object; the caller's.
using GAReplacementMap = GHashMap<GAObjectImp*, GAObject>;

// A deep copy that puts replacements in the place of chosen objects: a
// direct replacement as a fresh shallow copy at every place, an indirect
// one shared.
class GADeepCloneReplaceStrategy : public GADeepCloneStrategy {
public:
    // The map must outlive the strategy; it is not changed.
    explicit GADeepCloneReplaceStrategy(const GAReplacementMap& replacements);
    int32_t DecideElement(const GAObject& element) override;
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
    GAObject ReplaceElement(const GAObject& element) override;
    GAObject ReplaceEntry(const GName& key, const GAObject& value) override;

private:
    const GAReplacementMap* replacements;
};

// A shallow copy that substitutes through a registry of copies: a member in
// the registry, or a container holding one, is replaced by its substitute
// (see GASubstitute). The registry, the caller's, also takes every copy.
class GAShallowCloneReplaceStrategy : public GAShallowCloneStrategy {
public:
    explicit GAShallowCloneReplaceStrategy(GACopiesMap& registry);
    ~GAShallowCloneReplaceStrategy() override;
    int32_t DecideElement(const GAObject& element) override;
    int32_t DecideEntry(const GName& key, const GAObject& value) override;
    GAObject ReplaceElement(const GAObject& element) override;
    GAObject ReplaceEntry(const GName& key, const GAObject& value) override;
    void Register(const GAObject& source, const GAObject& copy) override;
    void Forget(const GAObject& source) override;
    bool Lookup(const GAObject& source, GAObject& copy) override;
    GACopiesMap& GetCopies() override;

private:
    GACopiesMap* registry;
    GACopiesMap substitutes;
    // Direct objects named by keys of the two maps, kept alive with them.
    GArray<GAObject> held;
};
