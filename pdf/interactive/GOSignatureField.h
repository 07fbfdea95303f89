#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOInteractiveFormField.h"

// A field of type "Sig".
class GOSignatureField : public GOInteractiveFormField {
public:
    // Status answers of GetStatus.
    static constexpr int32_t kNotVerified = 0;
    static constexpr int32_t kCoversRevision = 1;
    static constexpr int32_t kUpdatedAfter = 2;

    // A new field; the form's SigFlags gets bit 1 (signatures exist).
    GOSignatureField(const GADoc& doc, GOInteractiveFormField* parent, const GString& partialName);
    // Over an existing dictionary, which is not changed.
    GOSignatureField(const GADict& dict, GOInteractiveFormField* parent);
    ~GOSignatureField() override;

    // 1 when the signature verifies and covers the whole revision that
    // holds it: ByteRange starts at 0, leaves out exactly the Contents
    // string, and ends where a cross-reference section of the file ends
    // and none starts later. 2 when it verifies but the file was updated
    // after it. 0 when there is nothing to verify or the signed ranges are
    // malformed; the verifier's own answer when it does not verify. Never
    // throws for a malformed signature dictionary.
    int32_t GetStatus();

    // {object, form field, signature field}.
    const GOObjectKindSet& GetKindSet() const override;
    // {signature field}.
    static const GOObjectKindSet& GetKind();
    // "Sig".
    static const GBuffer& GetTypeName();
    void Accept(GOVisitor* visitor) override;
};
