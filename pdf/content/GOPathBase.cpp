#include "pdf/content/GOPathBase.h"

#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOHitTestPath.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

namespace {

bool IsUnset(const GRect& box) { return GAlmostEqual(false, box.x0, box.y0, box.x1, box.y1, 0, 0, 0, 0); }

}  // namespace

GOPathBase::GOPathBase(const GPathBuffer& records, const GMatrix& m) {
    if (m == GMatrix()) {
        AppendPathBuffer(records);
        return;
    }
    GPathBuffer mapped = records;
    mapped.Transform(m);
    AppendPathBuffer(mapped);
}

GOPathBase::GOPathBase(const GOPathBase& other) {
    for (const GOSubPath* subpath : other.subpaths) AppendSubPath(std::make_unique<GOSubPath>(*subpath));
}

GOPathBase::GOPathBase(const GOPathBase& other, GOCloneStrategy* strategy) {
    for (GOSubPath* subpath : other.subpaths)
        AppendSubPath(std::unique_ptr<GOSubPath>(static_cast<GOSubPath*>(subpath->Clone(strategy))));
}

GOPathBase::~GOPathBase() {
    while (subpaths.GetCount() > 0) {
        GOSubPath* last = subpaths[subpaths.GetCount() - 1];
        subpaths.RemoveLast();
        delete last;
    }
}

void GOPathBase::Changed() {
    bounds = GRect();
    OnChanged();
}

void GOPathBase::ClearBounds() const {
    bounds = GRect();
    for (const GOSubPath* subpath : subpaths) subpath->ClearBounds();
}

void GOPathBase::AppendSubPath(std::unique_ptr<GOSubPath> subpath) {
    InsertSubPath(subpaths.GetCount(), std::move(subpath));
}

void GOPathBase::InsertSubPath(int32_t index, std::unique_ptr<GOSubPath> subpath) {
    if (!subpath) return;
    if (index < 0 || index > subpaths.GetCount()) index = subpaths.GetCount();
    subpaths.InsertAt(index, subpath.get());
    GOSubPath* added = subpath.release();
    added->SetOwner(this);
    added->ClearBounds();
    Changed();
}

void GOPathBase::ReplaceSubPath(int32_t index, std::unique_ptr<GOSubPath> subpath) {
    if (!subpath) return;
    if (index < 0 || index >= subpaths.GetCount()) {
        AppendSubPath(std::move(subpath));
        return;
    }
    GOSubPath* old = subpaths[index];
    subpaths[index] = subpath.release();
    subpaths[index]->SetOwner(this);
    subpaths[index]->ClearBounds();
    delete old;
    Changed();
}

void GOPathBase::AppendPathBuffer(const GPathBuffer& records) {
    std::unique_ptr<GOSubPath> current;
    GPoint lastStart;
    bool started = false;
    GPathIterator it(records);
    while (it.Next()) {
        const uint8_t op = it.GetOp();
        switch (op) {
            case GPathBuffer::kMove:
                if (current) AppendSubPath(std::move(current));
                current = std::make_unique<GOSubPath>();
                current->StartAt(it.GetPoint());
                lastStart = it.GetPoint();
                started = true;
                break;
            case GPathBuffer::kRect: {
                if (current) AppendSubPath(std::move(current));
                auto rect = std::make_unique<GOSubPath>();
                rect->SetRect(it.GetPoint(), it.GetRectSize());
                AppendSubPath(std::move(rect));
                lastStart = it.GetPoint();
                started = true;
                break;
            }
            case GPathBuffer::kLine:
            case GPathBuffer::kCurve:
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY: {
                if (!current) {
                    if (!started) break;
                    current = std::make_unique<GOSubPath>();
                    current->StartAt(lastStart);
                }
                GPoint a, b, c;
                if (op == GPathBuffer::kLine) {
                    current->LineTo(it.GetPoint());
                } else if (op == GPathBuffer::kCurve) {
                    it.GetCurvePoints(a, b, c);
                    current->CurveTo(a, b, c);
                } else {
                    it.GetTwoPoints(a, b);
                    if (op == GPathBuffer::kCurveV)
                        current->CurveToV(a, b);
                    else
                        current->CurveToY(a, b);
                }
                break;
            }
            case GPathBuffer::kClose:
                if (current) {
                    current->ClosePath();
                    AppendSubPath(std::move(current));
                }
                break;
            default:
                break;
        }
    }
    if (current) AppendSubPath(std::move(current));
}

int32_t GOPathBase::GetAnchorCount() const {
    int32_t count = 0;
    for (const GOSubPath* subpath : subpaths) count += subpath->GetAnchorCount();
    return count;
}

GOSubPath* GOPathBase::GetSubPath(int32_t index) const {
    return index >= 0 && index < subpaths.GetCount() ? subpaths[index] : nullptr;
}

int32_t GOPathBase::IndexOfSubPath(const GOSubPath* subpath) const {
    for (int32_t i = 0; i < subpaths.GetCount(); ++i)
        if (subpaths[i] == subpath) return i;
    return -1;
}

std::unique_ptr<GOSubPath> GOPathBase::RemoveSubPath(GOSubPath* subpath) {
    return RemoveSubPathAt(IndexOfSubPath(subpath));
}

std::unique_ptr<GOSubPath> GOPathBase::RemoveSubPathAt(int32_t index) {
    if (index < 0 || index >= subpaths.GetCount()) return nullptr;
    std::unique_ptr<GOSubPath> removed(subpaths[index]);
    subpaths.RemoveAt(index);
    Changed();
    return removed;
}

void GOPathBase::SetSubPathsParent(GOContent* content) {
    for (GOSubPath* subpath : subpaths) subpath->SetParent(content);
}

void GOPathBase::AcceptSubPaths(GOVisitor* visitor) {
    if (!visitor->GetProcessingStrategy()->ShouldProcess(GOObjectKindSet(GOObjectKind::kSubPath))) return;
    GArrayIterator<GOSubPath*> it(subpaths);
    GOSubPath* subpath = nullptr;
    while (it.Next(subpath)) subpath->Accept(visitor);
}

void GOPathBase::GetBounds(GRect& out, int32_t space) const {
    if (IsUnset(bounds)) {
        GRect box;
        for (const GOSubPath* subpath : subpaths) {
            GRect b;
            subpath->GetBounds(b, kObjectSpace);
            if (b.IsEmpty()) continue;
            if (box.IsEmpty())
                box = b;
            else
                GOPathSupport::Unite(box, b);
        }
        bounds = box;
    }
    out = bounds;
    if (space == kCTMSpace)
        out.Transform(GOTraversalContext::GetCTM());
    else if (space == kPageSpace)
        out.Transform(GOTraversalContext::GetPageCTM());
}

bool GOPathBase::HitTestRegion(const GQuad& quad, int32_t rule, double outlineWidth) const {
    GOLineState outline;
    outline.SetLineWidth(outlineWidth);
    outline.SetLineCap(1);
    outline.SetLineJoin(1);
    return GOHitTestSubPaths(quad, subpaths.GetData(), subpaths.GetCount(), GetMatrix(), rule,
                             outlineWidth > 0 ? &outline : nullptr, 1.0);
}
