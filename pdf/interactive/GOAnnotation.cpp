/*
 * Gives typed access to an annotation's dictionary: getters read the entries when asked, and
 * nothing but the popup and the appearance objects is cached. Setters wrap their write in a
 * GOAnnotChangeScope, often through SetEntry, so listeners hear of the edit before and after it,
 * and a waiting flag normalisation runs inside it. The flag methods also handle view mode, where
 * two dictionaries each hold an F. Appearance objects are made by LoadAppearances, walked by
 * AcceptAppearances, written back by SaveAppearances and thrown away by Receive when other code
 * changed the same dictionary.
 */
#include "pdf/interactive/GOAnnotation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/core/GNumericHelpers.h"
#include "base/io/GStringFileManager.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOKeepModified.h"
#include "pdf/document/GOPage.h"
#include "pdf/interactive/GOAnnotSubtypes.h"
#include "pdf/interactive/GOAnnotationAppearance.h"
#include "pdf/interactive/GOAnnotationFactory.h"
#include "pdf/interactive/GOAnnotationKindNames.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kViewMode("VQTR:ViewModeSupport");
const GName kUsingAltFlags("UsingAltFlags");
const GName kF("F");
const GName kType("Type");
const GName kSubtype("Subtype");
const GName kRect("Rect");
const GName kAA("AA");
const GName kA("A");
const GName kAS("AS");
const GName kAP("AP");
const GName kN("N");
const GName kR("R");
const GName kD("D");
const GName kCA("CA");
const GName kFillCA("ca");
const GName kC("C");
const GName kNM("NM");
const GName kM("M");
const GName kP("P");
const GName kT("T");
const GName kPopup("Popup");
const GName kStructParent("StructParent");
const GName kQuadPoints("QuadPoints");
const GName kContents("Contents");
const GBuffer kAnnot("Annot");

// Ties a Subtype name to its mask bit and its display string. The two numbers follow different
// orders (Movie has bit 0x4 but string 1130015), so neither can be worked out from the other and a
// new subtype needs both.
struct SubtypeRow {
    const char* name;
    uint32_t flag;
    int32_t stringID;
};

// In the order names are matched.
const SubtypeRow kSubtypes[] = {
    {"Text", GOAnnotFlag::kText, 1130000},
    {"Link", GOAnnotFlag::kLink, 1130001},
    {"FreeText", GOAnnotFlag::kFreeText, 1130002},
    {"Line", GOAnnotFlag::kLine, 1130003},
    {"Square", GOAnnotFlag::kSquare, 1130004},
    {"Circle", GOAnnotFlag::kCircle, 1130005},
    {"Highlight", GOAnnotFlag::kHighlight, 1130006},
    {"Underline", GOAnnotFlag::kUnderline, 1130007},
    {"Squiggly", GOAnnotFlag::kSquiggly, 1130008},
    {"StrikeOut", GOAnnotFlag::kStrikeOut, 1130009},
    {"Stamp", GOAnnotFlag::kStamp, 1130010},
    {"Ink", GOAnnotFlag::kInk, 1130011},
    {"Popup", GOAnnotFlag::kPopup, 1130012},
    {"FileAttachment", GOAnnotFlag::kFileAttachment, 1130013},
    {"Sound", GOAnnotFlag::kSound, 1130014},
    {"Movie", GOAnnotFlag::kMovie, 1130015},
    {"Widget", GOAnnotFlag::kWidget, 1130016},
    {"PrinterMark", GOAnnotFlag::kPrinterMark, 1130017},
    {"TrapNet", GOAnnotFlag::kTrapNet, 1130018},
    {"Polygon", GOAnnotFlag::kPolygon, 1130020},
    {"PolyLine", GOAnnotFlag::kPolyLine, 1130021},
    {"Caret", GOAnnotFlag::kCaret, 1130022},
    {"Screen", GOAnnotFlag::kScreen, 1130023},
    {"Watermark", GOAnnotFlag::kWatermark, 1130024},
    {"3D", GOAnnotFlag::k3D, 1130025},
    {"Redact", GOAnnotFlag::kRedact, 1130026},
    {"Projection", GOAnnotFlag::kProjection, 1130027},
    {"RichMedia", GOAnnotFlag::kRichMedia, 1130028},
};

// Compares lengths before bytes, so memcmp stays inside both strings and a name that merely starts
// like another does not match. The result points into the static table and stays valid; null means
// the name is not listed, which the callers turn into the custom flag or string.
const SubtypeRow* FindSubtype(const GBuffer& subtype) {
    const size_t length = static_cast<size_t>(subtype.GetLength());
    for (const SubtypeRow& row : kSubtypes)
        if (std::strlen(row.name) == length && std::memcmp(row.name, subtype.GetData(), length) == 0)
            return &row;
    return nullptr;
}

// A kind other than rollover or down falls back to N, so an unknown value reads and also writes
// the normal appearance.
const GName& KindKey(int32_t kind) {
    if (kind == GOAppearanceKind::kRollover) return kR;
    if (kind == GOAppearanceKind::kDown) return kD;
    return kN;
}

GName NameOf(const GBuffer& bytes) {
    GName name;
    name.Assign(bytes);
    return name;
}

// Makes the number a direct object, so it is stored inside the array or dictionary that takes it
// and gets no object number of its own.
GANumber Number(const GADoc& doc, double value) { return GANumber(doc, kGADirect, value); }

// Tests the handle before its type, so an invalid handle and a value of another type both simply
// answer false.
bool IsArray(const GAObject& object) { return object.IsValid() && object.GetType() == kGAArrayType; }

}  // namespace

// Change scope.

GOAnnotChangeScope::GOAnnotChangeScope(GOAnnotation& annotation, const GName& key)
    : message{annotation.GetDict(), PageIndexOf(annotation), key} {
    // Sent before OnEdit, so that a flag normalisation done there already falls between the two
    // messages. The message is a member, so the closing one carries the same page index and key
    // even if the page is changed meanwhile.
    GSignal<GOAnnotChangeMessage>::Instance(GOAnnotSignal::kWillChange)->Send(message);
    // May write F although the message names another key: the first SetRect on an annotation
    // waiting for normalisation announces Rect and changes F too.
    annotation.OnEdit();
}

// Runs on early returns and while an error unwinds, which is why setters can return or throw from
// the middle of an edit and still close it.
GOAnnotChangeScope::~GOAnnotChangeScope() {
    GSignal<GOAnnotChangeMessage>::Instance(GOAnnotSignal::kDidChange)->Send(message);
}

int32_t GOAnnotChangeScope::PageIndexOf(const GOAnnotation& annotation) {
    const GOPage* page = annotation.GetPage();
    return page != nullptr ? page->GetPageIndex() : -1;
}

// Construction.

GOAnnotation::GOAnnotation(const GADict& dict) : dict(dict) { Connect(GOAnnotSignal::kDictChanged); }

// Writes the three entries without a change scope, so building the annotation announces no edit.
// isNew is remembered because SetPage adds P only to annotations made here.
GOAnnotation::GOAnnotation(const GBuffer& subtype, const GRect& rect, const GADoc& doc)
    : dict(doc, kGAIndirect), isNew(true) {
    dict.Put(kType, GAName(doc, kAnnot, kGADirect));
    dict.Put(kSubtype, GAName(doc, subtype, kGADirect));
    GAArray array(doc, kGADirect);
    GASetRectangle(rect, array);
    dict.Put(kRect, array);
    Connect(GOAnnotSignal::kDictChanged);
}

GOAnnotation::~GOAnnotation() {
    // Comes first, so that no message can reach Receive while the cache is being emptied. The
    // appearance objects were given a pointer to this annotation and therefore go while it is
    // still whole.
    Disconnect(GOAnnotSignal::kDictChanged);
    while (appearances.GetCount() > 0) appearances.RemoveLast();
}

// The set is built on the first call and shared by all annotations; the returned reference stays
// valid.
const GOObjectKindSet& GOAnnotation::GetKindSet() const {
    static const GOObjectKindSet kinds = GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kAnnotation);
    return kinds;
}

// Without a strategy the handle goes to the factory unchanged, so the new object works on the same
// dictionary and edits through one show in the other. The caller owns the returned object.
GOObject* GOAnnotation::Clone(GOCloneStrategy* strategy) {
    GAObject copy = dict;
    if (strategy != nullptr) strategy->CloneObject(copy, true);
    return GOAnnotationFactory::CreateAnnotation(GADict(copy)).release();
}

void GOAnnotation::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushAnnotation(this));
    // Runs outside the guard below: an error raised while the appearances are walked goes to the
    // caller, and the visitor's own Visit is then not reached.
    AcceptAppearances(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOAnnotation::Receive(int32_t id, const GPair<GADoc, GADict>& message) {
    if (id != GOAnnotSignal::kDictChanged || !appearancesLoaded) return;
    const GADict& changed = message.second;
    // Two handles may refer to the same object without being the same handle, so the object keys
    // are compared as well.
    if (!changed.IsValid() || !(changed.IsSame(dict) || GAObjectKey(changed) == GAObjectKey(dict))) return;
    while (appearances.GetCount() > 0) appearances.RemoveLast();
    // Lets the next LoadAppearances rebuild the cache from the dictionary. Changes in the dropped
    // objects that SaveAppearances had not stored are lost, and pointers obtained from
    // GetAppearance are no longer valid.
    appearancesLoaded = false;
}

void GOAnnotation::OnEdit() {
    if (!normalizeFlags) return;
    // Cleared before the work, so the normalisation is tried once: an F that cannot be read does
    // not bring the attempt back at each later edit.
    normalizeFlags = false;
    try {
        GADict view = GetViewModeDict();
        // Picks the dictionary GetFlags reads from, so in view mode the bits join the real flags
        // and the outer F stays as it is. For example, flags 4 become 4 | 0x10 | 0x8 = 28.
        GADict target = view.IsValid() && view.Has(kUsingAltFlags) ? view : dict;
        const int32_t flags = GetFlags() | GOAnnotFlags::kNoRotate | GOAnnotFlags::kNoZoom;
        target.Put(kF, Number(dict.GetDoc(), flags));
    } catch (const GAException&) {
        // Flags that cannot be read stay as they are.
    }
}

// Subtype.

void GOAnnotation::GetSubtype(GBuffer& subtype) const { dict.GetName(kSubtype).GetBytes(subtype); }

uint32_t GOAnnotation::GetSubtypeFlag() const {
    GBuffer subtype;
    GetSubtype(subtype);
    return GetSubtypeFlag(subtype);
}

uint32_t GOAnnotation::GetSubtypeFlag(const GBuffer& subtype) {
    const SubtypeRow* row = FindSubtype(subtype);
    return row != nullptr ? row->flag : GOAnnotFlag::kCustom;
}

int32_t GOAnnotation::GetSubtypeDisplayNameID(const GBuffer& subtype) {
    const SubtypeRow* row = FindSubtype(subtype);
    return row != nullptr ? row->stringID : GOAnnotStringID::kCustom;
}

GString GOAnnotation::GetSubtypeDisplayName(const GBuffer& subtype) {
    return GStringFileManager::GetString(GetSubtypeDisplayNameID(subtype));
}

// Entries.

GRect GOAnnotation::GetRect() const {
    GRect rect;
    GAGetRectangle(dict.GetArray(kRect), rect);
    return rect;
}

void GOAnnotation::SetRect(const GRect& rect) {
    GOAnnotChangeScope scope(*this, kRect);
    // A fresh array replaces the old one instead of being edited in place, so an array that
    // something else also refers to keeps its numbers.
    GAArray array(dict.GetDoc(), kGADirect);
    GASetRectangle(rect, array);
    dict.Put(kRect, array);
}

bool GOAnnotation::GetQuadPoints(GArray<GQuad>& quads) const {
    const GAObject value = dict.Get(kQuadPoints);
    if (!IsArray(value)) return false;
    const GAArray array(value);
    const int32_t n = array.GetCount();
    // 16 numbers make two quadrilaterals; 12 leave a remainder of 4 and are refused as a whole.
    if (n % 8 != 0) return false;
    // Collects the result apart from the caller's list: an element that is no number raises its
    // error before anything has been appended to quads.
    GArray<GQuad> read;
    for (int32_t i = 0; i < n; i += 8) {
        GQuad quad;
        quad.closed = 1;
        // Points are stored as x, y pairs. In the second quadrilateral i is 8, so its point k = 2
        // comes from elements 12 and 13.
        for (int32_t k = 0; k < 4; ++k)
            quad.points[k] = {array.GetNumber(i + 2 * k).GetValue(),
                              array.GetNumber(i + 2 * k + 1).GetValue()};
        read.Append(quad);
    }
    for (int32_t i = 0; i < read.GetCount(); ++i) quads.Append(read[i]);
    return true;
}

void GOAnnotation::SetQuadPoints(const GArray<GQuad>& quads) {
    GOAnnotChangeScope scope(*this, kQuadPoints);
    if (quads.GetCount() == 0) {
        dict.Remove(kQuadPoints);
        return;
    }
    const GADoc doc = dict.GetDoc();
    GAArray array(doc, kGADirect);
    for (int32_t i = 0; i < quads.GetCount(); ++i) {
        // Writes the points in the order GetQuadPoints reads them, eight numbers for each
        // quadrilateral, so a list survives the round trip. The closed mark is not stored.
        for (const GPoint& p : quads[i].points) {
            array.Append(Number(doc, p.x));
            array.Append(Number(doc, p.y));
        }
    }
    dict.Put(kQuadPoints, array);
}

bool GOAnnotation::GetModDate(GBuffer& date) const {
    if (!dict.Has(kM)) return false;
    dict.GetString(kM).GetBytes(date);
    return true;
}

void GOAnnotation::SetModDate(const GBuffer& date) { SetEntry(kM, GAString(dict.GetDoc(), date, kGADirect)); }

// Flags and view mode.

GADict GOAnnotation::GetViewModeDict(bool create) {
    const GAObject value = dict.Get(kViewMode);
    if (value.IsValid() && value.GetType() == kGADictType) return GADict(value);
    if (!create) return GADict();
    // Reached also when the key holds something other than a dictionary, which is then replaced.
    // This write opens no change scope; ApplyAltFlags calls it with its own already open.
    GADict made(dict.GetDoc(), kGAIndirect);
    dict.Put(kViewMode, made);
    return made;
}

bool GOAnnotation::IsUsingAltFlags() const {
    const GAObject value = dict.Get(kViewMode);
    // The presence of UsingAltFlags decides, whatever value it holds. GetFlags, RemoveAltFlags and
    // ApplyAltFlags rely on the same test.
    return value.IsValid() && value.GetType() == kGADictType && GADict(value).Has(kUsingAltFlags);
}

int32_t GOAnnotation::GetFlags() const {
    // In view mode the Hidden bit that ApplyAltFlags puts into the outer F does not show here:
    // with 4 in the inner F and 6 in the outer one, the answer is 4.
    const GADict source = IsUsingAltFlags() ? GADict(dict.Get(kViewMode)) : dict;
    if (!source.Has(kF)) return 0;
    return source.GetNumber(kF).GetInt();
}

bool GOAnnotation::RemoveAltFlags() {
    GOKeepModified keep(dict.GetDoc());
    bool was = false;
    GADict view = GetViewModeDict();
    if (view.IsValid() && view.Has(kUsingAltFlags)) {
        {
            // The real flags are copied back while UsingAltFlags is still there. If that write
            // fails, the annotation is still in view mode and its real flags are still in the
            // inner F.
            GOAnnotChangeScope scope(*this, kF);
            if (view.Has(kF))
                dict.Put(kF, Number(dict.GetDoc(), view.GetNumber(kF).GetInt()));
            else
                dict.Remove(kF);
        }
        view.Remove(kUsingAltFlags);
        was = true;
    }
    // Removes the view dictionary, with whatever else it holds, once it has no mark; this includes
    // one that was found without a mark, in which case the method still answers false. A value
    // that is no dictionary is left alone.
    view = GetViewModeDict();
    if (view.IsValid() && !view.Has(kUsingAltFlags)) dict.Remove(kViewMode);
    return was;
}

void GOAnnotation::ApplyAltFlags() {
    GOKeepModified keep(dict.GetDoc());
    GOAnnotChangeScope scope(*this, kF);
    // Read after the scope is open, because OnEdit may just have added NoRotate and NoZoom.
    const int32_t flags = GetFlags();
    GADict view = GetViewModeDict(true);
    const GADoc doc = dict.GetDoc();
    // The real flags are saved only on entry to view mode. F 4 gives an inner F of 4 and an outer
    // F of 4 | 2 = 6. On a second call the outer 6 must not be saved, or Hidden would become one
    // of the real flags.
    if (!view.Has(kUsingAltFlags)) {
        if (dict.Has(kF)) view.Put(kF, Number(doc, dict.GetNumber(kF).GetInt()));
        view.Put(kUsingAltFlags, GABool(doc, true, kGADirect));
    }
    dict.Put(kF, Number(doc, flags | GOAnnotFlags::kHidden));
}

void GOAnnotation::SetFlags(int32_t flags) {
    // View mode is left before the write and entered again after it; otherwise the new value would
    // land in the outer F and GetFlags would go on answering the old one. With real flags 4,
    // SetFlags(0) restores F to 4, writes 0, then ends with an inner F of 0 and an outer F of 2.
    // Listeners get three pairs of messages for F in that case.
    const bool wasAlt = RemoveAltFlags();
    {
        GOAnnotChangeScope scope(*this, kF);
        dict.Put(kF, Number(dict.GetDoc(), flags));
    }
    if (wasAlt) ApplyAltFlags();
}

// Works on the real flags and writes through SetFlags, so view mode is kept: flags 6 with mask 2
// leave 4.
void GOAnnotation::ClearFlags(int32_t mask) { SetFlags(GetFlags() & ~mask); }

// Border.

void GOAnnotation::GetBorder(double& hRadius, double& vRadius, double& width, GArray<double>& dash) const {
    // The outputs get their defaults first, so a caller's old dash does not survive when there is
    // no Border or no fourth element.
    hRadius = 0;
    vRadius = 0;
    width = 1.0;
    dash.SetSize(0);
    if (!dict.Has(GName("Border"))) return;
    const GAArray border = dict.GetArray(GName("Border"));
    hRadius = border.GetNumber(0).GetValue();
    vRadius = border.GetNumber(1).GetValue();
    width = border.GetNumber(2).GetValue();
    // The dash pattern is optional, so element 3 is asked for only when the array is longer than
    // three.
    if (border.GetCount() > 3) {
        const GAArray pattern = border.GetArray(3);
        for (int32_t i = 0; i < pattern.GetCount(); ++i) dash.Append(pattern.GetNumber(i).GetValue());
    }
}

void GOAnnotation::SetBorder(double hRadius, double vRadius, double width, const GArray<double>& dash) {
    const GName key("Border");
    GOAnnotChangeScope scope(*this, key);
    const GADoc doc = dict.GetDoc();
    GAArray border;
    // An existing array is changed in place: it keeps its identity, and whatever else refers to it
    // sees the new border. A new one is put into the dictionary before it is filled, which works
    // because the handle and the entry are the same array.
    if (dict.Has(key)) {
        border = dict.GetArray(key);
    } else {
        border = GAArray(doc, kGADirect);
        dict.Put(key, border);
    }
    border.Put(0, Number(doc, hRadius));
    border.Put(1, Number(doc, vRadius));
    border.Put(2, Number(doc, width));
    if (dash.GetCount() > 0) {
        GAArray pattern(doc, kGADirect);
        for (int32_t i = 0; i < dash.GetCount(); ++i) pattern.Append(Number(doc, dash[i]));
        border.Put(3, pattern);
    } else if (border.GetCount() > 3) {
        border.Remove(3);
    }
}

// Appearance entries.

bool GOAnnotation::GetAppearanceDict(GADict& ap) const {
    const GAObject value = dict.Get(kAP);
    // An AP of another type counts as absent here, and ap keeps the caller's value.
    // GetAppearanceStream and GetAppearanceStateNames instead ask for AP as a dictionary once the
    // key exists.
    if (!value.IsValid() || value.GetType() != kGADictType) return false;
    ap = GADict(value);
    return true;
}

void GOAnnotation::SetAppearanceDict(const GADict& ap) { SetEntry(kAP, ap); }

bool GOAnnotation::GetAppearanceState(GBuffer& state) const {
    if (!dict.Has(kAS)) return false;
    dict.GetName(kAS).GetBytes(state);
    return true;
}

void GOAnnotation::SetAppearanceState(const GBuffer& state) {
    SetEntry(kAS, GAName(dict.GetDoc(), state, kGADirect));
}

// Colours.

bool GOAnnotation::ReadColorArray(const GAArray& array, GOColor& color) const {
    const int32_t n = array.GetCount();
    // The count is the only sign of the colour model in such an array, so a count that fits none,
    // an empty array included, is refused before color is touched.
    if (n != 1 && n != 3 && n != 4) return false;
    double c[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < n; ++i) c[i] = array.GetNumber(i).GetValue();
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GOColorSpaceResource* space = nullptr;
    std::unique_ptr<GOColorValue> value;
    // Starts as grey, which is why the branch for one number sets no family.
    int32_t family = GOColorSpaceResource::kDeviceGray;
    if (n == 4) {
        if (page != nullptr) space = page->GetDefaultCMYK();
        family = GOColorSpaceResource::kDeviceCMYK;
        value = std::make_unique<GOCMYKValue>(c[0], c[1], c[2], c[3]);
    } else if (n == 3) {
        if (page != nullptr) space = page->GetDefaultRGB();
        family = GOColorSpaceResource::kDeviceRGB;
        value = std::make_unique<GORGBValue>(c[0], c[1], c[2]);
    } else {
        if (page != nullptr) space = page->GetDefaultGray();
        value = std::make_unique<GOTintValue>(c[0]);
    }
    // The document's own device space: the factory's process-wide ones are
    // counted by every thread's colours at once.
    GRef<GODeviceColorSpace> device;
    // Taken when there is no page or the page has no Default space of this kind. The reference in
    // device is declared outside the block so that the space behind the raw pointer lives until
    // the colour has received it.
    if (space == nullptr && factory != nullptr) {
        device = factory->GetDeviceSpace(dict.GetDoc(), family);
        space = device.Get();
    }
    color.SetColorSpace(space, std::move(value));
    return true;
}

bool GOAnnotation::MakeColorArray(const GOColor& color, GAArray& array) const {
    if (!color.HasColorSpace() || !color.HasValue()) return false;
    if (!color.GetColorSpace()->IsUniform()) return false;
    const GArray<double> components = color.GetComponents();
    const int32_t n = components.GetCount();
    // The array keeps the numbers but not the space they belong to: three components come back
    // from ReadColorArray as RGB.
    if (n != 1 && n != 3 && n != 4) return false;
    const GADoc doc = dict.GetDoc();
    // Filled apart and handed over at the end, so array is unchanged whenever the answer is false.
    GAArray made(doc, kGADirect);
    for (int32_t i = 0; i < n; ++i) made.Append(Number(doc, components[i]));
    array = made;
    return true;
}

bool GOAnnotation::ReadColorEntry(const GName& key, GOColor& color) const {
    const GAObject value = dict.Get(key);
    if (!IsArray(value)) return false;
    return ReadColorArray(GAArray(value), color);
}

void GOAnnotation::WriteColorEntry(const GName& key, const GOColor& color) {
    GAArray array;
    SetEntry(key, MakeColorArray(color, array) ? GAObject(array) : GAObject());
}

// Callers build the value before the call, so an error in building it passes before any message is
// sent. Removing a key that is not there is still announced as an edit.
void GOAnnotation::SetEntry(const GName& key, const GAObject& value) {
    GOAnnotChangeScope scope(*this, key);
    if (value.IsValid())
        dict.Put(key, value);
    else
        dict.Remove(key);
}

bool GOAnnotation::GetColor(GOColor& color) const { return ReadColorEntry(kC, color); }

void GOAnnotation::SetColor(const GOColor& color) { WriteColorEntry(kC, color); }

// Texts.

bool GOAnnotation::GetTitle(GString& title) const {
    if (!dict.Has(kT)) return false;
    dict.GetString(kT).GetText(title);
    return true;
}

void GOAnnotation::SetTitle(const GString& title) { SetEntry(kT, GAString(dict.GetDoc(), title, kGADirect)); }

bool GOAnnotation::GetTitleBytes(GBuffer& title) const {
    if (!dict.Has(kT)) return false;
    dict.GetString(kT).GetBytes(title);
    return true;
}

void GOAnnotation::SetTitleBytes(const GBuffer& title) {
    SetEntry(kT, GAString(dict.GetDoc(), title, kGADirect));
}

bool GOAnnotation::GetName(GString& name) const {
    if (!dict.Has(kNM)) return false;
    dict.GetString(kNM).GetText(name);
    return true;
}

void GOAnnotation::SetName(const GString& name) { SetEntry(kNM, GAString(dict.GetDoc(), name, kGADirect)); }

bool GOAnnotation::RemoveStructParent() {
    // Tested before the scope is opened, so listeners hear nothing when there is no entry to
    // remove.
    if (!dict.Has(kStructParent)) return false;
    GOAnnotChangeScope scope(*this, kStructParent);
    dict.Remove(kStructParent);
    return true;
}

bool GOAnnotation::ReadContentsLenient(GString& text) const {
    text = GString();
    if (!dict.Has(kContents)) return false;
    try {
        dict.GetString(kContents).GetText(text);
    } catch (const GAException&) {
        return false;
    }
    return true;
}

void GOAnnotation::ReadContentsOrEmpty(GString& text) const {
    text = GString();
    try {
        dict.GetString(kContents).GetText(text);
    } catch (const GAException&) {
        // Emptied again, so that text written before the error cannot remain.
        text = GString();
    }
}

bool GOAnnotation::ReadContentsIfPresent(GString& text) const {
    if (!dict.Has(kContents)) return false;
    dict.GetString(kContents).GetText(text);
    return true;
}

void GOAnnotation::WriteContents(const GString& text) {
    SetEntry(kContents, GAString(dict.GetDoc(), text, kGADirect));
}

// Actions.

bool GOAnnotation::GetAction(GADict& action) const {
    if (!dict.Has(kA)) return false;
    action = dict.GetDict(kA);
    return true;
}

void GOAnnotation::SetAction(const GADict& action) { SetEntry(kA, action); }

bool GOAnnotation::GetAdditionalActions(GADict& actions) const {
    if (!dict.Has(kAA)) return false;
    actions = dict.GetDict(kAA);
    return true;
}

void GOAnnotation::SetAdditionalActions(const GADict& actions) { SetEntry(kAA, actions); }

// Opacities.

double GOAnnotation::GetStrokeOpacity() const {
    const GAObject value = dict.Get(kCA);
    // The stored number is returned as it is, without a limit to the range 0 to 1.
    return value.IsValid() && value.GetType() == kGANumberType ? GANumber(value).GetValue() : 1.0;
}

double GOAnnotation::GetFillOpacity() const {
    const GAObject value = dict.Get(kFillCA);
    return value.IsValid() && value.GetType() == kGANumberType ? GANumber(value).GetValue()
                                                               : GetStrokeOpacity();
}

// Leaves out the entries whose value the getters supply themselves: a missing CA reads as 1 and a
// missing ca as the stroke opacity. So (0.5, 0.5) stores CA 0.5 and no ca, while (1, 0.3) stores
// ca 0.3 and no CA. An entry that is already absent is not announced.
void GOAnnotation::SetOpacities(double stroke, double fill) {
    const GADoc doc = dict.GetDoc();
    if (GAlmostEqual(false, stroke, 1.0)) {
        if (dict.Has(kCA)) {
            GOAnnotChangeScope scope(*this, kCA);
            dict.Remove(kCA);
        }
    } else {
        GOAnnotChangeScope scope(*this, kCA);
        dict.Put(kCA, Number(doc, stroke));
    }
    // Compared with the new stroke value, since that is what a missing ca will read as from now
    // on.
    if (GAlmostEqual(false, fill, stroke)) {
        if (dict.Has(kFillCA)) {
            GOAnnotChangeScope scope(*this, kFillCA);
            dict.Remove(kFillCA);
        }
    } else {
        GOAnnotChangeScope scope(*this, kFillCA);
        dict.Put(kFillCA, Number(doc, fill));
    }
}

void GOAnnotation::SetStrokeOpacity(double stroke) { SetOpacities(stroke, GetFillOpacity()); }

void GOAnnotation::SetFillOpacity(double fill) { SetOpacities(GetStrokeOpacity(), fill); }

// Popup and page.

GOAnnotPopup* GOAnnotation::GetPopup() {
    // A popup already held is returned without a look at the dictionary, so a Popup entry that
    // other code changes later is not noticed here.
    if (popup || !dict.Has(kPopup)) return popup.get();
    // Only a dictionary of Subtype Popup is one; anything else (another
    // kind, no dictionary, a reference that a save's new numbering left
    // naming another object) is no popup rather than an error.
    const GAObject entry = dict.Get(kPopup);
    if (!entry.IsOfType(kGADictType)) return nullptr;
    const GAObject subtype = GADict(entry).Get(kSubtype);
    if (!subtype.IsOfType(kGANameType) || GetSubtypeFlag(GAName(subtype).GetBytes()) != GOAnnotFlag::kPopup)
        return nullptr;
    std::unique_ptr<GOAnnotation> made = GOAnnotationFactory::CreateAnnotation(GADict(entry));
    // The made object must pass both the flag test and the cast before ownership moves to popup.
    // If either fails, made destroys it, nothing is kept and the next call tries again.
    if (made && made->GetSubtypeFlag() == GOAnnotFlag::kPopup) {
        if (auto* held = dynamic_cast<GOAnnotPopup*>(made.get())) {
            made.release();
            popup.reset(held);
        }
    }
    return popup.get();
}

void GOAnnotation::SetPopup(std::unique_ptr<GOAnnotPopup> given) {
    // A null argument does not stop here even when no popup is held: it goes on to remove the
    // Popup entry.
    if (given && given.get() == popup.get()) {
        // The caller handed back the popup held here: one owner stays.
        (void)given.release();
        return;
    }
    {
        GOAnnotChangeScope scope(*this, kPopup);
        if (given) {
            // The popup gets a plain pointer back to this annotation, which owns it from the last
            // line on.
            given->SetParent(this);
            dict.Put(kPopup, given->GetDict());
        } else {
            dict.Remove(kPopup);
        }
    }
    // Comes after the scope, so the former popup object is destroyed only once the edit has been
    // announced as done. If the write fails, the former one is still held.
    popup = std::move(given);
}

void GOAnnotation::SetPage(GOPage* holder) {
    // Not owned: the page must outlive the annotation's use of it. Change messages take their page
    // index from it, and colours read from arrays take their Default spaces.
    page = holder;
    if (holder != nullptr && isNew && !dict.Has(kP)) dict.Put(kP, holder->GetDict());
}

// Appearances.

void GOAnnotation::GetAppearanceStateNames(GArray<GBuffer>& states, int32_t kind) const {
    states.SetSize(0);
    if (!dict.Has(kAP)) return;
    const GADict ap = dict.GetDict(kAP);
    const GAObject entry = ap.Get(KindKey(kind));
    // A plain stream has no state names. LoadAppearances takes the empty list as a sign to try one
    // unnamed state.
    if (!entry.IsValid() || entry.GetType() != kGADictType) return;
    // The braces matter: with parentheses this line would declare a function instead of an
    // iterator.
    GADictIterator it{GADict(entry)};
    GName key;
    while (it.NextKey(key)) states.Append(key.GetText());
}

bool GOAnnotation::GetAppearanceStream(GAStream& stream, const GBuffer& state, int32_t kind) const {
    if (!dict.Has(kAP)) return false;
    const GADict ap = dict.GetDict(kAP);
    const GAObject entry = ap.Get(KindKey(kind));
    if (!entry.IsValid() || entry.GetType() == kGANullType) return false;
    if (entry.GetType() == kGADictType) {
        const GAObject value = GADict(entry).Get(NameOf(state));
        if (!value.IsValid() || value.GetType() != kGAStreamType) return false;
        stream = GAStream(value);
        return true;
    }
    // A stream directly under the kind serves whatever state was asked for; the state is looked at
    // only when there is a sub-dictionary.
    stream = GAStream(entry);
    return true;
}

void GOAnnotation::LoadAppearances() {
    if (appearancesLoaded) return;
    // Set before the cache is filled, so a call that comes in during the loop returns at once
    // instead of adding the appearances twice.
    appearancesLoaded = true;
    for (int32_t kind : {GOAppearanceKind::kNormal, GOAppearanceKind::kRollover, GOAppearanceKind::kDown}) {
        GArray<GBuffer> states;
        GetAppearanceStateNames(states, kind);
        // The empty buffer stands for the unnamed state of a plain stream. With N a stream, no R,
        // and D a dictionary of On and Off, the cache gets one unnamed N entry and two D entries;
        // for R the unnamed state is tried and finds nothing.
        if (states.GetCount() == 0) states.Append(GBuffer());
        for (int32_t i = 0; i < states.GetCount(); ++i) {
            GAStream stream;
            if (GetAppearanceStream(stream, states[i], kind))
                appearances.Append(std::make_unique<GOAnnotationAppearance>(this, stream, kind, states[i]));
        }
    }
}

void GOAnnotation::SaveAppearances() {
    if (!appearancesLoaded) return;
    GOTraversalScope entered(GOTraversalContext::PushAnnotation(this));
    for (int32_t i = 0; i < appearances.GetCount(); ++i) {
        GOAnnotationAppearance* appearance = appearances[i].get();
        // Kind and state were recorded when the appearance was loaded, so the stream goes back to
        // the place it came from.
        if (appearance->Regenerate(true))
            StoreAppearanceStream(appearance->GetStream(), appearance->GetState(), appearance->GetKind());
    }
}

void GOAnnotation::StoreAppearanceStream(const GAStream& stream, const GBuffer& state, int32_t kind) {
    GOAnnotChangeScope scope(*this, kAP);
    const GADoc doc = dict.GetDoc();
    GAObject current = dict.Get(kAP);
    if (!current.IsValid() || current.GetType() != kGADictType) {
        // Missing levels are made on the way down. With no AP, kind N and state On, this makes an
        // indirect AP, then a direct dictionary under N, and puts the stream there under On.
        current = GADict(doc, kGAIndirect);
        dict.Put(kAP, current);
    }
    GADict ap(current);
    const GName& key = KindKey(kind);
    // Without a state the stream becomes the whole entry of the kind, replacing a sub-dictionary
    // and all its states if there was one.
    if (state.GetLength() == 0) {
        ap.Put(key, stream);
        return;
    }
    GAObject sub = ap.Get(key);
    // The reverse case: a plain stream under the kind gives way to a new dictionary that holds
    // just the given state.
    if (!sub.IsValid() || sub.GetType() != kGADictType) {
        sub = GADict(doc, kGADirect);
        ap.Put(key, sub);
    }
    GADict(sub).Put(NameOf(state), stream);
}

void GOAnnotation::AcceptAppearances(GOVisitor* visitor) {
    LoadAppearances();
    // A stream that stands under two kinds or states is walked once.
    std::vector<GAObjectKey> walked;
    for (int32_t i = 0; i < appearances.GetCount(); ++i) {
        GOAnnotationAppearance* appearance = appearances[i].get();
        // Identifies the stream object itself, not its content. When two appearances share one,
        // the first in the cache's order is processed and the later ones are passed over in this
        // walk.
        const GAObjectKey key(appearance->GetStream());
        if (std::find(walked.begin(), walked.end(), key) != walked.end()) continue;
        walked.push_back(key);
        appearance->Process(visitor);
    }
}
