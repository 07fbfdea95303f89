#include "pdf/fontresources/GOFontResource.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOVisitor.h"

namespace {

const GName kBaseFont("BaseFont");
const GName kSubtype("Subtype");
const GName kFontMatrix("FontMatrix");
const GName kWidths("Widths");
const GName kFirstChar("FirstChar");
const GName kFontDescriptor("FontDescriptor");
const GName kMissingWidth("MissingWidth");
const GName kFontBBox("FontBBox");
const GName kAscent("Ascent");
const GName kDescent("Descent");

// The number of a dictionary entry; fallback when it is no number.
double NumberOr(const GADict& dict, const GName& key, double fallback) {
    const GAObject value = dict.Get(key);
    return value.GetType() == kGANumberType ? GANumber(value).GetValue() : fallback;
}

// An array of count numbers into out; false when it is none.
bool Numbers(const GAObject& value, double* out, int32_t count) {
    if (value.GetType() != kGAArrayType) return false;
    const GAArray array(value);
    if (array.GetCount() < count) return false;
    for (int32_t i = 0; i < count; ++i) {
        const GAObject item = array.Get(i);
        if (item.GetType() != kGANumberType) return false;
        out[i] = GANumber(item).GetValue();
    }
    return true;
}

GADict DescriptorOf(const GADict& font) {
    const GAObject value = font.Get(kFontDescriptor);
    return value.GetType() == kGADictType ? GADict(value) : GADict();
}

// The width of code from Widths; false when Widths has none for it.
bool WidthOf(const GADict& font, int32_t code, double& width) {
    const GAObject widths = font.Get(kWidths);
    if (widths.GetType() != kGAArrayType) return false;
    const GAArray array(widths);
    const double first = NumberOr(font, kFirstChar, 0);
    const double index = code - first;
    if (!(index >= 0 && index < array.GetCount())) return false;
    const GAObject item = array.Get(static_cast<int32_t>(index));
    if (item.GetType() != kGANumberType) return false;
    width = GANumber(item).GetValue();
    return true;
}

// A subset tag: six letters and a plus sign before the name.
constexpr int32_t kSubsetTagLength = 7;

}  // namespace

GOFontResource::~GOFontResource() = default;

const GOObjectKindSet& GOFontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kFontResource);
    return kinds;
}

GOObject* GOFontResource::Clone(GOCloneStrategy* strategy) {
    GAObject dict = GetObject();
    const bool own = MapObject(dict, strategy, false);
    return EnterCopy(new GOFontResource(GADict(dict)), own);
}

void GOFontResource::GetName(GString& name, bool withoutSubsetTag) const {
    const GAObject value = GADict(GetObject()).Get(kBaseFont);
    if (!value.IsValid() || value.GetType() == kGANullType) {
        name.Clear();
        return;
    }
    GBuffer bytes = GAName(value).GetBytes();
    if (withoutSubsetTag && bytes.GetLength() > kSubsetTagLength &&
        bytes.GetData()[kSubsetTagLength - 1] == '+')
        bytes = bytes.Mid(kSubsetTagLength, -1);
    name = GString(bytes);
}

GLocalizedString GOExceptionContextGOFontResource::GetMessage() const {
    const int32_t before = reentry--;
    struct Restore {
        int32_t& counter;
        ~Restore() { ++counter; }
    } restore{reentry};
    if (before > 0) {
        try {
            GString name;
            font->GetName(name, true);
            return GLocalizedString(name);
        } catch (const GException&) {
            // The failure's own context said so already; the record answers
            // as when asked again.
        }
    }
    return GLocalizedString(GOExceptionCode::kMissingFontName);
}

void GOExceptionContextGOFontResource::Push(const GOFontResource* font) {
    GExceptionContext::PushRecord(std::make_unique<GOExceptionContextGOFontResource>(font));
}

void GOFontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

struct GOFontResource::Metrics {
    int32_t kind = kType1;
    GMatrix fontMatrix{0.001, 0, 0, 0.001, 0, 0};
    double widths[256] = {};
    bool known[256] = {};
    double missingWidth = 0;
    double y0 = 0;
    double y1 = 1000;
};

const GOFontResource::Metrics& GOFontResource::GetMetrics() const {
    if (metrics) return *metrics;
    auto made = std::make_shared<Metrics>();
    const GADict font(GetObject());
    const GAObject subtype = font.Get(kSubtype);
    if (subtype.GetType() == kGANameType) {
        const GBuffer name = GAName(subtype).GetBytes();
        if (name == GBuffer("Type3")) made->kind = kType3;
        if (name == GBuffer("Type0")) made->kind = kType0;
        if (name == GBuffer("TrueType")) made->kind = kTrueType;
    }
    double m[6];
    if (made->kind == kType3 && Numbers(font.Get(kFontMatrix), m, 6))
        made->fontMatrix = GMatrix{m[0], m[1], m[2], m[3], m[4], m[5]};
    for (int32_t code = 0; code < 256; ++code) made->known[code] = WidthOf(font, code, made->widths[code]);
    const GADict descriptor = DescriptorOf(font);
    if (descriptor.IsValid()) made->missingWidth = NumberOr(descriptor, kMissingWidth, 0);
    double bbox[4];
    if (Numbers(font.Get(kFontBBox), bbox, 4) ||
        (descriptor.IsValid() && Numbers(descriptor.Get(kFontBBox), bbox, 4))) {
        made->y0 = bbox[1];
        made->y1 = bbox[3];
    } else if (descriptor.IsValid()) {
        made->y0 = NumberOr(descriptor, kDescent, 0);
        made->y1 = NumberOr(descriptor, kAscent, 1000);
    }
    metrics = std::move(made);
    return *metrics;
}

void GOFontResource::ReleaseFontData() { metrics.reset(); }

int32_t GOFontResource::GetKind() const { return GetMetrics().kind; }

void GOFontResource::GetFontMatrix(GMatrix& out) const { out = GetMetrics().fontMatrix; }

int32_t GOFontResource::GetGlyphStatus(int32_t code) const {
    return code >= 0 && code < 256 && GetMetrics().known[code] ? kGlyphFound : kNoGlyph;
}

bool GOFontResource::HasMissingMetrics(const GBuffer& codes) const {
    const Metrics& read = GetMetrics();
    for (int32_t i = 0; i < codes.GetLength(); ++i)
        if (!read.known[static_cast<unsigned char>(codes.GetData()[i])]) return true;
    return false;
}

void GOFontResource::GetGlyphMetrics(int32_t code, double& width, GRect& box) const {
    const Metrics& read = GetMetrics();
    const bool known = code >= 0 && code < 256 && read.known[code];
    width = known ? read.widths[code] : read.missingWidth;
    box = GRect{0, read.y0, width, read.y1};
}

bool GOFontResource::GetGlyphOutline(int32_t, GPathBuffer&) const { return false; }
