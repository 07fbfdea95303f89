#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOInteractiveFormField.h"

// A field of type "Tx".
class GOTextField : public GOInteractiveFormField {
public:
    // A new field with an empty V and DA "/Helv 0 Tf 0 g"; the form's DR
    // gets a Helv font (Type1 Helvetica, WinAnsiEncoding) when it has none.
    GOTextField(const GADoc& doc, GOInteractiveFormField* parent, const GString& partialName);
    // Over an existing dictionary, which is not changed.
    GOTextField(const GADict& dict, GOInteractiveFormField* parent);
    ~GOTextField() override;

    // V := the text as a PDF text string.
    void SetValue(const GString& text);
    // DA := the bytes as they are.
    void SetDefaultAppearance(const GBuffer& appearance);

    // {object, form field, text field}.
    const GOObjectKindSet& GetKindSet() const override;
    // {text field}.
    static const GOObjectKindSet& GetKind();
    // "Tx".
    static const GBuffer& GetTypeName();
    void Accept(GOVisitor* visitor) override;
};
