#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GRefCount.h"

class GOCloneStrategy;

// The line part of a graphic state: the stroke parameters and the painting
// flags of paths and text. Shared by the states and objects made under it
// and never changed while shared (the holder copies it first). Values are
// stored as given; the hit tests decide how to read odd ones.
class GOLineState : public GThreadSafeRefCount, public GFastAllocatable {
public:
    // Painting flags: a path stroked, filled even-odd, filled nonzero; a text
    // stroked, filled.
    enum PaintFlag : uint8_t {
        kPathStroked = 0x01,
        kPathEvenOdd = 0x02,
        kPathNonZero = 0x04,
        kTextStroked = 0x08,
        kTextFilled = 0x10
    };

    GOLineState() = default;
    // The dash array copied into one of its own.
    GOLineState(const GOLineState& other);
    ~GOLineState() override;
    GOLineState& operator=(const GOLineState&) = delete;

    // A new part with the same values; the strategy plays no part.
    GOLineState* Clone(GOCloneStrategy* strategy) const;

    void SetLineWidth(double value) { lineWidth = value; }
    void SetLineCap(int32_t value) { lineCap = value; }
    void SetLineJoin(int32_t value) { lineJoin = value; }
    void SetMiterLimit(double value) { miterLimit = value; }
    void SetFlatness(double value) { flatness = value; }
    void SetStrokeAdjustment(bool on) { strokeAdjustment = on; }
    // An empty array makes the line solid; the part's own array keeps its
    // elements and takes the phase.
    void SetDash(const GArray<double>& array, double phase);

    double GetLineWidth() const { return lineWidth; }
    int32_t GetLineCap() const { return lineCap; }
    int32_t GetLineJoin() const { return lineJoin; }
    double GetMiterLimit() const { return miterLimit; }
    double GetFlatness() const { return flatness; }
    bool GetStrokeAdjustment() const { return strokeAdjustment; }
    // One shared empty array for a solid line.
    const GArray<double>& GetDashArray() const;
    double GetDashPhase() const { return dashPhase; }

    void SetStroked(bool on);
    bool IsStroked() const { return (paintFlags & kPathStroked) != 0; }
    // 1 even-odd, 2 nonzero, 0 no fill; other codes change nothing.
    void SetFillRule(int32_t rule);
    int32_t GetFillRule() const;
    bool IsFilled() const { return (paintFlags & (kPathEvenOdd | kPathNonZero)) != 0; }
    void SetTextStroked(bool on);
    bool IsTextStroked() const { return (paintFlags & kTextStroked) != 0; }
    // 1 or 2 fill, 0 no fill; other codes change nothing.
    void SetTextFilled(int32_t rule);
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
