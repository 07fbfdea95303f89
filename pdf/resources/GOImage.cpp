/*
 * Implements an image as placed in content: a shared image resource over a stream, plus what
 * belongs to the placement alone, namely the stencil colour, a pending replacement colour space
 * and a cached answer to whether the image is a mask. Queries mostly forward to the resource.
 * Edits first make the resource private through Prepare, so that other placements of the same
 * stream keep theirs, then change it and call NotifyChanged. New sample data never go into the old
 * stream: ReplaceData builds a fresh one from the old dictionary and binds the placement to it.
 * Calls about colour branch on IsImageMask, because a mask is painted with the stencil colour and
 * has no colour space of its own.
 */
#include "pdf/resources/GOImage.h"

#include <cmath>
#include <memory>
#include <utility>

#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOImageStorage.h"
#include "pdf/resources/GOJPXGrey17Filters.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

namespace E = GOExceptionCode;

struct Keys {
    GName type{"Type"}, subtype{"Subtype"}, width{"Width"}, height{"Height"}, bits{"BitsPerComponent"},
        colorSpace{"ColorSpace"}, alternates{"Alternates"}, smaskInData{"SMaskInData"}, smask{"SMask"},
        length{"Length"}, filter{"Filter"}, decodeParms{"DecodeParms"};
};

// The names are made on the first call, so they do not depend on the order in which static objects
// of other files are initialised.
const Keys& K() {
    static const Keys keys;
    return keys;
}

// Answers 0 for a null space and for one that is not uniform, since the cast gives null in both
// cases.
int32_t ComponentsOf(GOColorSpaceResource* space) {
    const auto* uniform = dynamic_cast<const GOUniformColorSpace*>(space);
    return uniform != nullptr ? uniform->GetComponentCount() : 0;
}

const GOObjectKindSet& ClippingKinds() {
    static const GOObjectKindSet kinds = GOObjectKindSet(GOObjectKind::kClipping);
    return kinds;
}

const GOObjectKindSet& ColorKinds() {
    static const GOObjectKindSet kinds = GOObjectKindSet(GOObjectKind::kColorSpaces);
    return kinds;
}

// Identity is tested first, so two null spaces are the same; a null and a real one are not.
bool SameSpace(GOColorSpaceResource* a, GOColorSpaceResource* b) {
    return a == b || (a != nullptr && b != nullptr && a->IsEqual(*b));
}

// The image resource the factory keeps for a stream.
GRef<GOImageResource> ResourceOf(const GAStream& stream) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOImageResource> made = factory != nullptr ? factory->GetImageResource(stream) : nullptr;
    if (!made) made = GMakeRef<GOImageResource>(stream);
    return made;
}

}  // namespace

// Construction.

GOImage::GOImage(GODocument* document, int32_t width, int32_t height, int32_t bits, GInStream& data,
                 GOColorSpaceResource* space, const GArray<GAFilter>& filters, bool raw)
    : GOXObject(nullptr), stencil(std::make_unique<GOColor>()) {
    // Both pointers are checked before the document is used or anything is made in it.
    if (document == nullptr || space == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
    const GADoc& doc = document->GetGADoc();
    const int32_t components = ComponentsOf(space);
    // Geometry is checked before the dictionary and the stream are built, so bad sizes leave
    // nothing behind in the document.
    GOImageResource::CheckGeometry(width, height, components, bits);
    GArray<GAFilter> list = filters;
    GOImageStorage::PrepareFilters(list, width, height, components, bits, space);
    GADict dict(doc, kGADirect);
    dict.Put(K().type, GAName(doc, GBuffer("XObject"), kGADirect));
    dict.Put(K().subtype, GAName(doc, GBuffer("Image"), kGADirect));
    dict.Put(K().width, GANumber(doc, kGADirect, width));
    dict.Put(K().height, GANumber(doc, kGADirect, height));
    dict.Put(K().bits, GANumber(doc, kGADirect, bits));
    // The space may be defined in another document; its object is imported so that the new
    // dictionary refers only to objects of doc.
    GAObject definition = space->GetObject();
    GAImportInto(definition, doc, false);
    dict.Put(K().colorSpace, definition);
    // This argument tells whether the data are already encoded, as ReplaceData passes its encoded
    // flag here; raw says the opposite, hence the negation.
    const GAStream stream = GOImageStorage::MakeStream(doc, dict, data, list, !raw, components);
    GRef<GOImageResource> made = ResourceOf(stream);
    // The new stream is this placement's alone.
    (void)made->PrepareObjectForChange();
    // The base setter is enough: nothing has asked IsImageMask yet and there is no replacement
    // that would have to be compared.
    GOXObject::SetResource(made.Get());
}

GOImage::GOImage(GOImageResource* resource) : GOXObject(resource), stencil(std::make_unique<GOColor>()) {}

// An image mask is painted with the current fill colour, so that colour is taken from the state
// into the stencil. Other images keep a stencil without a colour.
GOImage::GOImage(GOImageResource* resource, const GOGraphicState& state)
    : GOXObject(resource, state), stencil(std::make_unique<GOColor>()) {
    if (resource == nullptr || !IsImageMask()) return;
    *stencil = state.GetFillColor();
    // A state's null space is DeviceGray; the stencil names it, so that a
    // mask in the default black can be asked for its colour.
    if (stencil->HasColorSpace()) return;
    // Without a factory the stencil stays without a space, and GetStencilColor throws for it.
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
        stencil->SetColorSpace(
            factory->GetDeviceSpace(resource->GetObject().GetDoc(), GOColorSpaceResource::kDeviceGray).Get());
}

GOImage::GOImage(const GOImage& other, GOCloneStrategy* strategy)
    : GOImageInterface(other),
      GOXObject(other, strategy),
      stencil(std::make_unique<GOColor>(other.stencil->Clone(strategy))) {
    if (other.replacement) {
        // The replacement follows the strategy's mapping. Without a strategy, or when the mapping
        // gives no colour space, the copy shares the source's replacement.
        GOResource* copy = strategy != nullptr ? strategy->MapResource(other.replacement.Get()) : nullptr;
        auto* space = dynamic_cast<GOColorSpaceResource*>(copy);
        replacement.Reset(space != nullptr ? space : other.replacement.Get());
    }
}

GOImage::~GOImage() = default;

const GOObjectKindSet& GOImage::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOXObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kImage) | GOImageInterface::GetKindSet();
    return kinds;
}

GOObject* GOImage::Clone(GOCloneStrategy* strategy) { return new GOImage(*this, strategy); }

// The resource and the edit pattern.

GOImageResource* GOImage::Resource() const {
    // The accessor for calls that cannot work without a resource: it throws where GetResource
    // answers null. The cast relies on the placement being bound to image resources only.
    auto* resource = static_cast<GOImageResource*>(GOXObject::GetResource());
    if (resource == nullptr) throw GOSimpleException(E::kGetImageSize);
    return resource;
}

// May be null. It serves callers with an answer of their own for that case, such as IsImageMask,
// Accept and GetRenderingIntent.
GOImageResource* GOImage::GetResource() const {
    return static_cast<GOImageResource*>(GOXObject::GetResource());
}

// The copy-on-write step before a change to the resource. PrepareObjectForChange answers either
// the same resource or a private copy, and the placement is bound to the copy. Write only to the
// returned reference: a pointer fetched earlier may still name the shared resource.
GOImageResource& GOImage::Prepare() {
    GOImageResource* resource = Resource();
    // A copy made for an earlier edit, held by the factory and this
    // placement alone and named by no container, is kept.
    GAShallowCloneStrategy shallow;
    GRef<GOResource> prepared = resource->PrepareObjectForChange(&shallow);
    auto* image = dynamic_cast<GOImageResource*>(prepared.Get());
    if (image == nullptr) throw GOSimpleException(E::kGetImageSize);
    // The base setter is used on purpose. GOImage::SetResource would forget the mask state and
    // might drop the replacement, though a copy describes the same image. The binding also keeps
    // the returned reference alive after prepared is gone.
    if (image != resource) GOXObject::SetResource(image);
    return *image;
}

template <class Change>
void GOImage::Edit(bool mayChangeMask, Change&& change) {
    // Runs first, so when no private resource can be had, neither the cached state nor the image
    // has changed.
    GOImageResource& resource = Prepare();
    // Forgotten before the change and not after it, so that a change that throws halfway cannot
    // leave a stale answer behind. NotifyChanged is reached only when the change succeeds.
    if (mayChangeMask) maskState = kUndetermined;
    change(resource);
    NotifyChanged();
}

// Binds to a possibly quite different image, so the mask state is asked anew. A pending
// replacement survives only if it has as many components as the new image's space: a
// four-component replacement is dropped when the new image has three.
void GOImage::SetResource(GOImageResource* value) {
    GOXObject::SetResource(value);
    maskState = kUndetermined;
    if (replacement && value != nullptr) {
        // No component count is -1, so an image whose colour space cannot be read always loses the
        // replacement.
        int32_t count = -1;
        try {
            count = ComponentsOf(value->GetColorSpace());
        } catch (const GException&) {
        }
        if (count != ComponentsOf(replacement.Get())) replacement.Reset();
    }
}

void GOImage::SetParent(GOContent* content) {
    GOXObject::SetParent(content);
    // A pending replacement is applied once the image enters a content. Taking it out, with a null
    // content, leaves the replacement pending.
    if (content != nullptr && replacement) SetColorSpace(replacement.Get());
}

// Visits.

void GOImage::Accept(GOVisitor* visitor) {
    // Clip and soft mask come first, then the resource, then the colours, then the visitor's own
    // operation. The resource is replaced before the colours, so that ProcessResources works on
    // the one the placement ends up with.
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    const GOObjectKindSet& kinds = strategy->GetKindSet();
    if (kinds.Intersects(ClippingKinds())) ProcessClip(visitor);
    ProcessSoftMask(visitor);
    if (GOImageResource* old = GetResource()) {
        // Keeps the old resource alive while the strategy works on it and the placement lets go of
        // it.
        GRef<GOImageResource> held(old);
        GRef<GOResource> replaced = strategy->ReplaceResource(old, visitor, IsSelected());
        if (auto* image = dynamic_cast<GOImageResource*>(replaced.Get())) {
            SetResource(image);
            strategy->SetModified();
            NotifyChanged();
        }
    }
    // Colours and visit have separate guards, so a colour failure absorbed by the first does not
    // skip the visit.
    if (kinds.Intersects(ColorKinds())) GOVisitGuarded(visitor, [&] { ProcessResources(visitor); });
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

// Lets the strategy exchange the image's colour space. For a mask that is the space of the stencil
// colour, and the resource is not touched; for other images it is the space GetColorSpace answers,
// and the change goes into a private resource.
void GOImage::ProcessResources(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (!strategy->ProcessesFillColorSpaces()) return;
    if (IsImageMask()) {
        GOColorSpaceResource* space = stencil->GetColorSpace();
        if (space == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
        // The stencil may hold the last reference to its space, which it gives up when the new one
        // is set.
        GRef<GOColorSpaceResource> held(space);
        GRef<GOResource> replaced = strategy->ReplaceGroupResource(space, visitor, IsSelected());
        auto* mapped = dynamic_cast<GOColorSpaceResource*>(replaced.Get());
        if (mapped == nullptr) return;
        // The value is converted into the new space.
        stencil->SetColorSpace(mapped);
        strategy->SetModified();
        NotifyChanged();
        return;
    }
    GOColorSpaceResource* space = GetColorSpace();
    if (space == nullptr) return;
    GRef<GOColorSpaceResource> held(space);
    GRef<GOResource> replaced = strategy->ReplaceGroupResource(space, visitor, IsSelected());
    auto* mapped = dynamic_cast<GOColorSpaceResource*>(replaced.Get());
    if (mapped == nullptr) return;
    // The old resource is held because SetColorSpace may bind a private copy. Holding it keeps the
    // comparison below meaningful and gives ResourceReplaced a live object.
    GRef<GOImageResource> old(GetResource());
    SetColorSpace(mapped);
    // The strategy is told only when the edit really moved the placement to another resource.
    if (GetResource() != old.Get()) strategy->ResourceReplaced(old.Get(), GetResource(), false);
    strategy->SetModified();
}

void GOImage::GetBounds(GRect& out, int32_t space) const { GOXObject::GetBounds(out, space); }

bool GOImage::HitTest(const GQuad& quad) const { return GOXObject::HitTest(quad); }

// Data.

std::unique_ptr<GInStream> GOImage::GetDataStream(bool convert) {
    // Grey JPEG 2000 samples are stored under the sRGB curve. With convert they come out linear,
    // which is also the form SetData expects.
    if (convert && !IsImageMask() && Resource()->IsJPXGray())
        return GOJPXGrey17CreateDataFilter::CreateStream(*this);
    return Resource()->GetDataStream();
}

std::unique_ptr<GInStream> GOImage::GetRawStream() { return Resource()->GetStream().GetInStream(false); }

// Builds a new stream from a shallow copy of the old dictionary and the given data, binds the
// placement to it and answers its resource, which the placement keeps alive. The old stream is
// only read, so its other users see no change. Until SetResource near the end, the placement is
// still bound to the old resource, and the colour space lookup depends on that.
GOImageResource& GOImage::ReplaceData(GInStream& data, const GArray<GAFilter>& filters, int32_t width,
                                      int32_t height, int32_t components, int32_t bits,
                                      GOColorSpaceResource* space, bool encoded, bool dropDecode) {
    GOImageResource::CheckGeometry(width, height, components, bits);
    // Makes the IsImageMask call further down ask the old resource afresh.
    maskState = kUndetermined;
    GOImageResource* current = Resource();
    const GAStream old = current->GetStream();
    const GADoc doc = old.GetDoc();
    GADict dict(doc, kGADirect);
    GAShallowCloneStrategy shallow;
    GACopyDictEntries(old.GetDict(), dict, shallow);
    // These three entries describe the old bytes and would be wrong for the new ones.
    dict.Remove(K().length);
    dict.Remove(K().filter);
    dict.Remove(K().decodeParms);
    GArray<GAFilter> list = filters;
    GOImageStorage::PrepareFilters(list, width, height, components, bits, space);
    // Encoded data need every filter they went through.
    if (!encoded) GOImageStorage::MergeFilterRuns(list);
    // Data that arrive encoded have already been through the filters, so the list is only recorded
    // in the dictionary.
    if (encoded) GADocFactory::GetInstance().WriteFilters(dict, list, GADocFactory::DictKind::kStream);
    const bool jpx = GOImageStorage::HasFilter(list, GAFilterKind::kJPX);
    // SMaskInData has a meaning only for JPEG 2000 data.
    if (!jpx) dict.Remove(K().smaskInData);
    // Noted before the new stream is made. The entry is missing for a mask, and for JPEG 2000 data
    // that carry their own space.
    const bool hadSpace = dict.Has(K().colorSpace);
    const GAStream stream = GOImageStorage::MakeStream(doc, dict, data, list, encoded, components);
    GRef<GOImageResource> made = ResourceOf(stream);
    // The new stream is this placement's alone.
    (void)made->PrepareObjectForChange();
    // Gives the new stream a ColorSpace where the old one had none. When a JPEG 2000 RGB image
    // without the entry is stored with Flate, jpx is false and the image is no mask, so its
    // present space is written out. If the new data are JPEG 2000 again, the space is written
    // unless its family is one of the four listed.
    if (!hadSpace) {
        const int32_t family = space != nullptr ? space->GetFamily() : GOColorSpaceResource::kUnknownFamily;
        const bool derived = family == GOColorSpaceResource::kDeviceCMYK ||
                             family == GOColorSpaceResource::kCalRGB ||
                             family == GOColorSpaceResource::kLab || family == GOColorSpaceResource::kCalGray;
        if (jpx ? !derived : !made->IsImageMask()) {
            GOColorSpaceResource* now = IsImageMask() ? stencil->GetColorSpace() : GetColorSpace();
            if (now != nullptr) made->SetColorSpace(now);
        }
    }
    // The copied dictionary still holds the old width, height and bit depth.
    made->SetSize(width, height);
    made->SetBitsPerComponent(bits);
    // An empty array stands for no Decode, the way GetDecode reads it.
    if (dropDecode) made->SetDecode(GArray<double>());
    // The placement's own setter, not the base one: the mask state must be asked anew, and a
    // replacement must still match the new component count.
    SetResource(made.Get());
    NotifyChanged();
    return *made;
}

void GOImage::SetData(GInStream& data, const GArray<GAFilter>& filters, int32_t width, int32_t height,
                      int32_t components, int32_t bits, bool encoded, bool dropDecode) {
    GOColorSpaceResource* space = IsImageMask() ? stencil->GetColorSpace() : GetColorSpace();
    // The space may belong to the resource that ReplaceData is about to let go.
    GRef<GOColorSpaceResource> held(space);
    GOImageResource& made =
        ReplaceData(data, filters, width, height, components, bits, space, encoded, dropDecode);
    // Only grey JPEG 2000 data need the second pass below; for all others the first result stands.
    if (made.IsImageMask() || !made.IsJPXGray()) return;
    // The samples given are the linear ones the image answers; stored JPEG
    // 2000 grey data are under the sRGB curve.
    std::unique_ptr<GInStream> curved = GOJPXGrey17SetDataFilter::CreateStream(*this);
    GRef<GOColorSpaceResource> now(GetColorSpace());
    // The second pass reads the samples just stored back through the curve and stores them again.
    // They come from the filter as plain samples, so encoded is false here whatever the caller
    // passed, and Decode is dropped.
    ReplaceData(*curved, filters, width, height, components, bits, now.Get(), false, true);
}

void GOImage::SetDataAndColorSpace(GInStream& data, const GArray<GAFilter>& filters, int32_t width,
                                   int32_t height, int32_t components, int32_t bits,
                                   GOColorSpaceResource* space, bool encoded, bool dropDecode) {
    // Checked before any data are replaced, so a refused call leaves the image as it was.
    if (IsImageMask() && space == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
    GRef<GOColorSpaceResource> held(space);
    GOImageResource& made =
        ReplaceData(data, filters, width, height, components, bits, space, encoded, dropDecode);
    // Asked again, because the placement is now bound to the new resource. A mask takes the space
    // into its stencil and its stream gets none.
    if (IsImageMask()) {
        stencil->SetColorSpace(space);
        return;
    }
    if (space != nullptr) made.SetColorSpace(space);
    // The space given with the data supersedes a pending replacement.
    replacement.Reset();
}

// Geometry and samples.

void GOImage::GetSize(int32_t& width, int32_t& height) const { Resource()->GetSize(width, height); }

int64_t GOImage::GetPackedSize() const { return Resource()->GetPackedSize(); }

int32_t GOImage::GetBitsPerComponent() const { return Resource()->GetBitsPerComponent(); }

// For a mask this is the stencil's space, and a stencil without one is an error. Otherwise a
// pending replacement hides the space of the resource. The pointer is borrowed: hold a GRef across
// any edit, as the callers here do.
GOColorSpaceResource* GOImage::GetColorSpace() const {
    if (IsImageMask()) {
        if (!stencil->HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
        return stencil->GetColorSpace();
    }
    if (replacement) return replacement.Get();
    return Resource()->GetColorSpace();
}

const GOColor& GOImage::GetStencilColor() const {
    if (!stencil->HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
    return *stencil;
}

void GOImage::SetColorSpace(GOColorSpaceResource* space) {
    if (IsImageMask()) {
        if (space == nullptr) throw GOSimpleException(E::kGetImageColorSpace);
        // A mask's space belongs to the placement, so the shared resource needs no private copy.
        stencil->SetColorSpace(space);
    } else {
        if (space == nullptr) throw GOSimpleException(E::kSetImageColorSpace);
        // The caller may pass the replacement itself, as SetParent does, and Reset below could
        // otherwise free it while it is in use.
        GRef<GOColorSpaceResource> held(space);
        Edit(false, [&](GOImageResource& resource) { resource.SetColorSpace(space); });
        // Cleared after the edit, so the replacement is still pending if the edit throws.
        replacement.Reset();
    }
    NotifyChanged();
}

void GOImage::SetStencilColor(const GOColor& color) {
    // A colour without a space is refused because GetStencilColor and CopyToGraphicState would
    // throw for it later.
    if (!color.HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
    *stencil = color;
    NotifyChanged();
}

void GOImage::CopyToGraphicState(GOGraphicState& state) const {
    GOXObject::CopyToGraphicState(state);
    // Only a mask is painted with the fill colour, so other images leave the state's fill colour
    // alone.
    if (!IsImageMask()) return;
    if (!stencil->HasColorSpace()) throw GOSimpleException(E::kGetImageColorSpace);
    state.SetFillColor(*stencil);
}

void GOImage::SetGraphicState(const GOGraphicState& state) {
    GOXObject::SetGraphicState(state);
    if (IsImageMask()) {
        const GOColor& fill = state.GetFillColor();
        // Unlike the constructor, which puts DeviceGray in place of a missing space, this refuses
        // a fill colour without one.
        if (!fill.HasColorSpace()) throw GOSimpleException(E::kSetImageColorSpace);
        *stencil = fill;
    }
    NotifyChanged();
}

// Asks the resource once and keeps the answer in maskState; code that may change it sets
// kUndetermined. Without a resource the answer is false and is not kept, so a resource bound later
// is still asked.
bool GOImage::IsImageMask() const {
    if (maskState == kUndetermined) {
        GOImageResource* resource = GetResource();
        if (resource == nullptr) return false;
        maskState = resource->IsImageMask() ? kMask : kNotMask;
    }
    return maskState == kMask;
}

void GOImage::SetImageMask(bool on) {
    Edit(true, [&](GOImageResource& resource) { resource.SetImageMask(on); });
}

bool GOImage::IsColorSpaceFromJPX() const { return Resource()->IsColorSpaceFromJPX(); }

// The result tells whether a Decode array is stored; out is filled either way. An 8-bit DeviceGray
// image without Decode gives false and the default [0 1].
bool GOImage::GetDecode(GArray<double>& out) const {
    Resource()->GetDecode(out);
    const bool stored = out.GetCount() > 0;
    // When the colour space comes from the JPEG 2000 data, a stored array is not handed out: out
    // gets the default while the result stays true.
    if (stored && !IsColorSpaceFromJPX()) return true;
    GetDefaultDecode(out);
    return stored;
}

void GOImage::SetDecode(const GArray<double>& decode) {
    Edit(false, [&](GOImageResource& resource) { resource.SetDecode(decode); });
}

bool GOImage::GetInterpolate() const { return Resource()->GetInterpolate(); }

void GOImage::SetInterpolate(bool on) {
    Edit(false, [&](GOImageResource& resource) { resource.SetInterpolate(on); });
}

void GOImage::SetMatrix(const GMatrix& matrix) { GOXObject::SetMatrix(matrix); }

GMatrix GOImage::GetMatrix() const { return GOXObject::GetMatrix(); }

void GOImage::GetFilters(GArray<GAFilter>& out) const { Resource()->GetStream().GetFilters(out); }

int64_t GOImage::GetStreamLength() const { return Resource()->GetLength(); }

// Masks.

bool GOImage::HasMask() const { return Resource()->HasMask(); }

void GOImage::RemoveMasks() {
    Edit(true, [&](GOImageResource& resource) { resource.RemoveMasks(); });
}

bool GOImage::HasStencilMask() const { return Resource()->HasStencilMask(); }

GRef<GOImageResource> GOImage::GetStencilMask() const { return Resource()->GetStencilMask(); }

void GOImage::SetStencilMask(GOImageResource* mask) {
    // Keeps the mask alive during the edit, even if the only other reference to it is one that the
    // edit gives up.
    GRef<GOImageResource> held(mask);
    Edit(true, [&](GOImageResource& resource) { resource.SetStencilMask(mask); });
}

bool GOImage::HasColorKeyMask() const { return Resource()->HasColorKeyMask(); }

bool GOImage::GetColorKeyMask(GArray<int32_t>& out) const { return Resource()->GetColorKeyMask(out); }

GArray<int32_t> GOImage::GetColorKeyMask() const { return Resource()->GetColorKeyMask(); }

void GOImage::SetColorKeyMask(const GArray<int32_t>& ranges) {
    Edit(true, [&](GOImageResource& resource) { resource.SetColorKeyMask(ranges); });
}

// Goes by the space GetColorSpace answers, so a pending replacement counts, and for a mask the
// stencil's space does.
bool GOImage::IsUnmaskedGray() const {
    GOColorSpaceResource* space = GetColorSpace();
    return space != nullptr && space->GetFamily() == GOColorSpaceResource::kDeviceGray &&
           Resource()->HasNoMask();
}

bool GOImage::HasSMask() const { return Resource()->HasSMask(); }

GRef<GOImageResource> GOImage::GetSMask() const { return Resource()->GetSMask(); }

void GOImage::SetSMask(GOImageResource* mask) {
    GRef<GOImageResource> held(mask);
    Edit(true, [&](GOImageResource& resource) { resource.SetSMask(mask); });
}

bool GOImage::HasSMaskInData() const { return Resource()->HasSMaskInData(); }

GOColor& GOImage::GetMatteColor(GOColor& out) const {
    // Reset first, so without a soft mask or a Matte the caller gets a colour with no space and no
    // value.
    out = GOColor();
    if (!HasSMask()) return out;
    GRef<GOImageResource> mask = GetSMask();
    std::unique_ptr<GOColorValue> matte = mask ? mask->GetMatte() : nullptr;
    // Matte components are given in the colour space of the image, not of its soft mask. The
    // resource's own space is used, so a pending replacement plays no part.
    if (matte) out.SetColorSpace(Resource()->GetColorSpace(), std::move(matte));
    return out;
}

bool GOImage::SetMatteColor(const GOColor& color) {
    maskState = kUndetermined;
    // The Matte holds bare components, so a colour in another space would be misread. It is
    // refused and not converted, before any private copy is made.
    if (!HasSMask() || !color.HasValue() || !SameSpace(color.GetColorSpace(), Resource()->GetColorSpace()))
        return false;
    // The soft mask may be another image's too: both the image and its soft
    // mask are made private before the Matte is written.
    GOImageResource& image = Prepare();
    GRef<GOImageResource> mask = image.GetSMask();
    if (!mask) return false;
    GAShallowCloneStrategy shallow;
    GRef<GOResource> prepared = mask->PrepareObjectForChange(&shallow);
    auto* own = dynamic_cast<GOImageResource*>(prepared.Get());
    if (own == nullptr) return false;
    // A private copy of the mask has to be entered in the image's dictionary, or the image would
    // go on using the shared mask without the new Matte. When the mask was already private, the
    // entry names it.
    if (own != mask.Get()) {
        GADict dict = image.GetStream().GetDict();
        dict.Put(K().smask, own->GetObject());
    }
    own->SetMatte(*color.GetColorValue());
    NotifyChanged();
    return true;
}

// Rendering intent, OPI, alternates, overprint.

void GOImage::SetRenderingIntent(const GBuffer& name) {
    // An Intent in the image itself takes precedence in GetRenderingIntent, so where there is one
    // it must be changed there; setting only the placement's would have no visible effect. Without
    // one the name goes to the placement and the resource stays shared.
    const GBuffer* intent = Resource()->GetIntent();
    if (intent != nullptr) {
        // An equal name makes no private copy.
        if (!(*intent == name)) {
            Edit(false, [&](GOImageResource& resource) { resource.SetIntent(name); });
            // An empty name goes to the placement's intent too, the one GetRenderingIntent falls
            // back to when the resource has none.
            if (name.GetLength() == 0) GOXObject::SetRenderingIntent(name);
        }
    } else {
        GOXObject::SetRenderingIntent(name);
    }
    NotifyChanged();
}

GBuffer GOImage::GetRenderingIntent() const {
    if (GOImageResource* resource = GetResource()) {
        if (const GBuffer* intent = resource->GetIntent()) return *intent;
    }
    return GOXObject::GetRenderingIntent();
}

GAObject GOImage::GetOPI() const { return Resource()->GetOPI(); }

void GOImage::SetOPI(const GAObject& opi) {
    Edit(false, [&](GOImageResource& resource) { resource.SetOPI(opi); });
}

void GOImage::RemoveOPI() {
    Edit(false, [&](GOImageResource& resource) { resource.RemoveOPI(); });
}

bool GOImage::HasAlternates(bool forPrinting) const { return Resource()->HasAlternates(forPrinting); }

GArray<GAStream> GOImage::GetAlternates(bool forPrinting) const {
    return Resource()->GetAlternates(forPrinting);
}

void GOImage::AddAlternate(const GAStream& stream) {
    // Does the work of Edit by hand, because the private copy needs another strategy. A shallow
    // copy would share the Alternates array, and appending to it would add the alternate to other
    // images as well.
    GOImageResource* resource = Resource();
    // The copy copies the Alternates array and shares every other entry.
    GACloneKeepStrategy keep;
    keep.AddClonedKey(K().alternates);
    GRef<GOResource> prepared = resource->PrepareObjectForChange(&keep);
    auto* image = dynamic_cast<GOImageResource*>(prepared.Get());
    if (image == nullptr) throw GOSimpleException(E::kGetImageSize);
    if (image != resource) GOXObject::SetResource(image);
    image->AddAlternate(stream);
    NotifyChanged();
}

void GOImage::RemoveAlternates() {
    Edit(false, [&](GOImageResource& resource) { resource.RemoveAlternates(); });
}

void GOImage::SetFillOverprint(bool on) {
    // The two overprint flags are kept equal for an image.
    GOXObject::SetFillOverprint(on);
    GOXObject::SetStrokeOverprint(on);
}

// Replacement colour spaces.

void GOImage::SetReplacementColorSpace(GOObject* space) {
    // Only notes the space in the placement. GetColorSpace answers it at once for an image that is
    // no mask, but the resource keeps its own until ApplyReplacementColorSpace or SetParent writes
    // it.
    if (space == nullptr) {
        replacement.Reset();
        return;
    }
    auto* colorSpace = dynamic_cast<GOColorSpaceResource*>(space);
    if (colorSpace == nullptr) throw GOSimpleException(E::kSetImageColorSpace);
    replacement.Reset(colorSpace);
}

bool GOImage::ApplyReplacementColorSpace() {
    if (!replacement) return false;
    // A reference of its own, since SetColorSpace clears the member while the space is still in
    // use.
    GRef<GOColorSpaceResource> space = replacement;
    SetColorSpace(space.Get());
    return true;
}

// The resolution of any image as placed now.

void GOImageInterface::GetEffectiveResolution(double& x, double& y) const {
    // Pixels per inch of the image as placed under the current CTM, with 72 units to the inch. A
    // 600 by 300 image under [144 0 0 72 0 0] and an identity CTM has w = 144 and h = 144 * 72 /
    // 144 = 72, so x = 600 / 144 * 72 = 300 and y = 300 / 72 * 72 = 300. Only lengths count, so
    // the translations are left out.
    const GMatrix m = GetMatrix();
    const GMatrix ctm = GOTraversalContext::GetCTM();
    // The unit axes of the image in the CTM's rows.
    const double xx = m.a * ctm.a + m.b * ctm.c, xy = m.a * ctm.b + m.b * ctm.d;
    const double yx = m.c * ctm.a + m.d * ctm.c, yy = m.c * ctm.b + m.d * ctm.d;
    const double w = std::hypot(xx, xy);
    double h = 0;
    // With a width near zero the division below would be meaningless, so the plain length of the
    // other axis is used.
    if (GAlmostEqual(false, w, 0.0)) {
        h = std::hypot(yx, yy);
    } else {
        // The area of the placed parallelogram divided by its width, which is the height at right
        // angles to the x axis. For a skewed image this is less than the length of the slanted
        // side.
        h = std::fabs(xx * yy - xy * yx) / w;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetSize(width, height);
    // An axis with no extent gives 0 instead of a division by zero.
    x = w == 0 ? 0 : width / w * 72;
    y = h == 0 ? 0 : height / h * 72;
}
