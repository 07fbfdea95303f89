#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// How a handle counts its object: through the object's own AddRef and
// Release. A type whose handles live where it is only declared gets a
// specialization declared beside that declaration and defined where the type
// is complete.
template <class T>
struct GRefTraits {
    static void AddRef(const T* object) { object->AddRef(); }
    static void Release(const T* object) { object->Release(); }
};

// A counted handle over an object with an intrusive count (GRefCount or
// GThreadSafeRefCount): copying adds a reference, destruction or reassignment
// releases one, moving hands the reference on without touching the count.
//
// GRef<T>(p) adds a reference (a fresh object, whose count starts at 0, so
// becomes held once); GRef<T>::Adopt(p) takes over a reference the caller
// already holds. The handle is as thread-safe as the count it sits on; one
// handle object itself is not shared between threads without a lock.
template <class T>
class GRef {
public:
    constexpr GRef() noexcept = default;
    constexpr GRef(std::nullptr_t) noexcept {}
    explicit GRef(T* object) noexcept : pointer(object) {
        if (pointer) Traits::AddRef(pointer);
    }
    GRef(const GRef& other) noexcept : GRef(other.pointer) {}
    GRef(GRef&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    template <class U>
    GRef(const GRef<U>& other) noexcept : GRef(other.Get()) {}
    template <class U>
    GRef(GRef<U>&& other) noexcept : pointer(other.Leak()) {}
    ~GRef() {
        if (pointer) Traits::Release(pointer);
    }

    GRef& operator=(const GRef& other) noexcept {
        GRef(other).Swap(*this);
        return *this;
    }
    GRef& operator=(GRef&& other) noexcept {
        GRef(std::move(other)).Swap(*this);
        return *this;
    }
    GRef& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    // Takes over one reference that the caller holds already.
    [[nodiscard]] static GRef Adopt(T* object) noexcept {
        GRef ref;
        ref.pointer = object;
        return ref;
    }

    // Holds object instead (adding a reference), releasing the old one after.
    void Reset(T* object = nullptr) noexcept { GRef(object).Swap(*this); }
    // Gives up the reference without releasing it; the handle becomes null.
    [[nodiscard]] T* Leak() noexcept { return std::exchange(pointer, nullptr); }
    void Swap(GRef& other) noexcept { std::swap(pointer, other.pointer); }

    T* Get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

    template <class U>
    bool operator==(const GRef<U>& other) const noexcept {
        return pointer == other.Get();
    }
    bool operator==(const T* other) const noexcept { return pointer == other; }
    bool operator==(std::nullptr_t) const noexcept { return pointer == nullptr; }

private:
    using Traits = GRefTraits<std::remove_const_t<T>>;

    T* pointer = nullptr;
};

// A new object held by its first handle.
template <class T, class... Args>
GRef<T> GMakeRef(Args&&... args) {
    return GRef<T>(new T(std::forward<Args>(args)...));
}
