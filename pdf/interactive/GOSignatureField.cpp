/*
 * Reports how the signature in a form field stands against the saved file. Both GetStatus forms
 * lead to the implementation's Verify, whose answer and details are turned into one of four status
 * numbers, and a GException on the way counts as not verified. The object factory supplies that
 * implementation at construction, and making a new field also marks the form.
 */
#include "pdf/interactive/GOSignatureField.h"

#include "base/core/GException.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/interactive/GOInteractiveFormManager.h"

GOSignatureField::GOSignatureField(const GADoc& doc, GOInteractiveFormField* parent,
                                   const GString& partialName)
    : GOInteractiveFormField(doc, parent, GetTypeName(), partialName),
      imp(GOObjectImpFactory::GetInstance()->CreateSignatureFieldImp(this)) {
    // Or-ing keeps the other flag bits the form already has: 2 becomes 3, and 3 stays 3.
    GOSetSigFlags(doc, GOGetSigFlags(doc) | 1);
}

GOSignatureField::GOSignatureField(const GADict& dict, GOInteractiveFormField* parent)
    : GOInteractiveFormField(dict, parent),
      imp(GOObjectImpFactory::GetInstance()->CreateSignatureFieldImp(this)) {}

GOSignatureField::~GOSignatureField() = default;

int32_t GOSignatureField::GetStatus() {
    GOSignatureCheck details;
    return GetStatus(details, nullptr);
}

int32_t GOSignatureField::GetStatus(GOSignatureCheck& details, const GTrustStore* trust) {
    details = GOSignatureCheck();
    try {
        if (!imp->Verify(&details, trust)) {
            // A false answer has two meanings that only the details separate: entries that could
            // not be read or are ill-shaped, or a sound signature entry that failed its check.
            if (!details.readable || !details.shapeSound) return kNotVerified;
            return kDoesNotVerify;
        }
        // Any revision that ends after the signed bytes is an update that
        // may change what was signed; and the signed bytes must end where
        // their own revision ends.
        if (details.laterSections > 0 || GetDict().GetDoc().FindRevision(details.signedEnd) < 0)
            return kUpdatedAfter;
        return kCoversRevision;
    } catch (const GException&) {
        return kNotVerified;
    }
}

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
