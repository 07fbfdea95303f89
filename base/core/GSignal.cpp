#include "base/core/GSignal.h"

#include <memory>
#include <utility>

#include "base/core/GHashMap.h"

namespace {

using Queue = GArray<std::unique_ptr<GDelayedMessageBase>>;

// The registry, the delayed-message queue and the signals with pending
// clients. Made on first use and never destroyed, so receivers destroyed late
// in the process still find them.
struct Registry {
    GRecursiveMutex mutex;
    GHashMap<int32_t, GSignalBase*> signals{5};
    std::unique_ptr<Queue> queue = std::make_unique<Queue>();
    GArray<GSignalBase*> pendingSignals;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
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

void GSignalBase::PostDelayed(std::unique_ptr<GDelayedMessageBase> message) {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (!registry.queue) return;
    registry.queue->Append(std::move(message));
}

// The messages and the clients are called without the registry's mutex:
// they take signals' mutexes, which come first in the lock order.
void GSignalBase::DeliverDelayedMessages() {
    Registry& registry = TheRegistry();
    // The taken messages go on every way out, a throwing Deliver too.
    std::unique_ptr<Queue> taken;
    {
        GMutexLocker lock(registry.mutex);
        if (registry.queue) {
            auto fresh = std::make_unique<Queue>();
            taken = std::exchange(registry.queue, std::move(fresh));
        }
    }
    if (taken) {
        for (const std::unique_ptr<GDelayedMessageBase>& message : *taken) message->Deliver();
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
    if (!registry.queue) registry.queue = std::make_unique<Queue>();
}

void GSignalBase::Terminate() {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    {
        // Out of the registry before the messages go.
        const std::unique_ptr<Queue> gone = std::move(registry.queue);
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
