#include "pdf/processing/GOContentGenerator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextBase.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOColorSpaceVisitors.h"
#include "pdf/processing/GOContentSyntax.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOResourceManager.h"
#include "pdf/resources/GOXObjectResource.h"

namespace ops = GOContentOps;
using P = GOGraphicsStateParameters;

namespace {

// Colour values closer than this are the same colour; so are halftone
// origins closer than the second.
constexpr double kColorTolerance = 1e-7;
constexpr double kOriginTolerance = 1e-8;
// TJ adjustments nearer 0 than this are none.
constexpr double kAdjustmentTolerance = 1e-4;
// How near a written cm operand is to its value, relative to the scale of
// its matrix: far below what a renderer resolves, far above the rounding
// of the products that make the matrix.
constexpr double kMatrixPrecision = 1e-9;
// Below the heap's mapping threshold: a short content reuses freed room instead of
// mapping (and faulting in) a fresh megabyte.
constexpr int32_t kOutputReserve = 1 << 16;

bool Differs(double a, double b) { return !(a == b); }

bool SameMatrixScale(const GMatrix& x, const GMatrix& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

const GOMarkedContentProperties& PropertiesOf(const GRef<GOMarkedContentState>& state) {
    static const GOMarkedContentProperties none;
    return state ? state->GetProperties() : none;
}

// The run of properties both lists open, from the outermost, by identity.
int32_t CommonPrefix(const GOMarkedContentProperties& a, const GOMarkedContentProperties& b) {
    int32_t n = 0;
    while (n < a.GetCount() && n < b.GetCount() && a[n].Get() == b[n].Get()) ++n;
    return n;
}

bool IsText(const GOContentObject* object) { return object->GetKindSet().Contains(GOObjectKind::kText); }

// The placed form whose content this is; null for any other content.
GOForm* FormOf(GOContent& content) {
    if (!content.GetKindSet().Contains(GOObjectKind::kFormContent)) return nullptr;
    GOContainer* container = content.GetContainer();
    return container != nullptr ? dynamic_cast<GOForm*>(container) : nullptr;
}

}  // namespace

GOGeneratorSettings& GOGeneratorSettings::Current() {
    thread_local GOGeneratorSettings settings;
    return settings;
}

GOContentGenerator::GOContentGenerator(GOResourceManager* resources)
    : resources(resources),
      markedContent(GMakeRef<GOMarkedContentState>()),
      chunkSize(GOGeneratorSettings::Current().chunkSize),
      maxDepth(GOGeneratorSettings::Current().maxDepth) {
    output.Reserve(kOutputReserve);
}

GOContentGenerator::~GOContentGenerator() {
    if (active == nullptr) return;
    try {
        RollBack();
    } catch (...) {
        // What cannot be taken back stays; the old streams are still in place.
    }
}

void GOContentGenerator::TakeSnapshot() {
    snapshot.clear();
    hadResources = resources->HasResourcesDict();
    if (!hadResources) return;
    GADict dict = resources->GetResourcesDict();
    for (int32_t c = 0; c < GOResourceManager::kCategoryCount; ++c) {
        const GName& category = GOResourceManager::CategoryKey(GOResourceManager::Category(c));
        if (!dict.Has(category)) continue;
        const GADict group = dict.GetDict(category);
        GADictIterator it(group);
        GName key;
        GAObject value;
        while (it.Next(key, value)) snapshot.push_back({category, key, value});
    }
}

void GOContentGenerator::RollBack() {
    GOContent& content = *active;
    active = nullptr;
    if (hadResources) {
        GADict dict = resources->GetResourcesDict();
        for (int32_t c = 0; c < GOResourceManager::kCategoryCount; ++c) {
            const GName& category = GOResourceManager::CategoryKey(GOResourceManager::Category(c));
            if (!dict.Has(category)) continue;
            GADict group = dict.GetDict(category);
            std::vector<GName> added;
            GADictIterator it(group);
            GName key;
            GAObject value;
            while (it.Next(key, value)) {
                bool known = false;
                for (const Entry& e : snapshot) known = known || (e.category == category && e.key == key);
                if (!known) added.push_back(key);
            }
            for (const GName& k : added) group.Remove(k);
        }
        for (const Entry& e : snapshot) {
            GADict group = dict.Has(e.category) ? dict.GetDict(e.category) : GADict();
            if (!group.IsValid()) {
                group = GADict(resources->GetDocument(), kGADirect);
                dict.Put(e.category, group);
            }
            if (!group.Has(e.key)) group.Put(e.key, e.value);
        }
    }
    GOApplyDefaultColorSpaces(content, *resources);
}

void GOContentGenerator::TakeStreams(GArray<GBuffer>& out) {
    out = std::move(chunks);
    chunks = GArray<GBuffer>();
}

GBuffer GOContentGenerator::GetResult() const {
    GBuffer all;
    int total = 0;
    for (int32_t i = 0; i < chunks.GetCount(); ++i) total += chunks[i].GetLength();
    all.Reserve(total);
    for (int32_t i = 0; i < chunks.GetCount(); ++i) all.Append(chunks[i].GetData(), chunks[i].GetLength());
    return all;
}

void GOContentGenerator::WriteNumber(double value, bool blank) {
    GOContentSyntax::AppendReal(output, scratch, value, blank);
}

void GOContentGenerator::WriteResourceName(GOResource* resource) {
    GOContentSyntax::AppendName(output, resources->GetName(resource).GetText());
}

// A tiling space is named by its pattern stream, never by its own array.
void GOContentGenerator::WritePatternName(GOColorSpaceResource& space) {
    GOResource* named = &space;
    if (space.GetKindSet().Contains(GOObjectKind::kTilingColorSpace)) {
        named = static_cast<GOTilingColorSpace&>(space).GetPatternResource();
        if (named == nullptr)
            throw GOSimpleException(GOResourceManager::kMissingResource + GOResourceManager::kPattern);
    }
    WriteResourceName(named);
    Write(" ");
}

// Levels.

bool GOContentGenerator::PushState(bool evenIfParentRestores) {
    if (qMark == output.GetLength()) return false;
    if (static_cast<int32_t>(states.size()) > maxDepth) return false;
    if (states.size() > 1 && !evenIfParentRestores) {
        const GOGraphicState& top = states.back();
        const GOGraphicState& below = states[states.size() - 2];
        if (top.GetClip() == below.GetClip() && top.GetMatrixState() == below.GetMatrixState() &&
            top.GetTransparencyState() == below.GetTransparencyState() &&
            top.GetStrokeAdjustment() == below.GetStrokeAdjustment())
            return false;
    }
    GOGraphicState copy(states.back());
    states.push_back(std::move(copy));
    Level level = levels.back();
    level.assumed = 0;
    levels.push_back(level);
    Write(ops::kSave);
    qMark = output.GetLength();
    return true;
}

void GOContentGenerator::PopState() {
    if (states.size() < 2) return;
    const GOParameterSet assumed = levels.back().assumed;
    states.pop_back();
    levels.pop_back();
    // What was assumed of the caller holds below the level too.
    if (assumed != 0) {
        assumedInitial.CopyParameters(assumed, states.back());
        levels.back().assumed |= assumed;
    }
    const int n = output.GetLength();
    if (qMark == n && n >= 2 && output.GetData()[n - 2] == 'q' && output.GetData()[n - 1] == '\n') {
        output.SetLength(n - 2);
        qMark = -1;
    } else {
        Write(ops::kRestore);
    }
}

void GOContentGenerator::CutChunk() {
    chunks.Append(std::move(output));
    output = GBuffer();
    // The mark points into the buffer that just left.
    qMark = -1;
}

void GOContentGenerator::CheckChunk() {
    if (output.GetLength() <= chunkSize) return;
    CutChunk();
    output.Reserve(chunkSize + 1024);
}

// Contents.

void GOContentGenerator::Visit(GOContent& object) { ContentBegin(object); }
void GOContentGenerator::EndVisit(GOContent& object) { ContentEnd(object); }
void GOContentGenerator::Visit(GOPageContent& object) { ContentBegin(object); }
void GOContentGenerator::EndVisit(GOPageContent& object) { ContentEnd(object); }
void GOContentGenerator::Visit(GOFormContent& object) { ContentBegin(object); }
void GOContentGenerator::EndVisit(GOFormContent& object) { ContentEnd(object); }
void GOContentGenerator::Visit(GOTilingPatternContent& object) { ContentBegin(object); }
void GOContentGenerator::EndVisit(GOTilingPatternContent& object) { ContentEnd(object); }

// A glyph procedure opens with its metrics; the objects of an uncoloured
// one paint in the colour of the text that shows it, so no colour of their
// own is written.
void GOContentGenerator::Visit(GOType3GlyphContent& object) {
    WriteNumber(object.GetWidth());
    Write("0 ");
    if (object.IsColored()) {
        Write("d0\n");
    } else {
        const GRect box = object.GetBBox();
        for (const double value : {box.x0, box.y0, box.x1, box.y1}) WriteNumber(value);
        Write("d1\n");
        colorOperators = false;
    }
    ContentBegin(object);
}

void GOContentGenerator::EndVisit(GOType3GlyphContent& object) {
    ContentEnd(object);
    colorOperators = true;
}

void GOContentGenerator::ContentBegin(GOContent& content) {
    const GOObjectKindSet& kinds = content.GetKindSet();
    inheritsColorSpaces =
        !kinds.Contains(GOObjectKind::kPageContent) && !kinds.Contains(GOObjectKind::kAppearanceContent);
    states.clear();
    levels.clear();
    states.emplace_back();
    levels.emplace_back();
    // The content starts in the state its parse started from (a form's, that
    // of its placement): an object that sets a value back to the default
    // writes it.
    if (GOContainer* container = content.GetContainer()) container->GetInitialGraphicState(states.back());
    markedContent = GMakeRef<GOMarkedContentState>();
    compatibilityDepth = 0;
    batching = !kinds.Contains(GOObjectKind::kProcessOnceContent);

    double x = 0;
    double y = 0;
    if (content.GetHalftoneOrigin(x, y)) {
        PendingExtGState().SetHalftoneOrigin(x, y);
        ++pendingEntries;
        WritePendingExtGState();
        Current().ResetHalftoneOrigin();
        levels[0].set |= P::HalftoneOrigin;
    }

    active = &content;
    TakeSnapshot();
    GOPrepareDefaultColorSpaces(content.GetContainer(), content, *resources);

    forceMask = 0;
    if (kinds.Contains(GOObjectKind::kFormContent) && GOGeneratorSettings::Current().forceAllFormParameters)
        forceMask = P::kAll & ~(P::HalftonePhase | P::HalftoneOrigin);
    assumeMask = 0;
    assumedInitial = GOGraphicState();
    if (GOForm* form = FormOf(content)) {
        assumeMask = form->GetInheritedParameters();
        // A group starts its content with a transparency of its own.
        if (form->IsTransparencyGroup())
            assumeMask &= ~GOParameterSet(P::BlendMode | P::SoftMask | P::FillAlpha | P::StrokeAlpha);
    }
    PushState();
}

void GOContentGenerator::ContentEnd(GOContent& content) {
    FlushBeforeObject();
    for (; compatibilityDepth > 0; --compatibilityDepth) Write(ops::kEndCompatibility);
    for (int32_t i = PropertiesOf(markedContent).GetCount(); i > 0; --i) Write(ops::kEndMarked);
    markedContent = GMakeRef<GOMarkedContentState>();
    while (states.size() > 1) PopState();
    // The values assumed of the caller become the form's: its placement
    // writes them.
    if (GOForm* form = FormOf(content); form != nullptr && levels[0].assumed != 0)
        form->AdoptGraphicState(states[0], levels[0].assumed);

    active = nullptr;
    snapshot.clear();
    GOApplyDefaultColorSpaces(content, *resources);

    if (output.GetLength() > 0) CutChunk();
    if (inheritsColorSpaces) {
        if ((useMask & P::FillColorSpace) && !(useMask & P::FillColor))
            useMask &= ~GOParameterSet(P::FillColorSpace);
        if ((useMask & P::StrokeColorSpace) && !(useMask & P::StrokeColor))
            useMask &= ~GOParameterSet(P::StrokeColorSpace);
    }
    if (GOContainer* container = content.GetContainer())
        container->SetParameterUsage(useMask, nestedUseMask, nestedExtraMask);
}

// Elements.

void GOContentGenerator::UnwindForElement(GOElement& element, const GOGraphicState&, bool absolute) {
    if (element.GetRenderingIntent().GetLength() == 0)
        while (states.size() > 1 && Current().GetRenderingIntent().GetLength() > 0) PopState();
    if (element.IsHalftoneOriginUnset())
        while (states.size() > 1 && !Current().IsHalftoneOriginDefault()) PopState();
    if (GOClippingObject* clip = element.GetClip()) {
        while (states.size() > 1 && clip != Current().GetClip() && !clip->IsWithin(Current().GetClip()))
            PopState();
    } else {
        while (states.size() > 1 && Current().GetClip() != nullptr) PopState();
    }
    const GMatrix m = element.GetMatrix();
    const GOClippingObject* topClip = Current().GetClip();
    static const GMatrix identity;
    // The level's own cm operators must multiply to the identity exactly:
    // the element's matrix is then written whole, digit for digit.
    bool found = false;
    for (size_t i = states.size(); absolute && i-- > 0;) {
        if (states[i].GetClip() != topClip) break;
        if (levels[i].matrix == identity) {
            while (states.size() > i + 1) PopState();
            found = true;
            break;
        }
    }
    for (size_t i = states.size(); !found && i-- > 0;) {
        if (states[i].GetClip() != topClip) break;
        if (SameMatrixScale(states[i].GetMatrix(), m) || states[i].GetMatrix().IsEqual(identity)) {
            while (states.size() > i + 1) PopState();
            break;
        }
    }
    if (states.size() == 1) PushState();
    elementPushed = false;
}

void GOContentGenerator::WriteClipFor(GOElement& element) {
    GOClippingObject* clip = element.GetClip();
    if (clip == nullptr || clip == Current().GetClip()) return;
    GRef<GOClippingObject> held(clip);
    clip->Accept(this);
    if (states.size() > 1) Current().SetClip(clip);
}

void GOContentGenerator::BeginElement(GOElement& element, const GOGraphicState& wanted) {
    UnwindForElement(element, wanted);
    WriteClipFor(element);
    WriteMarkup(element);
    const Policy all;
    WriteExtGStateParameters(wanted, all);
    WriteElementMatrix(element);
    WriteRenderingIntent(wanted, all);
}

// An element's matrix that content made with a cm over another matrix is
// written as those two factors, so that a renderer multiplies what the
// content gave it in the content's order: images placed edge to edge under
// a common scale then meet where they met.
void GOContentGenerator::WriteElementMatrix(GOElement& element) {
    const GMatrix& wanted = element.GetMatrix();
    static const GMatrix identity;
    const GOMatrixState* state = element.GetMatrixState();
    const GMatrix* outer = state != nullptr ? state->GetOuter() : nullptr;
    if (outer != nullptr) {
        // Only over a matrix that can be undone: the element's own factor is
        // what is left of its matrix after the outer one.
        const double scale =
            std::max({std::fabs(outer->a), std::fabs(outer->b), std::fabs(outer->c), std::fabs(outer->d)});
        const double det = outer->a * outer->d - outer->b * outer->c;
        if (!std::isfinite(det) || !(std::fabs(det) > 1e-9 * scale * scale)) outer = nullptr;
    }
    if (outer != nullptr && textObjectDepth == 0 && !insideTextObject && !outer->IsEqual(identity) &&
        !wanted.IsEqual(Current().GetMatrix()) && !outer->IsEqual(Current().GetMatrix()) &&
        Current().GetMatrix().IsEqual(identity))
        WriteMatrix(*outer);
    WriteMatrix(wanted);
}

// Markup.

void GOContentGenerator::WriteMarkup(GOContentObject& object) {
    const bool atMark = qMark == output.GetLength();
    const int32_t depth = object.GetCompatibilityLevel();
    if (compatibilityDepth > depth) {
        for (; compatibilityDepth > depth; --compatibilityDepth) {
            Write(ops::kEndCompatibility);
            if (insideTextObject) --batchCompatibilityOpened;
        }
        WriteMarkedContent(object.GetMarkedContentState());
    } else {
        WriteMarkedContent(object.GetMarkedContentState());
        for (; compatibilityDepth < depth; ++compatibilityDepth) {
            Write(ops::kBeginCompatibility);
            if (insideTextObject) ++batchCompatibilityOpened;
        }
    }
    if (atMark) qMark = output.GetLength();
}

void GOContentGenerator::WriteMarkedContent(const GRef<GOMarkedContentState>& state) {
    if (state.Get() == markedContent.Get()) return;
    MoveMarkedContentTo(state);
    markedContent = state ? state : GMakeRef<GOMarkedContentState>();
}

void GOContentGenerator::MoveMarkedContentTo(const GRef<GOMarkedContentState>& target) {
    const GOMarkedContentProperties& now = PropertiesOf(markedContent);
    const GOMarkedContentProperties& wanted = PropertiesOf(target);
    const int32_t common = CommonPrefix(now, wanted);
    for (int32_t i = now.GetCount(); i > common; --i) Write(ops::kEndMarked);
    const bool atMark = qMark == output.GetLength();
    for (int32_t i = common; i < wanted.GetCount(); ++i) WriteMarkedContentBegin(*wanted[i]);
    if (atMark) qMark = output.GetLength();
}

void GOContentGenerator::WriteMarkedContentBegin(const GOMarkedContentProperty& property) {
    GOContentSyntax::AppendName(output, property.GetTag());
    Write(" ");
    if (!property.HasProperties()) {
        Write(ops::kBeginMarked);
        return;
    }
    if (GOPropertiesResource* resource = property.GetResource()) {
        WriteResourceName(resource);
        Write(" ");
    } else {
        GOContentSyntax::AppendInlineObject(output, property.GetPropertyList());
    }
    Write(ops::kBeginMarkedProperties);
}

void GOContentGenerator::WriteMark(GOMark& mark) {
    WriteMarkup(mark);
    GOContentSyntax::AppendName(output, mark.GetTag());
    Write(" ");
    const bool properties = mark.HasProperties();
    if (properties) {
        if (GOPropertiesResource* resource = mark.GetResource()) {
            WriteResourceName(resource);
            Write(" ");
        } else {
            GOContentSyntax::AppendInlineObject(output, mark.GetPropertyList());
        }
    }
    if (mark.IsSequence() != 0) {
        Write(properties ? ops::kBeginMarkedProperties : ops::kBeginMarked);
        Write(ops::kEndMarked);
    } else {
        Write(properties ? ops::kMarkProperties : ops::kMark);
    }
}

void GOContentGenerator::Visit(GOMark& object) {
    if (batch.empty() || !batching)
        WriteMark(object);
    else
        batch.push_back(&object);
}

// Paths.

void GOContentGenerator::WritePaintParameters(const GOGraphicState& wanted, bool filled, bool stroked) {
    const Policy all;
    if (filled) WriteFillColor(wanted, all);
    if (stroked) {
        WriteStrokeColor(wanted, all);
        WriteLineParameters(wanted, all);
    }
    WriteFlatness(wanted, all);
}

void GOContentGenerator::Visit(GOPath& object) {
    if (object.GetSubPathCount() == 0) return;
    FlushBeforeObject();
    GOGraphicState wanted;
    object.GetGraphicState(wanted);
    BeginElement(object, wanted);
    WritePaintParameters(wanted, object.IsFilled(), object.IsStroked());
    WritePath(object);
    const bool stroked = object.IsStroked();
    switch (object.GetFillRule()) {
        case GOPathBase::kEvenOdd:
            Write(stroked ? ops::kFillStrokeEvenOdd : ops::kFillEvenOdd);
            break;
        case GOPathBase::kNonZero:
            Write(stroked ? ops::kFillStroke : ops::kFill);
            break;
        default:
            Write(stroked ? ops::kStroke : ops::kEndPath);
            break;
    }
    CheckChunk();
}

void GOContentGenerator::WritePath(GOPathBase& path) {
    GPoint current{0, 0};
    GPoint start{0, 0};
    auto near = [](const GPoint& p, const GPoint& q) {
        return GAlmostEqual(false, p.x, q.x) && GAlmostEqual(false, p.y, q.y);
    };
    auto point = [&](const GPoint& p) {
        WriteNumber(p.x);
        WriteNumber(p.y);
    };
    for (int32_t s = 0; s < path.GetSubPathCount(); ++s) {
        GPathIterator it(path.GetSubPath(s)->GetRecords());
        while (it.Next()) {
            GPoint c1;
            GPoint c2;
            GPoint end;
            switch (it.GetOp()) {
                case GPathBuffer::kMove:
                    point(it.GetPoint());
                    Write(ops::kMoveTo);
                    current = start = it.GetPoint();
                    break;
                case GPathBuffer::kRect:
                    point(it.GetPoint());
                    point(it.GetRectSize());
                    Write(ops::kRectangle);
                    current = start = it.GetPoint();
                    break;
                case GPathBuffer::kLine:
                    point(it.GetPoint());
                    Write(ops::kLineTo);
                    current = it.GetPoint();
                    break;
                case GPathBuffer::kCurve:
                    it.GetCurvePoints(c1, c2, end);
                    if (near(c1, current)) {
                        point(c2);
                        point(end);
                        Write(ops::kCurveV);
                    } else if (near(c2, end)) {
                        point(c1);
                        point(end);
                        Write(ops::kCurveY);
                    } else {
                        point(c1);
                        point(c2);
                        point(end);
                        Write(ops::kCurveTo);
                    }
                    current = end;
                    break;
                case GPathBuffer::kCurveV:
                case GPathBuffer::kCurveY:
                    it.GetTwoPoints(c1, end);
                    point(c1);
                    point(end);
                    Write(it.GetOp() == GPathBuffer::kCurveV ? ops::kCurveV : ops::kCurveY);
                    current = end;
                    break;
                case GPathBuffer::kClose:
                    Write(ops::kClosePath);
                    current = start;
                    break;
                default:
                    break;
            }
        }
    }
}

// Texts.

void GOContentGenerator::Visit(GOText& object) {
    // A content that deletes each object after its visit keeps no batch.
    const uint32_t serial = batching ? object.GetSerial() : 0;
    if (serial != 0 && serial == batchSerial) {
        batch.push_back(&object);
        return;
    }
    FlushBeforeObject();
    if (serial != 0) {
        batchSerial = serial;
        batch.push_back(&object);
        return;
    }
    GOGraphicState wanted;
    object.GetGraphicState(wanted);
    BeginElement(object, wanted);
    WritePaintParameters(wanted, object.IsFilled(), object.IsStroked());
    Write(ops::kBeginText);
    WriteTextObject(object, wanted);
    Write(ops::kEndText);
    CheckChunk();
    batchSerial = 0;
}

void GOContentGenerator::FlushBeforeObject() {
    while (!batch.empty()) {
        FlushTextBatch();
        if (batch.empty() || IsText(batch.front())) continue;
        for (GOContentObject* object : batch) WriteMark(static_cast<GOMark&>(*object));
        batch.clear();
    }
    batchSerial = 0;
}

void GOContentGenerator::FlushTextBatch() {
    size_t last = 0;
    for (size_t i = 0; i < batch.size(); ++i)
        if (IsText(batch[i])) last = i;
    GOText& first = static_cast<GOText&>(*batch.front());
    GOGraphicState wanted;
    first.GetGraphicState(wanted);
    UnwindForElement(first, wanted);
    WriteClipFor(first);
    if (compatibilityDepth > first.GetCompatibilityLevel()) {
        const bool atMark = qMark == output.GetLength();
        for (; compatibilityDepth > first.GetCompatibilityLevel(); --compatibilityDepth)
            Write(ops::kEndCompatibility);
        if (atMark) qMark = output.GetLength();
    }

    GOMarkedContentProperties common = PropertiesOf(first.GetMarkedContentState());
    for (size_t i = 1; i <= last; ++i) {
        const int32_t n = CommonPrefix(common, PropertiesOf(batch[i]->GetMarkedContentState()));
        while (common.GetCount() > n) common.RemoveAt(common.GetCount() - 1);
    }
    GRef<GOMarkedContentState> prefix = GMakeRef<GOMarkedContentState>(common);
    MoveMarkedContentTo(prefix);
    markedContent = prefix;
    textMarkedContent = prefix;

    const Policy all;
    WriteExtGStateParameters(wanted, all);
    WriteMatrix(first.GetMatrix());
    WriteRenderingIntent(wanted, all);
    WritePaintParameters(wanted, first.IsFilled(), first.IsStroked());

    const bool wasInside = insideTextObject;
    insideTextObject = true;
    batchCompatibilityOpened = 0;
    Write(ops::kBeginText);
    size_t handled = 0;
    for (; handled <= last; ++handled) {
        GOContentObject* object = batch[handled];
        if (!IsText(object)) {
            WriteMark(static_cast<GOMark&>(*object));
            continue;
        }
        GOText& text = static_cast<GOText&>(*object);
        GOGraphicState state;
        text.GetGraphicState(state);
        if (handled > 0 &&
            (text.GetClip() != Current().GetClip() || state.GetTextKnockout() != Current().GetTextKnockout()))
            break;
        WriteMarkup(text);
        WriteExtGStateParameters(state, all);
        WriteRenderingIntent(state, all);
        WriteTextObject(text, state);
    }
    batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(handled));
    for (; batchCompatibilityOpened > 0; --batchCompatibilityOpened) {
        Write(ops::kEndCompatibility);
        --compatibilityDepth;
    }
    MoveMarkedContentTo(textMarkedContent);
    markedContent = textMarkedContent;
    Write(ops::kEndText);
    insideTextObject = wasInside;
}

void GOContentGenerator::WriteTextObject(GOText& text, const GOGraphicState& wanted) {
    WritePaintParameters(wanted, text.IsFilled(), text.IsStroked());
    WriteRenderingMode(wanted, Policy());
    GMatrix start = text.GetStartMatrix();
    const GMatrix& current = Current().GetMatrix();
    if (text.GetMatrixState() != Current().GetMatrixState() && !text.GetMatrix().IsEqual(current))
        start = start.Then(text.GetMatrix()).Then(GOInvertMatrix(current));
    WriteText(text, start);
}

void GOContentGenerator::WriteText(GOTextBase& text, const GMatrix& start) {
    GOGraphicState state;
    text.GetGraphicState(state);
    const Policy all;
    WriteTextParameters(state, all);
    WriteFont(state, all);
    for (double v : {start.a, start.b, start.c, start.d, start.e, start.f}) WriteNumber(v);
    Write(ops::kTextMatrix);

    Write("[");
    GBuffer pending;
    double adjustment = 0;
    auto zero = [](double v) { return GAlmostEqual(false, v, 0.0, kAdjustmentTolerance); };
    auto flush = [&] {
        if (!zero(adjustment)) WriteNumber(adjustment, false);
        GOContentSyntax::AppendString(output, pending);
    };
    for (int32_t i = 0; i < text.GetStringCount(); ++i) {
        const GBuffer& codes = *text.FindString(i);
        const double adjust = text.GetAdjustment(i);
        if (zero(adjust)) {
            pending.Append(codes.GetData(), codes.GetLength());
        } else if (pending.GetLength() > 0) {
            flush();
            pending = codes;
            adjustment = adjust;
        } else {
            pending = codes;
            adjustment += adjust;
        }
    }
    if (pending.GetLength() > 0) flush();
    Write(ops::kShowArrayEnd);
}

// Clips.

void GOContentGenerator::Visit(GOClipPath& object) {
    if (object.GetSubPathCount() == 0) return;
    GOClippingObject* clip = Current().GetClip();
    if (clip != nullptr && clip->IsWithin(&object)) return;
    WriteMarkup(object);
    const bool outsideText = textObjectDepth == 0 && !insideTextObject;
    if (outsideText) PushState();
    WriteMatrix(object.GetMatrix());
    WritePath(object);
    Write(object.GetFillRule() == GOPathBase::kEvenOdd ? ops::kClipEvenOdd : ops::kClipNonZero);
    if (outsideText) Current().AddClip(&object);
}

void GOContentGenerator::Visit(GOClipText& object) {
    GOClippingObject* clip = Current().GetClip();
    if ((clip != nullptr && clip->IsWithin(&object)) || skipClipText) return;
    WriteMarkup(object);
    const bool outsideText = textObjectDepth == 0 && !insideTextObject;
    if (outsideText) PushState();
    GOGraphicState wanted;
    object.GetGraphicState(wanted);
    GMatrix start = object.GetStartMatrix();
    if (outsideText) {
        WriteMatrix(object.GetMatrix());
        Write(ops::kBeginText);
    } else if (!object.GetMatrix().IsEqual(Current().GetMatrix())) {
        start = start.Then(object.GetMatrix()).Then(GOInvertMatrix(Current().GetMatrix()));
    }
    wanted.SetTextRenderMode(7);
    WriteRenderingMode(wanted, Policy());
    WriteText(object, start);
    if (outsideText) {
        Write(ops::kEndText);
        Current().AddClip(&object);
    }
}

void GOContentGenerator::Visit(GOTextClippingGroup& object) {
    GOClippingObject* clip = Current().GetClip();
    if (clip != nullptr && clip->IsWithin(&object)) {
        skipClipText = true;
        return;
    }
    const bool outsideText = textObjectDepth == 0 && !insideTextObject;
    if (outsideText) PushState();
    if (object.GetCount() > 0) {
        GOMarkedContentProperties common = PropertiesOf(object.GetAt(0)->GetMarkedContentState());
        for (int32_t i = 1; i < object.GetCount(); ++i) {
            const int32_t n = CommonPrefix(common, PropertiesOf(object.GetAt(i)->GetMarkedContentState()));
            while (common.GetCount() > n) common.RemoveAt(common.GetCount() - 1);
        }
        GRef<GOMarkedContentState> prefix = GMakeRef<GOMarkedContentState>(common);
        MoveMarkedContentTo(prefix);
        markedContent = prefix;
        textMarkedContent = prefix;
        if (outsideText) Write(ops::kBeginText);
    }
    ++textObjectDepth;
}

void GOContentGenerator::EndVisit(GOTextClippingGroup& object) {
    skipClipText = false;
    GOClippingObject* clip = Current().GetClip();
    if (clip != nullptr && clip->IsWithin(&object)) return;
    --textObjectDepth;
    if (object.GetCount() > 0) {
        MoveMarkedContentTo(textMarkedContent);
        markedContent = textMarkedContent;
        if (textObjectDepth == 0 && !insideTextObject) Write(ops::kEndText);
    }
    if (textObjectDepth == 0 && !insideTextObject) Current().AddClip(&object);
}

// Forms.

void GOContentGenerator::Visit(GOForm& object) {
    // An edited form, or one that leaned on a page's resources, gets a
    // stream of its own before its name is written.
    if (object.NeedsRegeneration()) {
        // What this content may assume of its caller, and neither uses nor
        // has set yet, the form's content may assume too.
        const GOParameterSet widened =
            assumeMask & ~(useMask | nestedUseMask | nestedExtraMask | TopLevel().set);
        const GOContainer::ParameterMask kept = object.GetInheritedParameters();
        if (widened != 0) object.SetInheritedParameters(kept | widened);
        try {
            object.RegenerateContentStream(true, false);
        } catch (...) {
            object.SetInheritedParameters(kept);
            throw;
        }
        object.SetInheritedParameters(kept);
    }
    FlushBeforeObject();
    GOGraphicState wanted;
    object.CopyToGraphicState(wanted);
    if (!object.IsUsageKnown()) object.ComputeParameterUsage();
    Policy policy;
    policy.all = false;
    policy.accepted = object.GetUsedParameters() | object.GetNestedUsedParameters() |
                      object.GetNestedOtherParameters() | GOGraphicState::GetFormParameters(false);
    UnwindForFont(wanted, policy);
    UnwindForElement(object, wanted);
    WriteClipFor(object);
    WriteMarkup(object);
    if (!elementPushed) elementPushed = PushState();
    WriteExtGStateParameters(wanted, policy);
    WriteFillColor(wanted, policy);
    WriteStrokeColor(wanted, policy);
    WriteLineParameters(wanted, policy);
    WriteFlatness(wanted, policy);
    WriteTextParameters(wanted, policy);
    WriteRenderingMode(wanted, policy);
    WriteFont(wanted, policy);
    WriteRenderingIntent(wanted, policy);
    WriteMatrix(object.GetMatrix());
    WriteResourceName(object.GetResource());
    Write(ops::kDo);
    nestedExtraMask |= object.GetNestedOtherParameters();
    nestedUseMask |= object.GetUsedParameters() | object.GetNestedUsedParameters();
    PopState();
    CheckChunk();
}

// XObjects, shadings, inline images and PostScript.

void GOContentGenerator::Visit(GOXObject& object) {
    FlushBeforeObject();
    GOGraphicState wanted;
    object.CopyToGraphicState(wanted);
    BeginElement(object, wanted);
    WriteResourceName(object.GetResource());
    Write(ops::kDo);
    CheckChunk();
}

// What an image or an inline image draws from: its own level, unwound to
// where its matrix is absolute, with its clip, markup and parameters, the
// fill colour for a stencil mask, and its matrix.
void GOContentGenerator::BeginImage(GOElement& object, const GOGraphicState& wanted, bool mask) {
    UnwindForElement(object, wanted, true);
    WriteClipFor(object);
    WriteMarkup(object);
    const Policy all;
    WriteExtGStateParameters(wanted, all);
    if (mask) WriteFillColor(wanted, all);
    WriteRenderingIntent(wanted, all);
    if (!elementPushed) elementPushed = PushState();
    WriteElementMatrix(object);
}

// An image is drawn in a level of its own, placed from the content's own
// matrix where it can be: renderers then place its edges exactly where the
// file's matrix put them, and images side by side meet without a seam. A
// stencil mask paints in the fill colour.
void GOContentGenerator::Visit(GOImage& object) {
    FlushBeforeObject();
    GOGraphicState wanted;
    object.CopyToGraphicState(wanted);
    BeginImage(object, wanted, object.IsImageMask());
    WriteResourceName(object.GetResource());
    Write(ops::kDo);
    PopState();
    CheckChunk();
}

void GOContentGenerator::Visit(GOShading& object) {
    FlushBeforeObject();
    GOGraphicState wanted;
    object.CopyToGraphicState(wanted);
    BeginElement(object, wanted);
    Write(" ");
    WriteResourceName(object.GetResource());
    Write(ops::kShading);
    CheckChunk();
}

void GOContentGenerator::Visit(GOInlineImage& object) {
    FlushBeforeObject();
    GOGraphicState wanted;
    object.CopyToGraphicState(wanted);
    BeginImage(object, wanted, object.IsImageMask());

    // A reader that finds white space, EI and white space inside the data
    // ends the image there unless the length is given.
    const GBuffer& data = object.GetData();
    GADict& dict = object.GetDictionary();
    const GName shortLength("L");
    const GName longLength("Length");
    auto space = [](char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
    };
    bool endInside = false;
    const char* p = data.GetData();
    for (int i = 1; !endInside && i + 2 < data.GetLength(); ++i)
        endInside = p[i] == 'E' && p[i + 1] == 'I' && space(p[i - 1]) && space(p[i + 2]);
    if (dict.Has(shortLength) || dict.Has(longLength) || endInside) {
        dict.Remove(longLength);
        dict.Put(shortLength, GANumber(dict.GetDoc(), kGADirect, data.GetLength()));
    }

    Write(ops::kBeginInlineImage);
    GBuffer entries;
    GOContentSyntax::AppendInlineObject(entries, dict);
    // The entries stand between BI and ID without the dictionary's brackets.
    char* text = entries.GetWritableData();
    const int n = entries.GetLength();
    if (n >= 5 && text[0] == '<' && text[1] == '<') {
        text[0] = text[1] = ' ';
        int close = n - 1;
        while (close > 0 && text[close] != '>') --close;
        if (close > 0 && text[close - 1] == '>') text[close] = text[close - 1] = ' ';
    }
    output.Append(entries.GetData(), entries.GetLength());
    Write(ops::kInlineImageData);
    Write(ops::kLineFeed);
    output.Append(data.GetData(), data.GetLength());
    Write(ops::kEndInlineImage);
    PopState();
    CheckChunk();
}

void GOContentGenerator::Visit(GOInlinePS& object) {
    FlushBeforeObject();
    WriteMarkup(object);
    GOContentSyntax::AppendString(output, object.GetBytes());
    Write(ops::kPostScript);
    CheckChunk();
}

// The parameter groups.

GOContentGenerator::Decision GOContentGenerator::Decide(const GOGraphicState& wanted, GOParameterSet bits,
                                                        const Policy& policy, bool differs) {
    if (!policy.Accepts(bits)) return Decision::kSkip;
    const GOParameterSet set = TopLevel().set;
    // A value the form's content may take from its caller is not written:
    // the form asks its placement for it instead.
    if ((bits & assumeMask) != 0 && (bits & (useMask | nestedUseMask | nestedExtraMask | set)) == 0) {
        wanted.CopyParameters(bits, assumedInitial);
        assumedInitial.CopyParameters(bits, Current());
        TopLevel().assumed |= bits;
        differs = false;
    }
    const bool forced = (bits & forceMask) != 0 && (bits & set) == 0;
    if (forced || differs) return Decision::kWrite;
    if ((bits & set) == 0) useMask |= bits;
    return Decision::kKeep;
}

void GOContentGenerator::WriteTextParameters(const GOGraphicState& wanted, const Policy& policy) {
    struct Group {
        P::Bits bit;
        double want;
        double now;
        double written;
        std::string_view op;
        void (GOGraphicState::*set)(double);
    };
    GOGraphicState& cur = Current();
    const Group groups[] = {
        {P::CharSpacing, wanted.GetCharSpacing(), cur.GetCharSpacing(), wanted.GetCharSpacing(),
         ops::kCharSpacing, &GOGraphicState::SetCharSpacing},
        {P::WordSpacing, wanted.GetWordSpacing(), cur.GetWordSpacing(), wanted.GetWordSpacing(),
         ops::kWordSpacing, &GOGraphicState::SetWordSpacing},
        {P::HorizontalScaling, wanted.GetHorizontalScaling(), cur.GetHorizontalScaling(),
         wanted.GetHorizontalScaling() * 100, ops::kHorizontalScaling, &GOGraphicState::SetHorizontalScaling},
        {P::Leading, wanted.GetLeading(), cur.GetLeading(), wanted.GetLeading(), ops::kLeading,
         &GOGraphicState::SetLeading},
        {P::TextRise, wanted.GetTextRise(), cur.GetTextRise(), wanted.GetTextRise(), ops::kRise,
         &GOGraphicState::SetTextRise},
    };
    for (const Group& g : groups) {
        if (Decide(wanted, g.bit, policy, Differs(g.want, g.now)) != Decision::kWrite) continue;
        WriteNumber(g.written);
        Write(g.op);
        (Current().*g.set)(g.want);
        Settle(g.bit);
    }
}

void GOContentGenerator::WriteRenderingMode(const GOGraphicState& wanted, const Policy& policy) {
    const int32_t mode = wanted.GetTextRenderMode();
    if (Decide(wanted, P::TextRenderMode, policy, mode != Current().GetTextRenderMode()) != Decision::kWrite)
        return;
    GOContentSyntax::AppendInteger(output, mode, false);
    Write(ops::kRenderMode);
    Current().SetTextRenderMode(mode);
    Settle(P::TextRenderMode);
}

void GOContentGenerator::WriteFont(const GOGraphicState& wanted, const Policy& policy) {
    GOFontResource* font = wanted.GetFont();
    if (font == nullptr) return;
    const GOParameterSet bits = P::Font | P::FontSize;
    const bool differs =
        Differs(wanted.GetFontSize(), Current().GetFontSize()) || font != Current().GetFont();
    if (Decide(wanted, bits, policy, differs) != Decision::kWrite) return;
    WriteResourceName(font);
    Write(" ");
    WriteNumber(wanted.GetFontSize());
    Write(ops::kFont);
    Current().SetFont(font);
    Current().SetFontSize(wanted.GetFontSize());
    Settle(bits);
}

void GOContentGenerator::UnwindForFont(const GOGraphicState& wanted, const Policy& policy) {
    if (wanted.GetFont() != nullptr || !policy.Accepts(P::Font)) return;
    for (size_t i = states.size(); i-- > 0;) {
        if (states[i].GetFont() == nullptr) {
            while (states.size() > i + 1) PopState();
            break;
        }
    }
    if (states.size() == 1) PushState();
}

void GOContentGenerator::WriteLineParameters(const GOGraphicState& wanted, const Policy& policy) {
    GOGraphicState& cur = Current();
    if (Decide(wanted, P::LineWidth, policy, Differs(wanted.GetLineWidth(), cur.GetLineWidth())) ==
        Decision::kWrite) {
        WriteNumber(wanted.GetLineWidth());
        Write(ops::kLineWidth);
        Current().SetLineWidth(wanted.GetLineWidth());
        Settle(P::LineWidth);
    }
    if (Decide(wanted, P::LineCap, policy, wanted.GetLineCap() != Current().GetLineCap()) ==
        Decision::kWrite) {
        WriteNumber(wanted.GetLineCap());
        Write(ops::kLineCap);
        Current().SetLineCap(wanted.GetLineCap());
        Settle(P::LineCap);
    }
    if (Decide(wanted, P::LineJoin, policy, wanted.GetLineJoin() != Current().GetLineJoin()) ==
        Decision::kWrite) {
        WriteNumber(wanted.GetLineJoin());
        Write(ops::kLineJoin);
        Current().SetLineJoin(wanted.GetLineJoin());
        Settle(P::LineJoin);
    }
    if (Decide(wanted, P::MiterLimit, policy, Differs(wanted.GetMiterLimit(), Current().GetMiterLimit())) ==
        Decision::kWrite) {
        WriteNumber(wanted.GetMiterLimit());
        Write(ops::kMiterLimit);
        Current().SetMiterLimit(wanted.GetMiterLimit());
        Settle(P::MiterLimit);
    }
    const GArray<double>& dash = wanted.GetDashArray();
    const GArray<double>& now = Current().GetDashArray();
    bool differs = &dash != &now && dash.GetCount() != now.GetCount();
    for (int32_t i = 0; !differs && &dash != &now && i < dash.GetCount(); ++i)
        differs = Differs(dash[i], now[i]);
    differs = differs || Differs(wanted.GetDashPhase(), Current().GetDashPhase());
    if (Decide(wanted, P::Dash, policy, differs) == Decision::kWrite) {
        Write("[");
        for (int32_t i = 0; i < dash.GetCount(); ++i) WriteNumber(dash[i]);
        Write("]");
        WriteNumber(wanted.GetDashPhase());
        Write(ops::kDash);
        const GArray<double> copy = dash;
        Current().SetDash(copy, wanted.GetDashPhase());
        Settle(P::Dash);
    }
}

void GOContentGenerator::WriteFlatness(const GOGraphicState& wanted, const Policy& policy) {
    if (Decide(wanted, P::Flatness, policy, Differs(wanted.GetFlatness(), Current().GetFlatness())) !=
        Decision::kWrite)
        return;
    WriteNumber(wanted.GetFlatness());
    Write(ops::kFlatness);
    Current().SetFlatness(wanted.GetFlatness());
    Settle(P::Flatness);
}

void GOContentGenerator::WriteRenderingIntent(const GOGraphicState& wanted, const Policy& policy) {
    if (!colorOperators) return;
    const GBuffer intent = wanted.GetRenderingIntent();
    if (intent.GetLength() == 0) return;
    if (Decide(wanted, P::RenderingIntent, policy, intent != Current().GetRenderingIntent()) !=
        Decision::kWrite)
        return;
    GOContentSyntax::AppendName(output, intent);
    Write(ops::kIntent);
    Current().SetRenderingIntent(intent);
    Settle(P::RenderingIntent);
}

void GOContentGenerator::WriteMatrix(const GMatrix& wanted) {
    if (wanted.IsEqual(Current().GetMatrix())) return;
    const GMatrix m = wanted.Then(GOInvertMatrix(TopLevel().matrix));
    GMatrix written;
    // Each number keeps the digits that bring it within kMatrixPrecision of
    // its value, relative to the matrix's scale: what a file wrote comes
    // back as it was, a product keeps the digits it needs, and images
    // placed edge to edge still meet.
    auto number = [&](double v, double scale) {
        GOContentSyntax::AppendCloseReal(output, scratch, v, kMatrixPrecision * scale);
        return scratch.ToDouble();
    };
    if (!SameMatrixScale(wanted, Current().GetMatrix())) {
        // A level of its own, so that a later object can go back to the
        // matrix before by closing it (never inside a text object).
        if (!elementPushed) elementPushed = PushState(textObjectDepth == 0 && !insideTextObject);
        const double scale = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
        written.a = number(m.a, scale);
        written.b = number(m.b, scale);
        written.c = number(m.c, scale);
        written.d = number(m.d, scale);
    } else {
        Write(ops::kTranslationOnly);
    }
    written.e = number(m.e, std::max(1.0, std::fabs(m.e)));
    written.f = number(m.f, std::max(1.0, std::fabs(m.f)));
    Write(ops::kConcat);
    Current().SetMatrix(wanted);
    TopLevel().matrix = written.Then(TopLevel().matrix);
}

// Colours.

void GOContentGenerator::WriteColor(const GOGraphicState& wanted, const Policy& policy, bool fill) {
    if (!colorOperators) return;
    const GOParameterSet spaceBit = fill ? P::FillColorSpace : P::StrokeColorSpace;
    const GOParameterSet valueBit = fill ? P::FillColor : P::StrokeColor;
    if (!policy.Accepts(spaceBit | valueBit)) return;
    const GOParameterSet pair = spaceBit | valueBit;
    if ((pair & assumeMask) != 0 &&
        (pair & (useMask | nestedUseMask | nestedExtraMask | TopLevel().set)) == 0) {
        wanted.CopyParameters(pair, assumedInitial);
        assumedInitial.CopyParameters(pair, Current());
        TopLevel().assumed |= pair;
    }
    const GOColor& want = fill ? wanted.GetFillColor() : wanted.GetStrokeColor();
    const GOColor& now = fill ? Current().GetFillColor() : Current().GetStrokeColor();
    const GOParameterSet set = TopLevel().set;
    const bool spaceForced = (spaceBit & forceMask) != 0 && (spaceBit & set) == 0;
    const bool spaceChanged = spaceForced || !want.IsSpaceEqual(now);
    if (spaceChanged)
        Settle(spaceBit);
    else if ((spaceBit & set) == 0)
        useMask |= spaceBit;
    const bool valueForced = (valueBit & forceMask) != 0 && (valueBit & set) == 0;
    bool valueChanged = false;
    if (want.HasValue()) valueChanged = !now.HasValue() || !want.IsValueEqual(now, kColorTolerance);
    if (!valueForced && !spaceChanged && !valueChanged) {
        if ((valueBit & set) == 0) useMask |= valueBit;
        return;
    }
    const bool withSpace = spaceChanged || (inheritsColorSpaces && (spaceBit & set) == 0);
    Settle(spaceBit & (withSpace ? spaceBit : 0));
    Settle(valueBit);
    const GOColor copy(want);
    WriteColorOperators(copy, fill, withSpace);
    if (fill)
        Current().SetFillColor(copy);
    else
        Current().SetStrokeColor(copy);
}

void GOContentGenerator::WriteColorOperators(const GOColor& color, bool fill, bool withSpace) {
    const GArray<double> components = color.GetComponents();
    auto values = [&] {
        for (int32_t i = 0; i < components.GetCount(); ++i) WriteNumber(components[i]);
    };
    auto spaceName = [&] {
        if (color.GetSpace() != nullptr)
            WriteResourceName(color.GetSpace());
        else
            Write(ops::kDeviceGrayName);
        Write(fill ? ops::kFillSpace : ops::kStrokeSpace);
    };
    const int32_t family = color.GetFamily();
    using F = GOColorSpaceResource::Family;
    const bool named = family == F::kICCBased || family == F::kSeparation || family == F::kDeviceN;
    const std::string_view general =
        named ? (fill ? ops::kFillColorN : ops::kStrokeColorN) : (fill ? ops::kFillColor : ops::kStrokeColor);
    switch (family) {
        case F::kDeviceRGB:
        case F::kDeviceCMYK:
        case F::kDeviceGray: {
            if (!color.HasValue()) {
                if (!withSpace) return;
                Write(family == F::kDeviceRGB    ? ops::kDeviceRGBName
                      : family == F::kDeviceCMYK ? ops::kDeviceCMYKName
                                                 : ops::kDeviceGrayName);
                Write(fill ? ops::kFillSpace : ops::kStrokeSpace);
                return;
            }
            values();
            if (!withSpace)
                Write(general);
            else if (family == F::kDeviceRGB)
                Write(fill ? ops::kFillRGB : ops::kStrokeRGB);
            else if (family == F::kDeviceCMYK)
                Write(fill ? ops::kFillCMYK : ops::kStrokeCMYK);
            else
                Write(fill ? ops::kFillGray : ops::kStrokeGray);
            return;
        }
        case F::kCalRGB:
        case F::kLab:
        case F::kCalGray:
        case F::kIndexed:
        case F::kICCBased:
        case F::kSeparation:
        case F::kDeviceN:
            if (withSpace) spaceName();
            if (color.HasValue()) {
                values();
                Write(general);
            }
            return;
        case F::kPatternFamily:
            if (withSpace) {
                Write(ops::kPatternName);
                Write(fill ? ops::kFillSpace : ops::kStrokeSpace);
            }
            return;
        case F::kShadingPattern:
        case F::kColoredTilingPattern:
            if (withSpace) {
                Write(ops::kPatternName);
                Write(fill ? ops::kFillSpace : ops::kStrokeSpace);
            }
            WritePatternName(*color.GetSpace());
            Write(fill ? ops::kFillColorN : ops::kStrokeColorN);
            return;
        case F::kUncoloredTilingPattern: {
            auto& tiling = static_cast<GOUncoloredTilingColorSpace&>(*color.GetSpace());
            if (withSpace) {
                WriteResourceName(tiling.GetTilingBaseSpace());
                Write(fill ? ops::kFillSpace : ops::kStrokeSpace);
            }
            values();
            WritePatternName(tiling);
            Write(fill ? ops::kFillColorN : ops::kStrokeColorN);
            return;
        }
        default:
            return;
    }
}

// Extended parameters.

GOExtGStateResource& GOContentGenerator::PendingExtGState() {
    if (!pendingExtGState) {
        pendingExtGState = resources->NewExtGState();
        pendingEntries = 0;
    }
    return *pendingExtGState;
}

void GOContentGenerator::WritePendingExtGState() {
    if (pendingExtGState && pendingEntries > 0) {
        WriteResourceName(pendingExtGState.Get());
        Write(ops::kExtGState);
    }
    pendingExtGState = nullptr;
    pendingEntries = 0;
}

void GOContentGenerator::WriteExtGStateParameters(const GOGraphicState& wanted, const Policy& policy) {
    auto put = [&](GOParameterSet bits, bool differs, auto&& apply) {
        if (Decide(wanted, bits, policy, differs) != Decision::kWrite) return false;
        apply(PendingExtGState(), Current());
        ++pendingEntries;
        Settle(bits);
        return true;
    };
    // Transparency.
    GOSoftMaskDict* mask = wanted.GetSoftMask();
    const bool maskDiffers =
        mask != Current().GetSoftMask() ||
        (mask != nullptr && !wanted.GetSoftMaskMatrix().IsEqual(Current().GetSoftMaskMatrix()));
    if (policy.Accepts(P::SoftMask) &&
        (maskDiffers || ((P::SoftMask & forceMask) && !(P::SoftMask & TopLevel().set)))) {
        if (mask != nullptr && !insideTextObject && textObjectDepth == 0)
            WriteMatrix(wanted.GetSoftMaskMatrix());
        PendingExtGState().SetSoftMask(mask);
        ++pendingEntries;
        if (mask != nullptr)
            Current().SetSoftMask(mask, Current().GetMatrix());
        else
            Current().SetSoftMask(nullptr);
        Settle(P::SoftMask);
    } else if (policy.Accepts(P::SoftMask) && !(P::SoftMask & TopLevel().set)) {
        useMask |= P::SoftMask;
    }
    put(P::FillAlpha, Differs(wanted.GetFillAlpha(), Current().GetFillAlpha()),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetFillAlpha(wanted.GetFillAlpha());
            s.SetFillAlpha(wanted.GetFillAlpha());
        });
    put(P::StrokeAlpha, Differs(wanted.GetStrokeAlpha(), Current().GetStrokeAlpha()),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetStrokeAlpha(wanted.GetStrokeAlpha());
            s.SetStrokeAlpha(wanted.GetStrokeAlpha());
        });
    put(P::AlphaIsShape, wanted.GetAlphaIsShape() != Current().GetAlphaIsShape(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetAlphaIsShape(wanted.GetAlphaIsShape());
            s.SetAlphaIsShape(wanted.GetAlphaIsShape());
        });
    if (policy.Accepts(P::BlendMode)) {
        const bool differs =
            !wanted.GetTransparencyState()->HasBlendModesOf(*Current().GetTransparencyState());
        put(P::BlendMode, differs, [&](GOExtGStateResource& e, GOGraphicState& s) {
            GArray<GBuffer> want;
            wanted.GetBlendModes(want);
            e.SetBlendModes(want);
            s.SetBlendModes(want);
        });
    }

    // Overprint: a stroke overprint is always written with the fill's.
    const bool strokeWritten = put(P::StrokeOverprint | P::FillOverprint,
                                   wanted.GetStrokeOverprint() != Current().GetStrokeOverprint(),
                                   [&](GOExtGStateResource& e, GOGraphicState& s) {
                                       e.SetOverprint(wanted.GetStrokeOverprint(), wanted.GetFillOverprint());
                                       s.SetStrokeOverprint(wanted.GetStrokeOverprint());
                                       s.SetFillOverprint(wanted.GetFillOverprint());
                                   });
    if (!strokeWritten)
        put(P::FillOverprint, wanted.GetFillOverprint() != Current().GetFillOverprint(),
            [&](GOExtGStateResource& e, GOGraphicState& s) {
                e.SetFillOverprint(wanted.GetFillOverprint());
                s.SetFillOverprint(wanted.GetFillOverprint());
            });
    put(P::OverprintMode, wanted.GetOverprintMode() != Current().GetOverprintMode(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetOverprintMode(wanted.GetOverprintMode());
            s.SetOverprintMode(wanted.GetOverprintMode());
        });
    if (wanted.GetSmoothness() != -1)
        put(P::Smoothness, Differs(wanted.GetSmoothness(), Current().GetSmoothness()),
            [&](GOExtGStateResource& e, GOGraphicState& s) {
                e.SetSmoothness(wanted.GetSmoothness());
                s.SetSmoothness(wanted.GetSmoothness());
            });
    put(P::StrokeAdjustment, wanted.GetStrokeAdjustment() != Current().GetStrokeAdjustment(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetStrokeAdjustment(wanted.GetStrokeAdjustment());
            s.SetStrokeAdjustment(wanted.GetStrokeAdjustment());
        });
    put(P::TextKnockout, wanted.GetTextKnockout() != Current().GetTextKnockout(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetTextKnockout(wanted.GetTextKnockout());
            s.SetTextKnockout(wanted.GetTextKnockout());
        });
    put(P::BlackGeneration, wanted.GetBlackGeneration() != Current().GetBlackGeneration(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetBlackGeneration(wanted.GetBlackGeneration());
            s.SetBlackGeneration(wanted.GetBlackGeneration());
        });
    put(P::BlackPointCompensation,
        wanted.GetUseBlackPointCompensation() != Current().GetUseBlackPointCompensation(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetUseBlackPointCompensation(wanted.GetUseBlackPointCompensation());
            s.SetUseBlackPointCompensation(wanted.GetUseBlackPointCompensation());
        });
    put(P::UndercolorRemoval, wanted.GetUndercolorRemoval() != Current().GetUndercolorRemoval(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetUndercolorRemoval(wanted.GetUndercolorRemoval());
            s.SetUndercolorRemoval(wanted.GetUndercolorRemoval());
        });
    {
        std::vector<GOFunction*> want;
        std::vector<GOFunction*> have;
        wanted.GetTransferFunctions(want);
        Current().GetTransferFunctions(have);
        put(P::Transfer, want != have, [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetTransferFunctions(want);
            s.SetTransferFunctions(want);
        });
    }
    put(P::Halftone, wanted.GetHalftone() != Current().GetHalftone(),
        [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetHalftone(wanted.GetHalftoneObject());
            s.SetHalftone(wanted.GetHalftone());
        });
    {
        int32_t wx = 0;
        int32_t wy = 0;
        int32_t nx = 0;
        int32_t ny = 0;
        wanted.GetHalftonePhase(wx, wy);
        Current().GetHalftonePhase(nx, ny);
        put(P::HalftonePhase, wx != nx || wy != ny, [&](GOExtGStateResource& e, GOGraphicState& s) {
            e.SetHalftonePhase(wx, wy);
            s.SetHalftonePhase(wx, wy);
        });
    }
    if (!policy.Accepts(P::HalftoneOrigin)) {
        WritePendingExtGState();
        return;
    }
    if (!wanted.IsHalftoneOriginDefault()) {
        double wx = 0;
        double wy = 0;
        wanted.GetHalftoneOrigin(wx, wy);
        bool differs = Current().IsHalftoneOriginDefault();
        if (!differs) {
            double nx = 0;
            double ny = 0;
            Current().GetHalftoneOrigin(nx, ny);
            differs = std::fabs(wx - nx) > kOriginTolerance || std::fabs(wy - ny) > kOriginTolerance;
        }
        put(P::HalftoneOrigin, differs, [&](GOExtGStateResource& e, GOGraphicState& s) {
            const GPoint mapped = GOInvertMatrix(s.GetMatrix()).Apply(GPoint{wx, wy});
            e.SetHalftoneOrigin(mapped.x, mapped.y);
            s.SetHalftoneOrigin(wx, wy);
        });
    }
    WritePendingExtGState();
}
