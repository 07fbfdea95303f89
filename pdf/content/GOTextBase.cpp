/*
 * Edits the strings and adjustments of one text-showing operation and measures the glyphs they
 * produce. Edits and text state setters end in Changed or Invalidate, which mark the cached quad
 * and glyph count stale, and the next GetQuad or GetGlyphCount fills them again by walking the run
 * with a GOTextIterator. The text state may be shared between texts, so setters go through
 * MakeTextStateUnshared before they write. Geometry passes from the font matrix to the glyph
 * matrix, which already holds the run's start matrix, and then to the owner's matrix. Reading text
 * and changing fonts both rest on the font's text encoding, and ChangeFont finishes its
 * conversions and metrics check before it touches the run.
 */
#include "pdf/content/GOTextBase.h"

#include <cmath>
#include <limits>

#include "base/core/GCharCode.h"
#include "base/core/GException.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/content/GOTextState.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

namespace {

// The box of the outline's points (curves by their control points).
bool OutlineBox(const GPathBuffer& path, GRect& box) {
    GPathIterator it(path);
    // Stays false for a path without points; box is then left as the caller passed it, and callers
    // keep the font's glyph box instead.
    bool any = false;
    auto add = [&](const GPoint& p) {
        if (!any) {
            box = GRect{p.x, p.y, p.x, p.y};
            any = true;
            return;
        }
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    };
    while (it.Next()) {
        switch (it.GetOp()) {
            case GPathBuffer::kMove:
            case GPathBuffer::kLine:
                add(it.GetPoint());
                break;
            case GPathBuffer::kRect: {
                const GRect r = it.GetRect();
                // Two opposite corners are enough, since add takes minimum and maximum per axis
                // and so also copes with a rectangle whose corners come in reverse order.
                add({r.x0, r.y0});
                add({r.x1, r.y1});
                break;
            }
            case GPathBuffer::kCurve:
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY: {
                GPoint c1, c2, end;
                it.GetCurvePoints(c1, c2, end);
                // A curve lies within the hull of its end and control points, so this box can be
                // larger than the drawn curve but cannot cut it off.
                add(c1);
                add(c2);
                add(end);
                break;
            }
            default:
                break;
        }
    }
    return any;
}

// The glyph's box in the run's space: the glyph box (or its outline's box)
// under the font matrix and the glyph matrix.
GRect GlyphBox(GOTextIterator& it) {
    GRect box = it.GetGlyphBox();
    if (const GPathBuffer* outline = it.GetGlyphOutline()) {
        GRect drawn;
        if (OutlineBox(*outline, drawn)) box = drawn;
    }
    box.Transform(it.GetFontMatrix().Then(it.GetGlyphMatrix()));
    return box;
}

// An infinite edge on either axis makes the result infinite, which also avoids inf - inf giving
// NaN.
double Width(const GRect& r) {
    if (std::isinf(r.x0) || std::isinf(r.x1) || std::isinf(r.y0) || std::isinf(r.y1))
        return std::numeric_limits<double>::infinity();
    return r.x1 - r.x0;
}

// Whether the four corners of rect lie inside quad.
bool QuadContainsRect(const GQuad& quad, const GRect& rect) {
    const GPoint corners[4] = {
        {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
    for (const GPoint& c : corners) {
        bool negative = false;
        bool other = false;
        for (int k = 0; k < 4; ++k) {
            const GPoint& p = quad.points[k];
            const GPoint& q = quad.points[(k + 1) % 4];
            // The cross product's sign tells on which side of edge p-q the corner lies; mixed
            // signs mean outside, so a convex quad may wind either way. For the quad (0,0) (10,0)
            // (10,10) (0,10), the corner (5,5) gives 50 at all four edges and is inside, while
            // (15,5) gives 50 at the first edge and -50 at the second.
            const double cross = (p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x);
            (cross < 0 ? negative : other) = true;
        }
        if (negative && other) return false;
    }
    return true;
}

}  // namespace

// The temporary graphic state lives until this initializer is done, long enough for textState to
// take its own reference.
GOTextBase::GOTextBase() : textState(GOGraphicState().GetTextState()) {}

// The font goes into an unshared text state, so other holders of the default one keep theirs.
// While this constructor runs, OnTextChanged resolves to the empty base version, so no owner is
// notified.
GOTextBase::GOTextBase(const GBuffer& codes, GOFontResource* font) : GOTextBase() {
    MakeTextStateUnshared().SetFont(font);
    AddString(codes, GMatrix());
}

// The copied quad has the owner's matrix worked into it, so it holds for the copy only while its
// owner places the text by the same matrix.
GOTextBase::GOTextBase(const GOTextBase& other)
    : quad(other.quad), glyphCount(other.glyphCount), run(other.run), textState(other.textState) {}

// With no strategy or a shallow one the text state is shared, and the first setter called on
// either text then makes its own copy.
GOTextBase::GOTextBase(const GOTextBase& other, GOCloneStrategy* strategy)
    : run(other.run),
      textState(strategy == nullptr || strategy->IsShallow() ? other.textState.Get()
                                                             : other.textState->Clone(strategy)) {}

GOTextBase::~GOTextBase() = default;

const GOObjectKindSet& GOTextBase::GetTextKindSet() {
    static const GOObjectKindSet kinds(GOObjectKind::kTextBase);
    return kinds;
}

// Const because measuring methods are const and the caches mutable. The quad's closed field
// doubles as its valid flag, and a glyph count of -1 means not counted, which keeps 0 usable as a
// real count.
void GOTextBase::Invalidate(bool glyphs) const {
    quad.closed = 0;
    if (glyphs) glyphCount = -1;
}

// The caches are dropped before the owner is told, so an owner that asks for bounds inside
// OnTextChanged gets fresh ones. Pass true when the number of glyphs can change, false when they
// only move.
void GOTextBase::Changed(bool glyphs) {
    Invalidate(glyphs);
    OnTextChanged();
}

// Copy on write: a setter that wrote to textState directly would change every other text sharing
// it. Fetch the reference anew for each change, because replacing textState can leave an old one
// dangling.
GOTextState& GOTextBase::MakeTextStateUnshared() {
    if (textState->IsShared()) {
        GOCloneStrategyShallow shallow;
        textState = GRef<GOTextState>(textState->Clone(&shallow));
    }
    return *textState;
}

void GOTextBase::AddString(const GBuffer& codes, const GMatrix& start) {
    // The first string brings the start matrix and overwrites one set earlier; for later strings
    // the argument is ignored.
    if (run.strings.empty()) run.start = start;
    run.strings.push_back(codes);
    // The former trailing adjustment now stands before the new string: strings {A} with
    // adjustments {0, 5} become {A, B} with {0, 5, 0}.
    run.adjustments.push_back(0);
    Changed(true);
}

void GOTextBase::AddToTrailingAdjustment(double x) {
    // back() is valid on an empty run too, because the list starts with one entry and the edits
    // here keep it one longer than the strings.
    run.adjustments.back() += x;
    Changed(false);
}

namespace {

// The text encoding of a font; null without font or encoding.
GRef<GFEncoding> TextEncodingOf(const GOFontResource* font) {
    if (font == nullptr) return GRef<GFEncoding>();
    try {
        return font->GetTextEncoding();
    } catch (const GAbortException&) {
        throw;
    } catch (const GMemoryException&) {
        throw;
    } catch (const GException&) {
        // A font whose encoding cannot be obtained counts as one without an encoding, so callers
        // take their ordinary failure path; abort and memory exceptions still pass through.
        return GRef<GFEncoding>();
    }
}

// Codes read as UTF-16 through encoding; false unless every code has a
// Unicode value.
bool ReadAsUnicode(const GFEncoding& encoding, const GBuffer& codes, GBuffer& units) {
    return encoding.ConvertTo(codes, GEncoding::GetUnicode(), units) == GEncoding::kConverted;
}

}  // namespace

void GOTextBase::AppendCharCode(const GCharCode& code, double x) {
    // This has to come before AddString, which appends a new trailing adjustment. With adjustments
    // {0, 0} and x = -120 the list becomes {0, -120} and then {0, -120, 0}, which puts x in front
    // of the new code.
    AddToTrailingAdjustment(x);
    GBuffer bytes;
    code.GetBytes(bytes);
    AddString(bytes, run.strings.empty() ? GMatrix() : run.start);
}

bool GOTextBase::AppendText(const GString& text, double x) {
    const GRef<GFEncoding> encoding = TextEncodingOf(GetFont());
    if (!encoding) return false;
    GBuffer bytes;
    // Converted into a local buffer first, so a text the font cannot write in full leaves the run
    // untouched.
    if (text.ConvertTo(bytes, encoding.Get()) != GEncoding::kConverted) return false;
    if (x != 0 || run.strings.empty()) {
        if (x != 0) run.adjustments.back() = x;
        AddString(bytes, run.strings.empty() ? GMatrix() : run.start);
        return true;
    }
    // The trailing adjustment is not moved: it still follows the last string, now after the
    // appended codes as well.
    run.strings.back() += bytes;
    Changed(true);
    return true;
}

void GOTextBase::InsertAdjustment(int32_t i, int32_t offset, double x) {
    if (i < 0) return;
    if (offset > 0) {
        // GetString grows the run when i lies past its end, so the indexes i and i + 1 used below
        // exist. offset counts bytes, not character codes.
        GBuffer& codes = GetString(i);
        if (offset < codes.GetLength()) {
            // The tail is copied out before codes is cut short, and codes must not be used after
            // the insert below, which may move the strings. Splitting "ABCD" at 2 with x = 50
            // turns adjustments {0, 0} into {0, 50, 0} around "AB" and "CD".
            const GBuffer tail = codes.Mid(offset, -1);
            codes = codes.Mid(0, offset);
            run.strings.insert(run.strings.begin() + i + 1, tail);
            run.adjustments.insert(run.adjustments.begin() + i + 1, x);
            Changed(true);
            return;
        }
        run.adjustments[size_t(i) + 1] += x;
    } else {
        // Called only for its growth, which makes adjustment i exist. The empty strings it may add
        // hold no codes, so the glyph count stays valid.
        GetString(i);
        run.adjustments[size_t(i)] += x;
    }
    Changed(false);
}

void GOTextBase::SetAdjustment(int32_t i, double x) {
    if (i < 0 || i >= GetAdjustmentCount()) return;
    run.adjustments[size_t(i)] = x;
    Changed(false);
}

double GOTextBase::GetAdjustment(int32_t i) const {
    return i >= 0 && i < GetAdjustmentCount() ? run.adjustments[size_t(i)] : 0;
}

// i must not be negative; the callers here check that first. Writing through the reference does
// not refresh the caches or notify the owner, which SetString does, and the reference ends when
// the list of strings grows or shrinks.
GBuffer& GOTextBase::GetString(int32_t i) {
    while (GetStringCount() <= i) {
        run.strings.emplace_back();
        run.adjustments.push_back(0);
    }
    return run.strings[size_t(i)];
}

void GOTextBase::GetStringCopy(int32_t i, GBuffer& out) const {
    out = i >= 0 && i < GetStringCount() ? run.strings[size_t(i)] : GBuffer();
}

void GOTextBase::SetString(int32_t i, const GBuffer& codes) {
    if (i < 0) return;
    GetString(i) = codes;
    Changed(true);
}

void GOTextBase::RemoveString(int32_t i) {
    if (i < 0 || i >= GetStringCount()) return;
    run.strings.erase(run.strings.begin() + i);
    // The adjustment before the string goes with it, and the one after it now leads the next
    // string: removing B from {A, B, C} with {0, 10, 20, 0} leaves {A, C} with {0, 20, 0}.
    run.adjustments.erase(run.adjustments.begin() + i);
    Changed(true);
}

void GOTextBase::SetStartMatrix(const GMatrix& start) {
    run.start = start;
    Changed(false);
}

// String borders and adjustments are lost here, so a string split by InsertAdjustment yields the
// same codes as before the split.
void GOTextBase::GetCodes(GBuffer& out) const {
    out = GBuffer();
    for (const GBuffer& codes : run.strings) out += codes;
}

void GOTextBase::SetTextState(GOTextState* state) {
    if (state == nullptr) return;
    textState.Reset(state);
    // The new state may bring another font, and the font decides how codes divide into glyphs, so
    // the count is dropped along with the quad.
    Invalidate(true);
}

GOFontResource* GOTextBase::GetFont() const { return textState->GetFont(); }
void GOTextBase::SetFont(GOFontResource* font) {
    MakeTextStateUnshared().SetFont(font);
    // Another font can divide the same bytes into a different number of glyphs, unlike the spacing
    // and size setters below, which only move or scale them.
    Changed(true);
}
double GOTextBase::GetCharSpacing() const { return textState->GetCharSpacing(); }
void GOTextBase::SetCharSpacing(double value) {
    MakeTextStateUnshared().SetCharSpacing(value);
    Changed(false);
}
double GOTextBase::GetWordSpacing() const { return textState->GetWordSpacing(); }
void GOTextBase::SetWordSpacing(double value) {
    MakeTextStateUnshared().SetWordSpacing(value);
    Changed(false);
}
namespace {

// value / size, 0 at size 0.
double PerSize(double value, double size) { return size == 0 ? 0 : value / size; }

}  // namespace

// The ratio is computed on each call and not stored: a spacing of 0.5 gives 0.05 at size 10 and
// 0.025 once the size is set to 20.
double GOTextBase::GetRelativeCharSpacing() const { return PerSize(GetCharSpacing(), GetFontSize()); }
void GOTextBase::SetRelativeCharSpacing(double r) {
    // Size 0 would turn any ratio into a spacing of 0, so the stored spacing is kept instead.
    if (GetFontSize() != 0) SetCharSpacing(r * GetFontSize());
}
double GOTextBase::GetRelativeWordSpacing() const { return PerSize(GetWordSpacing(), GetFontSize()); }
void GOTextBase::SetRelativeWordSpacing(double r) {
    if (GetFontSize() != 0) SetWordSpacing(r * GetFontSize());
}
double GOTextBase::GetInverseFontSize() const { return PerSize(1, GetFontSize()); }
double GOTextBase::GetHorizontalScaling() const { return textState->GetHorizontalScaling(); }
void GOTextBase::SetHorizontalScaling(double factor) {
    MakeTextStateUnshared().SetHorizontalScaling(factor);
    Changed(false);
}
double GOTextBase::GetLeading() const { return textState->GetLeading(); }
void GOTextBase::SetLeading(double value) {
    MakeTextStateUnshared().SetLeading(value);
    // Leading does not move the glyphs of this one run, so the caches stay and only the owner is
    // told.
    OnTextChanged();
}
double GOTextBase::GetFontSize() const { return textState->GetFontSize(); }
void GOTextBase::SetFontSize(double value) {
    MakeTextStateUnshared().SetFontSize(value);
    Changed(false);
}
double GOTextBase::GetRise() const { return textState->GetTextRise(); }
void GOTextBase::SetRise(double value) {
    MakeTextStateUnshared().SetTextRise(value);
    Changed(false);
}

// Only the text part is read. The state's matrix, which GetGraphicState does write, is left to the
// owner to apply.
void GOTextBase::SetGraphicState(const GOGraphicState& state) {
    textState.Reset(state.GetTextState());
    Invalidate(true);
}

void GOTextBase::GetGraphicState(GOGraphicState& state) const {
    state.SetTextState(textState.Get());
    state.SetMatrix(GetMatrix());
}

void GOTextBase::GetQuad(GQuad& out, int32_t space) const {
    if (quad.closed == 0) {
        // Makes the owner the current object while the font is asked for glyphs; the scope ends
        // with this block, before any CTM is read below.
        GOTraversalScope measuring(GOTraversalContext::PushObject(GetTextOwner(), 0));
        const GMatrix& start = run.start;
        // A start matrix without an inverse stands as the identity, as
        // everywhere in the model.
        const GMatrix inverse = GOInvertMatrix(start);
        GRect r;
        GOTextIterator it(*this);
        while (it.Next()) {
            GRect box = it.GetGlyphBox();
            if (const GPathBuffer* outline = it.GetGlyphOutline()) {
                GRect drawn;
                if (OutlineBox(*outline, drawn)) box = drawn;
            }
            box.Transform(it.GetFontMatrix());
            // The glyph matrix includes the start matrix, and the inverse takes it out again.
            // Boxes are thus joined along the run's own axes, so rotated text gets a rotated quad
            // and not an upright box around it.
            box.Transform(it.GetGlyphMatrix().Then(inverse));
            // A glyph that draws nothing, such as a space with an empty box, does not stretch the
            // result.
            if (box.IsEmpty()) continue;
            if (r.IsEmpty()) {
                r = box;
            } else {
                r.x0 = std::min(r.x0, box.x0);
                r.y0 = std::min(r.y0, box.y0);
                r.x1 = std::max(r.x1, box.x1);
                r.y1 = std::max(r.y1, box.y1);
            }
        }
        // Start and owner matrix are put back on the four corners. Since the cached points contain
        // the owner's matrix, an owner that changes it must invalidate the quad.
        const GMatrix place = start.Then(GetMatrix());
        const GPoint corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
        for (int k = 0; k < 4; ++k) quad.points[k] = place.Apply(corners[k]);
        quad.closed = 1;
    }
    out = quad;
    if (space == 1 || space == 2) {
        // Applied to the copy and not cached, because the CTM depends on where the traversal
        // stands at the time of the call.
        const GMatrix m = space == 1 ? GOTraversalContext::GetCTM() : GOTraversalContext::GetPageCTM();
        for (GPoint& p : out.points) p = m.Apply(p);
    }
}

void GOTextBase::GetTextBounds(GRect& out, int32_t space) const {
    GQuad q;
    GetQuad(q, space == 1 || space == 2 ? space : 0);
    // An upright box around the quad, so for rotated text it is larger than the quad itself.
    out = q.GetBounds();
}

// The second argument has no effect: painted text and text clips are tested alike. Boxes are
// compared in the owner's outer space, and the first glyph that meets the quad ends the walk.
bool GOTextBase::HitTestText(const GQuad& test, bool) const {
    GOTraversalScope measuring(GOTraversalContext::PushObject(GetTextOwner(), 0));
    const GRect r = test.GetBounds();
    // The first point is repeated at the end so that the polyline includes the quad's closing
    // edge.
    const GPoint outline[5] = {test.points[0], test.points[1], test.points[2], test.points[3],
                               test.points[0]};
    GOTextIterator it(*this);
    const GMatrix outer = GetMatrix();
    while (it.Next()) {
        GRect box = GlyphBox(it);
        box.Transform(outer);
        if (box.IsEmpty()) continue;
        // Tested apart from the edges, since a glyph box wholly inside the quad need not be
        // touched by its outline.
        if (QuadContainsRect(test, box)) return true;
        if (GPolylineIntersectsRect(outline, 5, box.x0, box.y0, box.x1, box.y1)) return true;
        // A quad inside the glyph's box meets it as well.
        if (r.x0 >= box.x0 && r.x1 <= box.x1 && r.y0 >= box.y0 && r.y1 <= box.y1) return true;
    }
    return false;
}

int32_t GOTextBase::GetGlyphCount() const {
    // Counting walks the whole run through the font, so the result is kept until Invalidate(true).
    if (glyphCount < 0) {
        int32_t count = 0;
        GOTextIterator it(*this);
        while (it.Next()) ++count;
        glyphCount = count;
    }
    return glyphCount;
}

bool GOTextBase::GetBaseline(GPoint& start, GPoint& end) const {
    if (IsVertical()) {
        // Down the page: from the first mapped glyph's position vector to
        // the last glyph's, moved by its vertical advance.
        const auto* type0 = dynamic_cast<const GOType0FontResource*>(GetFont());
        if (type0 == nullptr) return false;
        const GFEncodingComposite& encoding = type0->GetCompositeEncoding();
        GOTextIterator it(*this);
        bool found = false, lastMaps = false;
        int32_t lastCid = 0;
        GPoint from, to;
        GMatrix first, last, fm;
        while (it.Next()) {
            fm = it.GetFontMatrix();
            int32_t cid = 0;
            // A code without a CID has no position vector. Such codes are skipped when looking for
            // the start, but a last one is remembered because it decides how the end is found.
            const bool maps = encoding.GetCIDForCode(it.GetCode(), cid);
            if (!found && maps) {
                double vx = 0, vy = 0;
                type0->GetVerticalOrigin(cid, vx, vy);
                from = fm.Apply({vx, vy});
                first = it.GetGlyphMatrix();
                found = true;
            }
            last = it.GetGlyphMatrix();
            lastMaps = maps;
            lastCid = cid;
        }
        if (!found) return false;
        if (lastMaps) {
            double vx = 0, vy = 0;
            type0->GetVerticalOrigin(lastCid, vx, vy);
            // The advance is added along y before the font matrix applies: an origin of (500, 880)
            // with an advance of -1000 puts the end at (500, -120) in glyph space.
            to = fm.Apply({vx, vy + type0->GetVerticalAdvance(lastCid)});
        } else {
            // When the last code has no CID the end falls back to the start, so the call succeeds
            // with a baseline of zero length.
            to = from;
            last = first;
        }
        const GMatrix outer = GetMatrix();
        start = first.Then(outer).Apply(from);
        end = last.Then(outer).Apply(to);
        return true;
    }
    GOTextIterator it(*this);
    if (!it.Next()) return false;
    const GMatrix& fm = it.GetFontMatrix();
    const GMatrix first = it.GetGlyphMatrix();
    GMatrix last = first;
    double width = it.GetGlyphWidth();
    // The first glyph was already fetched above, hence the do loop; after it, last and width
    // belong to the final glyph, which may be the first one again.
    do {
        last = it.GetGlyphMatrix();
        width = it.GetGlyphWidth();
    } while (it.Next());
    const GMatrix outer = GetMatrix();
    // (e, f) is where the font matrix puts the glyph origin. The end adds the last glyph's width
    // to it, under that glyph's own matrix.
    start = first.Then(outer).Apply({fm.e, fm.f});
    end = last.Then(outer).Apply({width + fm.e, fm.f});
    return true;
}

bool GOTextBase::IsVertical() const {
    const GOFontResource* font = GetFont();
    return font != nullptr && font->IsVertical();
}

double GOTextBase::GetFontSizeInOuterSpace() const {
    const GMatrix m = GetMatrix();
    // Takes the start matrix's vertical vector (c, d) through the owner's matrix without its
    // translation. With d = 2, an owner scale of 3 and font size 10 the vector is (0, 6) and the
    // result 60.
    const double vx = run.start.c * m.a + run.start.d * m.c;
    const double vy = run.start.c * m.b + run.start.d * m.d;
    return GetFontSize() * std::hypot(vx, vy);
}

void GOTextBase::SetFontSizeInOuterSpace(double size) {
    const double now = GetFontSizeInOuterSpace();
    // No factor can bring a size of 0 or a non-finite one to the wanted value, so the text stays
    // as it is.
    if (now == 0 || !std::isfinite(now)) return;
    const double k = size / now;
    GMatrix start = run.start;
    // The start matrix is scaled and the font size in the text state kept, so texts sharing that
    // state are unaffected. e and f stay, which holds the run's origin in place: going from 60 to
    // 30 multiplies a to d by 0.5.
    start.a *= k;
    start.b *= k;
    start.c *= k;
    start.d *= k;
    SetStartMatrix(start);
}

bool GOTextBase::GetUnicodeText(GString& out) const {
    const GRef<GFEncoding> encoding = TextEncodingOf(GetFont());
    if (!encoding) return false;
    GBuffer codes, units;
    GetCodes(codes);
    // The converted units are discarded; the conversion only proves that every code has a Unicode
    // value before out is written.
    if (!ReadAsUnicode(*encoding, codes, units)) return false;
    out = GString(codes, encoding.Get(), true);
    return true;
}

bool GOTextBase::GetGlyphText(int32_t index, GString& out) const {
    out = GString();
    if (index < 0 || index >= GetGlyphCount()) return false;
    const GRef<GFEncoding> encoding = TextEncodingOf(GetFont());
    if (!encoding) return false;
    // The walk starts at the first glyph on every call, so reading all glyphs this way takes time
    // that grows with the square of their number.
    GOTextIterator it(*this);
    for (int32_t i = 0; i <= index; ++i)
        if (!it.Next()) return false;
    GBuffer code, units;
    it.GetCode().GetBytes(code);
    if (!ReadAsUnicode(*encoding, code, units)) return false;
    out = GString(code, encoding.Get(), true);
    return true;
}

bool GOTextBase::HasMeaninglessCIDs() const {
    static const GBuffer kIdentityH("Identity-H");
    static const GBuffer kIdentityV("Identity-V");
    const GOFontResource* font = GetFont();
    if (font == nullptr || font->GetFontType() != GOFontResource::kType0) return false;
    const auto* type0 = dynamic_cast<const GOType0FontResource*>(font);
    if (type0 == nullptr) return false;
    try {
        GString unicode;
        if (!GetUnicodeText(unicode)) return false;
        const GFEncodingComposite& encoding = type0->GetCompositeEncoding();
        if (!encoding.HasUnicodeMap() || encoding.GetCMap().IsEmpty()) return false;
        GString name;
        encoding.GetCMap().GetCMapName(name);
        const GBuffer cmapName = name.ToBuffer(GEncoding::GetASCII());
        if (cmapName != kIdentityH && cmapName != kIdentityV) return false;
        if (encoding.IsAdobeIdentity()) return false;
        // Works on a clone because dropping the Unicode map from the font's own encoding would
        // affect everything that uses the font.
        const GRef<GFEncoding> bare = encoding.Clone();
        bare->DropUnicodeMap();
        GBuffer codes, units;
        GetCodes(codes);
        // A code without its own value reads as the replacement unit, which
        // differs; only text that does not split cannot be judged.
        if ((bare->ConvertTo(codes, GEncoding::GetUnicode(), units) & GEncoding::kFailed) != 0) return false;
        // The codes were read once with the Unicode map and once without it; a difference means
        // the text depends on the map.
        return GString(units, GEncoding::GetUnicode(), true) != unicode;
    } catch (const GAbortException&) {
        throw;
    } catch (const GMemoryException&) {
        throw;
    } catch (const GException&) {
        return false;
    }
}

double GOTextBase::GetCapHeightInOuterSpace() const {
    const GOFontResource* font = GetFont();
    if (font == nullptr) return 0;
    GMatrix fm;
    font->GetFontMatrix(fm);
    const double size = GetFontSize();
    // The size multiplies e and f too, as a uniform scale applied after the font matrix. With a
    // font matrix scale of 0.001, size 12, identity start and owner matrices and an M height of
    // 700, the result is 700 * 0.012 = 8.4.
    const GMatrix scaled{fm.a * size, fm.b * size, fm.c * size, fm.d * size, fm.e * size, fm.f * size};
    const GMatrix m = scaled.Then(run.start).Then(GetMatrix());
    return font->GetMHeight() * std::hypot(m.c, m.d);
}

bool GOTextBase::ChangeFont(GOFontResource* font, bool skipMetricsCheck, bool revertIfWidthChanged,
                            int32_t& status) {
    // Status and result are separate answers: kWidthChanged comes with true when the new font was
    // kept and with false when it was taken back, so a caller has to look at both.
    status = kChanged;
    if (font == nullptr) {
        status = kNotChanged;
        return false;
    }
    const GRef<GFEncoding> from = TextEncodingOf(GetFont());
    const GRef<GFEncoding> to = TextEncodingOf(font);
    // Between two fonts of one byte per code without text encodings the
    // codes stay; a text encoding on one side only cannot convert.
    const bool keepCodes = !from && !to && GetFont() != nullptr &&
                           GetFont()->GetFontType() != GOFontResource::kType0 &&
                           font->GetFontType() != GOFontResource::kType0;
    if (!keepCodes && (!from || !to)) {
        status = kNotChanged;
        return false;
    }
    // Converted strings gather in a copy, so any return up to the metrics check leaves font and
    // codes as they were. When codes are kept, the copy is already the result.
    std::vector<GBuffer> converted = run.strings;
    for (size_t i = 0; !keepCodes && i < run.strings.size(); ++i) {
        if (to->ConvertFrom(run.strings[i], from.Get(), converted[i]) == GEncoding::kConverted) continue;
        // The direct conversion failed, so it is retried in two halves, codes to Unicode and
        // Unicode to the new font, just to learn which half to report.
        GBuffer units, again;
        if (!ReadAsUnicode(*from, run.strings[i], units))
            status = kCodesNotUnicode;
        else if (to->ConvertFrom(units, GEncoding::GetUnicode(), again) != GEncoding::kConverted)
            status = kUnicodeNotEncodable;
        else
            status = kNotChanged;
        return false;
    }
    if (!skipMetricsCheck) {
        for (const GBuffer& codes : converted) {
            if (font->HasMissingCodes(codes)) {
                status = kMissingMetrics;
                return false;
            }
        }
    }
    GRect before;
    GetTextBounds(before, 0);
    const std::vector<GBuffer> oldStrings = run.strings;
    // This reference keeps the old font alive after SetFont lets go of it, for the way back below.
    GRef<GOFontResource> oldFont(GetFont());
    SetFont(font);
    // The font and each string are set separately, so the owner is notified several times and can
    // see the new font with old codes in between.
    for (size_t i = 0; i < converted.size(); ++i) SetString(static_cast<int32_t>(i), converted[i]);
    GRect after;
    GetTextBounds(after, 0);
    // Both widths are measured in the owner's outer space, so the tolerance of 5 applies after the
    // text is scaled: 100 against 104 passes, 100 against 106 counts as changed.
    if (!GAlmostEqual(false, Width(before), Width(after), 5.0)) {
        status = kWidthChanged;
        if (!revertIfWidthChanged) return true;
        SetFont(oldFont.Get());
        for (size_t i = 0; i < oldStrings.size(); ++i) SetString(static_cast<int32_t>(i), oldStrings[i]);
        return false;
    }
    return true;
}

void GOTextBase::GetChangeFontMessage(int32_t status, GString& out) {
    auto text = [](int32_t id) { return GStringFileManager::GetString(id); };
    switch (status) {
        case kMissingMetrics:
            out = text(1114001);
            break;
        case kCodesNotUnicode:
            out = text(1114007);
            // Both conversion failures use the same message string and differ in the order of the
            // two strings formatted into it.
            out.Format(text(1114008), text(1114009));
            break;
        case kUnicodeNotEncodable:
            out = text(1114007);
            out.Format(text(1114009), text(1114008));
            break;
        case kWidthChanged:
            out = text(1114019);
            break;
        case kNotChanged:
            out = text(1114021);
            break;
        default:
            out = GString();
            break;
    }
}

bool GOTextBase::ProcessFont(GOVisitor* visitor) {
    // Built once, on the first call. The loop relies on the font resource kinds having consecutive
    // values from kFontResource to kType3FontResource.
    static const GOObjectKindSet fontKinds = [] {
        GOObjectKindSet kinds(GOObjectKind::kType3GlyphContent);
        for (int32_t kind = GOObjectKind::kFontResource; kind <= GOObjectKind::kType3FontResource; ++kind)
            kinds = kinds | GOObjectKindSet(kind);
        return kinds;
    }();
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (!strategy->ShouldProcess(fontKinds)) return false;
    if (!textState->ProcessFont(visitor)) return false;
    // Without an owner, or with one that is not selected, the font is left alone even though the
    // strategy enters fonts.
    if (GetTextOwner() == nullptr || !GetTextOwner()->IsSelected()) return false;
    GRef<GOFontResource> old(GetFont());
    GRef<GOResource> replacement = strategy->CloneResource(old.Get());
    if (!replacement) return false;
    // Set on an unshared state, so texts that share the old one keep their font until they are
    // processed themselves. The cast needs the strategy to answer a font with a font.
    MakeTextStateUnshared().SetFont(static_cast<GOFontResource*>(replacement.Get()));
    strategy->SetModified();
    Changed(true);
    return true;
}
