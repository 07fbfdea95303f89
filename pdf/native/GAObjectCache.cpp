/*
 * Lets values computed for a document be kept, and switches that keeping off and on for all
 * registered caches of the document at once. Caches enter themselves in the registry when
 * constructed and leave it when destroyed. The registry listens to document signals: releasing
 * objects suspends caching, a finished save resumes it, and closing forgets the document. Without
 * a registry, caches still work and start enabled.
 */
#include "pdf/native/GAObjectCache.h"

#include "base/core/GArray.h"

namespace {

GAObjectCacheRegistry* registry = nullptr;

// The key is the document's implementation, so GADoc handles that share one also share an entry.
GRef<GAObjectImp> KeyOf(const GADoc& doc) { return GRef<GAObjectImp>(doc.GetImp()); }

}  // namespace

GAObjectCache::GAObjectCache(const GADoc& document)
    : enabled(!registry || registry->IsCachingEnabled(document)), doc(document) {
    if (registry) registry->Register(this);
}

// The registry stores addresses, so a copy must register itself. It takes over the other's enabled
// state without asking the registry.
GAObjectCache::GAObjectCache(const GAObjectCache& other) : enabled(other.enabled), doc(other.doc) {
    if (registry) registry->Register(this);
}

GAObjectCache::~GAObjectCache() {
    if (registry) registry->Unregister(this);
}

void GAObjectCache::SetEnabled(bool value) {
    if (value == enabled) return;
    enabled = value;
    // Called after the flag is set, because overrides read the new state through IsEnabled.
    OnEnabledChanged();
}

GRef<GRefCount> GACachedObject::Get() {
    // While disabled, each call computes afresh and stores nothing.
    if (!IsEnabled()) return Compute();
    // A null result does not count as kept, so the next call computes again.
    if (!kept) kept = Compute();
    return kept;
}

void GACachedObject::OnEnabledChanged() {
    // Turning off drops the value. Turning on does nothing here, as the next Get fills it.
    if (!IsEnabled()) kept = GRef<GRefCount>();
}

void GAObjectCacheRegistry::Create() {
    if (!registry) registry = new GAObjectCacheRegistry;
}

void GAObjectCacheRegistry::Destroy() {
    delete registry;
    // Caches that outlive the registry see null and skip Unregister.
    registry = nullptr;
}

GAObjectCacheRegistry* GAObjectCacheRegistry::GetInstance() { return registry; }

GAObjectCacheRegistry::GAObjectCacheRegistry() {
    GReceiver<GADoc>::Connect(GADocSignal::kReleaseObjects);
    GReceiver<GADoc>::Connect(GADocSignal::kDidClose);
    GReceiver<GADocDidSaveMessage>::Connect(GADocSignal::kDidSave);
}

GAObjectCacheRegistry::~GAObjectCacheRegistry() {
    GReceiver<GADoc>::Disconnect(GADocSignal::kReleaseObjects);
    GReceiver<GADoc>::Disconnect(GADocSignal::kDidClose);
    GReceiver<GADocDidSaveMessage>::Disconnect(GADocSignal::kDidSave);
}

void GAObjectCacheRegistry::Register(GAObjectCache* cache) {
    // A cache without a valid document is not tracked, so the signals do not reach it.
    if (!cache->GetDoc().IsValid()) return;
    const GRef<GAObjectImp> key = KeyOf(cache->GetDoc());
    std::lock_guard<std::mutex> held(lock);
    std::unique_ptr<GSet<GAObjectCache*>>* set = caches.Find(key);
    if (!set) set = &caches.Set(key, std::make_unique<GSet<GAObjectCache*>>());
    (*set)->Insert(cache);
}

void GAObjectCacheRegistry::Unregister(GAObjectCache* cache) {
    if (!cache->GetDoc().IsValid()) return;
    const GRef<GAObjectImp> key = KeyOf(cache->GetDoc());
    std::lock_guard<std::mutex> held(lock);
    std::unique_ptr<GSet<GAObjectCache*>>* set = caches.Find(key);
    // The set may already be gone: ForgetDocument removes it while caches can still be alive.
    if (!set) return;
    (*set)->Remove(cache);
    // Empty sets are removed, so GetDocumentCount counts only documents with registered caches.
    if ((*set)->GetCount() == 0) caches.Remove(key);
}

bool GAObjectCacheRegistry::IsCachingEnabled(const GADoc& doc) const {
    if (!doc.IsValid()) return true;
    const GRef<GAObjectImp> key = KeyOf(doc);
    std::lock_guard<std::mutex> held(lock);
    return !suspended.Find(key);
}

void GAObjectCacheRegistry::SetDocumentCaching(const GADoc& doc, bool enabled) {
    const GRef<GAObjectImp> key = KeyOf(doc);
    // A cache's change may register or drop others: work on a copy, unlocked.
    GArray<GAObjectCache*> list;
    {
        std::lock_guard<std::mutex> held(lock);
        if (enabled) {
            suspended.Remove(key);
        } else {
            // Recorded even when the document has no caches yet, so that one constructed later
            // starts disabled.
            suspended.Insert(key);
        }
        std::unique_ptr<GSet<GAObjectCache*>>* set = caches.Find(key);
        if (!set) return;
        (*set)->ForEach([&](GAObjectCache* const& cache) { list.Append(cache); });
    }
    for (int32_t i = 0; i < list.GetCount(); ++i) list[i]->SetEnabled(enabled);
}

void GAObjectCacheRegistry::ForgetDocument(const GADoc& doc) {
    const GRef<GAObjectImp> key = KeyOf(doc);
    std::lock_guard<std::mutex> held(lock);
    // The caches themselves are not touched: they keep their enabled state and value, and only the
    // tracking ends.
    caches.Remove(key);
    suspended.Remove(key);
}

int32_t GAObjectCacheRegistry::GetDocumentCount() const {
    std::lock_guard<std::mutex> held(lock);
    return caches.GetCount();
}

void GAObjectCacheRegistry::Receive(int32_t id, const GADoc& doc) {
    if (!doc.IsValid()) return;
    // Caching stays off after this until a save signal for the same document turns it on, or
    // closing clears the suspension.
    if (id == GADocSignal::kReleaseObjects) SetDocumentCaching(doc, false);
    if (id == GADocSignal::kDidClose) ForgetDocument(doc);
}

void GAObjectCacheRegistry::Receive(int32_t id, const GADocDidSaveMessage& message) {
    if (id == GADocSignal::kDidSave && message.doc.IsValid()) SetDocumentCaching(message.doc, true);
}
