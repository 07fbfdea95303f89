#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOInteractiveFormField.h"

// A Widget annotation: the look of a form field on a page. A new widget
// gets an empty direct MK. The widget finds its field once and keeps it.
class GOAnnotWidget : public GOAnnotation {
public:
    explicit GOAnnotWidget(const GADict& dict) : GOAnnotation(dict) {}
    GOAnnotWidget(const GADoc& doc, const GRect& rect);
    ~GOAnnotWidget() override;

    // Contents; false, text untouched, when absent; another type raises the
    // wrong-type error.
    bool GetContents(GString& text) const { return ReadContentsIfPresent(text); }
    void SetContents(const GString& text) { WriteContents(text); }

    // H; "I" and false without one. An H that is no name gives the
    // wrong-type error.
    bool GetHighlightMode(GBuffer& mode) const;
    void SetHighlightMode(const GBuffer& mode);

    // The field of the widget (looked up once through its document's form
    // manager: the field merged with it, or its Parent field); null when it
    // has none, now and on later calls.
    GRef<GOInteractiveFormField> GetField();
    // Ties the widget to field (never null). Merged, the widget's entries go
    // into the field's dictionary and the widget works on that dictionary
    // from then on; else the widget joins the field's Kids (made when
    // missing) with the field as its Parent. The field is kept first, so
    // after an error of the object layer the widget refers to it already.
    void SetField(const GRef<GOInteractiveFormField>& field, bool merge);

private:
    GRef<GOInteractiveFormField> field;
    bool lookedUp = false;
};
