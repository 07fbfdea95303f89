#include "pdf/content/GOSubPath.h"

#include <cstring>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOHitTestPath.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/content/GOSubPathEditable.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

namespace {

// The width a subpath of a path that paints nothing, or of a clip, is
// tested with.
constexpr double kHairline = 0.001;

bool IsUnset(const GRect& box) { return GAlmostEqual(false, box.x0, box.y0, box.x1, box.y1, 0, 0, 0, 0); }

}  // namespace

GOSubPath::GOSubPath(const GOSubPath& other) : GOContentObject(other), records(other.records) {}

GOSubPath::~GOSubPath() = default;

const GOObjectKindSet& GOSubPath::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kSubPath);
    return kinds;
}

GOObject* GOSubPath::Clone(GOCloneStrategy*) { return new GOSubPath(*this); }

void GOSubPath::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOSubPath::NotifyChanged() {
    if (owner != nullptr) owner->OnChanged();
}

void GOSubPath::RecordsChanged() {
    ClearBounds();
    NotifyChanged();
}

void GOSubPath::SetRecords(const GPathBuffer& replacement) {
    records = replacement;
    RecordsChanged();
}

int32_t GOSubPath::GetAnchorCount() const { return records.CountAnchorPoints(); }

void GOSubPath::GetBounds(GRect& out, int32_t space) const {
    if (IsUnset(bounds)) {
        const GMatrix m = owner != nullptr ? owner->GetMatrix() : GMatrix();
        const GOPath* path = owner != nullptr ? owner->AsPath() : nullptr;
        GRect box;
        GOPathSupport::GetRecordsBounds(box, records, m);
        if (path != nullptr && path->IsStroked()) {
            GOPathSupport::PadForStroke(box, path->GetLineWidth(), m);
            bounds = box;
        } else if (!box.IsEmpty()) {
            bounds = box;
        }
    }
    out = bounds;
    if (space == GOPathBase::kCTMSpace)
        out.Transform(GOTraversalContext::GetCTM());
    else if (space == GOPathBase::kPageSpace)
        out.Transform(GOTraversalContext::GetPageCTM());
}

bool GOSubPath::IntersectsRect(const GRect& rect, int32_t space) const {
    GRect b;
    GetBounds(b, space);
    if (b.x0 >= rect.x0 && b.y0 >= rect.y0 && b.x1 <= rect.x1 && b.y1 <= rect.y1) return true;
    if (b.x0 > rect.x1 || rect.x0 > b.x1 || b.y0 > rect.y1 || rect.y0 > b.y1) return false;
    GQuad quad(rect);
    if (space == GOPathBase::kCTMSpace) quad.MapFromUserSpace();
    if (space == GOPathBase::kPageSpace) quad.MapFromPageSpace();
    return HitTest(quad);
}

bool GOSubPath::HitTest(const GQuad& quad, bool useClipFillRule) const {
    GOLineState hairline;
    hairline.SetLineWidth(kHairline);
    const GOLineState* stroke = &hairline;
    int32_t rule = 0;
    GMatrix m;
    if (owner != nullptr) {
        m = owner->GetMatrix();
        const GOContentObject* object = owner->GetContentObject();
        if (const GOPath* path = owner->AsPath()) {
            rule = path->GetFillRule();
            if (path->IsStroked()) {
                stroke = &path->GetLineState();
            } else if (rule == 0) {
                // The path's own line attributes, as a hairline.
                GOLineState copy(path->GetLineState());
                copy.SetLineWidth(kHairline);
                const GOSubPath* self = this;
                return GOHitTestSubPaths(quad, &self, 1, m, 0, &copy, 1.0);
            } else {
                stroke = nullptr;
            }
        } else if (object != nullptr && object->GetKindSet().Contains(GOObjectKind::kClipPath)) {
            rule = useClipFillRule ? owner->GetFillRule() : 0;
            if (rule != 0) stroke = nullptr;
        } else {
            rule = owner->GetFillRule();
            if (rule != 0) stroke = nullptr;
        }
    }
    const GOSubPath* self = this;
    return GOHitTestSubPaths(quad, &self, 1, m, rule, stroke, 1.0);
}

void GOSubPath::CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& end) {
    records.CurveTo(c1, c2, end);
    RecordsChanged();
}

void GOSubPath::CurveToV(const GPoint& c2, const GPoint& end) {
    records.CurveToV(c2, end);
    RecordsChanged();
}

void GOSubPath::CurveToY(const GPoint& c1, const GPoint& end) {
    records.CurveToY(c1, end);
    RecordsChanged();
}

void GOSubPath::LineTo(const GPoint& p) {
    records.LineTo(p);
    RecordsChanged();
}

void GOSubPath::StartAt(const GPoint& p) {
    records.ResetTo(p);
    RecordsChanged();
}

void GOSubPath::SetRect(const GPoint& origin, const GPoint& size) {
    records.ResetToRect(origin, size);
    RecordsChanged();
}

void GOSubPath::SetRect(const GRect& rect) {
    records.ResetToRect(rect);
    RecordsChanged();
}

void GOSubPath::GetStartPoint(GPoint& out) const { records.GetStartPoint(out); }

void GOSubPath::GetCurrentPoint(GPoint& out) const { records.GetCurrentPoint(out); }

void GOSubPath::ClosePath() {
    records.ClosePath();
    RecordsChanged();
}

bool GOSubPath::IsClosed() const { return records.IsClosed(); }

void GOSubPath::Open() {
    // Lists this short hold no segment to reopen.
    if (records.GetData().GetLength() <= 16) return;
    // One walk: where the records end before the trailing closes, and the
    // last record before them.
    GPathIterator it(records);
    int32_t at = 0;
    int32_t keep = 0;
    int32_t lastStart = 0;
    uint8_t lastOp = GPathBuffer::kNone;
    GPoint origin, size;
    while (it.Next()) {
        const uint8_t op = it.GetOp();
        const int32_t length = op == GPathBuffer::kNone ? 1 : GPathBuffer::RecordSize(op);
        if (op != GPathBuffer::kClose) {
            lastStart = at;
            keep = at + length;
            lastOp = op;
            if (op == GPathBuffer::kRect) {
                origin = it.GetPoint();
                size = it.GetRectSize();
            }
        }
        at += length;
    }
    if (keep == records.GetData().GetLength() && lastOp != GPathBuffer::kRect) return;
    GPathBuffer reopened;
    const char* data = records.GetData().GetData();
    if (lastOp == GPathBuffer::kRect) {
        if (lastStart > 0) std::memcpy(reopened.AppendSpace(lastStart), data, static_cast<size_t>(lastStart));
        reopened.MoveTo(origin);
        reopened.LineTo({origin.x + size.x, origin.y});
        reopened.LineTo({origin.x + size.x, origin.y + size.y});
        reopened.LineTo({origin.x, origin.y + size.y});
    } else if (keep > 0) {
        std::memcpy(reopened.AppendSpace(keep), data, static_cast<size_t>(keep));
    }
    SetRecords(reopened);
}

void GOSubPath::Reverse() {
    GOSubPathEditable editable(*this);
    editable.Reverse();
    SetRecords(editable.GetRecords());
}

GOSubPath& GOSubPath::Transform(const GMatrix& m) {
    records.Transform(m);
    RecordsChanged();
    return *this;
}

const GOMarkedContentProperties& GOSubPath::GetMarkedContentProperties() const {
    const GOContentObject* object = owner != nullptr ? owner->GetContentObject() : nullptr;
    return object != nullptr ? object->GetMarkedContentProperties()
                             : GOContentObject::GetMarkedContentProperties();
}

void GOSubPath::SetMarkedContentProperties(GOMarkedContentProperties& properties) {
    GOContentObject* object = owner != nullptr ? owner->GetContentObject() : nullptr;
    if (object != nullptr)
        object->SetMarkedContentProperties(properties);
    else
        GOContentObject::SetMarkedContentProperties(properties);
}

GRef<GOMarkedContentState> GOSubPath::GetMarkedContentState() const {
    const GOContentObject* object = owner != nullptr ? owner->GetContentObject() : nullptr;
    return object != nullptr ? object->GetMarkedContentState() : GOContentObject::GetMarkedContentState();
}

void GOSubPath::SetMarkedContentState(const GRef<GOMarkedContentState>& state) {
    GOContentObject* object = owner != nullptr ? owner->GetContentObject() : nullptr;
    if (object != nullptr)
        object->SetMarkedContentState(state);
    else
        GOContentObject::SetMarkedContentState(state);
}
