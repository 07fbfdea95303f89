#include "base/core/GSignal.h"

#include <unordered_map>

namespace {

// The registry and the delayed-message queue. Made on first use and never
// destroyed, so receivers destroyed late in the process still find them.
struct Registry {
    GRecursiveMutex mutex;
    std::unordered_map<int32_t, GSignalBase*> signals;
    std::vector<GDelayedMessageBase*>* queue;

    Registry() : queue(new std::vector<GDelayedMessageBase*>()) { signals.reserve(5); }
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

GDelayedMessageBase::~GDelayedMessageBase() = default;

GSignalBase::GSignalBase(int32_t i) : id(i) {}

GSignalBase::~GSignalBase() = default;

GRecursiveMutex& GSignalBase::RegistryMutex() { return TheRegistry().mutex; }

void GSignalBase::Register(GSignalBase* signal) {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    GSignalBase*& slot = registry.signals[signal->id];
    GSignalBase* old = slot;
    slot = signal;
    if (old != signal) delete old;
}

GSignalBase* GSignalBase::Find(int32_t id) {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    auto it = registry.signals.find(id);
    return it == registry.signals.end() ? nullptr : it->second;
}

void GSignalBase::PostDelayed(GDelayedMessageBase* message) {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (!registry.queue) {
        delete message;
        return;
    }
    registry.queue->push_back(message);
}

void GSignalBase::Initialize() {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (!registry.queue) registry.queue = new std::vector<GDelayedMessageBase*>();
}

void GSignalBase::Terminate() {
    Registry& registry = TheRegistry();
    GMutexLocker lock(registry.mutex);
    if (std::vector<GDelayedMessageBase*>* queue = registry.queue) {
        registry.queue = nullptr;
        for (auto it = queue->rbegin(); it != queue->rend(); ++it) delete *it;
        delete queue;
    }
    // Taken out first: a signal's destruction may reach the registry again.
    std::unordered_map<int32_t, GSignalBase*> signals;
    signals.swap(registry.signals);
    for (auto& entry : signals) delete entry.second;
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
