#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOAnnotation.h"

// What a link's action does, by its S.
namespace GOLinkActionKind {
// No action, an action without S, or any other type (GoTo included).
constexpr int32_t kNone = 0;
constexpr int32_t kGoToRemote = 1;
constexpr int32_t kLaunch = 2;
constexpr int32_t kURI = 4;
}  // namespace GOLinkActionKind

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

    // H; "I" and false without one. An H that is no name gives the
    // wrong-type error.
    bool GetHighlightMode(GBuffer& mode) const;
    void SetHighlightMode(const GBuffer& mode);
    // The kind of A's S (GOLinkActionKind); an A or S of another type gives
    // the wrong-type error.
    int32_t GetActionKind() const;
    // A := a new GoTo action to position on the page of index page (from 0)
    // of the annotation's document: D [page /XYZ x y 0], the page as its
    // dictionary, zoom left as it is. 1119000 when the document has no such
    // page.
    void SetGoToAction(int32_t page, const GPoint& position);
};
