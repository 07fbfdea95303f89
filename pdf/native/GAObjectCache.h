#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/core/GSignal.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GADoc.h"

// The base of every cache of values derived from a document: the registry
// disables all caches of a document while it is saved or closed.
class GAObjectCache {
public:
    // Starts in the state the registry has for the document.
    explicit GAObjectCache(const GADoc& doc);
    GAObjectCache(const GAObjectCache& other);
    GAObjectCache& operator=(const GAObjectCache&) = delete;
    virtual ~GAObjectCache();

    const GADoc& GetDoc() const { return doc; }
    bool IsEnabled() const { return enabled; }
    // Calls OnEnabledChanged when the state changes.
    void SetEnabled(bool value);

protected:
    virtual void OnEnabledChanged() = 0;

private:
    bool enabled;
    GADoc doc;
};

// The cache of one counted value.
class GACachedObject : public GAObjectCache, public GRefCount {
public:
    explicit GACachedObject(const GADoc& doc) : GAObjectCache(doc) {}

    // Enabled: the kept value, computed on first use; disabled: computed
    // anew each time and not kept.
    GRef<GRefCount> Get();

protected:
    virtual GRef<GRefCount> Compute() = 0;
    // Disabling drops the kept value.
    void OnEnabledChanged() override;

private:
    GRef<GRefCount> kept;
};

// Turns every cache of a document off at 705 (objects about to be written
// or released), on at 706 (saved), and forgets the document at 708 (closed).
// Its tables are locked: documents on several threads register at once. The
// caches of one document change state on the thread that sends its signal,
// outside the lock, since a change may register or drop others.
class GAObjectCacheRegistry : public GReceiver<GADoc>, public GReceiver<GADocDidSaveMessage> {
public:
    static void Create();
    static void Destroy();
    // Null outside start-up and shut-down.
    static GAObjectCacheRegistry* GetInstance();

    void Register(GAObjectCache* cache);
    void Unregister(GAObjectCache* cache);
    bool IsCachingEnabled(const GADoc& doc) const;
    void SetDocumentCaching(const GADoc& doc, bool enabled);
    void ForgetDocument(const GADoc& doc);

    void Receive(int32_t id, const GADoc& doc) override;
    void Receive(int32_t id, const GADocDidSaveMessage& message) override;

    int32_t GetDocumentCount() const;

private:
    GAObjectCacheRegistry();
    ~GAObjectCacheRegistry() override;

    mutable std::mutex lock;
    GSet<GRef<GAObjectImp>> suspended;
    GHashMap<GRef<GAObjectImp>, std::unique_ptr<GSet<GAObjectCache*>>> caches;
};
