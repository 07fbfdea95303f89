/*
 * Reads and writes the dictionary of a form XObject's stream through typed calls: box, matrix,
 * resources, piece info and the transparency group. Most calls go straight to the dictionary, so a
 * change made there by other means shows on the next read. The exception is the group colour
 * space, which is kept in groupSpace once read. Group setters go through MakeGroupDict, which
 * finds or makes the Group dictionary, while getters use DictUnder and treat an entry of another
 * type as absent. Several geometry, date and colour space calls run inside GOWithCode, which ties
 * their failures to a code of their own.
 */
#include "pdf/resources/GOFormResource.h"

#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kSubtype("Subtype");
const GName kFormType("FormType");
const GName kResources("Resources");
const GName kMatrix("Matrix");
const GName kBBox("BBox");
const GName kGroup("Group");
const GName kS("S");
const GName kCS("CS");
const GName kI("I");
const GName kK("K");
const GName kOPI("OPI");
const GName kPieceInfo("PieceInfo");
const GName kLastModified("LastModified");
const GName kStructParents("StructParents");
// These two are values compared with or written as names, so they are byte buffers and not
// dictionary keys like those above.
const GBuffer kForm("Form");
const GBuffer kTransparency("Transparency");

// The type is tested first, so a GAName is made only from an object that is a name.
bool IsTransparencyName(const GAObject& value) {
    return value.GetType() == kGANameType && GAName(value).IsEqual(kTransparency);
}

// The value under key when it is a dictionary; an empty handle otherwise.
GADict DictUnder(const GADict& dict, const GName& key) {
    const GAObject value = dict.Get(key);
    return value.GetType() == kGADictType ? GADict(value) : GADict();
}

GName NameOf(const GBuffer& bytes) {
    GName name;
    name.Assign(bytes);
    return name;
}

}  // namespace

GOFormResource::GOFormResource(const GAStream& stream) : GOXObjectResource(stream) {}

GOFormResource::GOFormResource(const GADoc& doc, const GRect& box) : GOXObjectResource(doc) {
    GADict dict = GetDict();
    dict.Put(kSubtype, GAName(doc, kForm, kGADirect));
    dict.Put(kFormType, GANumber(doc, kGADirect, 1.0));
    // Starts as an empty dictionary, so GetResources answers a valid handle on a new form.
    dict.Put(kResources, GADict(doc, kGADirect));
    SetBBox(box);
}

GOFormResource::~GOFormResource() = default;

const GOObjectKindSet& GOFormResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOXObjectResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kFormResource);
    return kinds;
}

GOFormResource::GOFormResource(const GOFormResource& other, GOCloneStrategy* strategy)
    : GOXObjectResource(other, strategy) {}

GOObject* GOFormResource::Clone(GOCloneStrategy* strategy) {
    return EnterClone(new GOFormResource(*this, strategy));
}

void GOFormResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

// The next GetGroupColorSpace reads CS from the dictionary again.
void GOFormResource::ClearCachedState() { groupSpace.Reset(); }

// A missing BBox, one that is no array and one without exactly four entries all throw here, inside
// GOWithCode, so that callers meet kGetFormBBox and not the object layer's own exception. The box
// is not written before both checks have passed.
void GOFormResource::GetBBox(GRect& box) const {
    GOWithCode(GOExceptionCode::kGetFormBBox, [&] {
        const GAObject value = GetDict().Get(kBBox);
        if (value.GetType() != kGAArrayType) throw GAExWrongObjectType();
        const GAArray array(value);
        if (array.GetCount() != 4) throw GAExWrongObjectType();
        GAGetRectangle(array, box);
    });
}

// Turns the coded failure of GetBBox into false; exceptions of other types still pass on.
bool GOFormResource::FindBBox(GRect& box) const {
    try {
        GetBBox(box);
        return true;
    } catch (const GOSimpleException&) {
        return false;
    }
}

// The box in the space the form is placed in. BBox [0 0 10 10] under Matrix [2 0 0 2 5 5] gives [5
// 5 25 25].
void GOFormResource::GetTransformedBBox(GRect& box) const {
    GetBBox(box);
    box.Transform(GetMatrix());
}

void GOFormResource::SetBBox(const GRect& box) {
    GOWithCode(GOExceptionCode::kSetFormBBox, [&] {
        GADict dict = GetDict();
        GAArray array(dict.GetDoc(), kGADirect);
        GASetRectangle(box, array);
        dict.Put(kBBox, array);
    });
}

// The inverse of GetTransformedBBox: with Matrix [2 0 0 2 5 5], the box [5 5 25 25] is stored as
// [0 0 10 10]. The matrix is read first, so a Matrix that cannot be read leaves BBox as it was.
void GOFormResource::SetTransformedBBox(const GRect& box) {
    GRect back = box;
    back.Transform(GOInvertMatrix(GetMatrix()));
    SetBBox(back);
}

GMatrix GOFormResource::GetMatrix() const {
    return GOWithCode(GOExceptionCode::kGetFormMatrix, [&] {
        GMatrix matrix;
        const GAObject value = GetDict().Get(kMatrix);
        // Matrix is optional in a form, so an entry that is no array gives the default matrix. An
        // array of the wrong length is an error instead.
        if (value.GetType() != kGAArrayType) return matrix;
        const GAArray array(value);
        if (array.GetCount() != 6) throw GAExWrongObjectType();
        GAGetMatrix(array, matrix);
        return matrix;
    });
}

void GOFormResource::SetMatrix(const GMatrix& matrix) {
    GOWithCode(GOExceptionCode::kSetFormMatrix, [&] {
        GADict dict = GetDict();
        const GAObject value = dict.Get(kMatrix);
        // An existing array is rewritten in place and keeps its identity in the document; a new
        // direct array is made only when there is none.
        if (value.GetType() == kGAArrayType) {
            GAArray array(value);
            GASetMatrix(matrix, array);
            return;
        }
        GAArray array(dict.GetDoc(), kGADirect);
        dict.Put(kMatrix, array);
        GASetMatrix(matrix, array);
    });
}

int32_t GOFormResource::GetFormType() const {
    const GAObject value = GetDict().Get(kFormType);
    // 1 is the only form type PDF defines, so it also stands in for a missing or non-numeric
    // entry.
    if (value.GetType() != kGANumberType) return 1;
    return GANumber(value).GetInt();
}

GADict GOFormResource::GetResources() const { return DictUnder(GetDict(), kResources); }

bool GOFormResource::GetStructParents(int32_t& value) const {
    const GAObject entry = GetDict().Get(kStructParents);
    if (entry.GetType() != kGANumberType) return false;
    const GANumber number(entry);
    // A number with a fraction is no valid key, so it counts as absent. On every false return the
    // caller's value is untouched.
    if (!number.IsInteger()) return false;
    value = number.GetInt();
    return true;
}

// Tests presence only: with an entry that is no integer this can be true while GetStructParents
// answers false.
bool GOFormResource::HasStructParents() const { return GetDict().Has(kStructParents); }

void GOFormResource::RemoveStructParents() { GetDict().Remove(kStructParents); }

GAObject GOFormResource::GetOPI() const { return GetDict().Get(kOPI); }

void GOFormResource::SetOPI(const GAObject& opi) { GetDict().Put(kOPI, opi); }

void GOFormResource::RemoveOPI() { GetDict().Remove(kOPI); }

bool GOFormResource::GetLastModified(GDateValue& date) const {
    return GOWithCode(GOExceptionCode::kGetFormLastModified, [&] {
        const GAObject value = GetDict().Get(kLastModified);
        if (value.GetType() != kGAStringType) return false;
        GBuffer text;
        GAString(value).GetBytes(text);
        GDateValue read;
        // FromPDFString answers 0 for text it cannot read. Parsing goes into a local, so date
        // changes only on success.
        if (read.FromPDFString(text) == 0) return false;
        date = read;
        return true;
    });
}

void GOFormResource::TouchLastModified() {
    GADict dict = GetDict();
    dict.GetDoc().TagObject(dict, kLastModified);
}

bool GOFormResource::HasPieceInfo() const { return GetDict().Has(kPieceInfo); }

void GOFormResource::GetPieceInfoKeys(GArray<GBuffer>& keys) const {
    // The array is emptied first, so without a PieceInfo dictionary the caller gets no keys and
    // not the old ones.
    keys.SetSize(0);
    try {
        const GADict info = DictUnder(GetDict(), kPieceInfo);
        if (!info.IsValid()) return;
        GADictIterator it(info);
        GName key;
        while (it.NextKey(key)) keys.Append(key.GetText());
    } catch (const GAException&) {
        // What was read so far stays.
    }
}

// A missing dictionary and a failing object layer both give a null object, so the caller cannot
// tell them apart.
GAObject GOFormResource::GetPieceInfo(const GBuffer& key) const {
    try {
        const GADict info = DictUnder(GetDict(), kPieceInfo);
        if (!info.IsValid()) return GANull();
        return info.Get(NameOf(key));
    } catch (const GAException&) {
        return GANull();
    }
}

void GOFormResource::SetPieceInfo(const GBuffer& key, const GAObject& value) {
    GADict dict = GetDict();
    const GAObject entry = dict.Get(kPieceInfo);
    GADict info;
    // Only a missing entry is replaced by a new dictionary. Anything else goes to the GADict
    // conversion, whose errors reach the caller, in contrast to GetPieceInfo.
    if (entry.GetType() == kGANullType) {
        info = GADict(dict.GetDoc(), kGAIndirect);
        dict.Put(kPieceInfo, info);
    } else {
        info = GADict(entry);
    }
    info.Put(NameOf(key), value);
}

void GOFormResource::RemovePieceInfo(const GBuffer& key) {
    const GAObject entry = GetDict().Get(kPieceInfo);
    if (entry.GetType() == kGANullType) return;
    GADict info(entry);
    const GName name = NameOf(key);
    // Only the one key goes; a PieceInfo dictionary left empty stays in place.
    if (info.Has(name)) info.Remove(name);
}

void GOFormResource::RemoveAllPieceInfo() {
    GADict dict = GetDict();
    if (dict.Has(kPieceInfo)) dict.Remove(kPieceInfo);
}

bool GOFormResource::IsTransparencyGroup() const {
    const GADict group = DictUnder(GetDict(), kGroup);
    return group.IsValid() && IsTransparencyName(group.Get(kS));
}

void GOFormResource::RemoveTransparencyGroup() {
    // A Group dictionary with another S is not a transparency group and is kept.
    if (IsTransparencyGroup()) GetDict().Remove(kGroup);
}

// Gives the setters a Group dictionary that is certain to be a transparency group. A missing or
// wrongly typed Group is replaced by a new indirect dictionary; an existing one keeps its other
// entries and has only S corrected where needed.
GADict GOFormResource::MakeGroupDict() {
    GADict dict = GetDict();
    GADict group = DictUnder(dict, kGroup);
    const GADoc doc = dict.GetDoc();
    if (!group.IsValid()) {
        group = GADict(doc, kGAIndirect);
        group.Put(kS, GAName(doc, kTransparency, kGADirect));
        dict.Put(kGroup, group);
        return group;
    }
    if (!IsTransparencyName(group.Get(kS))) group.Put(kS, GAName(doc, kTransparency, kGADirect));
    return group;
}

void GOFormResource::MakeTransparencyGroup() { (void)MakeGroupDict(); }

// Answers a borrowed pointer that groupSpace keeps alive. Null means no Group, no CS, or a space
// that is not uniform.
GOColorSpaceResource* GOFormResource::GetGroupColorSpace() {
    if (groupSpace) return groupSpace.Get();
    const GADict group = DictUnder(GetDict(), kGroup);
    if (!group.IsValid()) return nullptr;
    const GAObject cs = group.Get(kCS);
    if (cs.GetType() == kGANullType) return nullptr;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOColorSpaceResource> space =
        factory != nullptr ? factory->GetColorSpace(cs) : GMakeRef<GOColorSpaceResource>(cs);
    // Only a uniform space is kept. Any other leaves groupSpace empty, so null is answered and CS
    // is looked up again on the next call.
    if (space && space->IsUniform()) groupSpace = space;
    return groupSpace.Get();
}

void GOFormResource::SetGroupColorSpace(GOColorSpaceResource* space) {
    GOWithCode(GOExceptionCode::kSetFormGroupColorSpace, [&] {
        if (space == nullptr) {
            const GADict group = DictUnder(GetDict(), kGroup);
            // Clearing the space never creates a Group. The handle is const, so Remove is called
            // on a copy of it that refers to the same dictionary.
            if (group.IsValid() && group.Has(kCS)) GADict(group).Remove(kCS);
            groupSpace.Reset();
            return;
        }
        GADict group = MakeGroupDict();
        GAObject object = space->GetObject();
        // The space may come from another document, so its object is imported into the group's
        // document before the dictionary names it.
        GAImportInto(object, group.GetDoc(), false);
        group.Put(kCS, object);
        // Set last, so that a failing import or Put leaves the cached space as it was.
        groupSpace.Reset(space);
    });
}

bool GOFormResource::IsKnockoutGroup() const {
    const GADict group = DictUnder(GetDict(), kGroup);
    if (!group.IsValid()) return false;
    const GAObject value = group.Get(kK);
    return value.GetType() == kGABoolType && GABool(value).GetValue();
}

void GOFormResource::SetKnockoutGroup(bool knockout) {
    GADict group = MakeGroupDict();
    // The flag is written out for false as well, whereas SetIsolatedGroup removes its key for
    // false. Both make the dictionary a transparency group first.
    group.Put(kK, GABool(group.GetDoc(), knockout, kGADirect));
}

bool GOFormResource::IsIsolatedGroup() const {
    const GADict group = DictUnder(GetDict(), kGroup);
    if (!group.IsValid()) return false;
    const GAObject value = group.Get(kI);
    return value.GetType() == kGABoolType && GABool(value).GetValue();
}

void GOFormResource::SetIsolatedGroup(bool isolated) {
    GADict group = MakeGroupDict();
    if (isolated)
        group.Put(kI, GABool(group.GetDoc(), true, kGADirect));
    else if (group.Has(kI))
        group.Remove(kI);
}

GADict GOFormResource::GetGroupAttributes() const { return DictUnder(GetDict(), kGroup); }

void GOFormResource::SetGroupAttributes(const GADict& group) {
    GADict dict = GetDict();
    if (group.IsValid())
        dict.Put(kGroup, group);
    else
        dict.Remove(kGroup);
    // The new dictionary may name another CS, or none, so the cached space no longer holds.
    groupSpace.Reset();
}
