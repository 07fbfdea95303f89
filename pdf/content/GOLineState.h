#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "pdf/content/GOStatePart.h"

class GOCloneStrategy;

// The line part of a graphic state: the line parameters of stroking and the
// painting flags of paths and text. Values are stored as given (no range
// checks); a dash pattern is kept exactly as read so that it is written back
// unchanged. Shared by the states, paths and texts made under it.
class GOLineState : public GOStatePart, public GFastAllocatable {
public:
    // Painting flags.
    static constexpr uint8_t kStroked = 0x01;
    static constexpr uint8_t kEvenOddFill = 0x02;
    static constexpr uint8_t kNonZeroFill = 0x04;
    static constexpr uint8_t kTextStroked = 0x08;
    static constexpr uint8_t kTextFilled = 0x10;

    GOLineState() = default;
    GOLineState(const GOLineState& other);
    GOLineState& operator=(const GOLineState&) = delete;
    ~GOLineState() override;

    // A copy; no field refers to a resource, so the strategy plays no part.
    GOLineState* Clone(GOCloneStrategy* strategy) const;

    void SetLineWidth(double value) { lineWidth = value; }
    double GetLineWidth() const { return lineWidth; }
    void SetLineCap(int32_t value) { lineCap = value; }
    int32_t GetLineCap() const { return lineCap; }
    void SetLineJoin(int32_t value) { lineJoin = value; }
    int32_t GetLineJoin() const { return lineJoin; }
    void SetMiterLimit(double value) { miterLimit = value; }
    double GetMiterLimit() const { return miterLimit; }
    void SetFlatness(double value) { flatness = value; }
    double GetFlatness() const { return flatness; }
    void SetStrokeAdjustment(bool on) { strokeAdjustment = on; }
    bool GetStrokeAdjustment() const { return strokeAdjustment; }

    // An empty array means a solid line. The part's own array (as
    // GetDashArray returns it) keeps its elements; another array is copied
    // into the owned storage.
    void SetDash(const GArray<double>& array, double phase);
    // The owned array, or one process-wide empty array without one.
    const GArray<double>& GetDashArray() const;
    double GetDashPhase() const { return dashPhase; }

    void SetStroked(bool on);
    bool IsStroked() const { return (paintFlags & kStroked) != 0; }
    // 0 none, 1 even-odd, 2 nonzero winding; other codes change nothing.
    void SetFillRule(int32_t rule);
    int32_t GetFillRule() const;
    bool IsFilled() const { return (paintFlags & (kEvenOddFill | kNonZeroFill)) != 0; }
    void SetTextStroked(bool on);
    bool IsTextStroked() const { return (paintFlags & kTextStroked) != 0; }
    // 1 or 2 fill, 0 does not; other codes change nothing.
    void SetTextFilled(int32_t code);
    bool IsTextFilled() const { return (paintFlags & kTextFilled) != 0; }
    uint8_t GetPaintFlags() const { return paintFlags; }

private:
    double lineWidth = 1.0;
    int32_t lineCap = 0;
    int32_t lineJoin = 0;
    std::unique_ptr<GArray<double>> dashArray;
    double dashPhase = 0;
    double miterLimit = 10.0;
    double flatness = 1.0;
    bool strokeAdjustment = false;
    uint8_t paintFlags = kTextFilled;
};
