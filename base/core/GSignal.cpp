#include "base/core/GSignal.h"

#include <memory>

#include "base/core/GHashMap.h"

namespace {

// The registry, the delayed-message queue and the signals with pending
// clients. Made on first use and never destroyed, so receivers destroyed late
// in the process still find them.
struct Registry {
    GRecursiveMutex mutex;
    GHashMap<int32_t, GSignalBase*> signals{5};
    GArray<GDelayedMessageBase*>* queue = new GArray<GDelayedMessageBase*>();
    GArray<GSignalBase*> pendingSignals;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

void DeleteQueue(GArray<GDelayedMessageBase*>* queue) {
    for (int32_t i = queue->GetCount(); i-- > 0;) delete (*queue)[i];
    delete queue;
}

}  // namespace

GDelayedMessageBase::~GDelayedMessageBase() = default;

GSignalClient::~GSignalClient() = default;

GSignalBase::GSignalBase(int32_t i) : id(i) {}

GSignalBase::~GSignalBase() = default;

GRecursiveMutex& GSignalBase::RegistryMutex() { return TheRegistry().mutex; }

void GSignalBase::Register(GSignalBase* signal) {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    GSignalBase** slot = registry.signals.Find(signal->id);
    if (!slot) {
        registry.signals.Set(signal->id, signal);
        return;
    }
    GSignalBase* old = *slot;
    *slot = signal;
    if (old == signal) return;
    for (int32_t i = registry.pendingSignals.GetCount(); i-- > 0;)
        if (registry.pendingSignals[i] == old) registry.pendingSignals.RemoveAt(i);
    delete old;
}

GSignalBase* GSignalBase::Find(int32_t id) {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    GSignalBase** found = registry.signals.Find(id);
    return found ? *found : nullptr;
}

void GSignalBase::PostDelayed(GDelayedMessageBase* message) {
    std::unique_ptr<GDelayedMessageBase> owned(message);
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (!registry.queue) return;
    registry.queue->Append(message);
    owned.release();
}

// The messages and the clients are called without the registry's mutex:
// they take signals' mutexes, which come first in the lock order.
void GSignalBase::DeliverDelayedMessages() {
    Registry& registry = TheRegistry();
    // Deletes the taken messages on every way out, a throwing Deliver too.
    struct Taken {
        GArray<GDelayedMessageBase*>* queue = nullptr;
        ~Taken() {
            if (queue) DeleteQueue(queue);
        }
    } taken;
    {
        GMutexLocker lock(registry.mutex);
        if (registry.queue) {
            auto* fresh = new GArray<GDelayedMessageBase*>();
            taken.queue = registry.queue;
            registry.queue = fresh;
        }
    }
    if (taken.queue) {
        for (GDelayedMessageBase* message : *taken.queue) message->Deliver();
    }
    GArray<GSignalBase*> signals;
    {
        GMutexLocker lock(registry.mutex);
        signals = registry.pendingSignals;
    }
    GArray<GSignalClient*> clients;
    for (GSignalBase* signal : signals) {
        GMutexLocker lock(signal->mutex);
        if (!signal->pending) continue;
        for (GSignalClient* client : signal->pendingClients) clients.AddUnique(client);
        signal->pending = false;
    }
    for (GSignalClient* client : clients) client->OnSignalFired();
}

void GSignalBase::Initialize() {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (!registry.queue) registry.queue = new GArray<GDelayedMessageBase*>();
}

void GSignalBase::Terminate() {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (GArray<GDelayedMessageBase*>* queue = registry.queue) {
        registry.queue = nullptr;
        DeleteQueue(queue);
    }
    // Taken out first: a signal's destruction may reach the registry again.
    GArray<GSignalBase*> signals;
    registry.signals.ForEach([&](const int32_t&, GSignalBase*& signal) { signals.Append(signal); });
    registry.signals.RemoveAll();
    registry.pendingSignals.SetSize(0);
    for (GSignalBase* signal : signals) delete signal;
}

void GSignalBase::AddPendingClient(GSignalClient* client) {
    GMutexLocker lock(mutex);
    if (pendingClients.IsEmpty()) {
        Registry& registry = TheRegistry();
        GMutexLocker registryLock(registry.mutex);
        registry.pendingSignals.Append(this);
    }
    try {
        pendingClients.Append(client);
    } catch (...) {
        if (pendingClients.IsEmpty()) {
            Registry& registry = TheRegistry();
            GMutexLocker registryLock(registry.mutex);
            registry.pendingSignals.RemoveLast();
        }
        throw;
    }
}

void GSignalBase::RemovePendingClient(GSignalClient* client) {
    GMutexLocker lock(mutex);
    pendingClients.Remove(client);
    if (!pendingClients.IsEmpty()) return;
    Registry& registry = TheRegistry();
    GMutexLocker registryLock(registry.mutex);
    registry.pendingSignals.Remove(this);
}

void GSignalBase::MarkPending() {
    GMutexLocker lock(mutex);
    if (!pendingClients.IsEmpty()) pending = true;
}

template <>
void GSignal<GEmptyMessage>::SendID100() {
    Instance(100)->Send(GEmptyMessage());
}

template <>
void GSignal<GEmptyMessage>::SendID101() {
    Instance(101)->Send(GEmptyMessage());
}

template <>
void GSignal<GEmptyMessage>::SendID105() {
    Instance(105)->Send(GEmptyMessage());
}

template class GSignal<GEmptyMessage>;
template class GReceiver<GEmptyMessage>;
