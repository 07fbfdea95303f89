#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/core/GBoundsCheck.h"
#include "base/core/GRelocate.h"

template <class T>
class GArrayIterator;

// A growable array whose live iterators stay valid while elements are inserted
// and removed. Storage comes from GAllocator (n places are n element sizes) and
// goes back with the same size. Debug and sanitizer builds check the index of
// operator[], and the places beyond the count are annotated for
// AddressSanitizer, so a read there through GetData() is reported too.
//
// Growth and insertions with reallocation leave the array unchanged when they
// throw. For element types whose move may throw, an insertion or removal in the
// middle gives only the basic guarantee.
template <class T>
class GArray {
public:
    GArray() = default;
    GArray(const GArray& other) { Assign(other); }
    GArray(GArray&& other) noexcept;
    ~GArray();

    GArray& operator=(const GArray& other) {
        Assign(other);
        return *this;
    }
    GArray& operator=(GArray&& other) noexcept;

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    bool IsEmpty() const { return count == 0; }

    T& operator[](int32_t index) {
        G_CHECK_INDEX("GArray::operator[]", index, count);
        return data[index];
    }
    const T& operator[](int32_t index) const {
        G_CHECK_INDEX("GArray::operator[]", index, count);
        return data[index];
    }
    T* GetData() { return data; }
    const T* GetData() const { return data; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    // Inserts a copy at index (0 <= index <= count). The element may be one of
    // this array's own.
    void InsertAt(int32_t index, const T& element) { Insert(index, element); }
    void Append(const T& element) { Insert(count, element); }
    // The same, moving the element in: move-only element types (such as
    // std::unique_ptr) use these, and no operation that copies.
    void InsertAt(int32_t index, T&& element) { Insert(index, std::move(element)); }
    void Append(T&& element) { Insert(count, std::move(element)); }
    void Append(const GArray& other);
    // Replaces the contents by copies of other's elements; the old ones are
    // destroyed first. Self-assignment does nothing.
    void Assign(const GArray& other);

    void RemoveAt(int32_t index);
    void RemoveLast() {
        if (count > 0) RemoveAt(count - 1);
    }

    // Grows with value-initialised (zero) elements or shrinks, destroying the
    // removed ones; SetSize(0) keeps the storage.
    void SetSize(int32_t n);
    // Makes room for exactly n elements when there is less.
    void Reserve(int32_t n);

    // Whether an equal element is present. Elements under live iterators are
    // tried first: they are the likeliest matches in the loops that ask.
    bool Contains(const T& element) const;
    // Appends the element unless an equal one is present; true when appended.
    bool AddUnique(const T& element);
    // Removes the first equal element; true when there was one.
    bool Remove(const T& element);

private:
    friend class GArrayIterator<T>;

    void Destroy() noexcept;
    void EndIterators() noexcept;
    void TakeFrom(GArray& other) noexcept;
    template <class U>
    void Insert(int32_t index, U&& element);
    template <class U>
    void GrowAndInsert(int32_t index, U&& element);
    // Insert when a place is free behind the elements.
    template <class U>
    void InsertWithRoom(int32_t index, U&& element);
    void AppendAll(const GArray& other);

    void FixForInsert(int32_t at, int32_t n) noexcept;
    void FixForRemove(int32_t at) noexcept;
    void FixForShrink(int32_t from, int32_t to) noexcept;
    // The places from oldCount on were spare; now those from newCount on are.
    void AnnotateSpare(int32_t oldCount, int32_t newCount) const noexcept {
        if (data) GAnnotateSpare(data, data + capacity, data + oldCount, data + newCount);
    }

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    mutable GArrayIterator<T>* iterators = nullptr;
};

// A cursor over a GArray that registers itself with the array, so the array
// keeps it on its element (or beside the gap of a removed one) as the contents
// change. Forward iterators start before the first element, backward ones
// after the last.
template <class T>
class GArrayIterator {
public:
    explicit GArrayIterator(const GArray<T>& array, bool backward = false);
    ~GArrayIterator();
    GArrayIterator(const GArrayIterator&) = delete;
    GArrayIterator& operator=(const GArrayIterator&) = delete;

    // Steps to the next element; false at the end, or once the array is gone.
    bool Next();
    // Steps and copies the element into out; out is left alone at the end.
    bool Next(T& out);
    // The element the iterator stands on; only while GetIndex() >= 0.
    const T& Get() const { return array->data[index]; }
    // The current index, or -1 when the iterator is not on an element.
    int32_t GetIndex() const;
    bool IsBackward() const { return backward; }

private:
    friend class GArray<T>;

    enum : int32_t { kOnElement = 0, kEnded = 1, kBesideRemoved = 2 };

    GArray<T>* array;
    bool backward;
    int32_t index;
    int32_t state;
    GArrayIterator* next;
};

// ---------------------------------------------------------------------------

template <class T>
GArray<T>::GArray(GArray&& other) noexcept {
    TakeFrom(other);
}

template <class T>
GArray<T>& GArray<T>::operator=(GArray&& other) noexcept {
    if (this != &other) {
        Destroy();
        TakeFrom(other);
    }
    return *this;
}

template <class T>
GArray<T>::~GArray() {
    Destroy();
}

template <class T>
void GArray<T>::Destroy() noexcept {
    GRelocate::DestroyRange(data, count);
    AnnotateSpare(count, capacity);
    GRelocate::Free(data, capacity);
    data = nullptr;
    capacity = 0;
    count = 0;
    EndIterators();
}

template <class T>
void GArray<T>::EndIterators() noexcept {
    // The list is dropped, not unlinked: an ended iterator never looks at it.
    for (GArrayIterator<T>* it = iterators; it; it = it->next) {
        it->state = GArrayIterator<T>::kEnded;
        it->index = -1;
    }
    iterators = nullptr;
}

// A moved array takes its iterators along: they keep walking the same elements.
template <class T>
void GArray<T>::TakeFrom(GArray& other) noexcept {
    data = other.data;
    capacity = other.capacity;
    count = other.count;
    iterators = other.iterators;
    for (GArrayIterator<T>* it = iterators; it; it = it->next) it->array = this;
    other.data = nullptr;
    other.capacity = 0;
    other.count = 0;
    other.iterators = nullptr;
}

template <class T>
void GArray<T>::Reserve(int32_t n) {
    if (capacity >= n) return;
    T* fresh = GRelocate::Allocate<T>(n);
    try {
        GRelocate::RelocateRange(fresh, data, count);
    } catch (...) {
        GRelocate::Free(fresh, n);
        throw;
    }
    AnnotateSpare(count, capacity);
    GRelocate::Free(data, capacity);
    data = fresh;
    capacity = n;
    AnnotateSpare(capacity, count);
}

template <class T>
template <class U>
void GArray<T>::GrowAndInsert(int32_t index, U&& element) {
    if (capacity >= INT32_MAX) GRelocate::ThrowOutOfMemory();
    int32_t grown = capacity <= 0 ? 2 : (capacity > INT32_MAX / 2 ? INT32_MAX : capacity * 2);
    T* fresh = GRelocate::Allocate<T>(grown);
    // The new element is built while the old storage still holds the source.
    try {
        ::new (static_cast<void*>(fresh + index)) T(std::forward<U>(element));
    } catch (...) {
        GRelocate::Free(fresh, grown);
        throw;
    }
    if constexpr (GRelocate::kNothrow<T>) {
        GRelocate::RelocateRange(fresh, data, index);
        GRelocate::RelocateRange(fresh + index + 1, data + index, count - index);
    } else {
        // Copies first; the originals go only once every copy is made.
        try {
            GRelocate::CopyRange(fresh, data, index);
            try {
                GRelocate::CopyRange(fresh + index + 1, data + index, count - index);
            } catch (...) {
                GRelocate::DestroyRange(fresh, index);
                throw;
            }
        } catch (...) {
            fresh[index].~T();
            GRelocate::Free(fresh, grown);
            throw;
        }
        GRelocate::DestroyRange(data, count);
    }
    AnnotateSpare(count, capacity);
    GRelocate::Free(data, capacity);
    data = fresh;
    capacity = grown;
    AnnotateSpare(capacity, count + 1);  // the caller counts the new element
}

template <class T>
template <class U>
void GArray<T>::Insert(int32_t index, U&& element) {
    G_CHECK_INDEX("GArray::InsertAt", index, count + 1);
    if (count == capacity) {
        GrowAndInsert(index, std::forward<U>(element));
    } else {
        AnnotateSpare(count, count + 1);
        try {
            InsertWithRoom(index, std::forward<U>(element));
        } catch (...) {
            AnnotateSpare(count + 1, count);
            throw;
        }
    }
    ++count;
    FixForInsert(index, 1);
}

template <class T>
template <class U>
void GArray<T>::InsertWithRoom(int32_t index, U&& element) {
    if (index == count) {
        ::new (static_cast<void*>(data + count)) T(std::forward<U>(element));
    } else if constexpr (GRelocate::kNothrow<T>) {
        // Copy first: element may be one of the places about to shift.
        T copy(std::forward<U>(element));
        for (int32_t i = count; i > index; --i) GRelocate::RelocateOne(data + i, data + i - 1);
        ::new (static_cast<void*>(data + index)) T(std::move(copy));
    } else {
        T copy(element);
        ::new (static_cast<void*>(data + count)) T(std::as_const(data[count - 1]));
        try {
            for (int32_t i = count - 1; i > index; --i) data[i] = std::as_const(data[i - 1]);
            data[index] = std::move(copy);
        } catch (...) {
            data[count].~T();
            throw;
        }
    }
}

template <class T>
void GArray<T>::RemoveAt(int32_t index) {
    G_CHECK_INDEX("GArray::RemoveAt", index, count);
    if constexpr (GRelocate::kNothrow<T>) {
        data[index].~T();
        for (int32_t i = index + 1; i < count; ++i) GRelocate::RelocateOne(data + i - 1, data + i);
    } else {
        for (int32_t i = index + 1; i < count; ++i) data[i - 1] = std::as_const(data[i]);
        data[count - 1].~T();
    }
    --count;
    AnnotateSpare(count + 1, count);
    FixForRemove(index);
}

template <class T>
void GArray<T>::SetSize(int32_t n) {
    if (n < 0) n = 0;
    if (n > count) {
        Reserve(n);
        int32_t old = count;
        int32_t built = old;
        AnnotateSpare(old, n);
        try {
            for (; built < n; ++built) ::new (static_cast<void*>(data + built)) T();
        } catch (...) {
            GRelocate::DestroyRange(data + old, built - old);
            AnnotateSpare(n, old);
            throw;
        }
        count = n;
        FixForInsert(old, n - old);
    } else if (n < count) {
        int32_t old = count;
        GRelocate::DestroyRange(data + n, old - n);
        count = n;
        AnnotateSpare(old, n);
        FixForShrink(old, n);
    }
}

template <class T>
void GArray<T>::AppendAll(const GArray& other) {
    int32_t n = other.count;
    if (n == 0) return;
    if (n > INT32_MAX - count) GRelocate::ThrowOutOfMemory();
    int32_t needed = count + n;
    if (iterators) {
        // One by one, so that every iterator sees each insertion.
        for (int32_t i = 0; i < n; ++i) InsertAt(count, other.data[i]);
        return;
    }
    if (needed > capacity) Reserve(capacity > INT32_MAX / 2 || capacity * 2 < needed ? needed : capacity * 2);
    // other may be this array: its first n elements are read from the new storage.
    const T* source = other.data;
    AnnotateSpare(count, needed);
    if constexpr (GRelocate::kBitwise<T>) {
        std::memcpy(static_cast<void*>(data + count), static_cast<const void*>(source),
                    sizeof(T) * static_cast<size_t>(n));
    } else {
        try {
            GRelocate::CopyRange(data + count, source, n);
        } catch (...) {
            AnnotateSpare(needed, count);
            throw;
        }
    }
    count = needed;
}

template <class T>
void GArray<T>::Append(const GArray& other) {
    AppendAll(other);
}

template <class T>
void GArray<T>::Assign(const GArray& other) {
    if (this == &other) return;
    SetSize(0);
    AppendAll(other);
}

template <class T>
bool GArray<T>::Contains(const T& element) const {
    for (const GArrayIterator<T>* it = iterators; it; it = it->next) {
        if (it->state == GArrayIterator<T>::kOnElement && it->index >= 0 && it->index < count &&
            data[it->index] == element)
            return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (data[i] == element) return true;
    }
    return false;
}

template <class T>
bool GArray<T>::AddUnique(const T& element) {
    if (Contains(element)) return false;
    InsertAt(count, element);
    return true;
}

template <class T>
bool GArray<T>::Remove(const T& element) {
    for (int32_t i = 0; i < count; ++i) {
        if (data[i] == element) {
            RemoveAt(i);
            return true;
        }
    }
    return false;
}

// n elements were inserted at position at. An iterator beside a removed
// element's gap never visits what is inserted into that gap.
template <class T>
void GArray<T>::FixForInsert(int32_t at, int32_t n) noexcept {
    for (GArrayIterator<T>* it = iterators; it; it = it->next) {
        bool moves;
        switch (it->state) {
            case GArrayIterator<T>::kOnElement:
                moves = it->index >= at;
                break;
            case GArrayIterator<T>::kBesideRemoved:
                // Forward: the gap is at index + 1; backward: at index.
                moves = it->backward ? it->index > at : it->index + 1 >= at;
                break;
            default:
                moves = false;
        }
        if (moves) it->index += n;
    }
}

template <class T>
void GArray<T>::FixForRemove(int32_t at) noexcept {
    for (GArrayIterator<T>* it = iterators; it; it = it->next) {
        if (it->state == GArrayIterator<T>::kEnded) continue;
        if (it->index > at) {
            --it->index;
        } else if (it->index == at) {
            it->state = GArrayIterator<T>::kBesideRemoved;
            it->index = it->backward ? at : at - 1;
        }
    }
}

template <class T>
void GArray<T>::FixForShrink(int32_t from, int32_t to) noexcept {
    for (GArrayIterator<T>* it = iterators; it; it = it->next) {
        if (it->state == GArrayIterator<T>::kEnded) continue;
        if (it->index >= from) {
            it->index = to + it->index - from;
        } else if (it->index >= to) {
            it->state = GArrayIterator<T>::kBesideRemoved;
            it->index = it->backward ? to : to - 1;
        }
    }
}

// ---------------------------------------------------------------------------

// An iterator joins its array's list while it lives and leaves it in its
// destructor; GCC 12 takes the link to a local iterator for a dangling one.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
template <class T>
GArrayIterator<T>::GArrayIterator(const GArray<T>& a, bool back)
    : array(const_cast<GArray<T>*>(&a)),
      backward(back),
      index(back ? a.count : -1),
      state(kOnElement),
      next(a.iterators) {
    a.iterators = this;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

template <class T>
GArrayIterator<T>::~GArrayIterator() {
    if (state == kEnded) return;
    for (GArrayIterator** link = &array->iterators; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

template <class T>
bool GArrayIterator<T>::Next() {
    if (state == kEnded) return false;
    int32_t n = array->count;
    int32_t candidate = backward ? index - 1 : index + 1;
    if (candidate > n) candidate = n;
    if (candidate < 0) candidate = -1;
    index = candidate;
    state = kOnElement;
    return index >= 0 && index < n;
}

template <class T>
bool GArrayIterator<T>::Next(T& out) {
    if (!Next()) return false;
    out = array->data[index];
    return true;
}

template <class T>
int32_t GArrayIterator<T>::GetIndex() const {
    if (state != kOnElement || index == -1 || index == array->count) return -1;
    return index;
}
