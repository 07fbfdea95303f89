#pragma once

#include <cstdint>

#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GSet.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"

class GAObjectImp;
class GAVisitor;

// Walks an object graph from a root, reporting to a visitor what it enters,
// and decides which members it enters at all. The walk runs from an explicit
// stack of the steps the objects append, never by recursion, and enters
// every indirect object once, so the cycles of a file end and deep graphs
// take no call stack. A direct container met again inside itself is not
// entered again either. More than kMaxDepth containers open at once fail
// with GAException (1000001), which bounds the walk's memory.
class GAProcessingStrategy {
public:
    static constexpr int32_t kMaxDepth = 1000000;

    GAProcessingStrategy();
    virtual ~GAProcessingStrategy();
    GAProcessingStrategy(const GAProcessingStrategy&) = delete;
    GAProcessingStrategy& operator=(const GAProcessingStrategy&) = delete;

    // Forgets what was entered; the next registration records the root again.
    virtual void Reset();
    virtual void Process(const GAObject& root, GAVisitor& visitor);
    // Whether the walk enters an array element or a child object.
    virtual bool Enter(const GAObject& object) = 0;
    // Whether the walk enters a dictionary entry.
    virtual bool EnterEntry(const GName& key, const GAObject& value) = 0;
    // Records an entered object: the root, and every indirect object.
    virtual void Register(const GAObject& object);

    bool IsVisited(const GAObject& object) const { return visited.Find(GAObjectKey(object)); }
    int32_t GetVisitedCount() const { return visited.GetCount(); }

protected:
    GSet<GAObjectKey> visited;
    bool first = true;
};

// Enters everything reachable.
class GADeepProcessingStrategy : public GAProcessingStrategy {
public:
    bool Enter(const GAObject& object) override;
    bool EnterEntry(const GName& key, const GAObject& value) override;
};

// Leaves out listed objects and filters dictionary entries by key: with
// keysEntered only the listed keys are entered, otherwise the listed keys
// are left out; with checkValues an entry that passes must also pass Enter.
class GAPartialProcessingStrategy : public GAProcessingStrategy {
public:
    GAPartialProcessingStrategy(bool checkValues, bool keysEntered);
    ~GAPartialProcessingStrategy() override;

    bool Enter(const GAObject& object) override;
    bool EnterEntry(const GName& key, const GAObject& value) override;

    // Never entered (the strategy holds a reference).
    void ExcludeObject(const GAObject& object);
    void AddKey(const GName& key);
    void AddKey2(const GName& key) { AddKey(key); }

private:
    bool checkValues;
    bool keysEntered;
    GHashMap<GAObjectImp*, GAObject> excludedObjects;
    GSet<GName> keys;
};
