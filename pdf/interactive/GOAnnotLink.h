#pragma once

#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOAnnotation.h"

// A Link annotation.
class GOAnnotLink : public GOAnnotation {
public:
    explicit GOAnnotLink(const GADict& dict) : GOAnnotation(dict) {}
    GOAnnotLink(const GADoc& doc, const GRect& rect);
    ~GOAnnotLink() override;

    // Contents; false, text untouched, when absent; another type raises the
    // wrong-type error.
    bool GetContents(GString& text) const { return ReadContentsIfPresent(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};
