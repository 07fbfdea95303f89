#pragma once

#include <cstdint>

#include "base/core/GRect.h"
#include "pdf/objects/GADict.h"

class GOVisitor;

// An annotation of a page, over its dictionary.
class GOAnnotation {
public:
    explicit GOAnnotation(const GADict& dict) : dict(dict) {}
    virtual ~GOAnnotation();
    GOAnnotation(const GOAnnotation&) = delete;
    GOAnnotation& operator=(const GOAnnotation&) = delete;

    const GADict& GetDict() const { return dict; }
    // One bit per Subtype: Text is 0x1; 0 for the others.
    uint32_t GetSubtypeFlag() const;
    // Keeps the page and, when the dictionary has no P, stores the page's
    // dictionary as P.
    void SetPage(const GADict& page);
    const GADict& GetPage() const { return page; }
    // The Rect entry with its corners ordered; empty when it is no array
    // of four numbers.
    GRect GetRect() const;
    // Annotations take visitors for their appearances; nothing to visit yet.
    virtual void Accept(GOVisitor* visitor);

    static constexpr uint32_t kTextFlag = 0x1;

private:
    GADict dict;
    GADict page;
};
