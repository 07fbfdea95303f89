#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/content/GOContentObject.h"

struct GQuad;

// The clipping area in force when an element paints. Clipping objects are
// counted and shared by the elements and graphic states made under them; a
// shared one is never changed by a holder that wants another clip: it
// copies it first (CloneIfShared). Spaces are those of GOPathBase::Space.
class GOClippingObject : public GOContentObject, public GRefCount {
public:
    GOClippingObject() = default;
    ~GOClippingObject() override;

    // {object, content object, clipping object}.
    const GOObjectKindSet& GetKindSet() const override;

    // Whether clipping by this object already confines painting to other's
    // area, so that other adds nothing; null is within every clip.
    virtual bool IsWithin(const GOClippingObject* other) const = 0;
    // This object while it is not shared, else a shallow copy (count 0).
    GOClippingObject* CloneIfShared();
    // Whether quad meets the clip; without interior only its outline counts.
    bool HitTest(const GQuad& quad) const { return HitTest(quad, false); }
    virtual bool HitTest(const GQuad& quad, bool interior) const = 0;
    virtual bool HasClipping() const = 0;
    virtual bool HasTextClipping() const = 0;
    // The box the clip confines painting to; may be empty.
    virtual void GetClipBox(GRect& out, int32_t space) const = 0;

    // The outer box of a clip tree: of a group the union of its members'
    // boxes, empty ones left out; empty for null.
    static void GetBounds(GRect& out, const GOClippingObject* clip, int32_t space);
    // Whether quad meets the filled area of a whole clip tree.
    static bool HitTestArea(const GQuad& quad, const GOClippingObject* clip);

protected:
    GOClippingObject(const GOClippingObject& other) : GOContentObject(other), GRefCount() {}
    GOClippingObject(const GOClippingObject& other, GOCloneStrategy* strategy)
        : GOContentObject(other, strategy), GRefCount() {}
};

// Successive clips: the area is the intersection of the members' areas.
// A group hands its parent and its marked-content state to its members.
class GOClippingGroup : public GOClippingObject {
public:
    GOClippingGroup() = default;
    // The members as strategy maps them; the content-object part copied.
    GOClippingGroup(const GOClippingGroup& other, GOCloneStrategy* strategy);
    ~GOClippingGroup() override;

    // {..., clipping group}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's group entry, each member through the strategy (the
    // results replace the members when one differs), the group exit; the
    // visitor's exception handler decides on their GExceptions.
    void Accept(GOVisitor* visitor) override;
    // Gives a new parent to every member, last first.
    void SetParent(GOContent* content) override;

    using GOClippingObject::HitTest;
    bool IsWithin(const GOClippingObject* other) const override;
    // True without members; else every member's answer.
    bool HitTest(const GQuad& quad, bool interior) const override;
    bool HasClipping() const override;
    bool HasTextClipping() const override;
    // The intersection of the members' boxes, or the empty box when they do
    // not meet; (-1000000, -1000000, 1000000, 1000000) without members.
    void GetClipBox(GRect& out, int32_t space) const override;

    // Appends member (one reference), giving it the group's parent when
    // setParent is true.
    void Add(GOClippingObject* member, bool setParent);
    // Removes member here or in a nested group; false when it is held by
    // none.
    bool Remove(GOClippingObject* member);
    GOClippingObject* GetAt(int32_t index) const { return members[index].Get(); }
    void SetAt(int32_t index, GOClippingObject* member);
    int32_t GetCount() const { return members.GetCount(); }

    // Each member gets its own copy of the properties, or the state; the
    // group keeps neither.
    void SetMarkedContentProperties(GOMarkedContentProperties& properties) override;
    void SetMarkedContentState(const GRef<GOMarkedContentState>& state) override;

protected:
    GArray<GRef<GOClippingObject>> members;
};

// The clips of the glyphs of one text object: the area is the union of the
// members' areas.
class GOTextClippingGroup : public GOClippingGroup {
public:
    GOTextClippingGroup() = default;
    GOTextClippingGroup(const GOTextClippingGroup& other, GOCloneStrategy* strategy)
        : GOClippingGroup(other, strategy) {}
    ~GOTextClippingGroup() override;

    // {..., clipping group, text clipping group}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's entry, the members through the strategy (a text clipping
    // group among the results gives its members, anything but text clips is
    // dropped; a changed list replaces the members and is reported), the
    // exit.
    void Accept(GOVisitor* visitor) override;

    using GOClippingObject::HitTest;
    // Null or the group itself.
    bool IsWithin(const GOClippingObject* other) const override;
    // False without members; else whether some member's answer is true.
    bool HitTest(const GQuad& quad, bool interior) const override;
    // The union of the members' boxes, empty ones left out.
    void GetClipBox(GRect& out, int32_t space) const override;
};
