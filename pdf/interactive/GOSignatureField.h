#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "pdf/document/GOSignatureFieldImp.h"
#include "pdf/interactive/GOInteractiveFormField.h"

class GTrustStore;

// A field of type "Sig".
class GOSignatureField : public GOInteractiveFormField {
public:
    // Answers of GetStatus.
    // Nothing to verify (no value, no Contents string, no ByteRange of four
    // whole numbers), or ranges that are refused: not starting at 0, or
    // leaving out more or less than the Contents string.
    static constexpr int32_t kNotVerified = 0;
    // Verified over ranges that cover the whole revision holding them, and
    // no revision follows.
    static constexpr int32_t kCoversRevision = 1;
    // Verified, but the file was updated after signing.
    static constexpr int32_t kUpdatedAfter = 2;
    // The ranges are sound but the signature does not verify over them.
    static constexpr int32_t kDoesNotVerify = 3;

    // A new field; the form's SigFlags gets bit 1 (signatures exist).
    GOSignatureField(const GADoc& doc, GOInteractiveFormField* parent, const GString& partialName);
    // Over an existing dictionary, which is not changed.
    GOSignatureField(const GADict& dict, GOInteractiveFormField* parent);
    ~GOSignatureField() override;

    // The status of the signature as the saved file holds it (unsaved
    // changes are not seen); never throws for a malformed signature
    // dictionary. Status 1 says nothing of the signer: trust is the
    // details' separate answer, against trust (nobody is trusted without
    // one).
    int32_t GetStatus();
    int32_t GetStatus(GOSignatureCheck& details, const GTrustStore* trust);

    // {object, form field, signature field}.
    const GOObjectKindSet& GetKindSet() const override;
    // {signature field}.
    static const GOObjectKindSet& GetKind();
    // "Sig".
    static const GBuffer& GetTypeName();
    void Accept(GOVisitor* visitor) override;

private:
    std::unique_ptr<GOSignatureFieldImp> imp;
};
