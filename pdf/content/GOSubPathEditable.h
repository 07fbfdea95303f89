#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "pdf/content/GOPathNode.h"
#include "pdf/content/GOSubPath.h"

// The point-editing form of a subpath: beside the records it keeps the
// subpath as nodes (anchors and control points), edits the nodes and
// rebuilds the records from them, so that both describe the same geometry
// after every operation. The nodes made or changed by the latest operation
// carry the user flag kRecent.
//
// Index lists name existing nodes (0 to count - 1); indices outside are
// ignored. ToLines, ToCurves and Smooth work from the highest index down,
// so that nodes added or removed at one index leave the others in place.
class GOSubPathEditable : public GOSubPath {
public:
    static constexpr int32_t kRecent = 2;

    GOSubPathEditable() = default;
    // Its records, and nodes made from them.
    explicit GOSubPathEditable(const GOSubPath& subpath);
    GOSubPathEditable(const GOSubPathEditable& other);
    ~GOSubPathEditable() override;

    // {..., subpath, editable subpath}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The anchor nodes.
    int32_t GetAnchorCount() const override;

    void CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& end) override;
    void CurveToV(const GPoint& c2, const GPoint& end) override;
    void CurveToY(const GPoint& c1, const GPoint& end) override;
    void LineTo(const GPoint& p) override;
    void StartAt(const GPoint& p) override;
    void SetRect(const GPoint& origin, const GPoint& size) override;
    void SetRect(const GRect& rect) override;
    // Nothing without an anchor.
    void ClosePath() override;
    // The closed flag of the last anchor.
    bool IsClosed() const override;
    void Open() override;
    void Reverse() override;
    GOSubPath& Transform(const GMatrix& m) override;

    int32_t GetNodeCount() const { return nodes.GetCount(); }
    GOPathNode& GetNode(int32_t index) { return nodes[index]; }
    const GOPathNode& GetNode(int32_t index) const { return nodes[index]; }
    // Appends the anchors' points to out.
    void GetAnchorPoints(GArray<GPoint>& out) const;
    // Records from the nodes; bounds cleared, change notified.
    void SyncRecords();

    // Pushes 1 on the selection of the listed nodes and 0 on the others.
    void PushSelection(const GArray<uint32_t>& indices);
    // The nodes whose top selection bit is set, ascending.
    void GetSelected(GArray<uint32_t>& out) const;
    // The same, then every node's selection popped.
    void PopSelected(GArray<uint32_t>& out);
    void SetUserFlags(const GArray<uint32_t>& indices, int32_t mask);
    void ClearUserFlags(const GArray<uint32_t>& indices, int32_t mask);
    // The nodes inside the quad (either way round; on a side counts).
    void FindNodesInQuad(const GQuad& quad, GArray<uint32_t>& out) const;
    void TransformNodes(const GArray<uint32_t>& indices, const GMatrix& m);
    // Curve segments ending at the listed anchors become lines; true when
    // one changed.
    bool ToLines(const GArray<uint32_t>& indices);
    // Lines ending at the listed anchors become curves with controls at the
    // thirds; true when one changed.
    bool ToCurves(const GArray<uint32_t>& indices);
    // Turns the outgoing tangent of each listed anchor into its incoming
    // one, keeping the control's distance; an anchor whose incoming tangent
    // has no length stays as it is. True when a control moved or was added.
    bool Smooth(const GArray<uint32_t>& indices);
    // Deleting an anchor merges the segments on both sides into one that
    // keeps the first control of the one and the second of the other.
    void DeleteNodes(const GArray<uint32_t>& indices);
    // Splits the segment ending at the anchor at index at t (de Casteljau
    // for curves); a move splits the closing line. The new anchor's index,
    // or index when nothing was split.
    int32_t InsertNode(int32_t index, double t);

    void RebuildRecords();
    void RebuildNodes();

private:
    void Append(const GOPathNode& node);
    void ClearRecent();
    int32_t PreviousAnchor(int32_t index) const;
    int32_t NextAnchor(int32_t index) const;
    // The control holding the segment's first (second) control point, or -1.
    int32_t ControlBefore(int32_t anchor) const;
    int32_t ControlAfter(int32_t anchor) const;
    bool ValidIndex(uint32_t index) const { return index < uint32_t(nodes.GetCount()); }
    // Ascending, without duplicates or indices outside the nodes.
    std::vector<int32_t> Sorted(const GArray<uint32_t>& indices) const;

    GArray<GOPathNode> nodes;
};
