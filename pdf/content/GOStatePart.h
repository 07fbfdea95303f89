#pragma once

#include <cstdint>
#include <limits>

// The count of a graphic-state part. A part is held by the states, paths
// and texts made under it; a holder that wants to change a part held more
// than once copies it first.
//
// The default state's parts are immortal: they are made once, live for the
// process and are never counted, so copying a default state touches no
// count and default states can be made on any thread at once. An immortal
// part reads as held by everyone (GetRefCount is the largest count), which
// makes every holder copy it before a change.
//
// The count itself is a plain integer: a part that is not immortal belongs
// to the objects of one document and is used by one thread at a time.
class GOStatePart {
public:
    GOStatePart() = default;
    // A copy is a new part: it starts unowned and mortal.
    GOStatePart(const GOStatePart&) {}
    GOStatePart& operator=(const GOStatePart&) { return *this; }
    virtual ~GOStatePart();

    void AddRef() const {
        if (count != kImmortal) ++count;
    }
    void Release() const {
        if (count != kImmortal && --count == 0) delete this;
    }
    int32_t GetRefCount() const { return count; }
    bool IsShared() const { return count > 1; }
    bool IsImmortal() const { return count == kImmortal; }
    // From now on the part is never counted nor deleted.
    void MakeImmortal() { count = kImmortal; }

private:
    static constexpr int32_t kImmortal = std::numeric_limits<int32_t>::max();

    mutable int32_t count = 0;
};
