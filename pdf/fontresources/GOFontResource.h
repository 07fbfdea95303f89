#pragma once

#include <cstdint>

#include "base/core/GExceptionContext.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOResource.h"

class GString;

// A font resource of a content, over its font dictionary. The font kinds
// come with the font resources; here the font answers for its name.
class GOFontResource : public GOResource {
public:
    explicit GOFontResource(const GADict& dict) : GOResource(dict) {}
    ~GOFontResource() override;

    // {object, resource, font resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the same dictionary, which the strategy may copy.
    GOObject* Clone(GOCloneStrategy* strategy) override;

    // The BaseFont name (empty without one). With withoutSubsetTag, a name
    // longer than seven characters whose seventh is a plus sign loses its
    // first seven. The object layer's wrong-type error for a BaseFont that is
    // no name.
    virtual void GetName(GString& name, bool withoutSubsetTag) const;
};

// Names a font in the context message of every exception made while one of
// its operations runs: the font's name without its subset tag, or, asked
// again while it is still producing that name (reading the name failed and
// the failure asked for the context), 1114020 "<Missing font name>".
class GOExceptionContextGOFontResource : public GExceptionContext {
public:
    explicit GOExceptionContextGOFontResource(const GOFontResource* font) : font(font) {}
    GLocalizedString GetMessage() const override;

    // Puts a context for font on the calling thread's stack; the font must
    // outlive it. GOFontContextScope pops it.
    static void Push(const GOFontResource* font);

private:
    const GOFontResource* font;
    mutable int32_t reentry = 1;
};

// Pushes the context of a font for a scope and pops it however the scope is
// left.
class GOFontContextScope {
public:
    explicit GOFontContextScope(const GOFontResource* font) { GOExceptionContextGOFontResource::Push(font); }
    ~GOFontContextScope() { GExceptionContext::Pop(); }
    GOFontContextScope(const GOFontContextScope&) = delete;
    GOFontContextScope& operator=(const GOFontContextScope&) = delete;
};
