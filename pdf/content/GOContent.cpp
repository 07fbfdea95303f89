#include "pdf/content/GOContent.h"

#include <utility>

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOProgressStep.h"

namespace {

// The walk checks for a user abort once per this many objects.
constexpr int32_t kObjectsPerProgressCheck = 1000;

}  // namespace

GOContent::GOContent(const GOContent& source, GOCloneStrategy* strategy)
    : GOObject(source),
      halftoneX(source.halftoneX),
      halftoneY(source.halftoneY),
      hasHalftoneOrigin(source.hasHalftoneOrigin),
      modified(source.modified),
      writeBack(source.writeBack) {
    textObjectCounter = source.textObjectCounter;
    DisableChangeTracking();
    try {
        for (const std::unique_ptr<GOContentObject>& object : source.objects) {
            GOObject* copy = object->Clone(strategy);
            if (copy == nullptr) continue;
            Append(std::unique_ptr<GOContentObject>(static_cast<GOContentObject*>(copy)));
        }
    } catch (...) {
        while (objects.GetCount() > 0) DeleteAt(objects.GetCount() - 1);
        EnableChangeTracking();
        throw;
    }
    EnableChangeTracking();
}

// Each object leaves the list before it goes, so the live iterators stay
// consistent.
GOContent::~GOContent() {
    while (objects.GetCount() > 0) {
        const int32_t last = objects.GetCount() - 1;
        const std::unique_ptr<GOContentObject> object = std::move(objects[last]);
        objects.RemoveAt(last);
    }
}

const GOObjectKindSet& GOContent::GetKindSet() const {
    static const GOObjectKindSet kinds = GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kContent);
    return kinds;
}

void GOContent::Append(std::unique_ptr<GOContentObject> object) {
    SetModified();
    GOContentObject* added = object.get();
    objects.Append(std::move(object));
    added->SetParent(this);
}

void GOContent::InsertAt(int32_t index, std::unique_ptr<GOContentObject> object) {
    SetModified();
    GOContentObject* added = object.get();
    objects.InsertAt(index, std::move(object));
    added->SetParent(this);
}

void GOContent::Insert(GOContentObject* reference, std::unique_ptr<GOContentObject> object, bool before) {
    const int32_t at = IndexOf(reference);
    InsertAt(before ? at : at + 1, std::move(object));
}

std::unique_ptr<GOContentObject> GOContent::Remove(GOContentObject* object) {
    return RemoveAt(IndexOf(object));
}

std::unique_ptr<GOContentObject> GOContent::RemoveAt(int32_t index) {
    std::unique_ptr<GOContentObject> object = std::move(objects[index]);
    objects.RemoveAt(index);
    SetModified();
    object->SetParent(nullptr);
    return object;
}

void GOContent::Delete(GOContentObject* object) { DeleteAt(IndexOf(object)); }

// The object goes while its slot is still in the list.
void GOContent::DeleteAt(int32_t index) {
    objects[index].reset();
    objects.RemoveAt(index);
    SetModified();
}

std::unique_ptr<GOContentObject> GOContent::Replace(GOContentObject* old,
                                                    std::unique_ptr<GOContentObject> replacement) {
    const int32_t at = IndexOf(old);
    std::unique_ptr<GOContentObject> taken = std::move(objects[at]);
    objects[at] = std::move(replacement);
    SetModified();
    taken->SetParent(nullptr);
    objects[at]->SetParent(this);
    return taken;
}

int32_t GOContent::GetCurrentIndex() const { return iterators == nullptr ? -1 : iterators->GetIndex(); }

int32_t GOContent::IndexOf(const GOContentObject* object) const {
    for (const GOContentIterator* it = iterators; it != nullptr; it = it->next) {
        const int32_t at = it->GetIndex();
        if (at >= 0 && objects[at].get() == object) return at;
    }
    for (int32_t i = 0; i < objects.GetCount(); ++i) {
        if (objects[i].get() == object) return i;
    }
    return -1;
}

GOContentObject* GOContent::GetCurrentObject() {
    const int32_t at = GetCurrentIndex();
    return at < 0 ? nullptr : objects[at].get();
}

const GOContentObject* GOContent::GetCurrentObject() const {
    const int32_t at = GetCurrentIndex();
    return at < 0 ? nullptr : objects[at].get();
}

void GOContent::SetModified() {
    ++changeCount;
    if (tracking) modified = true;
}

void GOContent::SetHalftoneOrigin(double x, double y) {
    halftoneX = x;
    halftoneY = y;
    hasHalftoneOrigin = true;
    SetModified();
}

bool GOContent::GetHalftoneOrigin(double& x, double& y) const {
    x = halftoneX;
    y = halftoneY;
    return hasHalftoneOrigin;
}

void GOContent::ClearHalftoneOrigin() {
    hasHalftoneOrigin = false;
    SetModified();
}

uint32_t GOContent::NextTextObjectNumber() {
    const uint32_t number = textObjectCounter;
    textObjectCounter = number == UINT32_MAX ? 1 : number + 1;
    return number;
}

void GOContent::Process(GOVisitor* visitor, bool reverse) {
    GOProgressStep step(0);
    GOContentIterator walk(*this, reverse ? GOContentIterator::kPastLast : GOContentIterator::kBeforeFirst);
    int32_t visited = 0;
    while (walk.Next()) {
        if (++visited % kObjectsPerProgressCheck == 0) GOProgressStep check(0);
        walk.Get()->Accept(visitor);
    }
}

GOContentIterator::GOContentIterator(const GOContent& content, Start start)
    : content(content),
      cursor(content.objects, start == kPastLast || start == kAtLast),
      next(content.iterators) {
    const_cast<GOContent&>(content).iterators = this;
    if (start == kAtFirst || start == kAtLast) cursor.Next();
}

GOContentIterator::~GOContentIterator() {
    for (GOContentIterator** link = &const_cast<GOContent&>(content).iterators; *link;
         link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}
