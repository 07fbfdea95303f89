#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GRecursiveMutex.h"

// One GArray<T> per thread, made on a thread's first use, behind one
// recursive mutex. Arrays that threads give back are kept for reuse, up to
// kMaxSpares of them.
template <class T>
class GThreadTable {
public:
    static constexpr int32_t kMaxSpares = 5;

    explicit GThreadTable(int32_t expectedThreads = 5) : arrays(expectedThreads) {}
    ~GThreadTable();
    GThreadTable(const GThreadTable&) = delete;
    GThreadTable& operator=(const GThreadTable&) = delete;

    // The calling thread's array, made (or taken from the spares) on first use.
    GArray<T>* GetForCurrentThread();
    // The calling thread's array, or null.
    GArray<T>* FindForCurrentThread();
    // The calling thread is done with its array, which should be empty. It is
    // kept as a spare while fewer than kMaxSpares are kept, else deleted.
    void ReleaseForCurrentThread(GArray<T>* array);

    int32_t GetThreadCount();
    int32_t GetSpareCount();

private:
    GRecursiveMutex mutex;
    GHashMap<GThreadKey, GArray<T>*> arrays;
    GArray<GArray<T>*> spares;
};

template <class T>
GThreadTable<T>::~GThreadTable() {
    for (int32_t i = spares.GetCount(); i-- > 0;) delete spares[i];
    for (int32_t i = 0; i < arrays.GetCapacity(); ++i) {
        if (arrays.IsOccupied(i)) delete arrays.GetValueAt(i);
    }
}

template <class T>
GArray<T>* GThreadTable<T>::GetForCurrentThread() {
    GMutexLocker lock(mutex);
    GThreadKey key = GThreadKey::Current();
    if (GArray<T>** found = arrays.Find(key)) return *found;
    GArray<T>* array;
    if (spares.GetCount() > 0) {
        array = spares[spares.GetCount() - 1];
        arrays.Set(key, array);
        spares.RemoveLast();
    } else {
        array = new GArray<T>;
        try {
            arrays.Set(key, array);
        } catch (...) {
            delete array;
            throw;
        }
    }
    return array;
}

template <class T>
GArray<T>* GThreadTable<T>::FindForCurrentThread() {
    GMutexLocker lock(mutex);
    GArray<T>** found = arrays.Find(GThreadKey::Current());
    return found ? *found : nullptr;
}

// The thread's own entry decides what is released, so a wrong argument
// cannot put a foreign or a second array into the spares.
template <class T>
void GThreadTable<T>::ReleaseForCurrentThread(GArray<T>* array) {
    GMutexLocker lock(mutex);
    GThreadKey key = GThreadKey::Current();
    GArray<T>** found = arrays.Find(key);
    if (!found) return;
    GArray<T>* own = *found;
    if (spares.GetCount() >= kMaxSpares) {
        arrays.Remove(key);
        delete own;
        return;
    }
    // Room first: once the entry is gone the array must not be lost.
    spares.Reserve(spares.GetCount() + 1);
    arrays.Remove(key);
    // A spare goes to another thread next; it must carry nothing of this one.
    own->SetSize(0);
    spares.Append(own);
}

template <class T>
int32_t GThreadTable<T>::GetThreadCount() {
    GMutexLocker lock(mutex);
    return arrays.GetCount();
}

template <class T>
int32_t GThreadTable<T>::GetSpareCount() {
    GMutexLocker lock(mutex);
    return spares.GetCount();
}
