#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRecursiveMutex.h"

// A message that carries no data: the idle ticks, low memory, preferences
// changed.
struct GEmptyMessage {};

// A message kept for later delivery on the queue of delayed messages.
class GDelayedMessageBase {
public:
    virtual ~GDelayedMessageBase();
    virtual void Deliver() = 0;
};

// An object that wants to be told once, at the next dispatch of delayed
// messages, that a signal it waits on has fired.
class GSignalClient {
public:
    virtual ~GSignalClient();
    virtual void OnSignalFired() = 0;
};

// A process-wide signal, registered by its numeric message id. Signals are made
// on first use and live until the library's stop. An id must always be used
// with the same message type: the registry does not check it.
//
// Lock order: a signal's mutex comes before the registry's and before any lock
// a receiver takes in Receive; nothing holds the registry's mutex while it
// waits for a signal's. Receivers release their own mutex before they take a
// signal's. The out-of-memory handler sends 102 from whatever allocation
// failed, which may be one made under any of these locks: receivers of 102
// must not take the registry's mutex, the idle-tick locks or the user-message
// queue's.
class GSignalBase {
public:
    explicit GSignalBase(int32_t id);
    virtual ~GSignalBase();
    GSignalBase(const GSignalBase&) = delete;
    GSignalBase& operator=(const GSignalBase&) = delete;

    int32_t GetID() const { return id; }

    // Held while receivers run. Code that must not run during a delivery of
    // this signal (or must take its own locks after it) takes it first.
    GRecursiveMutex& GetMutex() { return mutex; }

    // Enters the signal under its id; a signal registered before under that id
    // is deleted. The registry owns its signals.
    static void Register(GSignalBase* signal);
    // The signal registered under the id, or null.
    static GSignalBase* Find(int32_t id);
    // Queues a delayed message. While the library is stopped there is no
    // queue and the message is dropped.
    static void PostDelayed(std::unique_ptr<GDelayedMessageBase> message);
    // Delivers the queued messages, first queued first (messages posted
    // meanwhile wait for the next call), then tells every client of a signal
    // that fired since the last call, each client once.
    static void DeliverDelayedMessages();

    // Library start: makes the delayed-message queue when there is none.
    static void Initialize();
    // Library stop: deletes the queued messages and the queue, then every
    // registered signal. Receivers still connected keep their ids.
    static void Terminate();

    void AddPendingClient(GSignalClient* client);
    // Removes the first occurrence of the client.
    void RemovePendingClient(GSignalClient* client);
    // Notes that the signal fired, when it has pending clients.
    void MarkPending();

protected:
    // Held while an id is looked up and its signal made, so concurrent first
    // uses of an id get the same signal.
    static GRecursiveMutex& RegistryMutex();

    int32_t id;
    GRecursiveMutex mutex;

private:
    bool pending = false;
    GArray<GSignalClient*> pendingClients;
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
    // With deferred receivers a copy of the message is queued for them.
    void Send(const M& message);
    // Calls Receive on every deferred receiver, under the signal's mutex.
    virtual void DeliverDeferred(const M& message);

    void AddReceiver(GReceiver<M>* receiver);
    // Removes the first occurrence of the receiver, if any.
    void RemoveReceiver(GReceiver<M>* receiver);
    size_t CountReceivers();

    // Receivers served from the delayed-message queue instead of at once.
    void AddDeferredReceiver(GReceiver<M>* receiver);
    void RemoveDeferredReceiver(GReceiver<M>* receiver);

    // Only on GSignal<GEmptyMessage>: the idle tick (100), the idle-time tick
    // (101) and preferences changed (105).
    static void SendID100();
    static void SendID101();
    static void SendID105();

private:
    // A delivery in progress; deleting the signal marks it dead so that the
    // delivery touches nothing of the signal afterwards.
    struct Walk {
        bool alive;
        Walk* outer;
    };

    void Deliver(GArray<GReceiver<M>*>& list, const M& message, bool immediate);

    GArray<GReceiver<M>*> receivers;
    GArray<GReceiver<M>*> deferredReceivers;
    Walk* walks = nullptr;
};

// A message of type M and its signal, queued for the deferred receivers.
template <class M>
class GDelayedMessage : public GDelayedMessageBase {
public:
    GDelayedMessage(const M& m, GSignal<M>* s) : message(m), signal(s) {}
    void Deliver() override { signal->DeliverDeferred(message); }

private:
    M message;
    GSignal<M>* signal;
};

// Receives messages of type M from the signals whose ids it is connected to.
// An id may be connected twice; the receiver then hears it twice.
template <class M>
class GReceiver {
public:
    GReceiver() = default;
    // Disconnects from every id it is still connected to. A receiver that
    // other threads may still send to disconnects in its own destructor.
    virtual ~GReceiver();
    GReceiver(const GReceiver&) = delete;
    GReceiver& operator=(const GReceiver&) = delete;

    // Runs on the sending thread while the signal's mutex is held.
    virtual void Receive(int32_t id, const M& message) = 0;
    virtual void Connect(int32_t id);
    // Removes the first connection to the id, if any.
    virtual void Disconnect(int32_t id);

    // The connected ids in connection order.
    std::vector<int32_t> GetIDs();
    bool IsConnected(int32_t id);

protected:
    // Guards the ids; never held while a signal's mutex is taken.
    GRecursiveMutex& GetReceiverMutex() { return mutex; }

private:
    GRecursiveMutex mutex;
    GArray<int32_t> ids;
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
        try {
            Register(signal);
        } catch (...) {
            delete signal;
            throw;
        }
    }
    return static_cast<GSignal<M>*>(signal);
}

// The walk joins the signal's list while it runs and leaves it on every way
// out; GCC 12 takes the link to the local walk for a dangling one.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
template <class M>
void GSignal<M>::Deliver(GArray<GReceiver<M>*>& list, const M& message, bool immediate) {
    mutex.Lock();
    Walk walk{true, walks};
    walks = &walk;
    // Unlocks on every way out unless a receiver deleted the signal.
    struct Exit {
        GSignal* signal;
        Walk& walk;
        ~Exit() {
            if (!walk.alive) return;
            signal->walks = walk.outer;
            signal->mutex.Unlock();
        }
    } exit{this, walk};
    {
        // The live iterator keeps its place as receivers come and go.
        GArrayIterator<GReceiver<M>*> it(list);
        GReceiver<M>* receiver;
        while (walk.alive && it.Next(receiver)) receiver->Receive(id, message);
    }
    if (!walk.alive || !immediate) return;
    if (!deferredReceivers.IsEmpty()) PostDelayed(std::make_unique<GDelayedMessage<M>>(message, this));
    MarkPending();
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

template <class M>
void GSignal<M>::Send(const M& message) {
    Deliver(receivers, message, true);
}

template <class M>
void GSignal<M>::DeliverDeferred(const M& message) {
    Deliver(deferredReceivers, message, false);
}

template <class M>
void GSignal<M>::AddReceiver(GReceiver<M>* receiver) {
    GMutexLocker lock(mutex);
    receivers.Append(receiver);
}

template <class M>
void GSignal<M>::RemoveReceiver(GReceiver<M>* receiver) {
    GMutexLocker lock(mutex);
    receivers.Remove(receiver);
}

template <class M>
size_t GSignal<M>::CountReceivers() {
    GMutexLocker lock(mutex);
    return static_cast<size_t>(receivers.GetCount());
}

template <class M>
void GSignal<M>::AddDeferredReceiver(GReceiver<M>* receiver) {
    GMutexLocker lock(mutex);
    deferredReceivers.Append(receiver);
}

template <class M>
void GSignal<M>::RemoveDeferredReceiver(GReceiver<M>* receiver) {
    GMutexLocker lock(mutex);
    deferredReceivers.Remove(receiver);
}

template <class M>
GReceiver<M>::~GReceiver() {
    // The receiver's mutex is let go before any signal's is taken, so a
    // sending thread (signal, then receiver) and this one cannot deadlock.
    GArray<int32_t> connected;
    {
        GMutexLocker lock(mutex);
        connected = std::move(ids);
    }
    for (int32_t id : connected) GSignal<M>::Instance(id)->RemoveReceiver(this);
}

template <class M>
void GReceiver<M>::Connect(int32_t id) {
    {
        GMutexLocker lock(mutex);
        ids.Append(id);
    }
    try {
        GSignal<M>::Instance(id)->AddReceiver(this);
    } catch (...) {
        // Not connected after all: forget the id again.
        GMutexLocker lock(mutex);
        for (int32_t i = ids.GetCount(); i-- > 0;) {
            if (ids[i] == id) {
                ids.RemoveAt(i);
                break;
            }
        }
        throw;
    }
}

template <class M>
void GReceiver<M>::Disconnect(int32_t id) {
    {
        GMutexLocker lock(mutex);
        ids.Remove(id);
    }
    GSignal<M>::Instance(id)->RemoveReceiver(this);
}

template <class M>
std::vector<int32_t> GReceiver<M>::GetIDs() {
    GMutexLocker lock(mutex);
    return std::vector<int32_t>(ids.begin(), ids.end());
}

template <class M>
bool GReceiver<M>::IsConnected(int32_t id) {
    GMutexLocker lock(mutex);
    return ids.Contains(id);
}

template <>
void GSignal<GEmptyMessage>::SendID100();
template <>
void GSignal<GEmptyMessage>::SendID101();
template <>
void GSignal<GEmptyMessage>::SendID105();

extern template class GSignal<GEmptyMessage>;
extern template class GReceiver<GEmptyMessage>;
