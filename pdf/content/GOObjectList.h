#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GMaybeOwned.h"
#include "pdf/content/GOContentObject.h"

class GOCloneStrategy;
class GOVisitor;

// Content objects travelling together, each either owned by the list or
// borrowed from its owner. Owned elements go from the last to the first.
class GOObjectList {
public:
    GOObjectList() = default;
    // Each element's clone through strategy, owned, in order.
    GOObjectList(const GOObjectList& other, GOCloneStrategy* strategy);
    GOObjectList(GOObjectList&&) = default;
    GOObjectList& operator=(GOObjectList&&) = default;
    ~GOObjectList();

    std::unique_ptr<GOObjectList> Clone(GOCloneStrategy* strategy) const;

    void Append(std::unique_ptr<GOContentObject> object);
    void AppendBorrowed(GOContentObject& object);
    int32_t GetCount() const { return static_cast<int32_t>(items.size()); }
    GOContentObject* Get(int32_t index) const { return items[static_cast<size_t>(index)].Get(); }
    void Clear();

    void AcceptAll(GOVisitor* visitor) const;

private:
    std::vector<GMaybeOwned<GOContentObject>> items;
};
