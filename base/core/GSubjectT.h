#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/core/GArray.h"

// Direct observers between objects of one thread: a subject keeps its
// observers ordered by priority and calls them when it changes; an observer
// keeps the subjects it watches, so either side may go first and the other
// forgets it. Nothing here locks.
//
// A notification carries a 32-bit aspect and, for typed subjects, the values
// T... (GSubjectT<GString, bool> sends a string and a bool).

template <class... T>
class GSubjectT;

// An object a subject owns; the subject deletes it with itself.
class GSubjectOwnedObject {
public:
    virtual ~GSubjectOwnedObject() = default;
};

template <class... T>
class GObserverT {
public:
    using Subject = GSubjectT<T...>;

    GObserverT() = default;
    GObserverT(const GObserverT&) = delete;
    GObserverT& operator=(const GObserverT&) = delete;
    // Detaches from every subject, last first.
    virtual ~GObserverT();

    // Called by NotifyObservers; does nothing unless overridden.
    virtual void Update(Subject* subject) { (void)subject; }
    // Called by Notify; calls the first Update unless overridden.
    virtual void Update(Subject* subject, int32_t aspect, const T&... values) {
        (void)aspect;
        ((void)values, ...);
        Update(subject);
    }

    // The subjects this observer is attached to, each once.
    const GArray<Subject*>& GetSubjects() const { return subjects; }

private:
    friend class GSubjectT<T...>;
    GArray<Subject*> subjects;
};

template <class... T>
class GSubjectT {
public:
    using Observer = GObserverT<T...>;

    GSubjectT() = default;
    GSubjectT(const GSubjectT&) = delete;
    GSubjectT& operator=(const GSubjectT&) = delete;
    // Detaches every observer (last first), then deletes the owned objects
    // (last first).
    virtual ~GSubjectT();

    // Attaches the observer after every observer of equal or higher
    // priority. Attaching it again with the same priority changes nothing;
    // with another priority moves it.
    virtual void Attach(Observer* observer, int32_t priority);
    // Removes the observer when attached; the subject leaves the observer's
    // list in any case.
    virtual void Detach(Observer* observer);

    // Calls every observer, highest priority first, unless suspended.
    // Observers may attach and detach meanwhile; an exception from one ends
    // the walk and passes on.
    void Notify(int32_t aspect, const T&... values);
    // The same walk, calling Update with the subject only.
    void NotifyObservers();

    // While suspended (the count above 0) notifications are dropped.
    void Suspend() { ++suspended; }
    void Resume() {
        if (suspended > 0) --suspended;
    }
    bool IsSuspended() const { return suspended != 0; }

    int32_t GetObserverCount() const { return observers.GetCount(); }
    // The observer at index, in notification order.
    Observer* GetObserverAt(int32_t index) const { return observers[index]; }
    int32_t GetPriorityAt(int32_t index) const { return priorities[index]; }

    // The object goes with the subject, after its observers are detached.
    void AddOwnedObject(std::unique_ptr<GSubjectOwnedObject> object) { owned.Append(std::move(object)); }

private:
    int32_t IndexOf(const Observer* observer) const;

    GArray<Observer*> observers;
    GArray<int32_t> priorities;
    int32_t suspended = 0;
    GArray<std::unique_ptr<GSubjectOwnedObject>> owned;
};

// ---------------------------------------------------------------------------

template <class... T>
GObserverT<T...>::~GObserverT() {
    try {
        for (int32_t i = subjects.GetCount(); i-- > 0;) {
            if (i < subjects.GetCount()) subjects[i]->Detach(this);
        }
    } catch (...) {
        std::abort();
    }
}

template <class... T>
GSubjectT<T...>::~GSubjectT() {
    try {
        for (int32_t i = observers.GetCount(); i-- > 0;) {
            if (i < observers.GetCount()) GSubjectT::Detach(observers[i]);
        }
        owned.SetSize(0);  // last to first
    } catch (...) {
        std::abort();
    }
}

template <class... T>
int32_t GSubjectT<T...>::IndexOf(const Observer* observer) const {
    for (int32_t i = 0; i < observers.GetCount(); ++i)
        if (observers[i] == observer) return i;
    return -1;
}

template <class... T>
void GSubjectT<T...>::Attach(Observer* observer, int32_t priority) {
    int32_t at = IndexOf(observer);
    if (at >= 0 && priorities[at] == priority) {
        observer->subjects.AddUnique(this);
        return;
    }
    // Room first, so that a failed growth leaves the observer where it was.
    observers.Reserve(observers.GetCount() + 1);
    priorities.Reserve(priorities.GetCount() + 1);
    observer->subjects.Reserve(observer->subjects.GetCount() + 1);
    if (at >= 0) {
        observers.RemoveAt(at);
        priorities.RemoveAt(at);
    }
    int32_t index = 0;
    while (index < priorities.GetCount() && priorities[index] >= priority) ++index;
    observers.InsertAt(index, observer);
    priorities.InsertAt(index, priority);
    observer->subjects.AddUnique(this);
}

template <class... T>
void GSubjectT<T...>::Detach(Observer* observer) {
    int32_t at = IndexOf(observer);
    if (at >= 0) {
        observers.RemoveAt(at);
        priorities.RemoveAt(at);
    }
    observer->subjects.Remove(this);
}

template <class... T>
void GSubjectT<T...>::Notify(int32_t aspect, const T&... values) {
    if (suspended != 0) return;
    GArrayIterator<Observer*> it(observers);
    Observer* observer;
    while (it.Next(observer)) observer->Update(this, aspect, values...);
}

template <class... T>
void GSubjectT<T...>::NotifyObservers() {
    if (suspended != 0) return;
    GArrayIterator<Observer*> it(observers);
    Observer* observer;
    while (it.Next(observer)) observer->Update(this);
}
