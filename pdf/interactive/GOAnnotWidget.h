#pragma once

#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOAnnotation.h"

// A Widget annotation: the look of a form field on a page. A new widget
// gets an empty direct MK.
class GOAnnotWidget : public GOAnnotation {
public:
    explicit GOAnnotWidget(const GADict& dict) : GOAnnotation(dict) {}
    GOAnnotWidget(const GADoc& doc, const GRect& rect);
    ~GOAnnotWidget() override;

    // Contents; false, text untouched, when absent; another type raises the
    // wrong-type error.
    bool GetContents(GString& text) const { return ReadContentsIfPresent(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};
