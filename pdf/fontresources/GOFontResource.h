#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GExceptionContext.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOResource.h"

class GBuffer;
class GPathBuffer;
class GString;

// A font resource of a content, over its font dictionary. What the text
// objects ask of a font is answered here from the dictionary alone (kind,
// FontMatrix, Widths, the boxes of FontBBox and the descriptor); the font
// classes of each kind answer from their programs.
class GOFontResource : public GOResource {
public:
    enum Kind : int32_t { kType1 = 1, kType3 = 2, kType0 = 3, kTrueType = 5 };
    // Glyph statuses.
    enum GlyphStatus : int32_t { kGlyphFound = 0, kProgramNotLoaded = 1, kNoGlyph = 2 };

    explicit GOFontResource(const GADict& dict) : GOResource(dict) {}
    ~GOFontResource() override;

    // {object, resource, font resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the same dictionary, which the strategy may copy.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's font operation.
    void Accept(GOVisitor* visitor) override;

    // The BaseFont name (empty without one). With withoutSubsetTag, a name
    // longer than seven characters whose seventh is a plus sign loses its
    // first seven. The object layer's wrong-type error for a BaseFont that is
    // no name.
    virtual void GetName(GString& name, bool withoutSubsetTag) const;

    // By Subtype: Type3 2, Type0 3, TrueType 5, any other 1.
    virtual int32_t GetKind() const;
    // A Type 3 font's FontMatrix (six numbers); else [0.001 0 0 0.001 0 0].
    virtual void GetFontMatrix(GMatrix& out) const;
    // kGlyphFound when the code has a width in Widths, else kNoGlyph.
    virtual int32_t GetGlyphStatus(int32_t code) const;
    // Whether some code of codes (one byte each) has no width.
    virtual bool HasMissingMetrics(const GBuffer& codes) const;
    // The code's width in glyph space (Widths, else the descriptor's
    // MissingWidth, else 0) and its box: from 0 to the width across, and
    // FontBBox's height (a Type 3 font's own, else the descriptor's), or
    // the descriptor's Descent to Ascent, or 0 to 1000.
    virtual void GetGlyphMetrics(int32_t code, double& width, GRect& box) const;
    // The code's outline in glyph space; false without one.
    virtual bool GetGlyphOutline(int32_t code, GPathBuffer& outline) const;
    // Composite fonts with a vertical CMap.
    virtual bool IsVertical() const { return false; }
    // Drops what was loaded for the font (here what was read of its
    // dictionary); it is loaded again when next asked for. The object
    // factory calls it when the font leaves its list of recent fonts.
    virtual void ReleaseFontData();

    // The fourteen standard fonts and the installed fonts that stand in for
    // them. Names compare in their normalised form (lower case, without
    // blanks, '-', '_' and ','), so "Helvetica,Bold" is "Helvetica-Bold".
    static bool IsStandardFontName(const GString& name);
    // The stand-ins of a standard name in table order, as written; empty for
    // any other name and for a name that is not all ASCII.
    static void GetAlternativeFontNames(const GString& name, GArray<GString>& alternatives);
    // The same over UTF-8 text.
    static void GetAlternativeFontNames(const std::string& name, std::vector<std::string>& alternatives);
    // Digit i of out is digit i of the first half of hex XOR digit i of the
    // second half, in lower case; an odd last digit takes no part. Empty when
    // a digit used is not hexadecimal.
    static void XorHexHalves(const GBuffer& hex, GBuffer& out);
    // The capital letter whose code is congruent modulo 26 to the byte of
    // hex's first two digits; empty when they are not two hexadecimal digits.
    static GBuffer LetterFromHexPair(const GBuffer& hex);

private:
    // What the dictionary says of the one-byte codes, read on first use:
    // fonts are measured glyph by glyph, and their dictionaries are not
    // edited while their text is measured.
    struct Metrics;
    const Metrics& GetMetrics() const;

    mutable std::shared_ptr<const Metrics> metrics;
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
