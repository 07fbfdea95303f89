#include "pdf/content/GOContentElements.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOImageStorage.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "pdf/resources/GOXObjectResource.h"

namespace {

namespace E = GOExceptionCode;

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

// The name of a key, kept per thread for the few keys asked again and again
// (every inline image asks the same ones): no table lookup once known.
const GName& KeyName(const char* key) {
    struct Slot {
        const char* key = nullptr;
        GName name;
    };
    constexpr int kSlots = 16;
    thread_local Slot slots[kSlots];
    thread_local int next = 0;
    const size_t length = std::strlen(key);
    for (Slot& slot : slots) {
        const GBuffer& text = slot.name.GetText();
        if (slot.key == key && static_cast<size_t>(text.GetLength()) == length &&
            std::memcmp(text.GetData(), key, length) == 0)
            return slot.name;
    }
    Slot& slot = slots[next];
    next = (next + 1) % kSlots;
    slot.key = key;
    slot.name = GName(key);
    return slot.name;
}

// The first entry of dict under either key.
GAObject Entry(const GADict& dict, const char* shortKey, const char* longKey) {
    GAObject value = dict.Get(KeyName(shortKey));
    if (!value.IsValid() || value.GetType() == kGANullType) value = dict.Get(KeyName(longKey));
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

// The full form of an inline image's colour space: the device names and
// Indexed arrays with their abbreviations spelt out; an invalid object for
// a name that is no family (a resource name).
GAObject ExpandSpace(const GADoc& doc, const GAObject& space) {
    auto full = [](const GBuffer& name) -> GBuffer {
        if (name == GBuffer("G")) return GBuffer("DeviceGray");
        if (name == GBuffer("RGB")) return GBuffer("DeviceRGB");
        if (name == GBuffer("CMYK")) return GBuffer("DeviceCMYK");
        if (name == GBuffer("I")) return GBuffer("Indexed");
        return name;
    };
    if (space.GetType() == kGANameType) {
        const GBuffer name = full(GAName(space).GetBytes());
        if (name == GBuffer("DeviceGray") || name == GBuffer("DeviceRGB") || name == GBuffer("DeviceCMYK") ||
            name == GBuffer("Pattern"))
            return GAName(doc, name, kGADirect);
        return GAObject();
    }
    if (space.GetType() != kGAArrayType) throw GOSimpleException(E::kGetImageColorSpace);
    const GAArray array(space);
    GAArray copy(doc, kGADirect);
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const GAObject element = array.Get(i);
        if (element.GetType() == kGANameType && i < 2) {
            copy.Append(GAName(doc, full(GAName(element).GetBytes()), kGADirect));
        } else if (element.GetType() == kGANumberType) {
            copy.Append(GANumber(doc, kGADirect, GANumber(element).GetValue()));
        } else if (element.GetType() == kGAStringType) {
            GBuffer bytes;
            GAString(element).GetBytes(bytes);
            copy.Append(GAString(doc, bytes, kGADirect));
        } else {
            GAObject value = element;
            GAImportInto(value, doc, false);
            copy.Append(value);
        }
    }
    return copy;
}

}  // namespace

// XObjects.

GOXObject::GOXObject(GOXObjectResource* resource, const GOGraphicState& state)
    : GOElement(state), resource(resource) {}

GOXObject::GOXObject(GOXObjectResource* resource) : resource(resource) {}

void GOXObject::SetResource(GOXObjectResource* value) {
    if (value == resource.Get()) return;
    resource.Reset(value);
    NotifyChanged();
}

GOXObject::GOXObject(const GOXObject& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy),
      resource(strategy != nullptr
                   ? static_cast<GOXObjectResource*>(strategy->MapResource(other.resource.Get()))
                   : other.resource.Get()) {}

void GOXObject::ReplaceResource(GOXObjectResource* value) { resource.Reset(value); }

GOXObject::GOXObject(const GOXObject& other, GOCloneStrategy* strategy, GOXObjectResource* value)
    : GOElement(other, strategy), resource(value) {}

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

GOInlineImage::GOInlineImage(const GADoc& doc) : dict(doc, kGAInline), stencil(std::make_unique<GOColor>()) {}

GOInlineImage::GOInlineImage(const GOInlineImage& other, GOCloneStrategy* strategy)
    : GOImageInterface(other),
      GOElement(other, strategy),
      dict(other.dict),
      data(other.data),
      stencil(std::make_unique<GOColor>(other.stencil->Clone(strategy))) {
    if (strategy != nullptr) {
        GAObject copy = dict;
        strategy->CloneObject(copy, true);
        dict = GADict(copy);
    }
}

GOInlineImage::~GOInlineImage() = default;

const GOObjectKindSet& GOInlineImage::GetKindSet() const {
    static const GOObjectKindSet kinds = GOElement::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kInlineImage) |
                                         GOImageInterface::GetKindSet();
    return kinds;
}

GOObject* GOInlineImage::Clone(GOCloneStrategy* strategy) { return new GOInlineImage(*this, strategy); }

void GOInlineImage::Accept(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy != nullptr && strategy->GetKindSet().Intersects(GOObjectKindSet(GOObjectKind::kColorSpaces)))
        GOVisitGuarded(visitor, [&] { ProcessResources(visitor); });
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

// The image operations of inline images.

GAObject GOInlineImage::Get(const char* shortKey, const char* longKey) const {
    return Entry(dict, shortKey, longKey);
}

void GOInlineImage::Put(const char* shortKey, const char* longKey, const GAObject& value) {
    dict.Remove(GName(longKey));
    dict.Put(GName(shortKey), value);
}

void GOInlineImage::Drop(const char* shortKey, const char* longKey) {
    dict.Remove(GName(shortKey));
    dict.Remove(GName(longKey));
}

void GOInlineImage::ProcessResources(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (!strategy->ProcessesFillColorSpaces()) return;
    GRef<GOColorSpaceResource> current(IsImageMask() ? stencil->GetColorSpace() : GetColorSpace());
    if (!current) return;
    GRef<GOResource> replaced = strategy->ReplaceGroupResource(current.Get(), visitor, IsSelected());
    auto* mapped = dynamic_cast<GOColorSpaceResource*>(replaced.Get());
    if (mapped == nullptr) return;
    SetColorSpace(mapped);
    strategy->SetModified();
}

std::unique_ptr<GInStream> GOInlineImage::GetDataStream(bool) {
    GBuffer samples;
    if (!GetDecodedData(samples)) throw GOSimpleException(E::kGetImageSize);
    return std::make_unique<GMemoryInStream>(new GBuffer(samples));
}

std::unique_ptr<GInStream> GOInlineImage::GetRawStream() {
    return std::make_unique<GMemoryInStream>(new GBuffer(data));
}

void GOInlineImage::SetData(GInStream& source, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                            int32_t components, int32_t bits, bool encoded, bool dropDecode) {
    GOImageResource::CheckGeometry(width, height, components, bits);
    GArray<GAFilter> list = filters;
    PrepareFilters(*this, list, width, height, components, bits,
                   IsImageMask() ? stencil->GetColorSpace() : GetColorSpace());
    // Encoded data need every filter they went through.
    if (!encoded) GOImageStorage::MergeFilterRuns(list);
    GBuffer bytes;
    source.Reset();
    if (!encoded && !list.IsEmpty()) {
        std::unique_ptr<GInStream> encoder = GADocFactory::ChainEncodeFilters(source, list);
        GStreamUtils::ReadAll(*encoder, bytes);
    } else {
        GStreamUtils::ReadAll(source, bytes);
    }
    const GADoc doc = dict.GetDoc();
    GADocFactory::GetInstance().WriteFilters(dict, list, GADocFactory::DictKind::kInlineImage);
    Put("W", "Width", GANumber(doc, kGAInline, width));
    Put("H", "Height", GANumber(doc, kGAInline, height));
    if (IsImageMask()) {
        Drop("BPC", "BitsPerComponent");
    } else {
        Put("BPC", "BitsPerComponent", GANumber(doc, kGAInline, bits));
    }
    Drop("L", "Length");
    if (dropDecode) Drop("D", "Decode");
    GOImageStorage::RemovePrivateKeys(dict);
    data = bytes;
    NotifyChanged();
}

void GOInlineImage::SetDataAndColorSpace(GInStream& source, const GArray<GAFilter>& filters, int32_t width,
                                         int32_t height, int32_t components, int32_t bits,
                                         GOColorSpaceResource* colorSpace, bool encoded, bool dropDecode) {
    if (IsImageMask() && colorSpace == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
    GRef<GOColorSpaceResource> held(colorSpace);
    SetData(source, filters, width, height, components, bits, encoded, dropDecode);
    if (colorSpace != nullptr) SetColorSpace(colorSpace);
}

int64_t GOInlineImage::GetPackedSize() const {
    const double width = NumberOf(Get("W", "Width"));
    const double height = NumberOf(Get("H", "Height"));
    if (!(width >= 1) || !(height >= 1) || width > 2147483647.0 || height > 2147483647.0)
        throw GOSimpleException(E::kGetImageSize);
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(width)) |
                                (static_cast<uint64_t>(static_cast<uint32_t>(height)) << 32));
}

int32_t GOInlineImage::GetBitsPerComponent() const {
    if (IsImageMask()) return 1;
    const double bits = NumberOf(Get("BPC", "BitsPerComponent"));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        throw GOSimpleException(E::kGetImageBits);
    return static_cast<int32_t>(bits);
}

GOColorSpaceResource* GOInlineImage::GetColorSpace() const {
    if (IsImageMask()) {
        if (!stencil->HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
        return stencil->GetColorSpace();
    }
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
    try {
        const GAObject entry = Get("CS", "ColorSpace");
        GAObject expanded = ExpandSpace(dict.GetDoc(), entry);
        if (!expanded.IsValid()) {
            // A name of the content's ColorSpace resources.
            auto* self = const_cast<GOInlineImage*>(this);
            GOContainer* container =
                self->GetParent() != nullptr ? self->GetParent()->GetContainer() : nullptr;
            GOResourceManager* resources = container != nullptr ? container->GetResourceManager() : nullptr;
            if (resources == nullptr || entry.GetType() != kGANameType)
                throw GOSimpleException(E::kGetImageColorSpace);
            GName key;
            key.Assign(GAName(entry).GetBytes());
            space = resources->GetColorSpace(key);
        } else {
            space = factory->GetColorSpace(expanded);
        }
    } catch (const GAException&) {
        throw GOSimpleException(E::kGetImageColorSpace);
    }
    if (!space) throw GOSimpleException(E::kGetImageColorSpace);
    return space.Get();
}

const GOColor& GOInlineImage::GetStencilColor() const {
    if (!stencil->HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
    return *stencil;
}

GAObject GOInlineImage::SpaceEntry(GOColorSpaceResource* colorSpace) {
    const GADoc doc = dict.GetDoc();
    GAObject object = colorSpace->GetObject();
    if (object.GetType() == kGANameType) return GAName(doc, GAName(object).GetBytes(), kGAInline);
    GOContainer* container = GetParent() != nullptr ? GetParent()->GetContainer() : nullptr;
    GOResourceManager* resources = container != nullptr ? container->GetResourceManager() : nullptr;
    if (resources == nullptr) throw GOSimpleException(E::kSetImageColorSpace);
    return GAName(doc, resources->GetName(colorSpace).GetText(), kGAInline);
}

void GOInlineImage::SetColorSpace(GOColorSpaceResource* colorSpace) {
    if (IsImageMask()) {
        if (colorSpace == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
        stencil->SetColorSpace(colorSpace);
    } else {
        if (colorSpace == nullptr) throw GOSimpleException(E::kSetImageColorSpace);
        Put("CS", "ColorSpace", SpaceEntry(colorSpace));
        space.Reset(colorSpace);
    }
    NotifyChanged();
}

void GOInlineImage::SetStencilColor(const GOColor& color) {
    if (!color.HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
    *stencil = color;
    NotifyChanged();
}

void GOInlineImage::CopyToGraphicState(GOGraphicState& state) const {
    GOElement::CopyToGraphicState(state);
    if (IsImageMask() && stencil->HasColorSpace()) state.SetFillColor(*stencil);
}

void GOInlineImage::SetGraphicState(const GOGraphicState& state) {
    GOElement::SetGraphicState(state);
    if (IsImageMask() && state.GetFillColor().HasColorSpace()) *stencil = state.GetFillColor();
}

void GOInlineImage::SetImageMask(bool on) {
    if (on == IsImageMask()) return;
    const GADoc doc = dict.GetDoc();
    if (on) {
        if (GetBitsPerComponent() != 1) return;
        Drop("CS", "ColorSpace");
        Drop("BPC", "BitsPerComponent");
        Put("IM", "ImageMask", GABool(doc, true, kGAInline));
    } else {
        Drop("IM", "ImageMask");
        Put("BPC", "BitsPerComponent", GANumber(doc, kGAInline, 1));
        Put("CS", "ColorSpace", GAName(doc, GBuffer("G"), kGAInline));
    }
    space.Reset();
    NotifyChanged();
}

bool GOInlineImage::GetDecode(GArray<double>& out) const {
    out.SetSize(0);
    const GAObject decode = Get("D", "Decode");
    if (decode.GetType() == kGAArrayType) {
        const GAArray array(decode);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            const GAObject value = array.Get(i);
            if (value.GetType() != kGANumberType) {
                out.SetSize(0);
                break;
            }
            out.Append(GANumber(value).GetValue());
        }
    }
    if (out.GetCount() > 0) return true;
    GetDefaultDecode(out);
    return false;
}

void GOInlineImage::SetDecode(const GArray<double>& decode) {
    if (decode.IsEmpty()) {
        Drop("D", "Decode");
    } else {
        const GADoc doc = dict.GetDoc();
        GAArray array(doc, kGAInline);
        for (int32_t i = 0; i < decode.GetCount(); ++i) array.Append(GANumber(doc, kGAInline, decode[i]));
        Put("D", "Decode", array);
    }
    NotifyChanged();
}

bool GOInlineImage::GetInterpolate() const {
    const GAObject value = Get("I", "Interpolate");
    return value.GetType() == kGABoolType && GABool(value).GetValue();
}

void GOInlineImage::SetInterpolate(bool on) {
    Put("I", "Interpolate", GABool(dict.GetDoc(), on, kGAInline));
    NotifyChanged();
}

void GOInlineImage::GetFilters(GArray<GAFilter>& out) const {
    out.SetSize(0);
    GADocFactory::GetInstance().ReadFilters(dict, out, GADocFactory::DictKind::kInlineImage);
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
