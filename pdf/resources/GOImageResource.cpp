/*
 * Reads and edits the dictionary of an image XObject: size, depth, colour space, masks and the
 * smaller entries. Where the dictionary is silent on depth or colour space, the header of JPEG
 * 2000 data answers, and that header, the colour space and the intent are kept after the first
 * successful read. Setters first call CheckPreparedForChange, then write the dictionary, and those
 * with a kept value bring it into line. The kinds of mask exclude one another, with a soft mask
 * taking precedence, so setting one removes its rivals.
 */
#include "pdf/resources/GOImageResource.h"

#include <cmath>
#include <limits>

#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOSRGBProfile.h"
#include "pdf/content/GOICCProfile.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAJPXDecodeStream.h"
#include "pdf/filters/GJPXImageInfo.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

namespace code = GOExceptionCode;

const GName kWidth("Width");
const GName kHeight("Height");
const GName kBitsPerComponent("BitsPerComponent");
const GName kColorSpace("ColorSpace");
const GName kImageMask("ImageMask");
const GName kMask("Mask");
const GName kSMask("SMask");
const GName kSMaskInData("SMaskInData");
const GName kDecode("Decode");
const GName kInterpolate("Interpolate");
const GName kIntent("Intent");
const GName kAlternates("Alternates");
const GName kDefaultForPrinting("DefaultForPrinting");
const GName kImage("Image");
const GName kMatte("Matte");
const GName kOPI("OPI");

// The longest row of samples an image may have.
constexpr int64_t kMaxRowBytes = int64_t(1) << 31;

// Runs call; an object-layer failure becomes the operation's code.
template <class F>
auto Guarded(int32_t failure, F&& call) -> decltype(call()) {
    // Only object-layer exceptions are translated. An exception of another kind thrown inside call
    // keeps its own code.
    try {
        return call();
    } catch (const GAException&) {
        throw GOSimpleException(failure);
    }
}

// A whole number 1 to INT32_MAX; 1116000 otherwise.
int32_t Dimension(const GADict& dict, const GName& key) {
    // The range is tested on the double, since converting a value outside int32_t or a NaN is
    // undefined. A fraction is cut off: 640.9 gives 640, while 0.5 is below 1 and throws.
    const double value = dict.GetNumber(key).GetValue();
    if (!std::isfinite(value) || value < 1 || value > std::numeric_limits<int32_t>::max())
        throw GOSimpleException(code::kGetImageSize);
    return static_cast<int32_t>(value);
}

// Validity is asked first, so a missing entry simply answers false.
bool IsStream(const GAObject& value) { return value.IsValid() && value.GetType() == kGAStreamType; }
bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }

GRef<GOImageResource> ImageOf(const GAObject& stream) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return GMakeRef<GOImageResource>(stream);
    return factory->GetImageResource(GAStream(stream));
}

// A new array of doc holding the values as numbers.
template <class Values>
GAArray NumberArray(const GADoc& doc, const Values& values, GAObjectStorage storage) {
    GAArray array(doc, storage);
    for (const auto value : values) array.Append(GANumber(doc, kGADirect, value));
    return array;
}

// The stream of a resource as a value of doc's objects.
GAObject Imported(const GOImageResource& resource, const GADoc& doc) {
    // The import works on a local handle and comes before any Put, so the dictionary receives an
    // object of its own document.
    GAObject stream = resource.GetObject();
    GAImportInto(stream, doc, false);
    return stream;
}

}  // namespace

GOImageResource::GOImageResource(const GAObject& stream) : GOXObjectResource(stream) {}

GOImageResource::GOImageResource(const GOImageResource& other, GOCloneStrategy* strategy)
    : GOXObjectResource(other, strategy) {}

GOImageResource::~GOImageResource() = default;

const GOObjectKindSet& GOImageResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOXObjectResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kImageResource);
    return kinds;
}

GOObject* GOImageResource::Clone(GOCloneStrategy* strategy) {
    return EnterClone(new GOImageResource(*this, strategy));
}

void GOImageResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

GOResource* GOImageResource::ResourceForObject(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr || object.GetType() != kGAStreamType) return nullptr;
    return factory->GetImageResource(GAStream(object)).Get();
}

// Rows are rounded up to whole bytes: 10 pixels of one 1-bit component take (10 + 7) / 8 = 2
// bytes. The limit applies to a single row, not to the whole image, and a row of exactly the limit
// passes.
void GOImageResource::CheckGeometry(int32_t width, int32_t height, int32_t components, int32_t bits) {
    if (width < 1 || height < 1 || components < 1 || bits < 1) throw GOSimpleException(code::kGetImageSize);
    const int64_t row = (int64_t(width) * components * bits + 7) / 8;
    if (row > kMaxRowBytes) throw GOSimpleException(code::kGetImageSize);
}

// Size and depth.

int64_t GOImageResource::GetSize(int32_t& width, int32_t& height) const {
    // Both references are written inside the call, so width may already be changed when height
    // throws.
    Guarded(code::kGetImageSize, [&] {
        const GADict dict = Dict();
        width = Dimension(dict, kWidth);
        height = Dimension(dict, kHeight);
    });
    // The unsigned casts keep the halves apart: 2 by 3 packs to 3 x 2^32 + 2 = 12884901890.
    return int64_t(uint64_t(uint32_t(width)) | (uint64_t(uint32_t(height)) << 32));
}

int64_t GOImageResource::GetPackedSize() const {
    int32_t width = 0;
    int32_t height = 0;
    return GetSize(width, height);
}

// Changes the two entries only. The samples stay as they are, so the caller must see that they fit
// the new size.
void GOImageResource::SetSize(int32_t width, int32_t height) {
    CheckPreparedForChange();
    if (width < 1 || height < 1) throw GOSimpleException(code::kSetImageSize);
    Guarded(code::kSetImageSize, [&] {
        GADict dict = Dict();
        const GADoc doc = dict.GetDoc();
        dict.Put(kWidth, GANumber(doc, kGADirect, width));
        dict.Put(kHeight, GANumber(doc, kGADirect, height));
    });
}

// A stencil mask has 1 bit whatever its dictionary says. Next comes a numeric entry, and last the
// JPEG 2000 header, where a depth of 0 counts as unknown and throws.
int32_t GOImageResource::GetBitsPerComponent() {
    if (Guarded(code::kGetImageBits, [&] { return StencilIn(Dict()); })) return 1;
    try {
        const GAObject bits = Dict().Get(kBitsPerComponent);
        if (bits.IsValid() && bits.GetType() == kGANumberType) return GANumber(bits).GetInt();
    } catch (const GAException&) {
        // The JPEG 2000 header may tell.
    }
    GJPXImageInfo* info = Guarded(code::kGetImageBits, [&] { return GetJPXInfo(); });
    if (info == nullptr || info->bitDepth == 0) throw GOSimpleException(code::kGetImageBits);
    return info->bitDepth;
}

void GOImageResource::SetBitsPerComponent(int32_t bits) {
    CheckPreparedForChange();
    Guarded(code::kSetImageBits, [&] {
        GADict dict = Dict();
        dict.Put(kBitsPerComponent, GANumber(dict.GetDoc(), kGADirect, bits));
    });
}

// JPEG 2000 data.

bool GOImageResource::HasJPXFilter() const {
    // Looks at the filter list alone and decodes nothing.
    GArray<GAFilter> filters;
    GetStream().GetFilters(filters);
    for (const GAFilter& filter : filters) {
        if (filter.IsValid() && filter.GetType() == GAFilterKind::kJPX) return true;
    }
    return false;
}

GJPXImageInfo* GOImageResource::GetJPXInfo() {
    // The outcome is kept even when it is null, so data without a usable header is not decoded
    // again on each call.
    if (jpxRead) return jpxInfo.Get();
    GArray<GAFilter> filters;
    GetStream().GetFilters(filters);
    std::unique_ptr<GInStream> data;
    try {
        // Applies the filters in order up to the first JPEG 2000 one. For Flate followed by JPX,
        // the inflating stream becomes the input of the JPX stream, which supplies the header. The
        // raw data is opened only when there is a valid filter to run.
        for (const GAFilter& filter : filters) {
            if (!filter.IsValid()) break;
            if (!data) data = GetStream().GetInStream(false);
            data = filter.CreateDecodeStream(std::move(data));
            if (filter.GetType() != GAFilterKind::kJPX) continue;
            if (const auto* jpx = dynamic_cast<const GAJPXDecodeStream*>(data.get()))
                jpxInfo = jpx->GetImageInfo();
            break;
        }
    } catch (const GAException&) {
        // This path leaves jpxRead false, so the next call tries again; a refused header below is
        // final.
        throw;
    } catch (const GException&) {
        // A header the decoder refuses tells nothing.
        jpxInfo.Reset();
    }
    jpxRead = true;
    return jpxInfo.Get();
}

bool GOImageResource::IsColorSpaceFromJPX() const {
    try {
        // Answers from the dictionary and the filter list without building a space. A failing
        // lookup counts as no.
        const GADict dict = Dict();
        return !dict.Has(kColorSpace) && !StencilIn(dict) && HasJPXFilter();
    } catch (const GAException&) {
        return false;
    }
}

// Turns the header's colour information into a space, and wraps that in an Indexed space when the
// data carries a palette. Null means no factory, an unknown code or a profile without a usable
// count; GetColorSpace turns it into its error.
GRef<GOColorSpaceResource> GOImageResource::SpaceFromJPX(GJPXImageInfo& info) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    const GADoc doc = GetObject().GetDoc();
    GRef<GOColorSpaceResource> space;
    const int32_t spec = info.GetColorSpaceCode();
    GArray<double> ranges;
    // One (0, 1) pair a component: a count of 3 gives 0 1 0 1 0 1.
    const auto unitRanges = [&](int32_t count) {
        ranges.SetSize(0);
        for (int32_t i = 0; i < count; ++i) {
            ranges.Append(0.0);
            ranges.Append(1.0);
        }
    };
    switch (spec) {
        case GJPXImageInfo::kICC: {
            const GBuffer profile = info.GetICCProfile();
            GOICCProfile header(std::make_unique<GMemoryInStream>(new GBuffer(profile)));
            // The profile's own type decides the count; the header's component count serves only
            // for types not listed here.
            int32_t count = info.components;
            switch (header.GetColorSpaceType()) {
                case GOICCProfile::kGray:
                    count = 1;
                    break;
                case GOICCProfile::kRGB:
                case GOICCProfile::kLab:
                    count = 3;
                    break;
                case GOICCProfile::kCMYK:
                    count = 4;
                    break;
                default:
                    break;
            }
            if (count < 1) return nullptr;
            unitRanges(count);
            space = factory->CreateICCBasedSpace(doc, profile, count, &ranges);
            break;
        }
        case GJPXImageInfo::kCMYK:
            space = factory->GetDeviceSpace(doc, GOColorSpaceResource::kDeviceCMYK);
            break;
        case GJPXImageInfo::kCIELab:
            space = factory->CreateLabSpace(doc, true);
            break;
        case GJPXImageInfo::kSRGB:
            unitRanges(3);
            space = factory->CreateICCBasedSpace(doc, GOSRGBProfile::GetBytes(), 3, &ranges);
            break;
        case GJPXImageInfo::kGray:
            space = factory->CreateJPXGraySpace(doc);
            // Marks grey that comes from the JPEG 2000 header rather than from the dictionary. A
            // palette clears the mark again below.
            jpxGray = true;
            break;
        default:
            return nullptr;
    }
    if (!space || info.paletteEntries == 0) return space;

    // A palette: the space found is the base of an Indexed space.
    const auto* base = dynamic_cast<const GOUniformColorSpace*>(space.Get());
    const int32_t entries = info.paletteEntries;
    const int32_t columns = info.paletteColumns;
    // Each mapping makes one output channel, so there must be as many as the base space has
    // components. The checks here also bound the loops below: the palette must hold every row in
    // full, and an index must fit in 8 bits.
    const int32_t channels = static_cast<int32_t>(info.componentMappings.size());
    if (base == nullptr || info.bitDepth < 1 || info.bitDepth > 8 || channels != base->GetComponentCount() ||
        entries < 1 || entries > 256 || columns < 1 || info.palette.GetLength() < int64_t(entries) * columns)
        throw GOSimpleException(code::kGetImageColorSpace);
    GBuffer table;
    table.SetLength(entries * channels);
    char* out = table.GetWritableData();
    const char* rows = info.palette.GetData();
    for (int32_t j = 0; j < channels; ++j) {
        // The low 16 bits name the component, the next 8 the mapping type and the top 8 the
        // palette column: 0x02010000 is component 0, type 1, column 2. Only component 0 mapped
        // through the palette is accepted, as a pixel of an Indexed space is a single index.
        const uint32_t mapping = static_cast<uint32_t>(info.componentMappings[j]);
        const uint32_t component = mapping & 0xFFFF;
        const uint32_t type = (mapping >> 16) & 0xFF;
        const uint32_t column = mapping >> 24;
        if (component != 0 || type != 1 || column >= uint32_t(columns))
            throw GOSimpleException(code::kGetImageColorSpace);
        // Puts the columns into channel order, entry by entry. With 3 channels and 3 columns,
        // channel 1 of entry 2 goes to byte 7; if it maps to column 2, it comes from byte 8.
        for (int32_t k = 0; k < entries; ++k) out[k * channels + j] = rows[k * columns + int32_t(column)];
    }
    jpxGray = false;
    // An Indexed space takes its highest index, not its count: 256 entries give 255.
    return factory->CreateIndexedSpace(doc, *space, entries - 1, table);
}

// Colour space.

GOColorSpaceResource* GOImageResource::GetColorSpace() {
    // The space found first is kept until SetColorSpace or SetImageMask replaces or drops it.
    if (colorSpace) return colorSpace.Get();
    jpxGray = false;
    Guarded(code::kGetImageColorSpace, [&] {
        const GAObject entry = Dict().Get(kColorSpace);
        // An entry in the dictionary wins over the JPEG 2000 header. A null entry counts as
        // absent.
        if (entry.IsValid() && entry.GetType() != kGANullType) {
            if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
                colorSpace = factory->GetColorSpace(entry);
            return;
        }
        GJPXImageInfo* info = GetJPXInfo();
        if (info == nullptr) throw GOSimpleException(code::kGetImageColorSpace);
        colorSpace = SpaceFromJPX(*info);
    });
    // Both ways can end without a space, for instance when there is no factory. The error is
    // raised here, so callers never get null.
    if (!colorSpace) {
        jpxGray = false;
        throw GOSimpleException(code::kGetImageColorSpace);
    }
    return colorSpace.Get();
}

bool GOImageResource::IsJPXGray() {
    // GetColorSpace is called for its side effect: reading the space sets jpxGray. A stencil mask
    // is left out, since it may have no colour space and the call would throw.
    if (!Guarded(code::kGetImageColorSpace, [&] { return StencilIn(Dict()); })) GetColorSpace();
    return jpxGray;
}

void GOImageResource::SetColorSpace(GOColorSpaceResource* space) {
    CheckPreparedForChange();
    if (space == nullptr) throw GOSimpleException(code::kSetImageColorSpace);
    Guarded(code::kSetImageColorSpace, [&] {
        GADict dict = Dict();
        GAObject object = space->GetObject();
        // The space's object is imported through a local handle before it goes into this
        // document's dictionary.
        GAImportInto(object, dict.GetDoc(), false);
        dict.Put(kColorSpace, object);
    });
    // The kept state changes only after the dictionary has taken the entry, so a failure above
    // leaves the two in agreement.
    jpxGray = false;
    colorSpace.Reset(space);
}

// Masks.

bool GOImageResource::StencilIn(const GADict& dict) {
    // Only a boolean true counts; an entry of another type is treated as false.
    const GAObject mask = dict.Get(kImageMask);
    return mask.IsValid() && mask.GetType() == kGABoolType && GABool(mask).GetValue();
}

bool GOImageResource::SMaskInDataIn(const GADict& dict) const {
    const GAObject value = dict.Get(kSMaskInData);
    if (!value.IsValid() || value.GetType() != kGANumberType) return false;
    const double number = GANumber(value).GetValue();
    // Any whole number but 0 counts, so 1 and 2 do while 1.5 does not. The entry has a meaning for
    // JPEG 2000 data only, hence the filter test, placed last because it has to fetch the filter
    // list.
    return number != 0 && std::isfinite(number) && number == std::trunc(number) && HasJPXFilter();
}

// Decides precedence: while this is true, the methods for colour keys and stencil masks act as if
// Mask were absent.
bool GOImageResource::SoftMaskIn(const GADict& dict) const {
    return IsStream(dict.Get(kSMask)) || SMaskInDataIn(dict);
}

// Asks about masks applied to this image, not whether the image is a stencil mask itself.
bool GOImageResource::HasMask() const {
    return HasSMask() || HasSMaskInData() || HasStencilMask() || HasColorKeyMask();
}

void GOImageResource::RemoveMasks() {
    CheckPreparedForChange();
    Guarded(code::kRemoveImageMasks, [&] {
        GADict dict = Dict();
        // Mask holds either a colour-key array or a stencil-mask stream, so this one key covers
        // both.
        dict.Remove(kMask);
        dict.Remove(kSMask);
        dict.Remove(kSMaskInData);
    });
}

bool GOImageResource::IsImageMask() const {
    return Guarded(code::kGetImageMask, [&] { return StencilIn(Dict()); });
}

void GOImageResource::SetImageMask(bool on) {
    if (on == IsImageMask()) return;
    // A stencil mask has one bit a pixel; for another depth the request is ignored without an
    // error.
    if (on && GetBitsPerComponent() != 1) return;
    CheckPreparedForChange();
    // A stencil mask carries neither masks nor a colour space of its own, so these go before the
    // flag is set.
    if (on) RemoveMasks();
    Guarded(code::kSetImageMask, [&] {
        GADict dict = Dict();
        const GADoc doc = dict.GetDoc();
        if (on) {
            dict.Remove(kColorSpace);
            dict.Put(kImageMask, GABool(doc, true, kGADirect));
        } else {
            dict.Remove(kImageMask);
            // An image that is no stencil mask needs a colour space again, and a one-component
            // grey suits its 1-bit samples.
            dict.Put(kColorSpace, GAName(doc, GBuffer("DeviceGray"), kGADirect));
        }
    });
    // The kept space no longer names the dictionary's.
    colorSpace.Reset();
    jpxGray = false;
}

bool GOImageResource::HasColorKeyMask() const {
    return Guarded(code::kHasColorKeyMask, [&] {
        const GADict dict = Dict();
        return !SoftMaskIn(dict) && IsArray(dict.Get(kMask));
    });
}

bool GOImageResource::GetColorKeyMask(GArray<int32_t>& out) const {
    // out is replaced in either case, so it is empty when the answer is false.
    out = GetColorKeyMask();
    return !out.IsEmpty();
}

// Pairs of minimum and maximum, one pair a component, in the order of the array. Empty when a soft
// mask takes precedence or Mask is not an array.
GArray<int32_t> GOImageResource::GetColorKeyMask() const {
    GArray<int32_t> ranges;
    Guarded(code::kGetColorKeyMask, [&] {
        const GADict dict = Dict();
        const GAObject mask = dict.Get(kMask);
        if (SoftMaskIn(dict) || !IsArray(mask)) return;
        const GAArray array(mask);
        const int32_t count = array.GetCount();
        for (int32_t i = 0; i < count; ++i) ranges.Append(GANumber(array.Get(i)).GetInt());
    });
    return ranges;
}

void GOImageResource::SetColorKeyMask(const GArray<int32_t>& ranges) {
    Guarded(code::kSetColorKeyMask, [&] {
        GADict dict = Dict();
        // A stencil mask takes no colour key; nothing changes.
        if (StencilIn(dict)) throw GOSimpleException(code::kSetColorKeyMask);
        CheckPreparedForChange();
        // The array is built before anything is removed, so a failure here leaves the old masks in
        // place.
        const GAArray array = NumberArray(dict.GetDoc(), ranges, kGADirect);
        // A remaining soft mask would take precedence and hide the new colour key.
        dict.Remove(kSMask);
        dict.Remove(kSMaskInData);
        dict.Put(kMask, array);
    });
}

bool GOImageResource::HasStencilMask() const {
    return Guarded(code::kHasStencilMask, [&] {
        const GADict dict = Dict();
        return !SoftMaskIn(dict) && IsStream(dict.Get(kMask));
    });
}

// Null when there is none or when a soft mask hides it, which matches HasStencilMask.
GRef<GOImageResource> GOImageResource::GetStencilMask() const {
    return Guarded(code::kGetStencilMask, [&]() -> GRef<GOImageResource> {
        const GADict dict = Dict();
        const GAObject mask = dict.Get(kMask);
        return !SoftMaskIn(dict) && IsStream(mask) ? ImageOf(mask) : nullptr;
    });
}

void GOImageResource::SetStencilMask(GOImageResource* mask) {
    CheckPreparedForChange();
    if (mask == nullptr) throw GOSimpleException(code::kSetStencilMask);
    Guarded(code::kSetStencilMask, [&] {
        GADict dict = Dict();
        // Replaces a colour key as well, since both use the same key. The soft-mask entries then
        // go, or they would hide this mask.
        dict.Put(kMask, Imported(*mask, dict.GetDoc()));
        dict.Remove(kSMask);
        dict.Remove(kSMaskInData);
    });
}

// Not simply the opposite of HasMask: an image that is a stencil mask itself answers false here,
// which HasMask does not look at.
bool GOImageResource::HasNoMask() const {
    return !IsImageMask() && !HasColorKeyMask() && !HasStencilMask() && !HasSMask();
}

bool GOImageResource::HasSMask() const {
    return Guarded(code::kHasSMask, [&] { return IsStream(Dict().Get(kSMask)); });
}

// Reads the entry directly, since nothing takes precedence over a soft mask stream.
GRef<GOImageResource> GOImageResource::GetSMask() const {
    return Guarded(code::kGetSMask, [&]() -> GRef<GOImageResource> {
        const GAObject mask = Dict().Get(kSMask);
        return IsStream(mask) ? ImageOf(mask) : nullptr;
    });
}

bool GOImageResource::HasSMaskInData() const {
    return Guarded(code::kHasSMask, [&] { return SMaskInDataIn(Dict()); });
}

void GOImageResource::SetSMask(GOImageResource* mask) {
    CheckPreparedForChange();
    if (mask == nullptr) throw GOSimpleException(code::kSetSMask);
    Guarded(code::kSetSMask, [&] {
        GADict dict = Dict();
        dict.Put(kSMask, Imported(*mask, dict.GetDoc()));
        // The new mask is stored first, and then the two rival entries go, leaving a single source
        // of transparency.
        dict.Remove(kMask);
        dict.Remove(kSMaskInData);
    });
}

// Decode, Intent, Interpolate.

void GOImageResource::GetDecode(GArray<double>& out) const {
    out.SetSize(0);
    Guarded(code::kGetImageDecode, [&] {
        const GAObject decode = Dict().Get(kDecode);
        if (!IsArray(decode)) return;
        const GAArray array(decode);
        const int32_t count = array.GetCount();
        for (int32_t i = 0; i < count; ++i) out.Append(GANumber(array.Get(i)).GetValue());
    });
}

void GOImageResource::SetDecode(const GArray<double>& decode) {
    CheckPreparedForChange();
    Guarded(code::kSetImageDecode, [&] {
        GADict dict = Dict();
        // An empty array means a return to the default, which is expressed by having no entry.
        if (decode.IsEmpty()) {
            dict.Remove(kDecode);
            return;
        }
        dict.Put(kDecode, NumberArray(dict.GetDoc(), decode, kGADirect));
    });
}

void GOImageResource::SetIntent(const GBuffer& name) {
    CheckPreparedForChange();
    // The kept name is dropped before the write and set again only after it succeeds. If the write
    // fails, GetIntent reads the dictionary afresh.
    intent.reset();
    Guarded(code::kSetImageIntent, [&] {
        GADict dict = Dict();
        if (name.GetLength() == 0) {
            dict.Remove(kIntent);
            return;
        }
        dict.Put(kIntent, GAName(dict.GetDoc(), name, kGADirect));
        intent = name;
    });
}

const GBuffer* GOImageResource::GetIntent() {
    // The pointer leads into the kept member, so it holds only until SetIntent is called. An
    // absent entry is not remembered, and the next call looks again.
    if (intent) return &*intent;
    return Guarded(code::kGetImageIntent, [&]() -> const GBuffer* {
        const GAObject value = Dict().Get(kIntent);
        if (!value.IsValid() || value.GetType() == kGANullType) return nullptr;
        intent = GAName(value).GetBytes();
        return &*intent;
    });
}

// False when the entry is missing or not a boolean.
bool GOImageResource::GetInterpolate() const {
    return Guarded(code::kGetInterpolate, [&] {
        const GAObject value = Dict().Get(kInterpolate);
        return value.IsValid() && value.GetType() == kGABoolType && GABool(value).GetValue();
    });
}

void GOImageResource::SetInterpolate(bool on) {
    CheckPreparedForChange();
    Guarded(code::kSetInterpolate, [&] {
        GADict dict = Dict();
        dict.Put(kInterpolate, GABool(dict.GetDoc(), on, kGADirect));
    });
}

// OPI, Alternates, Matte.

GAObject GOImageResource::GetOPI() const { return Dict().Get(kOPI); }

void GOImageResource::SetOPI(const GAObject& opi) {
    CheckPreparedForChange();
    GADict dict = Dict();
    // A local handle is imported, which leaves the caller's reference as it was.
    GAObject value = opi;
    GAImportInto(value, dict.GetDoc(), false);
    dict.Put(kOPI, value);
}

void GOImageResource::RemoveOPI() {
    CheckPreparedForChange();
    Dict().Remove(kOPI);
}

namespace {

bool ForPrinting(const GADict& alternate) {
    const GAObject value = alternate.Get(kDefaultForPrinting);
    return value.IsValid() && value.GetType() == kGABoolType && GABool(value).GetValue();
}

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }

}  // namespace

// Without forPrinting any element counts, whatever its type. GetAlternates is stricter, so a true
// answer here can still go with an empty list there.
bool GOImageResource::HasAlternates(bool forPrinting) const {
    const GAObject value = Dict().Get(kAlternates);
    if (!IsArray(value)) return false;
    const GAArray array(value);
    if (!forPrinting) return array.GetCount() > 0;
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const GAObject element = array.Get(i);
        if (IsDict(element) && ForPrinting(GADict(element))) return true;
    }
    return false;
}

// Keeps the order of the array and passes over elements that are not dictionaries or whose Image
// is not a stream.
GArray<GAStream> GOImageResource::GetAlternates(bool forPrinting) const {
    GArray<GAStream> streams;
    const GAObject value = Dict().Get(kAlternates);
    if (!IsArray(value)) return streams;
    const GAArray array(value);
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const GAObject element = array.Get(i);
        if (!IsDict(element)) continue;
        const GADict alternate(element);
        if (forPrinting && !ForPrinting(alternate)) continue;
        const GAObject image = alternate.Get(kImage);
        if (IsStream(image)) streams.Append(GAStream(image));
    }
    return streams;
}

void GOImageResource::AddAlternate(const GAStream& image) {
    CheckPreparedForChange();
    GADict dict = Dict();
    const GADoc doc = dict.GetDoc();
    GAObject stream = image;
    // In PDF an alternate image may not have alternates of its own, so the entry must not come
    // along.
    if (image.GetDict().Has(kAlternates)) {
        // The entry goes on a copy: the caller's stream stays as it was.
        GAShallowCloneStrategy shallow;
        stream.Clone(shallow, doc);
        GAStream(stream).GetDict().Remove(kAlternates);
    }
    GAImportInto(stream, doc, false);
    const GAObject current = dict.Get(kAlternates);
    GAArray array;
    // The existing array is extended in place unless it is indirect and empty; then, as when there
    // is none, a new one is stored.
    if (IsArray(current) && (!current.IsIndirect() || GAArray(current).GetCount() > 0)) {
        array = GAArray(current);
    } else {
        array = GAArray(doc, kGAIndirect);
        dict.Put(kAlternates, array);
    }
    // The entry gets no DefaultForPrinting, so the new alternate does not appear when only those
    // for printing are asked for.
    GADict entry(doc, kGAIndirect);
    entry.Put(kImage, stream);
    array.Append(entry);
}

void GOImageResource::RemoveAlternates() {
    CheckPreparedForChange();
    Dict().Remove(kAlternates);
}

std::unique_ptr<GOColorValue> GOImageResource::GetMatte() const {
    const GAObject value = Dict().Get(kMatte);
    if (!IsArray(value)) return nullptr;
    const GAArray array(value);
    GArray<double> components;
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const GAObject element = array.Get(i);
        // One element that is not a number voids the whole colour, as leaving it out would shift
        // the later components.
        if (!element.IsValid() || element.GetType() != kGANumberType) return nullptr;
        components.Append(GANumber(element).GetValue());
    }
    if (components.IsEmpty()) return nullptr;
    return std::make_unique<GOColorNValue>(components);
}

void GOImageResource::SetMatte(const GOColorValue& value) {
    CheckPreparedForChange();
    GADict dict = Dict();
    GArray<double> components;
    value.GetComponents(components);
    // Stored as an indirect array, unlike Decode and the colour key, which are written directly
    // into the dictionary.
    dict.Put(kMatte, NumberArray(dict.GetDoc(), components, kGAIndirect));
}

void GOImageResource::RemoveMatte() {
    CheckPreparedForChange();
    Dict().Remove(kMatte);
}
