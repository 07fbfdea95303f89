#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/objects/GAStream.h"

class GOAnnotation;
class GOResourceManager;

// The parsed content of an appearance stream.
class GOAppearanceContent : public GOContent {
public:
    explicit GOAppearanceContent(GOContainer* container) : GOContent(container) {}
    GOAppearanceContent(const GOAppearanceContent& source, GOCloneStrategy* strategy)
        : GOContent(source, strategy) {}
    ~GOAppearanceContent() override;

    // {object, content, appearance content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Enters the content on the traversal context (placed by the stream's
    // Matrix onto the annotation's Rect), then Visit, the strategy's walk,
    // EndVisit.
    void Accept(GOVisitor* visitor) override;
};

// One appearance stream of an annotation (a kind N, R or D and a state name,
// empty for a stream standing directly under its kind) as a content
// container: parsed on first ask, written back as a new stream by
// Regenerate.
class GOAnnotationAppearance : public GOContainer {
public:
    GOAnnotationAppearance(GOAnnotation* annotation, const GAStream& stream, int32_t kind,
                           const GBuffer& state);
    ~GOAnnotationAppearance() override;
    GOAnnotationAppearance(const GOAnnotationAppearance&) = delete;
    GOAnnotationAppearance& operator=(const GOAnnotationAppearance&) = delete;

    // Parsed on the first call; a failed parse passes, leaving the objects
    // read so far in an incomplete content.
    GOContent* GetContent() override;
    // Over the stream's Resources, or a Resources made on demand; names it
    // lacks resolve through the page's resources.
    GOResourceManager* GetResourceManager() override;
    // The default graphic state.
    void GetInitialGraphicState(GOGraphicState& state) const override;
    // Parses and walks the content when the visitor's strategy takes
    // appearance content.
    void Process(GOVisitor* visitor) override;
    // Matrix (identity when it is no array) and BBox.
    GMatrix GetContentMatrix() override;
    bool GetContentBBox(GRect& box) override;
    GOPage* GetPage() override { return nullptr; }

    // The content exists, is modified and was parsed completely.
    bool NeedsRegeneration() const;
    // When NeedsRegeneration: asks the document's annotation right
    // (1122101), writes the content as a new stream (Flate with compress)
    // over a copy of the old dictionary and takes it as its stream. False,
    // nothing changed, otherwise.
    bool Regenerate(bool compress);
    // LastModified = now.
    void SetLastModified();
    GMatrix GetMatrix() const;

    const GAStream& GetStream() const { return stream; }
    int32_t GetKind() const { return kind; }
    const GBuffer& GetState() const { return state; }
    GOAnnotation* GetAnnotation() const { return annotation; }
    // The content when it was asked for, else null.
    GOContent* GetParsedContent() const { return content.get(); }

private:
    GOAnnotation* annotation;
    GAStream stream;
    int32_t kind;
    GBuffer state;
    std::unique_ptr<GOAppearanceContent> content;
    std::unique_ptr<GOResourceManager> resourceManager;
};
