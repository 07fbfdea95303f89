#pragma once

#include <cstdint>

#include "base/core/GHashMap.h"
#include "pdf/objects/GAObjectKey.h"

class GAObject;
class GName;

// What a copy does with one array element or dictionary entry.
namespace GACloneDecision {
constexpr int32_t kCopy = 0;
// Copy a direct member, share an indirect one.
constexpr int32_t kShareIndirect = 1;
constexpr int32_t kLeaveOut = 2;
// Put the strategy's replacement in the member's place.
constexpr int32_t kReplace = 3;
}  // namespace GACloneDecision

using GACopiesMap = GHashMap<GAObjectKey, GAObjectKey>;

// Decides, member by member, how an object graph is copied, and remembers
// which source went to which copy.
class GACloneStrategy {
public:
    GACloneStrategy() = default;
    virtual ~GACloneStrategy();
    GACloneStrategy(const GACloneStrategy&) = delete;
    GACloneStrategy& operator=(const GACloneStrategy&) = delete;

    virtual int32_t DecideElement(const GAObject& element) = 0;
    virtual int32_t DecideEntry(const GName& key, const GAObject& value) = 0;
    virtual GAObject ReplaceElement(const GAObject& element) = 0;
    virtual GAObject ReplaceEntry(const GName& key, const GAObject& value) = 0;
    // Records an indirect source (or the next direct one after
    // TrackNextDirectObject); clears the tracking in every case.
    virtual void Register(const GAObject& source, const GAObject& copy);
    virtual void Forget(const GAObject& source);
    virtual bool Lookup(const GAObject& source, GAObject& copy);
    virtual GACopiesMap& GetCopies();

    void TrackNextDirectObject() { trackNext = true; }

protected:
    GACopiesMap copies;
    bool trackNext = true;
};
