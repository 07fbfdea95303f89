#include "pdf/content/GOObjectList.h"

#include "pdf/content/GOContentObject.h"

GOObjectList::GOObjectList(const GOObjectList& other, GOCloneStrategy* strategy) {
    items.reserve(other.items.size());
    for (const GMaybeOwned<GOContentObject>& item : other.items)
        Append(std::unique_ptr<GOContentObject>(static_cast<GOContentObject*>(item.Get()->Clone(strategy))));
}

GOObjectList::~GOObjectList() { Clear(); }

std::unique_ptr<GOObjectList> GOObjectList::Clone(GOCloneStrategy* strategy) const {
    return std::make_unique<GOObjectList>(*this, strategy);
}

void GOObjectList::Append(std::unique_ptr<GOContentObject> object) {
    if (object) items.emplace_back(std::move(object));
}

void GOObjectList::AppendBorrowed(GOContentObject& object) { items.emplace_back(object); }

void GOObjectList::Clear() {
    while (!items.empty()) items.pop_back();
}

void GOObjectList::AcceptAll(GOVisitor* visitor) const {
    for (const GMaybeOwned<GOContentObject>& item : items) item.Get()->Accept(visitor);
}
