#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GExceptionContext.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOResource.h"

class GBuffer;
class GCharCode;
class GEncoding;
class GFEncoding;
class GFFont;
class GFFontSubset;
class GName;
class GPathBuffer;
class GString;

// A font resource: one PDF font dictionary of a Font resource category.
// The font program is loaded on first need (the embedded program through the
// object factory's font-stream cache, else an installed font found by name)
// and shared with the resource's clones; at most 50 font resources of a
// document keep a loaded program, the least recently used releasing theirs.
// The kinds of font (simple, TrueType, Type 1, Type 0, Type 3, multiple
// master) derive from it and answer from their own dictionaries; this class
// answers from the dictionary alone where a kind gives no answer of its own.
//
// A font resource belongs to one thread at a time; its caches are filled by
// the questions, which are therefore const.
class GOFontResource : public GOResource {
public:
    // GetFontType.
    enum FontType : int32_t { kType1 = 1, kType3 = 2, kType0 = 3, kMultipleMaster = 4, kTrueType = 5 };
    // GetCodeState.
    enum CodeState : int32_t { kGlyphFound = 0, kProgramNotLoaded = 1, kNoGlyph = 2 };
    // GetEmbeddingState.
    enum EmbeddingState : int32_t {
        kNotEmbedded = 0,
        kEmbeddedWhole = 1,
        kEmbeddedSubset = 2,
        // FontFile3 of Subtype OpenType, subset or not.
        kEmbeddedOpenType = 3,
    };
    // GetFontSource.
    enum FontSource : int32_t {
        kNoProgram = 0,
        kSourceEmbedded = 1,
        kSourceSubset = 2,
        // An installed font one of whose names is the font's name.
        kSourceInstalled = 3,
        // An installed font under another name.
        kSourceSubstitute = 4,
    };
    // The reasons of CanEmbed.
    enum CannotEmbed : int32_t { kNoInstalledCopy = 1, kLicenceForbids = 2 };
    // The font flags of the descriptor that the class reads.
    static constexpr int32_t kFlagSymbolic = 4;
    static constexpr int32_t kFlagNonsymbolic = 32;

    explicit GOFontResource(const GADict& dict);
    ~GOFontResource() override;

    // {object, resource, font resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the same dictionary, which the strategy may copy; the
    // copy shares the loaded program.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's font operation; a GException of the visit goes to the
    // visitor's exception handler.
    void Accept(GOVisitor* visitor) override;
    // The font dictionary; the caches are dropped.
    void SetObject(const GAObject& value) override;

    GADict GetFontDict() const { return GADict(GetObject()); }

    // By Subtype here: Type3 2, Type0 3, TrueType 5, any other 1.
    virtual int32_t GetFontType() const;
    // kNotEmbedded to kEmbeddedOpenType.
    virtual int32_t GetEmbeddingState() const;
    // BaseFont (a Type 3 font's Name or descriptor FontName); with strip,
    // without its subset tags. True when a tag was removed. 1114000 "Font
    // has no name" when there is no name to read.
    virtual bool GetFontName(GBuffer& name, bool strip) const;
    virtual bool GetFontName(GString& name, bool strip) const;
    // [0.001 0 0 0.001 0 0] here.
    virtual void GetFontMatrix(GMatrix& matrix) const;
    // The descriptor's FontBBox of four numbers into box; box stays as
    // passed otherwise (false). A non-number element: the object layer's
    // wrong-type error.
    virtual bool GetFontBBox(GRect& box) const;
    // Every bit of mask is set in GetFontFlags.
    bool HasFlags(int32_t mask) const;
    // The FontDescriptor entry (any object; null without one) in the kinds;
    // a null object here.
    virtual GAObject GetFontDescriptor() const;
    // GetFontDescriptor as a dictionary (the simple fonts make one when
    // missing); an empty handle when it is none.
    virtual GADict GetFontDescriptorDict();
    // The text encoding of the font's strings, made on first use and held
    // by the resource until ReleaseFont; null here.
    virtual GRef<GFEncoding> DoGetTextEncoding() const;
    // Re-encodes the font; 2450 here and for an encoding of a kind the font
    // does not take.
    virtual void SetTextEncoding(GEncoding* encoding, bool force);
    // Whether an installed copy of the font exists, asked once.
    virtual bool IsInstalledFontAvailable() const;
    // GetFontFileStream yields a stream.
    virtual bool IsEmbedded() const;
    // FontFile3 of Subtype OpenType; 1114003 for an object-layer failure.
    virtual bool IsEmbeddedOpenType() const;
    // The installed copy (licence use 1) replaces no program or an OpenType
    // one, with an OpenType CFF font going in as bare CFF; false when there
    // is nothing to do or no copy may be embedded.
    virtual bool EmbedFont();
    // Embeds font whatever is embedded and whatever its licence says; the
    // next load takes font without parsing the new stream.
    virtual bool EmbedFontProgram(const GFFont& font);
    // Hangs an existing font-file stream under the key its dictionary
    // implies.
    virtual bool EmbedFontFileStream(const GAStream& stream);
    // The installed copy in its own format replaces a program that is not
    // OpenType.
    virtual bool EmbedFontKeepingFormat();
    // Removes the program keys and the subset tag from the names; false for
    // Type 3 fonts and fonts without a program. 1114005 for an object-layer
    // failure.
    virtual bool Unembed();
    // Embedded and named with a subset tag.
    virtual bool IsSubset() const;
    // Whether the installed copy can be embedded; reason kNoInstalledCopy or
    // kLicenceForbids when not.
    virtual bool CanEmbed(int32_t& reason) const;
    // A mark for the resource's users; clones copy it.
    virtual bool IsMarked() const { return marked; }
    virtual void SetMarked(bool mark) { marked = mark; }
    // Embeds the subset: stream when it is valid (named name), else the
    // subset's own program and name. False on failure (what was written
    // stays).
    virtual bool EmbedSubset(GFFontSubset& subset, const GString& name, const GAObject& stream);
    // Records what glyphs an embedded subset holds; nothing here.
    virtual void UpdateGlyphSet(GFFontSubset& subset);
    // The loaded program's licence for the use (the font engine's use
    // codes); true without a program.
    virtual bool IsEmbeddingAllowed(int32_t use) const;
    // kNoProgram to kSourceSubstitute, computed once until ReleaseFont; name
    // receives the font's name (with its tag) unless the answer was cached
    // or is kNoProgram (then it is cleared).
    virtual int32_t GetFontSource(GString& name) const;
    // Composite fonts with a vertical CMap.
    virtual bool IsVertical() const { return false; }
    // Whether every glyph of the program is reachable by a code; true here.
    virtual bool IsFullyEncoded() const;
    // kGlyphFound, kProgramNotLoaded or kNoGlyph of a code; here whether
    // Widths gives the one-byte code a width.
    virtual int32_t GetCodeState(const GCharCode& code) const;
    // Whether some code of text lacks a glyph (or the font its program).
    virtual bool HasMissingCodes(const GBuffer& text) const;
    // The horizontal and vertical width of a code in glyph space; here
    // Widths, else the descriptor's MissingWidth, else 0, and 0.
    virtual void GetWidths(const GCharCode& code, double (&widths)[2]) const;
    // The loaded program; 1114001 "Missing font metrics" without one.
    const GFFont& GetFont() const;
    // The loaded program into font; false without one.
    bool GetFont(GFFont& font) const;
    // Drops the program (kept while a clone shares it) and the cached
    // answers; the mark and the dictionary stay. The factory calls it when
    // the font leaves its document's list of recent fonts.
    virtual void ReleaseFont();
    // The embedded font-file stream; none here.
    virtual bool GetFontFileStream(GAStream& stream) const;
    // The height of glyph "M", with the fallbacks to the widths and to the
    // right edge of FontBBox; kept until ReleaseFont.
    double GetMHeight() const;
    // The width of "space" (0 for vertical fonts).
    double GetSpaceWidth() const;
    // An installed program for the font; none here.
    virtual bool FindInstalledFont(GFFont& font) const;
    // A new BaseFont name.
    virtual void SetFontName(const GString& name);
    // The descriptor's Flags (32 without a number; by the name without a
    // descriptor), Symbolic and Nonsymbolic made exclusive by the embedding.
    // (The object's own user flags keep GetFlags and SetFlags.)
    virtual int32_t GetFontFlags() const;
    // Stores Flags in GetFontDescriptorDict.
    virtual void SetFontFlags(int32_t flags);
    // GetFontName as text with strip; the name compared with the names of
    // an installed program.
    virtual void GetStrippedFontName(GString& name) const;

    // The measures the text objects take of a code: its width (GetWidths)
    // and its box, 0 to the width across and the FontBBox's height, else
    // the descriptor's Descent to Ascent, else 0 to 1000.
    virtual void GetGlyphMetrics(int32_t code, double& width, GRect& box) const;
    // The code's outline in glyph space; false without one.
    virtual bool GetGlyphOutline(int32_t code, GPathBuffer& outline) const;

    // DoGetTextEncoding.
    GRef<GFEncoding> GetTextEncoding() const;
    void SetTextEncoding(GEncoding* encoding) { SetTextEncoding(encoding, false); }
    // Loads the program; whether there is one.
    bool HasFont() const;
    // The program's underline position in 1/1000 em; 0 without program.
    double GetUnderlinePosition() const;
    int32_t GetFontSource() const;
    bool EmbedSubset(GFFontSubset& subset);
    // Moves the resource to the front of its document's list of fonts with
    // loaded data; the 51st releases the least recently used.
    void TouchLoadedFont() const;

    // A name object of at least seven bytes whose seventh is "+".
    static bool HasSubsetTag(const GAObject& name);

    // The fourteen standard fonts and the installed fonts that stand in for
    // them. Names compare in their normalised form (lower case, without
    // blanks, '-', '_' and ','), so "Helvetica,Bold" is "Helvetica-Bold".
    static bool IsStandardFontName(const GString& name);
    // The row of a standard name in the table (Times-Roman 0 to Symbol 13,
    // the order of GOStandardFontMetrics); -1 for any other name.
    static int32_t GetStandardFontIndex(const GString& name);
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

protected:
    // Shares source's program and copies its answers and mark; the
    // dictionary is mapped through strategy (at least a shallow copy when
    // the strategy makes none) and the copy enters the factory's cache.
    GOFontResource(const GOFontResource& source, GOCloneStrategy* strategy);
    // The clone's last steps, once the derived parts are copied: the list
    // of recent fonts, and the source's program kept for the clone's own
    // font-file stream.
    void FinishClone(const GOFontResource& source);
    // An installed program of the font's name (without its subset tags)
    // and of the factory's installed kind, the stand-ins of a standard name
    // allowed; font is emptied when there is none.
    bool FindInstalledProgram(int32_t kind, GFFont& font) const;
    // The stream under key of a descriptor dictionary; false for any other
    // descriptor or value.
    static bool DescriptorStream(const GAObject& descriptor, const GName& key, GAStream& stream);
    // Whether the resource holds loaded data (a program, answers of the
    // installed fonts, the M height; the kinds add their own caches): a
    // clone that does enters the list of recent fonts.
    virtual bool HoldsLoadedData() const;
    // Raises 1122100 (nothing changed) unless the font's document may be
    // modified.
    void CheckModifyPermission() const;
    // The object layer's failures of an embedding question become code,
    // raised with the font's context.
    [[noreturn]] void RaiseWithContext(int32_t code) const;

private:
    struct Holder;
    // Fills the holder once: the embedded program, else an installed one.
    void LoadFont() const;

    mutable std::shared_ptr<Holder> holder;
    mutable int32_t fontSource = -1;
    // 1 undetermined, 0 no installed copy, 2 one was found.
    mutable int32_t installedState = 1;
    bool marked = false;
    mutable double mHeight = -1.0;
    // A clone whose strategy copied the dictionary enters the factory's
    // cache under the copy.
    bool cloneOwnsObject = false;

    // What the dictionary says of the one-byte codes, for the kinds that
    // answer from it alone.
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
