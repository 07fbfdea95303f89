#include "pdf/content/GOClippingObject.h"

#include <algorithm>

#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"

namespace {

// The box a group without members confines painting to.
constexpr double kOpenBox = 1000000;

bool IsPlainGroup(const GOClippingObject* clip) {
    const GOObjectKindSet& kinds = clip->GetKindSet();
    return kinds.Contains(GOObjectKind::kClippingGroup) && !kinds.Contains(GOObjectKind::kTextClippingGroup);
}

void Unite(GRect& out, const GRect& box) {
    if (box.IsEmpty()) return;
    if (out.IsEmpty()) {
        out = box;
        return;
    }
    out.x0 = std::min(out.x0, box.x0);
    out.y0 = std::min(out.y0, box.y0);
    out.x1 = std::max(out.x1, box.x1);
    out.y1 = std::max(out.y1, box.y1);
}

}  // namespace

GOClippingObject::~GOClippingObject() = default;

const GOObjectKindSet& GOClippingObject::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kClippingObject);
    return kinds;
}

GOClippingObject* GOClippingObject::CloneIfShared() {
    if (GetRefCount() < 2) return this;
    GOCloneStrategyShallow shallow;
    return static_cast<GOClippingObject*>(Clone(&shallow));
}

void GOClippingObject::GetBounds(GRect& out, const GOClippingObject* clip, int32_t space) {
    out = GRect();
    if (clip == nullptr) return;
    if (!clip->GetKindSet().Contains(GOObjectKind::kClippingGroup)) {
        clip->GetClipBox(out, space);
        return;
    }
    const auto* group = static_cast<const GOClippingGroup*>(clip);
    for (int32_t i = 0; i < group->GetCount(); ++i) {
        GRect box;
        GetBounds(box, group->GetAt(i), space);
        Unite(out, box);
    }
}

bool GOClippingObject::HitTestArea(const GQuad& quad, const GOClippingObject* clip) {
    if (clip == nullptr) return false;
    const GOObjectKindSet& kinds = clip->GetKindSet();
    if (kinds.Contains(GOObjectKind::kClippingGroup)) {
        const auto* group = static_cast<const GOClippingGroup*>(clip);
        const bool any = kinds.Contains(GOObjectKind::kTextClippingGroup);
        for (int32_t i = 0; i < group->GetCount(); ++i) {
            if (HitTestArea(quad, group->GetAt(i)) == any) return any;
        }
        return !any;
    }
    if (kinds.Contains(GOObjectKind::kClipText))
        return static_cast<const GOClipText*>(clip)->HitTestText(quad, true);
    if (kinds.Contains(GOObjectKind::kClipPath)) {
        const auto* path = static_cast<const GOClipPath*>(clip);
        return path->HitTestRegion(quad, path->GetFillRule(), 0);
    }
    return false;
}

GOClippingGroup::GOClippingGroup(const GOClippingGroup& other, GOCloneStrategy* strategy)
    : GOClippingObject(other) {
    for (int32_t i = 0; i < other.GetCount(); ++i) {
        GOClippingObject* member =
            strategy != nullptr ? strategy->MapClippingObject(other.GetAt(i)) : other.GetAt(i);
        if (member != nullptr) members.Append(GRef<GOClippingObject>(member));
    }
}

GOClippingGroup::~GOClippingGroup() = default;

const GOObjectKindSet& GOClippingGroup::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOClippingObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kClippingGroup);
    return kinds;
}

GOObject* GOClippingGroup::Clone(GOCloneStrategy* strategy) { return new GOClippingGroup(*this, strategy); }

void GOClippingGroup::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    if (!members.IsEmpty()) {
        GOProcessingStrategy& walk = *visitor->GetProcessingStrategy();
        GArray<GRef<GOClippingObject>> kept;
        bool changed = false;
        {
            GArrayIterator<GRef<GOClippingObject>> it(members);
            GRef<GOClippingObject> member;
            while (it.Next(member)) {
                GRef<GOClippingObject> result(walk.ProcessClippingObject(member.Get(), visitor));
                changed = changed || result != member;
                if (result) kept.Append(result);
            }
        }
        if (changed) {
            members = kept;
            NotifyChanged();
        }
    }
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

void GOClippingGroup::SetParent(GOContent* content) {
    if (content == GetParent()) return;
    GOClippingObject::SetParent(content);
    for (int32_t i = members.GetCount(); i-- > 0;) members[i]->SetParent(content);
}

bool GOClippingGroup::IsWithin(const GOClippingObject* other) const {
    if (other == nullptr || other == this) return true;
    for (int32_t i = members.GetCount(); i-- > 0;) {
        if (members[i]->IsWithin(other)) return true;
    }
    if (!IsPlainGroup(other)) return false;
    const auto* group = static_cast<const GOClippingGroup*>(other);
    for (int32_t i = group->GetCount(); i-- > 0;) {
        if (!IsWithin(group->GetAt(i))) return false;
    }
    return true;
}

bool GOClippingGroup::HitTest(const GQuad& quad, bool interior) const {
    for (const GRef<GOClippingObject>& member : members) {
        if (!member->HitTest(quad, interior)) return false;
    }
    return true;
}

bool GOClippingGroup::HasClipping() const {
    for (int32_t i = members.GetCount(); i-- > 0;) {
        if (members[i]->HasClipping()) return true;
    }
    return false;
}

bool GOClippingGroup::HasTextClipping() const {
    for (int32_t i = members.GetCount(); i-- > 0;) {
        if (members[i]->HasTextClipping()) return true;
    }
    return false;
}

void GOClippingGroup::GetClipBox(GRect& out, int32_t space) const {
    out = {-kOpenBox, -kOpenBox, kOpenBox, kOpenBox};
    for (int32_t i = members.GetCount(); i-- > 0;) {
        GRect box;
        members[i]->GetClipBox(box, space);
        out.x0 = std::max(out.x0, box.x0);
        out.y0 = std::max(out.y0, box.y0);
        out.x1 = std::min(out.x1, box.x1);
        out.y1 = std::min(out.y1, box.y1);
        if (out.x0 > out.x1 || out.y0 > out.y1) out = GRect();
    }
}

void GOClippingGroup::Add(GOClippingObject* member, bool setParent) {
    if (member == nullptr) return;
    if (setParent) member->SetParent(GetParent());
    members.Append(GRef<GOClippingObject>(member));
    NotifyChanged();
}

bool GOClippingGroup::Remove(GOClippingObject* member) {
    for (int32_t i = members.GetCount(); i-- > 0;) {
        GOClippingObject* held = members[i].Get();
        if (held == member) {
            members.RemoveAt(i);
            NotifyChanged();
            return true;
        }
        if (held->GetKindSet().Contains(GOObjectKind::kClippingGroup) &&
            static_cast<GOClippingGroup*>(held)->Remove(member))
            return true;
    }
    return false;
}

void GOClippingGroup::SetAt(int32_t index, GOClippingObject* member) {
    if (members[index].Get() != member) members[index].Reset(member);
    NotifyChanged();
}

void GOClippingGroup::SetMarkedContentProperties(GOMarkedContentProperties& properties) {
    for (const GRef<GOClippingObject>& member : members) {
        GOMarkedContentProperties own(properties);
        member->SetMarkedContentProperties(own);
    }
    properties = GOMarkedContentProperties();
}

void GOClippingGroup::SetMarkedContentState(const GRef<GOMarkedContentState>& state) {
    for (const GRef<GOClippingObject>& member : members) member->SetMarkedContentState(state);
}

GOTextClippingGroup::~GOTextClippingGroup() = default;

const GOObjectKindSet& GOTextClippingGroup::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOClippingGroup::GetKindSet() | GOObjectKindSet(GOObjectKind::kTextClippingGroup);
    return kinds;
}

GOObject* GOTextClippingGroup::Clone(GOCloneStrategy* strategy) {
    return new GOTextClippingGroup(*this, strategy);
}

bool GOTextClippingGroup::IsWithin(const GOClippingObject* other) const {
    return other == nullptr || other == this;
}

bool GOTextClippingGroup::HitTest(const GQuad& quad, bool interior) const {
    for (const GRef<GOClippingObject>& member : members) {
        if (member->HitTest(quad, interior)) return true;
    }
    return false;
}

void GOTextClippingGroup::GetClipBox(GRect& out, int32_t space) const {
    out = GRect();
    for (int32_t i = members.GetCount(); i-- > 0;) {
        GRect box;
        members[i]->GetClipBox(box, space);
        Unite(out, box);
    }
}

void GOTextClippingGroup::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    if (!members.IsEmpty()) {
        GOProcessingStrategy& walk = *visitor->GetProcessingStrategy();
        GArray<GRef<GOClippingObject>> kept;
        {
            GArrayIterator<GRef<GOClippingObject>> it(members);
            GRef<GOClippingObject> member;
            while (it.Next(member)) {
                GRef<GOClippingObject> result(walk.ProcessClippingObject(member.Get(), visitor));
                if (!result) continue;
                const GOObjectKindSet& kinds = result->GetKindSet();
                if (kinds.Contains(GOObjectKind::kClipText)) {
                    kept.Append(result);
                } else if (kinds.Contains(GOObjectKind::kTextClippingGroup)) {
                    const auto* nested = static_cast<const GOTextClippingGroup*>(result.Get());
                    for (int32_t i = 0; i < nested->GetCount(); ++i)
                        kept.Append(GRef<GOClippingObject>(nested->GetAt(i)));
                }
            }
        }
        bool same = kept.GetCount() == members.GetCount();
        for (int32_t i = 0; same && i < kept.GetCount(); ++i) same = kept[i] == members[i];
        if (!same) {
            members = kept;
            // Regeneration keys on the content's change mark: a replacement
            // reported here is written back.
            NotifyChanged();
        }
    }
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}
