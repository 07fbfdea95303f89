#include "pdf/processing/GOContentBounds.h"

#include <algorithm>

#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOPathBase.h"

namespace {

bool IsNearlyEmpty(const GRect& r) { return GAlmostEqual(false, r.x0, r.y0, r.x1, r.y1, 0, 0, 0, 0); }

}  // namespace

void GOUniteElementBounds(const GOContentObject& object, GRect& bounds) {
    if (!object.GetKindSet().Contains(GOObjectKind::kElement)) return;
    const auto& element = static_cast<const GOElement&>(object);
    GRect box;
    element.GetBounds(box, GOPathBase::kObjectSpace);
    if (box.IsEmpty()) return;
    if (const GOClippingObject* clip = element.GetClip()) {
        GRect area;
        clip->GetClipBox(area, GOPathBase::kObjectSpace);
        if (IsNearlyEmpty(area)) GOClippingObject::GetBounds(area, clip, GOPathBase::kObjectSpace);
        if (!IsNearlyEmpty(area)) {
            box = GRect{std::max(box.x0, area.x0), std::max(box.y0, area.y0), std::min(box.x1, area.x1),
                        std::min(box.y1, area.y1)};
            // Clipped away entirely: nothing is painted.
            if (box.x1 < box.x0 || box.y1 < box.y0) return;
        }
    }
    if (box.IsUnbounded() || box.IsEmpty()) return;
    if (bounds.IsEmpty()) {
        bounds = box;
        return;
    }
    bounds = GRect{std::min(bounds.x0, box.x0), std::min(bounds.y0, box.y0), std::max(bounds.x1, box.x1),
                   std::max(bounds.y1, box.y1)};
}

void GOGetObjectsBounds(GRect& out, const GArray<GOContentObject*>& objects) {
    out = GRect();
    for (const GOContentObject* object : objects)
        if (object != nullptr) GOUniteElementBounds(*object, out);
}

void GOGetContentBounds(GRect& out, const GOContent& content) {
    out = GRect();
    for (int32_t i = 0; i < content.GetCount(); ++i) GOUniteElementBounds(*content.GetObject(i), out);
}
