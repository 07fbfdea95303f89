#include "pdf/interactive/GOAnnotSubtypes.h"

#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/objects/GAException.h"

namespace {

const GName kSubtype("Subtype");
const GName kParent("Parent");

// The icon of Name, the default when absent.
bool ReadIcon(const GADict& dict, const char* fallback, GBuffer& name) {
    name = GBuffer(fallback);
    const GName key("Name");
    if (!dict.Has(key)) return false;
    dict.GetName(key).GetBytes(name);
    return true;
}

// Open; false when absent.
bool ReadOpen(const GADict& dict) {
    const GName key("Open");
    return dict.Has(key) && dict.GetBool(key).GetValue();
}

}  // namespace

GOAnnot3D::GOAnnot3D(const GADict& dict) : GOAnnotation(dict) {}
GOAnnot3D::GOAnnot3D(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("3D"), rect, doc) {}
GOAnnot3D::~GOAnnot3D() = default;

GOAnnotCaret::GOAnnotCaret(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotCaret::GOAnnotCaret(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Caret"), rect, doc) {}
GOAnnotCaret::~GOAnnotCaret() = default;

GOAnnotFileAttachment::GOAnnotFileAttachment(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotFileAttachment::GOAnnotFileAttachment(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("FileAttachment"), rect, doc) {}
GOAnnotFileAttachment::~GOAnnotFileAttachment() = default;

GOAnnotFreeText::GOAnnotFreeText(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotFreeText::GOAnnotFreeText(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("FreeText"), rect, doc) {}
GOAnnotFreeText::~GOAnnotFreeText() = default;

GOAnnotMovie::GOAnnotMovie(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotMovie::GOAnnotMovie(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Movie"), rect, doc) {}
GOAnnotMovie::~GOAnnotMovie() = default;

GOAnnotPopup::GOAnnotPopup(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotPopup::GOAnnotPopup(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Popup"), rect, doc) {}
GOAnnotPopup::~GOAnnotPopup() = default;

GOAnnotPrinterMark::GOAnnotPrinterMark(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotPrinterMark::GOAnnotPrinterMark(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("PrinterMark"), rect, doc) {}
GOAnnotPrinterMark::~GOAnnotPrinterMark() = default;

GOAnnotProjection::GOAnnotProjection(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotProjection::GOAnnotProjection(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Projection"), rect, doc) {}
GOAnnotProjection::~GOAnnotProjection() = default;

GOAnnotRedact::GOAnnotRedact(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotRedact::GOAnnotRedact(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Redact"), rect, doc) {}
GOAnnotRedact::~GOAnnotRedact() = default;

GOAnnotRichMedia::GOAnnotRichMedia(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotRichMedia::GOAnnotRichMedia(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("RichMedia"), rect, doc) {}
GOAnnotRichMedia::~GOAnnotRichMedia() = default;

GOAnnotScreen::GOAnnotScreen(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotScreen::GOAnnotScreen(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Screen"), rect, doc) {}
GOAnnotScreen::~GOAnnotScreen() = default;

GOAnnotSound::GOAnnotSound(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotSound::GOAnnotSound(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Sound"), rect, doc) {}
GOAnnotSound::~GOAnnotSound() = default;

GOAnnotStamp::GOAnnotStamp(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotStamp::GOAnnotStamp(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Stamp"), rect, doc) {}
GOAnnotStamp::~GOAnnotStamp() = default;

GOAnnotTrapNet::GOAnnotTrapNet(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotTrapNet::GOAnnotTrapNet(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("TrapNet"), rect, doc) {}
GOAnnotTrapNet::~GOAnnotTrapNet() = default;

GOAnnotWatermark::GOAnnotWatermark(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotWatermark::GOAnnotWatermark(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Watermark"), rect, doc) {}
GOAnnotWatermark::~GOAnnotWatermark() = default;

GOAnnotCustom::GOAnnotCustom(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotCustom::GOAnnotCustom(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer(), rect, doc) {}
GOAnnotCustom::~GOAnnotCustom() = default;

void GOAnnotCustom::SetSubtype(const GBuffer& subtype) {
    SetEntry(kSubtype, GAName(GetDict().GetDoc(), subtype, kGADirect));
}

GOAnnotMarkup::GOAnnotMarkup(const GADict& dict) : GOAnnotation(dict) {}
GOAnnotMarkup::GOAnnotMarkup(const GADoc& doc, const GRect& rect, const GBuffer& subtype)
    : GOAnnotation(subtype, rect, doc) {}
GOAnnotMarkup::~GOAnnotMarkup() = default;

GOAnnotText::GOAnnotText(const GADict& dict) : GOAnnotation(dict) { NormalizeFlagsOnFirstEdit(); }
GOAnnotText::GOAnnotText(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Text"), rect, doc) {}
GOAnnotText::~GOAnnotText() = default;

// Icons.

bool GOAnnotFileAttachment::GetIconName(GBuffer& name) const { return ReadIcon(GetDict(), "PushPin", name); }
bool GOAnnotSound::GetIconName(GBuffer& name) const { return ReadIcon(GetDict(), "Speaker", name); }
bool GOAnnotStamp::GetIconName(GBuffer& name) const { return ReadIcon(GetDict(), "Draft", name); }
bool GOAnnotText::GetIconName(GBuffer& name) const { return ReadIcon(GetDict(), "Note", name); }

void GOAnnotFileAttachment::SetIconName(const GBuffer& name) {
    SetEntry(GName("Name"), GAName(GetDict().GetDoc(), name, kGADirect));
}

void GOAnnotSound::SetIconName(const GBuffer& name) {
    SetEntry(GName("Name"), GAName(GetDict().GetDoc(), name, kGADirect));
}

void GOAnnotStamp::SetIconName(const GBuffer& name) {
    SetEntry(GName("Name"), GAName(GetDict().GetDoc(), name, kGADirect));
}

void GOAnnotText::SetIconName(const GBuffer& name) {
    SetEntry(GName("Name"), GAName(GetDict().GetDoc(), name, kGADirect));
}

// Free text.

void GOAnnotFreeText::GetDefaultAppearance(GBuffer& da) const {
    da = GBuffer();
    try {
        GetDict().GetString(GName("DA")).GetBytes(da);
    } catch (const GAException&) {
        da = GBuffer();
    }
}

void GOAnnotFreeText::SetDefaultAppearance(const GBuffer& da) {
    SetEntry(GName("DA"), GAString(GetDict().GetDoc(), da, kGADirect));
}

int32_t GOAnnotFreeText::GetQuadding() const {
    const GName key("Q");
    if (!GetDict().Has(key)) return 0;
    return GetDict().GetNumber(key).GetInt();
}

void GOAnnotFreeText::SetQuadding(int32_t quadding) {
    SetEntry(GName("Q"), GANumber(GetDict().GetDoc(), kGADirect, quadding));
}

// Movie.

bool GOAnnotMovie::GetActivation() const {
    const GAObject value = GetDict().Get(GName("A"));
    if (!value.IsValid() || value.GetType() != kGABoolType) return true;
    return GABool(value).GetValue();
}

void GOAnnotMovie::SetActivation(bool activation) {
    SetEntry(GName("A"), GABool(GetDict().GetDoc(), activation, kGADirect));
}

// Open state.

bool GOAnnotPopup::IsOpen() const { return ReadOpen(GetDict()); }
bool GOAnnotText::IsOpen() const { return ReadOpen(GetDict()); }

void GOAnnotPopup::SetOpen(bool open) {
    SetEntry(GName("Open"), GABool(GetDict().GetDoc(), open, kGADirect));
}

void GOAnnotText::SetOpen(bool open) { SetEntry(GName("Open"), GABool(GetDict().GetDoc(), open, kGADirect)); }

// Popup parent.

std::unique_ptr<GOAnnotation> GOAnnotPopup::GetParent() const {
    if (!GetDict().Has(kParent)) return nullptr;
    return GOAnnotationFactory::CreateAnnotation(GetDict().GetDict(kParent));
}

void GOAnnotPopup::SetParent(GOAnnotation* parent) {
    // Parent is written also when missing, so that a new popup is linked.
    if (parent == nullptr || !parent->GetDict().IsIndirect()) return;
    if ((parent->GetSubtypeFlag() & GOAnnotFlag::kPopupParents) == 0) return;
    SetEntry(kParent, parent->GetDict());
}
