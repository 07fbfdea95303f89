#include "pdf/interactive/GOSignatureField.h"

#include "pdf/content/GOVisitGuard.h"
#include "pdf/interactive/GOInteractiveFormManager.h"

GOSignatureField::GOSignatureField(const GADoc& doc, GOInteractiveFormField* parent,
                                   const GString& partialName)
    : GOInteractiveFormField(doc, parent, GetTypeName(), partialName) {
    GOSetSigFlags(doc, GOGetSigFlags(doc) | 1);
}

GOSignatureField::GOSignatureField(const GADict& dict, GOInteractiveFormField* parent)
    : GOInteractiveFormField(dict, parent) {}

GOSignatureField::~GOSignatureField() = default;

int32_t GOSignatureField::GetStatus() { return kNotVerified; }

const GOObjectKindSet& GOSignatureField::GetKindSet() const {
    static const GOObjectKindSet kinds = GOInteractiveFormField::GetKindSet() | GetKind();
    return kinds;
}

const GOObjectKindSet& GOSignatureField::GetKind() {
    static const GOObjectKindSet kind(GOObjectKind::kSignatureField);
    return kind;
}

const GBuffer& GOSignatureField::GetTypeName() {
    static const GBuffer name("Sig");
    return name;
}

void GOSignatureField::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
