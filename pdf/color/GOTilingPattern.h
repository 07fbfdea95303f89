#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/color/GOPatternColorSpace.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOResource.h"
#include "pdf/resources/GOResourceManager.h"

class GOProcessingStrategy;

// A tiling pattern (PatternType 1) over its pattern stream.
class GOTilingPatternResource : public GOResource {
public:
    explicit GOTilingPatternResource(const GAStream& stream) : GOResource(stream) {}
    ~GOTilingPatternResource() override;

    // {object, resource, tiling pattern resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // Over the stream as strategy maps it; the copy is not kept by the
    // factory.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's resource operation.
    void Accept(GOVisitor* visitor) override;
    // The factory's tiling pattern of object.
    GOResource* ResourceForObject(const GAObject& object) override;

    GAStream GetStream() const { return GAStream(GetObject()); }
    // BBox, corners ordered; 1118002 when it is missing, no array or holds
    // fewer than four numbers.
    GRect GetBBox() const;
    // Matrix when it is an array, else the identity; the object layer's
    // failures pass out.
    GMatrix GetMatrix() const;
    // A new direct array under Matrix.
    void SetMatrix(const GMatrix& matrix);
    // PaintType is the integer 1; 1118000 when it is missing, no number or
    // the stream cannot be read.
    bool IsColored() const;
};

// The parsed content of a tiling pattern's cell; its container is the
// tiling space that parsed it.
class GOTilingPatternContent : public GOContent {
public:
    using GOContent::GOContent;
    ~GOTilingPatternContent() override;

    // {object, content, tiling pattern content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Entered on the traversal context: the visitor's begin, the strategy's
    // walk of the objects, the end; the visitor's exception handler decides
    // on the GExceptions of begin and end.
    void Accept(GOVisitor* visitor) override;

private:
    GOTilingPatternContent(const GOTilingPatternContent& source, GOCloneStrategy* strategy)
        : GOContent(source, strategy) {}
};

// [/Pattern base]: the space content selects before painting with an
// uncoloured pattern. Its values are the base space's.
class GOTilingBaseSpace : public GOUniformColorSpace {
public:
    explicit GOTilingBaseSpace(const GAObject& array) : GOUniformColorSpace(array) {}
    ~GOTilingBaseSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    // The copy makes its base space again.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The colour-space visit, then the base space through the visitor's
    // processing strategy; a replaced base records a copy of this space.
    void Accept(GOVisitor* visitor) override;
    void ClearCachedState() override { base.Reset(); }
    int32_t GetFamily() const override { return kTilingBaseSpace; }
    // "TilingBaseSpace".
    void GetFamilyName(GBuffer& name) const override;
    void NormalizeValue(GOColorValue& value) const override;
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // The space of element 1, made on first use and kept; the factory's
    // failures pass out. 1112030 when it is no uniform space.
    GOColorSpaceResource* GetBaseSpace() override;
    int32_t GetComponentCount() const override;
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

private:
    GOUniformColorSpace* Base() const;

    mutable GRef<GOColorSpaceResource> base;
};

// A pattern space bound to one tiling pattern, over a private array that
// names the pattern stream ([/ColoredPattern stream] or
// [/UncoloredPattern stream base]); the array is never written to a file.
// The space is also the container of the cell: it parses the cell once, on
// first use, from the graphic state recorded when the pattern was selected,
// and writes an edited cell as a new pattern stream (Regenerate).
//
// A cell's resource manager changed but not regenerated is written back at
// destruction, by ClearCachedState and by SetPatternResource, copy on write:
// its Resources go into the pattern stream when it is direct, else into a
// copy that becomes the space's pattern. Where the pattern goes (destruction,
// another pattern) no copy is made for no one: the trace says what was not
// written. ClearCachedState and SetPatternResource let the failures of the
// write pass out and change nothing then; the destructor traces them.
class GOTilingColorSpace : public GOPatternColorSpace, public GOContainer {
public:
    ~GOTilingColorSpace() override;

    // {..., pattern colour space, tiling colour space, container}.
    const GOObjectKindSet& GetKindSet() const override;
    // The recorded state becomes the default state; content and manager go
    // (after the write-back above); the pattern stays.
    void ClearCachedState() override;
    // The pattern's; 1118002 (1118003) without a pattern.
    GRect GetBBox() override;
    GMatrix GetMatrix() override;

    virtual bool IsColored() const = 0;
    // The cell, parsed on first use with the cell's manager; null without
    // a pattern. A parse failure passes out and leaves the objects made so
    // far, which later calls answer.
    GOContent* GetContent() override;
    // Over the pattern's Resources, or over its document when it has none;
    // null without a pattern; 1118001 when the stream cannot be read.
    GOResourceManager* GetResourceManager() override;
    // The recorded pattern graphic state, shared.
    void GetInitialGraphicState(GOGraphicState& state) const override;
    void Process(GOVisitor* visitor) override;
    GMatrix GetContentMatrix() override { return GetMatrix(); }

    // The pattern of element 1, made on first use; null while element 1 is
    // no stream.
    GOTilingPatternResource* GetPatternResource();
    // Element 1 becomes the pattern's stream (null: the null object); the
    // cell and its manager go and are made again from the new pattern.
    void SetPatternResource(GOTilingPatternResource* resource);
    // While there is no cell: records state with the identity matrix, no
    // clip and no soft mask. Ignored once the cell exists.
    void SetPatternGraphicState(const GOGraphicState& state);
    const GOGraphicState& GetPatternGraphicState() const { return patternState; }
    // For a changed cell: a new, Flate-compressed pattern stream written
    // from the cell (the old stream stays as it was) and the space of it,
    // which takes over the cell and its manager; null for no cell or an
    // unchanged one. The current document must permit changes (1122100).
    // With a strategy, the new pattern is recorded as the old one's
    // replacement and the strategy makes the new space.
    GRef<GOTilingColorSpace> Regenerate(GOProcessingStrategy* strategy);
    // Drops the cell and its manager unwritten, as their document goes (the
    // cell's objects may hold this very space).
    void ReleaseCell() { DropCell(); }

protected:
    explicit GOTilingColorSpace(const GAObject& array) : GOPatternColorSpace(array) {}

    // The steps of Accept shared by the two classes: the cell accepts
    // visitor and is regenerated through the visitor's strategy when the
    // strategy enters tiling cells; null otherwise.
    GRef<GOTilingColorSpace> AcceptCell(GOVisitor* visitor);

private:
    // Writes a changed manager's Resources back (see the class comment);
    // without keepsPattern (the pattern goes) a stream that needs a copy is
    // left alone and the trace says so.
    void WriteBackResources(bool keepsPattern);
    // Content and manager dropped, nothing written.
    void DropCell();

    GOGraphicState patternState;
    GRef<GOTilingPatternResource> pattern;
    std::unique_ptr<GOTilingPatternContent> content;
    std::unique_ptr<GOResourceManager> manager;
};

// A coloured tiling pattern (PaintType 1): its colours have no value.
class GOColoredTilingColorSpace : public GOTilingColorSpace {
public:
    explicit GOColoredTilingColorSpace(const GAObject& array) : GOTilingColorSpace(array) {}
    ~GOColoredTilingColorSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The colour-space visit, then the cell (see AcceptCell).
    void Accept(GOVisitor* visitor) override;
    int32_t GetFamily() const override { return kColoredTilingPattern; }
    // "TilingPattern".
    void GetFamilyName(GBuffer& name) const override;
    void NormalizeValue(GOColorValue&) const override {}
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    // 1118000: a coloured pattern has no space below.
    GOColorSpaceResource* GetBaseSpace() override;
    GOColorSpaceResource* GetResolvedSpace() override { return nullptr; }
    bool IsColored() const override { return true; }

    // [/ColoredPattern stream], direct in the stream's document.
    static GAArray MakeArray(const GAStream& stream);
};

// An uncoloured tiling pattern (PaintType 2) painted in a colour of the
// base space of its tiling base space.
class GOUncoloredTilingColorSpace : public GOTilingColorSpace {
public:
    explicit GOUncoloredTilingColorSpace(const GAObject& array) : GOTilingColorSpace(array) {}
    ~GOUncoloredTilingColorSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    // The copy makes its tiling base space again.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The colour-space visit, the tiling base space through the strategy,
    // then the cell; a replaced base records a copy of this space.
    void Accept(GOVisitor* visitor) override;
    void ClearCachedState() override;
    int32_t GetFamily() const override { return kUncoloredTilingPattern; }
    // "UncoloredTilingPattern".
    void GetFamilyName(GBuffer& name) const override;
    // The value operations of the base space.
    void NormalizeValue(GOColorValue& value) const override;
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // The base space of the tiling base space and its resolved space.
    GOColorSpaceResource* GetBaseSpace() override;
    GOColorSpaceResource* GetResolvedSpace() override;
    bool IsColored() const override { return false; }

    // The space of element 2, made on first use and kept; 1112030 when
    // element 2 gives no tiling base space.
    GOTilingBaseSpace* GetTilingBaseSpace() const;

    // [/UncoloredPattern stream base], direct in base's document; the null
    // object for no stream.
    static GAArray MakeArray(const GAObject& stream, const GAObject& base);

private:
    mutable GRef<GOTilingBaseSpace> tilingBase;
};
