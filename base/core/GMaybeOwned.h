#pragma once

#include <memory>
#include <utility>

// A pointer that either owns its object (deleted with the holder) or borrows
// one that the caller keeps alive: the source or sink of a stream that may or
// may not take over what it reads from. Move-only, like std::unique_ptr; an
// owned object goes through Deleter (a C library's free function for its
// records).
template <class T, class Deleter = std::default_delete<T>>
class GMaybeOwned {
public:
    GMaybeOwned() noexcept = default;
    // Borrows object.
    explicit GMaybeOwned(T& borrowed) noexcept : pointer(&borrowed) {}
    // Owns object (null holds nothing).
    explicit GMaybeOwned(std::unique_ptr<T, Deleter> owned) noexcept
        : owner(std::move(owned)), pointer(owner.get()) {}
    GMaybeOwned(GMaybeOwned&& other) noexcept
        : owner(std::move(other.owner)), pointer(std::exchange(other.pointer, nullptr)) {}
    GMaybeOwned& operator=(GMaybeOwned&& other) noexcept {
        owner = std::move(other.owner);
        pointer = std::exchange(other.pointer, nullptr);
        return *this;
    }
    GMaybeOwned(const GMaybeOwned&) = delete;
    GMaybeOwned& operator=(const GMaybeOwned&) = delete;

    // Owns object, made for Deleter (null holds nothing).
    [[nodiscard]] static GMaybeOwned Adopt(T* object) noexcept {
        return GMaybeOwned(std::unique_ptr<T, Deleter>(object));
    }

    // Keeps pointing at the object but no longer deletes it: someone else
    // owns it from now on.
    void Disown() noexcept { (void)owner.release(); }
    // Hands an owned object over and holds nothing; null, and still holding
    // the object, when it is borrowed.
    std::unique_ptr<T, Deleter> Release() noexcept {
        if (!owner) return nullptr;
        pointer = nullptr;
        return std::move(owner);
    }

    bool IsOwned() const noexcept { return owner != nullptr; }
    T* Get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    std::unique_ptr<T, Deleter> owner;
    T* pointer = nullptr;
};
