/*
 * Reads and writes the geometry, line endings, intent and interior colour of ink, line, square,
 * circle, polygon and polyline annotations in their dictionaries. The array getters here go back
 * to the dictionary on each call and turn a GAException into an empty, default or partial result.
 * The array setters open a GOAnnotChangeScope for their key, build a new direct array and put it
 * over the old entry. Polygon and polyline share the vertex helpers, line and polyline those for
 * line endings.
 */
#include "pdf/interactive/GOAnnotGeometry.h"

#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAException.h"

namespace {

const GName kInkList("InkList");
const GName kL("L");
const GName kLE("LE");
const GName kIC("IC");
const GName kVertices("Vertices");
const GName kIT("IT");
const GBuffer kNone("None");
const GBuffer kPolygonIntent("Polygon");

// Direct, so the number is stored inside the array that takes it and not as an indirect object of
// its own.
GANumber Number(const GADoc& doc, double value) { return GANumber(doc, kGADirect, value); }

// Pairs the numbers as x, y. Five numbers give 5 / 2 = 2 points and the fifth is ignored; an entry
// that cannot be read as an array gives no points.
void ReadVertices(const GADict& dict, GArray<GPoint>& points) {
    points.SetSize(0);
    GAArray array;
    try {
        array = dict.GetArray(kVertices);
    } catch (const GAException&) {
        return;
    }
    const int32_t n = array.GetCount() / 2;
    // Sized before reading, so the count survives a bad number. With six numbers whose third
    // cannot be read, the result is still three points, of which only the first is filled.
    points.SetSize(n);
    try {
        for (int32_t i = 0; i < n; ++i)
            points[i] = {array.GetNumber(2 * i).GetValue(), array.GetNumber(2 * i + 1).GetValue()};
    } catch (const GAException&) {
        // The points not read stay (0, 0).
    }
}

// The dictionary is passed by value as a handle, so Put reaches the annotation's own entry. No
// change scope is opened here: the caller must hold one.
void WriteVertices(GADict dict, const GArray<GPoint>& points) {
    const GADoc doc = dict.GetDoc();
    GAArray array(doc, kGADirect);
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        array.Append(Number(doc, points[i].x));
        array.Append(Number(doc, points[i].y));
    }
    dict.Put(kVertices, array);
}

// False does not mean both names are the default. When the first name reads and the second throws,
// start keeps what was read and end stays "None".
bool ReadLineEndings(const GADict& dict, GBuffer& start, GBuffer& end) {
    start = kNone;
    end = kNone;
    try {
        const GAArray array = dict.GetArray(kLE);
        array.GetName(0).GetBytes(start);
        array.GetName(1).GetBytes(end);
    } catch (const GAException&) {
        return false;
    }
    return true;
}

void WriteLineEndings(GADict dict, const GBuffer& start, const GBuffer& end) {
    const GADoc doc = dict.GetDoc();
    GAArray array(doc, kGADirect);
    array.Append(GAName(doc, start, kGADirect));
    array.Append(GAName(doc, end, kGADirect));
    dict.Put(kLE, array);
}

}  // namespace

// Ink.

GOAnnotInk::GOAnnotInk(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotInk::GOAnnotInk(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Ink"), rect, doc) {}
GOAnnotInk::~GOAnnotInk() = default;

// Strokes come back in file order, each as one move followed by lines. The result is empty when
// the entry cannot be read as an array.
void GOAnnotInk::GetInkList(GArray<GPathBuffer>& strokes) const {
    strokes.SetSize(0);
    GAArray list;
    int32_t count = 0;
    try {
        list = GetDict().GetArray(kInkList);
        count = list.GetCount();
    } catch (const GAException&) {
        return;
    }
    try {
        for (int32_t s = 0; s < count; ++s) {
            const GAArray stroke = list.GetArray(s);
            const int32_t n = stroke.GetCount();
            GPathBuffer path;
            path.MoveTo({stroke.GetNumber(0).GetValue(), stroke.GetNumber(1).GetValue()});
            // Starts at 1 because the move took the first pair. A stroke of five numbers has n / 2
            // = 2, so it gets one line, to numbers 2 and 3, and the last is dropped.
            for (int32_t k = 1; k < n / 2; ++k)
                path.LineTo({stroke.GetNumber(2 * k).GetValue(), stroke.GetNumber(2 * k + 1).GetValue()});
            // Appended only once all its points are read, so a stroke that fails halfway leaves no
            // partial path behind.
            strokes.Append(std::move(path));
        }
    } catch (const GAException&) {
        // The stroke that cannot be read ends the list.
    }
}

void GOAnnotInk::SetInkList(const GArray<GPathBuffer>& strokes) {
    // Declared first, so it is destroyed last and still open when Put replaces the entry.
    GOAnnotChangeScope scope(*this, kInkList);
    GADict dict = GetDict();
    const GADoc doc = dict.GetDoc();
    GAArray list(doc, kGADirect);
    for (int32_t s = 0; s < strokes.GetCount(); ++s) {
        GAArray stroke(doc, kGADirect);
        // Only anchor points are stored, as a flat x, y list; a path's curve shape is not kept.
        const int32_t n = strokes[s].CountAnchorPoints();
        for (int32_t i = 0; i < n; ++i) {
            GPoint p;
            strokes[s].GetAnchorPoint(i, p);
            stroke.Append(Number(doc, p.x));
            stroke.Append(Number(doc, p.y));
        }
        list.Append(stroke);
    }
    dict.Put(kInkList, list);
}

// Line.

GOAnnotLine::GOAnnotLine(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotLine::GOAnnotLine(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Line"), rect, doc) {}
GOAnnotLine::~GOAnnotLine() = default;

void GOAnnotLine::GetLine(GPoint& start, GPoint& end) const {
    start = {0, 0};
    end = {0, 0};
    // Same order as the array: x and y of the start, then of the end. If the fourth number cannot
    // be read, the end keeps its x and has y 0. The caller gets no sign of a failure.
    double* targets[4] = {&start.x, &start.y, &end.x, &end.y};
    try {
        const GAArray array = GetDict().GetArray(kL);
        for (int32_t i = 0; i < 4; ++i) *targets[i] = array.GetNumber(i).GetValue();
    } catch (const GAException&) {
        // The numbers read so far stay.
    }
}

void GOAnnotLine::SetLine(const GPoint& start, const GPoint& end) {
    GOAnnotChangeScope scope(*this, kL);
    GADict dict = GetDict();
    const GADoc doc = dict.GetDoc();
    GAArray array(doc, kGADirect);
    for (double v : {start.x, start.y, end.x, end.y}) array.Append(Number(doc, v));
    dict.Put(kL, array);
}

bool GOAnnotLine::GetLineEndings(GBuffer& start, GBuffer& end) const {
    return ReadLineEndings(GetDict(), start, end);
}

void GOAnnotLine::SetLineEndings(const GBuffer& start, const GBuffer& end) {
    GOAnnotChangeScope scope(*this, kLE);
    WriteLineEndings(GetDict(), start, end);
}

bool GOAnnotLine::GetInteriorColor(GOColor& color) const { return ReadColorEntry(kIC, color); }

void GOAnnotLine::SetInteriorColor(const GOColor& color) { WriteColorEntry(kIC, color); }

// Square and circle.

GOAnnotSquareCircle::GOAnnotSquareCircle(const GADict& dict) : GOAnnotation(dict) {}
// One class serves both shapes: the caller's subtype goes to the base as given and is not checked
// here.
GOAnnotSquareCircle::GOAnnotSquareCircle(const GADoc& doc, const GRect& rect, const GBuffer& subtype)
    : GOAnnotation(subtype, rect, doc) {}
GOAnnotSquareCircle::~GOAnnotSquareCircle() = default;

bool GOAnnotSquareCircle::GetInteriorColor(GOColor& color) const { return ReadColorEntry(kIC, color); }

void GOAnnotSquareCircle::SetInteriorColor(const GOColor& color) { WriteColorEntry(kIC, color); }

// Polygon.

GOAnnotPolygon::GOAnnotPolygon(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotPolygon::GOAnnotPolygon(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Polygon"), rect, doc) {}
GOAnnotPolygon::~GOAnnotPolygon() = default;

void GOAnnotPolygon::GetVertices(GArray<GPoint>& points) const { ReadVertices(GetDict(), points); }

void GOAnnotPolygon::SetVertices(const GArray<GPoint>& points) {
    GOAnnotChangeScope scope(*this, kVertices);
    WriteVertices(GetDict(), points);
}

// The type is tested before the conversion to GAName, so an absent or differently typed entry
// gives "Polygon" and false. A stored "Polygon" gives the same text with true.
bool GOAnnotPolygon::GetIntent(GBuffer& intent) const {
    const GAObject value = GetDict().Get(kIT);
    if (value.IsValid() && value.GetType() == kGANameType) {
        GAName(value).GetBytes(intent);
        return true;
    }
    intent = kPolygonIntent;
    return false;
}

void GOAnnotPolygon::SetIntent(const GBuffer& intent) {
    SetEntry(kIT, GAName(GetDict().GetDoc(), intent, kGADirect));
}

// Polyline.

GOAnnotPolyLine::GOAnnotPolyLine(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotPolyLine::GOAnnotPolyLine(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("PolyLine"), rect, doc) {}
GOAnnotPolyLine::~GOAnnotPolyLine() = default;

void GOAnnotPolyLine::GetVertices(GArray<GPoint>& points) const { ReadVertices(GetDict(), points); }

void GOAnnotPolyLine::SetVertices(const GArray<GPoint>& points) {
    GOAnnotChangeScope scope(*this, kVertices);
    WriteVertices(GetDict(), points);
}

bool GOAnnotPolyLine::GetLineEndings(GBuffer& start, GBuffer& end) const {
    return ReadLineEndings(GetDict(), start, end);
}

void GOAnnotPolyLine::SetLineEndings(const GBuffer& start, const GBuffer& end) {
    GOAnnotChangeScope scope(*this, kLE);
    WriteLineEndings(GetDict(), start, end);
}

bool GOAnnotPolyLine::GetInteriorColor(GORGBValue& rgb) const {
    if (!GetDict().Has(kIC)) return false;
    try {
        const GAArray array = GetDict().GetArray(kIC);
        // Read into locals first, so rgb is untouched when a component fails and false is
        // returned.
        const double r = array.GetNumber(0).GetValue();
        const double g = array.GetNumber(1).GetValue();
        const double b = array.GetNumber(2).GetValue();
        rgb.SetRGB(r, g, b);
    } catch (const GAException&) {
        return false;
    }
    return true;
}

// Writes three numbers, red, green and blue, whatever the entry held before, unlike the line and
// square or circle setters, which hand a GOColor to WriteColorEntry.
void GOAnnotPolyLine::SetInteriorColor(const GORGBValue& rgb) {
    GOAnnotChangeScope scope(*this, kIC);
    GADict dict = GetDict();
    const GADoc doc = dict.GetDoc();
    double r = 0, g = 0, b = 0;
    rgb.GetRGB(r, g, b);
    GAArray array(doc, kGADirect);
    for (double v : {r, g, b}) array.Append(Number(doc, v));
    dict.Put(kIC, array);
}
