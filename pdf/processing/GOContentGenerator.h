#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GAObject.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"

class GOColor;
class GOColorSpaceResource;
class GOContentObject;
class GOExtGStateResource;
class GOMarkedContentProperty;
class GOMarkedContentState;
class GOResourceManager;

// What the content generators of one thread do; each thread has its own.
struct GOGeneratorSettings {
    // Output longer than this after an object moves into a chunk of its own.
    int32_t chunkSize = 10000000;
    // The most q levels open at once.
    int32_t maxDepth = 20;
    // A form content writes every parameter it wants once, whatever the
    // model says.
    bool forceAllFormParameters = false;

    // The calling thread's settings.
    static GOGeneratorSettings& Current();
};

// Writes one content of the graphics model (a page's, a form's) back as
// content-stream bytes. The owner builds it over the content's resource
// manager, lets the content accept it and takes the chunks. It keeps a
// model of the state the stream written so far produces, one state per
// open q level, and writes for each object only the operators that bring
// that model to the object's state; a change no operator can undo (a clip,
// a scale of the matrix) opens a level, and later objects close levels
// until the state they inherit fits them. Parameters without an operator
// of their own go into an ExtGState made for the object. Names from the
// file are written escaped, so a name always stays one token.
//
// A failing object ends the generation with GOSimpleException 1121015
// (through the generator's exception handler); the bytes are then not to
// be used, and the destructor takes back what the generation changed in
// the Resources (names it added, Default spaces it dropped) and in the
// model's colour spaces. A generator serves one content on one thread.
class GOContentGenerator : public GOVisitor {
public:
    // resources must outlive the generator.
    explicit GOContentGenerator(GOResourceManager* resources);
    ~GOContentGenerator() override;

    void Visit(GOContent& object) override;
    void EndVisit(GOContent& object) override;
    void Visit(GOPageContent& object) override;
    void EndVisit(GOPageContent& object) override;
    void Visit(GOFormContent& object) override;
    void EndVisit(GOFormContent& object) override;
    void Visit(GOTilingPatternContent& object) override;
    void EndVisit(GOTilingPatternContent& object) override;
    void Visit(GOType3GlyphContent& object) override;
    void EndVisit(GOType3GlyphContent& object) override;
    void Visit(GOPath& object) override;
    void Visit(GOText& object) override;
    void Visit(GOMark& object) override;
    void Visit(GOForm& object) override;
    void Visit(GOXObject& object) override;
    void Visit(GOImage& object) override;
    void Visit(GOShading& object) override;
    void Visit(GOInlineImage& object) override;
    void Visit(GOInlinePS& object) override;
    void Visit(GOClipPath& object) override;
    void Visit(GOClipText& object) override;
    void Visit(GOTextClippingGroup& object) override;
    void EndVisit(GOTextClippingGroup& object) override;

    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

    // The finished chunks, in stream order; the generator keeps none.
    void TakeStreams(GArray<GBuffer>& out);
    // Every chunk joined.
    GBuffer GetResult() const;
    int32_t GetChunkCount() const { return chunks.GetCount(); }
    // The masks the content end reported.
    GOParameterSet GetUseMask() const { return useMask; }
    GOParameterSet GetNestedUseMask() const { return nestedUseMask; }
    GOParameterSet GetNestedExtraMask() const { return nestedExtraMask; }

protected:
    // Brings the compatibility depth and the marked content to object's.
    virtual void WriteMarkup(GOContentObject& object);
    // The construction operators of every subpath.
    virtual void WritePath(GOPathBase& path);
    // Text parameters, font, text matrix and the TJ array of a run.
    virtual void WriteText(GOTextBase& text, const GMatrix& start);
    // Closes levels, writes clip and markup, then the element's extended
    // parameters, matrix and rendering intent.
    virtual void BeginElement(GOElement& element, const GOGraphicState& wanted);

private:
    // Which parameter groups a writer handles: every one, or those meeting
    // the accepted bits.
    struct Policy {
        bool all = true;
        GOParameterSet accepted = 0;
        bool Accepts(GOParameterSet bits) const { return all || (bits & accepted) != 0; }
    };
    struct Level {
        GMatrix matrix;
        GOParameterSet set = 0;
        // The parameters whose value was assumed of the caller while this
        // level was the top.
        GOParameterSet assumed = 0;
    };
    enum class Decision { kSkip, kWrite, kKeep };

    GOGraphicState& Current() { return states.back(); }
    Level& TopLevel() { return levels.back(); }
    // Opens a level unless nothing was written since the last q, the stack
    // is full, or (unless asked) closing the top level would restore its
    // parent anyway.
    bool PushState(bool evenIfParentRestores = false);
    void PopState();
    void CutChunk();
    void CheckChunk();
    void Write(std::string_view bytes) { output.Append(bytes.data(), static_cast<int>(bytes.size())); }
    void WriteNumber(double value, bool blank = true);
    void WriteResourceName(GOResource* resource);
    // The pattern's name in the Pattern category, and a blank.
    void WritePatternName(GOColorSpaceResource& space);

    void ContentBegin(GOContent& content);
    // The entries of the Resources before the generation, and putting them
    // back after a failed one.
    void TakeSnapshot();
    void RollBack();
    void ContentEnd(GOContent& content);
    // Closes the levels the element must not inherit. An absolute element
    // goes back to a level where no cm is in force, where its clip allows.
    void UnwindForElement(GOElement& element, const GOGraphicState& wanted, bool absolute = false);
    void WriteClipFor(GOElement& element);
    void BeginImage(GOElement& object, const GOGraphicState& wanted, bool mask);
    void WriteMarkedContent(const GRef<GOMarkedContentState>& state);
    void MoveMarkedContentTo(const GRef<GOMarkedContentState>& target);
    void WriteMarkedContentBegin(const GOMarkedContentProperty& property);
    void WriteCompatibility(int32_t depth);
    void WriteMark(GOMark& mark);
    void FlushBeforeObject();
    void FlushTextBatch();
    void WriteTextObject(GOText& text, const GOGraphicState& wanted);

    // The group protocol: the decision for bits, given whether the model
    // differs from the wanted value; a kept group goes to the use mask.
    Decision Decide(const GOGraphicState& wanted, GOParameterSet bits, const Policy& policy, bool differs);
    void Settle(GOParameterSet bits) { TopLevel().set |= bits; }

    void WriteExtGStateParameters(const GOGraphicState& wanted, const Policy& policy);
    void WriteFillColor(const GOGraphicState& wanted, const Policy& policy) {
        WriteColor(wanted, policy, true);
    }
    void WriteStrokeColor(const GOGraphicState& wanted, const Policy& policy) {
        WriteColor(wanted, policy, false);
    }
    void WriteColor(const GOGraphicState& wanted, const Policy& policy, bool fill);
    void WriteColorOperators(const GOColor& color, bool fill, bool withSpace);
    // The colours a painting needs, the line parameters of a stroke, the
    // flatness.
    void WritePaintParameters(const GOGraphicState& wanted, bool filled, bool stroked);
    void WriteLineParameters(const GOGraphicState& wanted, const Policy& policy);
    void WriteFlatness(const GOGraphicState& wanted, const Policy& policy);
    void WriteTextParameters(const GOGraphicState& wanted, const Policy& policy);
    void WriteRenderingMode(const GOGraphicState& wanted, const Policy& policy);
    void WriteFont(const GOGraphicState& wanted, const Policy& policy);
    void WriteRenderingIntent(const GOGraphicState& wanted, const Policy& policy);
    void WriteMatrix(const GMatrix& wanted);
    void WriteElementMatrix(GOElement& element);
    void UnwindForFont(const GOGraphicState& wanted, const Policy& policy);
    GOExtGStateResource& PendingExtGState();
    void WritePendingExtGState();

    GArray<GBuffer> chunks;
    GBuffer output;
    GOResourceManager* resources;
    GBuffer scratch;
    std::vector<GOGraphicState> states;
    bool elementPushed = false;
    std::vector<Level> levels;
    GRef<GOMarkedContentState> markedContent;
    GRef<GOMarkedContentState> textMarkedContent;
    int32_t compatibilityDepth = 0;
    bool colorOperators = true;
    GRef<GOExtGStateResource> pendingExtGState;
    int32_t pendingEntries = 0;
    int32_t textObjectDepth = 0;
    bool skipClipText = false;
    GOGeneratorExHandler handler;
    GOProcStrategyGenerator strategy;
    bool insideTextObject = false;
    int32_t batchCompatibilityOpened = 0;
    uint32_t batchSerial = 0;
    std::vector<GOContentObject*> batch;
    // Output length just after the last q and the markup right after it;
    // -1 when none.
    int64_t qMark = -1;
    GOParameterSet useMask = 0;
    GOParameterSet nestedUseMask = 0;
    GOParameterSet nestedExtraMask = 0;
    GOParameterSet forceMask = 0;
    // In a form's content: the parameters whose value may be taken from the
    // caller instead of written (the form's inherited parameters), and the
    // values taken so.
    GOParameterSet assumeMask = 0;
    GOGraphicState assumedInitial;
    // A content that takes its colour spaces from whoever draws it.
    bool inheritsColorSpaces = false;
    // Texts of one text object wait to share it.
    bool batching = true;
    int32_t chunkSize;
    int32_t maxDepth;
    // The content between its begin and end visits; null once ended.
    GOContent* active = nullptr;
    struct Entry {
        GName category;
        GName key;
        GAObject value;
    };
    std::vector<Entry> snapshot;
    bool hadResources = false;
};
