#pragma once

#include <memory>

#include "base/core/GRect.h"
#include "pdf/content/GOContent.h"

class GOResourceManager;

// One glyph procedure of a Type 3 font as content: its objects, and the
// metrics its d0 or d1 gives. A d0 glyph is coloured (it paints with its own
// colours); a d1 glyph is a shape painted in the colour of the text that
// shows it, and carries a bounding box. The values the parse sets do not
// make the glyph modified: the parse runs with change tracking off.
//
// The container is the font that owns the glyph; a glyph of its own
// Resources holds the manager over them. A glyph belongs to the thread of
// its font and document.
class GOType3GlyphContent : public GOContent {
public:
    explicit GOType3GlyphContent(GOContainer* font = nullptr);
    // The objects copied through strategy; width, box and colour flag
    // carried over; no resource manager of its own.
    GOType3GlyphContent(const GOType3GlyphContent& source, GOCloneStrategy* strategy);
    ~GOType3GlyphContent() override;

    // {object, content, Type 3 glyph content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Entered on the traversal context (the matrix stays): the visitor's
    // begin, the strategy's walk of the objects, the end. The visitor's
    // exception handler decides on the GExceptions of begin and end; the
    // walk's pass on.
    void Accept(GOVisitor* visitor) override;

    // Each setter marks the content modified while tracking is on.
    virtual void SetWidth(double value);
    virtual double GetWidth() const { return width; }
    // Kept as given: the interpreter orders the corners.
    virtual void SetBBox(const GRect& box);
    virtual GRect GetBBox() const { return bbox; }
    virtual bool IsColored() const { return colored; }
    virtual void SetColored(bool value);

    // The glyph keeps the manager from now on; another one it held goes.
    void SetResourceManager(std::unique_ptr<GOResourceManager> manager);
    GOResourceManager* GetResourceManager() const { return resources.get(); }

private:
    double width = 0;
    GRect bbox;
    bool colored = true;
    std::unique_ptr<GOResourceManager> resources;
};
