#include "pdf/content/GOContentElements.h"

#include <cmath>
#include <memory>

#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOContentResources.h"

namespace {

// The unit square under a matrix, for bounds and hit tests.
class UnitSquare : public GOPathBase {
public:
    explicit UnitSquare(const GMatrix& matrix) : matrix(matrix) {
        GPathBuffer path;
        path.AppendRect(GRect{0, 0, 1, 1});
        AppendPathBuffer(path);
    }
    GMatrix GetMatrix() const override { return matrix; }
    int32_t GetFillRule() const override { return kNonZero; }

private:
    GMatrix matrix;
};

// The first entry of dict under either key.
GAObject Entry(const GADict& dict, const char* shortKey, const char* longKey) {
    GAObject value = dict.Get(GName(shortKey));
    if (!value.IsValid() || value.GetType() == kGANullType) value = dict.Get(GName(longKey));
    return value;
}

double NumberOf(const GAObject& value) {
    return value.GetType() == kGANumberType ? GANumber(value).GetValue() : -1;
}

// The components of an inline image's colour space; 0 when it names
// another space.
int32_t ComponentsOf(const GAObject& space) {
    GAObject family = space;
    if (space.GetType() == kGAArrayType) {
        const GAArray array(space);
        if (array.GetCount() == 0) return 0;
        family = array.Get(0);
    }
    if (family.GetType() != kGANameType) return 0;
    const GBuffer name = GAName(family).GetBytes();
    if (name == GBuffer("G") || name == GBuffer("DeviceGray") || name == GBuffer("I") ||
        name == GBuffer("Indexed") || name == GBuffer("CalGray") || name == GBuffer("Separation"))
        return 1;
    if (name == GBuffer("RGB") || name == GBuffer("DeviceRGB") || name == GBuffer("CalRGB") ||
        name == GBuffer("Lab"))
        return 3;
    if (name == GBuffer("CMYK") || name == GBuffer("DeviceCMYK")) return 4;
    return 0;
}

// The highest data length looked for: beyond it an image is never complete.
constexpr int64_t kMaxExpected = int64_t(1) << 40;

bool IsWhiteSpace(char c) {
    return c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0D || c == 0x20;
}

}  // namespace

// XObjects.

GOXObject::GOXObject(GOXObjectResource* resource, const GOGraphicState& state)
    : GOElement(state), resource(resource) {}

GOXObject::GOXObject(const GOXObject& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy),
      resource(strategy != nullptr
                   ? static_cast<GOXObjectResource*>(strategy->MapResource(other.resource.Get()))
                   : other.resource.Get()) {}

GOXObject::~GOXObject() = default;

const GOObjectKindSet& GOXObject::GetKindSet() const {
    static const GOObjectKindSet plain = GOElement::GetKindSet() | GOObjectKindSet(GOObjectKind::kXObject);
    static const GOObjectKindSet image = plain | GOObjectKindSet(GOObjectKind::kImage);
    return resource && resource->IsImage() ? image : plain;
}

GOObject* GOXObject::Clone(GOCloneStrategy* strategy) { return new GOXObject(*this, strategy); }

void GOXObject::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOXObject::GetBounds(GRect& out, int32_t space) const {
    out = GRect();
    if (resource && resource->IsImage()) UnitSquare(GetMatrix()).GetBounds(out, space);
}

bool GOXObject::HitTest(const GQuad& quad) const {
    return resource && resource->IsImage() &&
           UnitSquare(GetMatrix()).HitTestRegion(quad, GOPathBase::kNonZero, 0);
}

// Shadings.

GOShading::GOShading(GOShadingResource* resource, const GOGraphicState& state)
    : GOElement(state), resource(resource) {}

GOShading::GOShading(const GOShading& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy),
      resource(strategy != nullptr
                   ? static_cast<GOShadingResource*>(strategy->MapResource(other.resource.Get()))
                   : other.resource.Get()) {}

GOShading::~GOShading() = default;

const GOObjectKindSet& GOShading::GetKindSet() const {
    static const GOObjectKindSet kinds = GOElement::GetKindSet() | GOObjectKindSet(GOObjectKind::kShading);
    return kinds;
}

GOObject* GOShading::Clone(GOCloneStrategy* strategy) { return new GOShading(*this, strategy); }

void GOShading::Accept(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    const GOObjectKindSet& kinds = strategy->GetKindSet();
    if (kinds.Intersects(GOObjectKindSet(GOObjectKind::kClipping))) ProcessClip(visitor);
    ProcessSoftMask(visitor);
    bool replaced = false;
    if (resource) {
        GOVisitGuarded(visitor, [&] {
            GRef<GOShadingResource> old = resource;
            GRef<GOResource> replacement = strategy->ReplaceResource(old.Get(), visitor, IsSelected());
            if (!replacement) return;
            resource.Reset(static_cast<GOShadingResource*>(replacement.Get()));
            strategy->SetModified();
            NotifyChanged();
            replaced = true;
        });
    }
    if (!replaced && kinds.Intersects(GOObjectKindSet(GOObjectKind::kColorSpaceResource)))
        ProcessColorSpace(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOShading::ProcessColorSpace(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (!resource || !strategy->ProcessesFillColorSpaces()) return;
    GOVisitGuarded(visitor, [&] {
        GRef<GOColorSpaceResource> space(resource->GetColorSpace());
        if (!space || !strategy->ProcessResource(space.Get(), visitor)) return;
        GRef<GOResource> replacement = strategy->CloneResource(space.Get());
        if (!replacement) return;
        strategy->ResourceReplaced(space.Get(), replacement.Get(), false);
        if (!IsSelected() || !replacement->GetKindSet().Contains(GOObjectKind::kColorSpaceResource)) return;
        GRef<GOShadingResource> old = resource;
        SetColorSpace(static_cast<GOColorSpaceResource*>(replacement.Get()));
        if (resource != old) strategy->ResourceReplaced(old.Get(), resource.Get(), false);
        strategy->SetModified();
    });
}

void GOShading::GetBounds(GRect& out, int32_t space) const {
    out = resource ? resource->GetBBox() : GRect();
    const GMatrix matrix = GetMatrix();
    if (space == 1 || space == 2) {
        const GMatrix outer = space == 1 ? GOTraversalContext::GetCTM() : GOTraversalContext::GetPageCTM();
        if (out.IsUnbounded()) {
            out.Transform(matrix);
            out.Transform(outer);
        } else {
            out.Transform(matrix.Then(outer));
        }
    } else {
        out.Transform(matrix);
    }
    if (!out.IsUnbounded() || GetClip() == nullptr) return;
    GRect clip;
    GetClip()->GetClipBox(clip, space);
    out = {std::fmax(out.x0, clip.x0), std::fmax(out.y0, clip.y0), std::fmin(out.x1, clip.x1),
           std::fmin(out.y1, clip.y1)};
    if (!(out.x0 <= out.x1) || !(out.y0 <= out.y1)) out = GRect();
    if (GAlmostEqual(false, out.x0, out.y0, out.x1, out.y1, 0, 0, 0, 0))
        GOClippingObject::GetBounds(out, GetClip(), space);
}

bool GOShading::HitTest(const GQuad&) const { return true; }

void GOShading::SetShadingResource(GOShadingResource* value) {
    resource.Reset(value);
    NotifyChanged();
}

bool GOShading::SetColorSpace(GOColorSpaceResource* space) {
    if (!resource) return false;
    GAShallowCloneStrategy shallow;
    GRef<GOResource> prepared = resource->PrepareObjectForChange(&shallow);
    resource.Reset(static_cast<GOShadingResource*>(prepared.Get()));
    const bool done = resource->SetColorSpace(space);
    NotifyChanged();
    return done;
}

bool GOShading::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) const {
    if (!resource) return false;
    return resource->GetColorAt(GOShadingImp::MapInverse(GetMatrix(), p), out, extend);
}

GOColorSpaceResource* GOShading::GetColorSpace() const {
    return resource ? resource->GetColorSpace() : nullptr;
}

// Inline images.

GOInlineImage::GOInlineImage(const GADoc& doc) : dict(doc, kGAInline) {}

GOInlineImage::GOInlineImage(const GOInlineImage& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy), dict(other.dict), data(other.data) {
    if (strategy != nullptr) {
        GAObject copy = dict;
        strategy->CloneObject(copy, true);
        dict = GADict(copy);
    }
}

GOInlineImage::~GOInlineImage() = default;

const GOObjectKindSet& GOInlineImage::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOElement::GetKindSet() | GOObjectKindSet(GOObjectKind::kInlineImage);
    return kinds;
}

GOObject* GOInlineImage::Clone(GOCloneStrategy* strategy) { return new GOInlineImage(*this, strategy); }

void GOInlineImage::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOInlineImage::GetBounds(GRect& out, int32_t space) const {
    UnitSquare(GetMatrix()).GetBounds(out, space);
}

bool GOInlineImage::HitTest(const GQuad& quad) const {
    return UnitSquare(GetMatrix()).HitTestRegion(quad, GOPathBase::kNonZero, 0);
}

bool GOInlineImage::IsImageMask() const {
    try {
        const GAObject mask = Entry(dict, "IM", "ImageMask");
        return mask.GetType() == kGABoolType && GABool(mask).GetValue();
    } catch (const GAException&) {
        return false;
    }
}

int64_t GOInlineImage::GetExpectedLength() const {
    try {
        const double width = NumberOf(Entry(dict, "W", "Width"));
        const double height = NumberOf(Entry(dict, "H", "Height"));
        double bits = 1;
        double components = 1;
        if (!IsImageMask()) {
            bits = NumberOf(Entry(dict, "BPC", "BitsPerComponent"));
            components = ComponentsOf(Entry(dict, "CS", "ColorSpace"));
        }
        if (!(width > 0) || !(height > 0) || !(bits > 0) || components <= 0) return -1;
        const double row = std::ceil(std::floor(width) * components * std::floor(bits) / 8);
        const double total = row * std::floor(height);
        if (!std::isfinite(total) || total >= static_cast<double>(kMaxExpected)) return kMaxExpected;
        return static_cast<int64_t>(total);
    } catch (const GAException&) {
        return -1;
    }
}

bool GOInlineImage::DecodesTo(const GBuffer& bytes, int64_t need) const {
    try {
        GArray<GAFilter> filters;
        GADocFactory::GetInstance().ReadFilters(dict, filters);
        if (filters.GetCount() == 0) return bytes.GetLength() >= need;
        std::unique_ptr<GInStream> decoded =
            GADocFactory::ChainDecodeFilters(std::make_unique<GMemoryInStream>(bytes), filters);
        int64_t got = 0;
        GBuffer piece;
        while (got < need) {
            const int32_t n = decoded->Read(piece, 65536);
            if (n <= 0) break;
            got += n;
        }
        return got >= need;
    } catch (const GException&) {
        return false;
    }
}

bool GOInlineImage::SetData(const GBuffer& candidate) {
    const int64_t need = GetExpectedLength();
    const int32_t length = candidate.GetLength();
    if (length > 0 && IsWhiteSpace(candidate.GetData()[length - 1])) {
        const GBuffer shorter = candidate.Mid(0, length - 1);
        if (need < 0 || DecodesTo(shorter, need)) {
            data = shorter;
            NotifyChanged();
            return true;
        }
    }
    if (need >= 0 && !DecodesTo(candidate, need)) return false;
    data = candidate;
    NotifyChanged();
    return true;
}

void GOInlineImage::SetRawData(const GBuffer& bytes) {
    data = bytes;
    NotifyChanged();
}

bool GOInlineImage::GetDecodedData(GBuffer& out) const {
    out = GBuffer();
    try {
        GArray<GAFilter> filters;
        GADocFactory::GetInstance().ReadFilters(dict, filters);
        std::unique_ptr<GInStream> decoded =
            GADocFactory::ChainDecodeFilters(std::make_unique<GMemoryInStream>(data), filters);
        const int64_t need = GetExpectedLength();
        GBuffer piece;
        while (need < 0 || out.GetLength() < need) {
            const int32_t n = decoded->Read(piece, 65536);
            if (n <= 0) break;
            out += piece;
        }
        if (need >= 0 && out.GetLength() > need) out = out.Mid(0, static_cast<int32_t>(need));
        return true;
    } catch (const GException&) {
        return false;
    }
}

// PostScript fragments.

GOInlinePS::~GOInlinePS() = default;

const GOObjectKindSet& GOInlinePS::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kInlinePS);
    return kinds;
}

GOObject* GOInlinePS::Clone(GOCloneStrategy*) { return new GOInlinePS(*this); }

void GOInlinePS::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
