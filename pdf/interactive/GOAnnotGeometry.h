#pragma once

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOAnnotation.h"

class GOColor;
class GORGBValue;

// The annotation subtypes that draw shapes, with their geometry entries.
// Getters read what they can: a partial entry gives the values read before
// the first one that cannot be read, and no error leaves them unless said.
// Every setter announces its edit.

// An Ink annotation.
class GOAnnotInk : public GOAnnotation {
public:
    explicit GOAnnotInk(const GADict& dict);
    GOAnnotInk(const GADoc& doc, const GRect& rect);
    ~GOAnnotInk() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // InkList, one path per stroke (a move, then a line to each further
    // point; an odd last number dropped). The first stroke that cannot be
    // read ends the list.
    void GetInkList(GArray<GPathBuffer>& strokes) const;
    // Writes the anchor points of each path as one stroke.
    void SetInkList(const GArray<GPathBuffer>& strokes);
};

// A Line annotation.
class GOAnnotLine : public GOAnnotation {
public:
    explicit GOAnnotLine(const GADict& dict);
    GOAnnotLine(const GADoc& doc, const GRect& rect);
    ~GOAnnotLine() override;

    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // L; both points (0, 0) first, then the numbers read in order.
    void GetLine(GPoint& start, GPoint& end) const;
    void SetLine(const GPoint& start, const GPoint& end);
    // LE; "None" for each style not read; true when both were read.
    bool GetLineEndings(GBuffer& start, GBuffer& end) const;
    void SetLineEndings(const GBuffer& start, const GBuffer& end);
    // IC by its count (1 grey, 3 RGB, 4 CMYK); false, colour untouched,
    // otherwise. A colour without an array form removes IC.
    bool GetInteriorColor(GOColor& color) const;
    void SetInteriorColor(const GOColor& color);
};

// A Square or Circle annotation.
class GOAnnotSquareCircle : public GOAnnotation {
public:
    explicit GOAnnotSquareCircle(const GADict& dict);
    GOAnnotSquareCircle(const GADoc& doc, const GRect& rect, const GBuffer& subtype);
    ~GOAnnotSquareCircle() override;

    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    bool GetInteriorColor(GOColor& color) const;
    void SetInteriorColor(const GOColor& color);
};

// A Polygon annotation.
class GOAnnotPolygon : public GOAnnotation {
public:
    explicit GOAnnotPolygon(const GADict& dict);
    GOAnnotPolygon(const GADoc& doc, const GRect& rect);
    ~GOAnnotPolygon() override;

    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // Vertices; floor(n/2) points, those not read (0, 0).
    void GetVertices(GArray<GPoint>& points) const;
    void SetVertices(const GArray<GPoint>& points);
    // IT; "Polygon" and false when absent or no name.
    bool GetIntent(GBuffer& intent) const;
    void SetIntent(const GBuffer& intent);
};

// A PolyLine annotation.
class GOAnnotPolyLine : public GOAnnotation {
public:
    explicit GOAnnotPolyLine(const GADict& dict);
    GOAnnotPolyLine(const GADoc& doc, const GRect& rect);
    ~GOAnnotPolyLine() override;

    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    void GetVertices(GArray<GPoint>& points) const;
    void SetVertices(const GArray<GPoint>& points);
    bool GetLineEndings(GBuffer& start, GBuffer& end) const;
    void SetLineEndings(const GBuffer& start, const GBuffer& end);
    // IC as RGB: its first three numbers; false, value untouched, when
    // absent or unreadable.
    bool GetInteriorColor(GORGBValue& rgb) const;
    void SetInteriorColor(const GORGBValue& rgb);
};
