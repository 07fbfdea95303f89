/*
 * Creates and edits text fields of a form by writing entries of their dictionaries. A new field
 * gets an empty value and a default appearance naming the font Helv, and ProvideHelv then makes
 * sure the form's shared resources hold that font. The setters afterwards replace one entry each.
 */
#include "pdf/interactive/GOTextField.h"

#include "base/core/GName.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/interactive/GOFormTree.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kDA("DA");
const GName kDR("DR");
const GName kFont("Font");
const GName kHelv("Helv");
const GName kType("Type");
const GName kSubtype("Subtype");
const GName kBaseFont("BaseFont");
const GName kEncoding("Encoding");

// A viewer builds the field's appearance from DA, so the font it names
// must be in the form's resources.
void ProvideHelv(const GADoc& doc) {
    GADict form = GOFormTree::MakeForm(doc);
    // An entry of another type is replaced just like a missing one, since GetDict below needs a
    // dictionary.
    if (form.Get(kDR).GetType() != kGADictType) form.Put(kDR, GADict(doc, kGADirect));
    GADict resources = form.GetDict(kDR);
    if (resources.Get(kFont).GetType() != kGADictType) resources.Put(kFont, GADict(doc, kGADirect));
    GADict fonts = resources.GetDict(kFont);
    // An existing Helv stays as it is, so the document's own choice survives and a second new
    // field adds nothing.
    if (fonts.Has(kHelv)) return;
    GADict helv(doc, kGAIndirect);
    helv.Put(kType, GAName(doc, GBuffer("Font"), kGADirect));
    helv.Put(kSubtype, GAName(doc, GBuffer("Type1"), kGADirect));
    helv.Put(kBaseFont, GAName(doc, GBuffer("Helvetica"), kGADirect));
    helv.Put(kEncoding, GAName(doc, GBuffer("WinAnsiEncoding"), kGADirect));
    fonts.Put(kHelv, helv);
}

}  // namespace

GOTextField::GOTextField(const GADoc& doc, GOInteractiveFormField* parent, const GString& partialName)
    : GOInteractiveFormField(doc, parent, GetTypeName(), partialName) {
    GADict dict = GetDict();
    dict.Put(GOFormTree::kV, GAString(doc, GBuffer(), kGADirect));
    // In a PDF appearance string, size 0 lets the viewer choose a size that fits the field, and "0
    // g" paints in black.
    dict.Put(kDA, GAString(doc, GBuffer("/Helv 0 Tf 0 g"), kGADirect));
    ProvideHelv(doc);
}

GOTextField::GOTextField(const GADict& dict, GOInteractiveFormField* parent)
    : GOInteractiveFormField(dict, parent) {}

GOTextField::~GOTextField() = default;

void GOTextField::SetValue(const GString& text) {
    GADict dict = GetDict();
    dict.Put(GOFormTree::kV, GAString(dict.GetDoc(), text, kGADirect));
}

void GOTextField::SetDefaultAppearance(const GBuffer& appearance) {
    GADict dict = GetDict();
    // A font named in the new string must already be in the form's DR, because only the
    // constructor for new fields calls ProvideHelv.
    dict.Put(kDA, GAString(dict.GetDoc(), appearance, kGADirect));
}

const GOObjectKindSet& GOTextField::GetKindSet() const {
    static const GOObjectKindSet kinds = GOInteractiveFormField::GetKindSet() | GetKind();
    return kinds;
}

const GOObjectKindSet& GOTextField::GetKind() {
    static const GOObjectKindSet kind(GOObjectKind::kTextField);
    return kind;
}

const GBuffer& GOTextField::GetTypeName() {
    static const GBuffer name("Tx");
    return name;
}

void GOTextField::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
