#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/platform/PUNIXMutex.h"

// A message that carries no data: the idle ticks, low memory, preferences
// changed.
struct GEmptyMessage {};

// A message kept for later delivery on the queue of delayed messages.
class GDelayedMessageBase {
public:
    virtual ~GDelayedMessageBase();
    virtual void Deliver() = 0;
};

// A process-wide signal, registered by its numeric message id. Signals are made
// on first use and live until the library's stop. An id must always be used
// with the same message type: the registry does not check it.
class GSignalBase {
public:
    explicit GSignalBase(int32_t id);
    virtual ~GSignalBase();
    GSignalBase(const GSignalBase&) = delete;
    GSignalBase& operator=(const GSignalBase&) = delete;

    int32_t GetID() const { return id; }

    // Enters the signal under its id; a signal registered before under that id
    // is deleted. The registry owns its signals.
    static void Register(GSignalBase* signal);
    // The signal registered under the id, or null.
    static GSignalBase* Find(int32_t id);
    // Queues a delayed message (taking ownership). While the library is stopped
    // there is no queue and the message is dropped.
    static void PostDelayed(GDelayedMessageBase* message);

    // Library start: makes the delayed-message queue when there is none.
    static void Initialize();
    // Library stop: deletes the queued messages and the queue, then every
    // registered signal. Receivers still connected keep their ids.
    static void Terminate();

protected:
    // Held while an id is looked up and its signal made, so concurrent first
    // uses of an id get the same signal.
    static GRecursiveMutex& RegistryMutex();

    int32_t id;
    GRecursiveMutex mutex;
};

template <class M>
class GReceiver;

// A signal that carries messages of type M to its connected receivers, at once
// and on the sending thread.
template <class M>
class GSignal : public GSignalBase {
public:
    explicit GSignal(int32_t id) : GSignalBase(id) {}
    ~GSignal() override;

    // The signal of the id, made and registered when there is none.
    static GSignal* Instance(int32_t id);

    // Calls Receive on every connected receiver in connection order, under the
    // signal's mutex. A receiver may connect or disconnect receivers (itself
    // too) while it runs; the walk goes on with the receivers that follow.
    void Send(const M& message);

    void AddReceiver(GReceiver<M>* receiver);
    // Removes the first occurrence of the receiver, if any.
    void RemoveReceiver(GReceiver<M>* receiver);
    size_t CountReceivers();

    // Only on GSignal<GEmptyMessage>: the idle tick (100), the idle-time tick
    // (101) and preferences changed (105).
    static void SendID100();
    static void SendID101();
    static void SendID105();

private:
    // A walk over receivers in progress. Removals before its position move it
    // back so no receiver is skipped; deleting the signal ends it.
    struct Walk {
        size_t index;
        bool alive;
        Walk* outer;
    };

    std::vector<GReceiver<M>*> receivers;
    Walk* walks = nullptr;
};

// Receives messages of type M from the signals whose ids it is connected to.
// An id may be connected twice; the receiver then hears it twice.
template <class M>
class GReceiver {
public:
    GReceiver() = default;
    // Disconnects from every id it is still connected to.
    virtual ~GReceiver();
    GReceiver(const GReceiver&) = delete;
    GReceiver& operator=(const GReceiver&) = delete;

    // Runs on the sending thread while the signal's mutex is held.
    virtual void Receive(int32_t id, const M& message) = 0;
    virtual void Connect(int32_t id);
    // Removes the first connection to the id, if any.
    virtual void Disconnect(int32_t id);

    std::vector<int32_t> GetIDs();

private:
    GRecursiveMutex mutex;
    std::vector<int32_t> ids;
};

// ---------------------------------------------------------------------------

template <class M>
GSignal<M>::~GSignal() {
    for (Walk* w = walks; w; w = w->outer) w->alive = false;
}

template <class M>
GSignal<M>* GSignal<M>::Instance(int32_t id) {
    GMutexLocker lock(RegistryMutex());
    GSignalBase* signal = Find(id);
    if (!signal) {
        signal = new GSignal<M>(id);
        Register(signal);
    }
    return static_cast<GSignal<M>*>(signal);
}

template <class M>
void GSignal<M>::Send(const M& message) {
    mutex.Lock();
    Walk walk{0, true, walks};
    walks = &walk;
    try {
        while (walk.alive && walk.index < receivers.size()) {
            GReceiver<M>* receiver = receivers[walk.index++];
            receiver->Receive(id, message);
        }
    } catch (...) {
        if (walk.alive) {
            walks = walk.outer;
            mutex.Unlock();
        }
        throw;
    }
    // A signal deleted by a receiver is gone: touch nothing of it.
    if (!walk.alive) return;
    walks = walk.outer;
    mutex.Unlock();
}

template <class M>
void GSignal<M>::AddReceiver(GReceiver<M>* receiver) {
    GMutexLocker lock(mutex);
    receivers.push_back(receiver);
}

template <class M>
void GSignal<M>::RemoveReceiver(GReceiver<M>* receiver) {
    GMutexLocker lock(mutex);
    for (size_t i = 0; i < receivers.size(); ++i) {
        if (receivers[i] != receiver) continue;
        receivers.erase(receivers.begin() + static_cast<std::ptrdiff_t>(i));
        for (Walk* w = walks; w; w = w->outer)
            if (i < w->index) --w->index;
        return;
    }
}

template <class M>
size_t GSignal<M>::CountReceivers() {
    GMutexLocker lock(mutex);
    return receivers.size();
}

template <class M>
GReceiver<M>::~GReceiver() {
    // The receiver's mutex is let go before any signal's is taken, so a
    // sending thread (signal, then receiver) and this one cannot deadlock.
    std::vector<int32_t> connected;
    {
        GMutexLocker lock(mutex);
        connected.swap(ids);
    }
    for (int32_t id : connected) GSignal<M>::Instance(id)->RemoveReceiver(this);
}

template <class M>
void GReceiver<M>::Connect(int32_t id) {
    {
        GMutexLocker lock(mutex);
        ids.push_back(id);
    }
    GSignal<M>::Instance(id)->AddReceiver(this);
}

template <class M>
void GReceiver<M>::Disconnect(int32_t id) {
    {
        GMutexLocker lock(mutex);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id) {
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    GSignal<M>::Instance(id)->RemoveReceiver(this);
}

template <class M>
std::vector<int32_t> GReceiver<M>::GetIDs() {
    GMutexLocker lock(mutex);
    return ids;
}

template <>
void GSignal<GEmptyMessage>::SendID100();
template <>
void GSignal<GEmptyMessage>::SendID101();
template <>
void GSignal<GEmptyMessage>::SendID105();

extern template class GSignal<GEmptyMessage>;
extern template class GReceiver<GEmptyMessage>;
