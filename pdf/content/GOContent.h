#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOObject.h"

class GOContainer;
class GOContentIterator;

// The ordered, owning list of a container's content objects. Edits keep the
// live iterators on their objects, and every edit marks the content modified
// while change tracking is on.
class GOContent : public GOObject {
public:
    explicit GOContent(GOContainer* container = nullptr) : container(container) {}
    // A copy of source: each object cloned through strategy, no container,
    // tracking on, no warnings; the modified and write-back flags, the
    // halftone origin and the text-object counter carried over.
    GOContent(const GOContent& source, GOCloneStrategy* strategy);
    ~GOContent() override;
    GOContent(const GOContent&) = delete;
    GOContent& operator=(const GOContent&) = delete;

    // {object, content}.
    const GOObjectKindSet& GetKindSet() const override;

    virtual void Append(std::unique_ptr<GOContentObject> object);
    // 0 <= index <= count.
    virtual void InsertAt(int32_t index, std::unique_ptr<GOContentObject> object);
    // Directly before or after reference, which must be in the list.
    virtual void Insert(GOContentObject* reference, std::unique_ptr<GOContentObject> object, bool before);
    // Take the object out and hand it back.
    virtual std::unique_ptr<GOContentObject> Remove(GOContentObject* object);
    virtual std::unique_ptr<GOContentObject> RemoveAt(int32_t index);
    // Take the object out and destroy it.
    virtual void Delete(GOContentObject* object);
    virtual void DeleteAt(int32_t index);
    // Puts replacement in old's place and hands old back.
    virtual std::unique_ptr<GOContentObject> Replace(GOContentObject* old,
                                                     std::unique_ptr<GOContentObject> replacement);
    virtual int32_t GetCount() const { return objects.GetCount(); }
    virtual GOContentObject* GetObject(int32_t index) { return objects[index].get(); }
    virtual const GOContentObject* GetObject(int32_t index) const { return objects[index].get(); }
    // The index the newest live iterator stands on; -1 without one.
    virtual int32_t GetCurrentIndex() const;
    virtual int32_t IndexOf(const GOContentObject* object) const;
    virtual GOContentObject* GetCurrentObject();
    virtual const GOContentObject* GetCurrentObject() const;
    // Marks the content modified while tracking is on.
    virtual void SetModified();
    virtual void ClearModified() { modified = false; }
    virtual void EnableChangeTracking() { tracking = true; }
    virtual void DisableChangeTracking() { tracking = false; }
    virtual bool IsWriteBackEnabled() const { return writeBack; }
    virtual void SetWriteBackEnabled(bool enabled) { writeBack = enabled; }

    bool IsModified() const { return modified; }
    bool IsChangeTrackingEnabled() const { return tracking; }
    GOContainer* GetContainer() { return container; }
    const GOContainer* GetContainer() const { return container; }
    void SetContainer(GOContainer* owner) { container = owner; }
    void SetHalftoneOrigin(double x, double y);
    // False when no origin is set.
    bool GetHalftoneOrigin(double& x, double& y) const;
    void ClearHalftoneOrigin();
    void AddParseWarning(int32_t code) { warnings.Insert(code); }
    // A content whose parse failed holds only the objects before the failure.
    void MarkIncomplete() { incomplete = true; }
    bool IsIncomplete() const { return incomplete; }
    const GSet<int32_t>& GetParseWarnings() const { return warnings; }
    // 1, 2, ... 4294967295, then 1 again: never 0.
    uint32_t NextTextObjectNumber();
    // Every object accepts visitor, forwards or, with reverse, backwards;
    // objects the visits insert or remove are neither skipped nor visited
    // twice.
    void Process(GOVisitor* visitor, bool reverse);

protected:
    // The next text-object number (content classes that continue another
    // content's numbering set it).
    uint32_t textObjectCounter = 1;

private:
    friend class GOContentIterator;

    GOContainer* container = nullptr;
    GArray<std::unique_ptr<GOContentObject>> objects;
    // The live iterators, newest first.
    GOContentIterator* iterators = nullptr;
    double halftoneX = 0;
    double halftoneY = 0;
    bool hasHalftoneOrigin = false;
    bool modified = false;
    bool tracking = true;
    bool writeBack = true;
    bool incomplete = false;
    GSet<int32_t> warnings;
};

// A cursor over a content's objects that stays on its object while the
// list changes.
class GOContentIterator {
public:
    enum Start { kAtFirst, kPastLast, kAtLast, kBeforeFirst };

    GOContentIterator(const GOContent& content, Start start);
    ~GOContentIterator();
    GOContentIterator(const GOContentIterator&) = delete;
    GOContentIterator& operator=(const GOContentIterator&) = delete;

    // Steps on (forwards for kBeforeFirst and kAtFirst, else backwards);
    // false at the end or once the list is gone.
    bool Next() { return cursor.Next(); }
    // The index of the object under the iterator, or -1.
    int32_t GetIndex() const { return cursor.GetIndex(); }
    GOContentObject* Get() const { return cursor.GetIndex() < 0 ? nullptr : cursor.Get().get(); }

private:
    friend class GOContent;

    const GOContent& content;
    GArrayIterator<std::unique_ptr<GOContentObject>> cursor;
    GOContentIterator* next;
};
