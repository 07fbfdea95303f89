#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GPoint.h"
#include "base/core/GRef.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOSimpleTextParser.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

class GOColorSpaceResource;
class GOContent;
class GOExtGStateResource;
class GOFontResource;
class GOInlineImage;
class GOPath;
class GOPropertiesResource;
class GOPatternColorSpace;
class GOTilingBaseSpace;
class GOResourceManager;
class GOSimpleContentLexer;
class GOSubPath;
class GOType3GlyphContent;

// The non-fatal findings of a content parse, kept in the content beside the
// lexer's (1 to 4).
namespace GOParseWarning {
constexpr int32_t kDeepNesting = 5;
constexpr int32_t kUnknownOperator = 6;
constexpr int32_t kMissingProperties = 7;
constexpr int32_t kNoClipPath = 8;
constexpr int32_t kDegenerateClip = 10;
constexpr int32_t kNotPatternSpace = 11;
constexpr int32_t kNoPatternComponents = 12;
}  // namespace GOParseWarning

// Turns the content streams of a container into the content objects of a
// content: one object per painting operation (paths, texts, XObjects,
// shadings, inline images, PostScript fragments, marks and, inside BX ... EX,
// unknown operators), each with the graphic state and marked-content state
// in force. Named resources come from the resource manager.
//
// The operand stack is emptied after every operator, as PDF reads
// operators: operands never carry over to a later one. An operator checks
// the kinds of its operands (numbers, names and strings) and fails with
// 1110000 when they do not match. Inline dictionaries and arrays nest at
// most kMaxNesting deep; the graphic-state stack holds at most
// kMaxStateDepth levels (a q beyond is counted and its Q skipped); an
// operator takes at most kMaxOperands operands.
//
// The parse never marks the document modified and leaves the content's
// change tracking on; its write-back is enabled only after a parse that
// succeeded. A failure leaves the objects made so far in the content and
// passes on. One interpreter serves one parse.
class GOContentInterpreter : private GOTextParserHost {
public:
    static constexpr int32_t kMaxNesting = 64;
    static constexpr int32_t kMaxStateDepth = 4096;
    // More nested q than this adds warning 5.
    static constexpr int32_t kWarnStateDepth = 28;
    // A progress step comes after this many objects.
    static constexpr int32_t kProgressObjects = 1000;
    // More operands before one operator fail with 1110000.
    static constexpr int32_t kMaxOperands = 1 << 20;
    // Inline-image data tried at this many EI marks is taken at the next.
    static constexpr int32_t kMaxImageTries = 64;

    GOContentInterpreter();
    ~GOContentInterpreter() override;
    GOContentInterpreter(const GOContentInterpreter&) = delete;
    GOContentInterpreter& operator=(const GOContentInterpreter&) = delete;

    // Parses the streams, in order as one content, into content.
    void Interpret(const GArray<GAStream>& streams, GOResourceManager* resources, GOContent* content);
    // The same over bytes at hand, read in chunks of chunkSize.
    void Interpret(const std::vector<GBuffer>& parts, GOResourceManager* resources, GOContent* content,
                   int32_t chunkSize);

private:
    enum OperandKind : int32_t { kNumber = 1, kString = 2, kArrayBegin = 3, kArrayEnd = 4 };
    struct Operand {
        int32_t kind = 0;
        double number = 0;
        GBuffer string;
    };
    // One graphic-state level: the ExtGStates of shading patterns set as
    // colours, and the parameters set at this level or inherited by q.
    struct Level {
        GRef<GOExtGStateResource> fillPattern;
        GRef<GOExtGStateResource> strokePattern;
        GOParameterSet set = 0;
    };

    void Run(const std::function<std::unique_ptr<GOSimpleContentLexer>()>& makeLexer);
    void Loop();
    void Dispatch(int32_t token);
    void Finish();
    void ClearOperands();
    void Unexpected();
    void Warn(int32_t code);

    // Operands.
    Operand& PushOperand(int32_t kind);
    void Need(const char* pattern);
    bool TopIs(int32_t kind) const { return top > 0 && operands[top - 1].kind == kind; }
    void ReadOperandArray();
    // The numbers on top, in written order, popped.
    GArray<double> PopNumbers();

    // Inline objects.
    GAObject MakeValue(int32_t token, int32_t depth, bool inImage);
    void ReadDictionary(GADict& dict, int32_t depth);
    void ReadArray(GAArray& array, int32_t depth);
    void ReadInlineImage(GOInlineImage& image);

    // Graphic state.
    GOGraphicState& State() { return states.back(); }
    Level& CurrentLevel() { return levels.back(); }
    void Save();
    void Restore();
    void SetBits(GOParameterSet bits) { CurrentLevel().set |= bits; }
    // A number operand (divided by divisor) through setter.
    void SetNumber(void (GOGraphicState::*setter)(double), GOParameterSet bit, double divisor = 1);
    // An integer code from 0 to highest through setter.
    void SetCode(void (GOGraphicState::*setter)(int32_t), int32_t highest, GOParameterSet bit);
    void ApplyLevelExtGStates(GOGraphicState& state, bool fill, bool stroke);
    void Concat();
    void SetDeviceColor(bool fill, GOColorSpaceResource* space, const GArray<double>& value);
    void SetColorSpace(bool fill);
    void SetColorValue(bool fill);
    void SetColorN(bool fill);
    void SetPatternColor(GOPatternColorSpace* pattern, bool fill);
    void SetColor(bool fill, const GOColor& color);
    GRef<GOPatternColorSpace> GetPattern(const GBuffer& name);
    // The uncoloured space of pattern over base; null for a pattern that is
    // no uncoloured tiling pattern.
    GRef<GOPatternColorSpace> GetUncoloredPattern(GOTilingBaseSpace* base, GOPatternColorSpace* pattern);
    void ApplyExtGState();
    void SetFont();
    void DrawXObject();
    void PaintShading();
    void DrawInlineImage();
    void SetDash();
    // The glyph procedure being filled; null for any other content, where
    // d0 and d1 set nothing.
    GOType3GlyphContent* GlyphBeingFilled() const;

    // Paths.
    GOSubPath& OpenSubPath();
    void StartSubPath();
    void FinishSubPath();
    void ClosePath();
    void PathOperator(int32_t token);
    void PaintOperator(int32_t token);
    void PaintPath();
    static bool IsDegenerate(const GOSubPath& subpath);
    static bool IsSingleMove(const GOSubPath& subpath);

    // Marked content.
    GRef<GOMarkedContentState> GetMarkedContentState();
    void MarkPoint(bool withProperties);
    void BeginMarked(bool withProperties);
    // The named property list of the resources; null, with a warning, when
    // there is none.
    GRef<GOPropertiesResource> FindProperties(const GBuffer& name);
    void EndMarked();
    void AddContentObject(std::unique_ptr<GOContentObject> object);

    // What the text parser asks.
    GOGraphicState& GetGraphicState() override { return states.back(); }
    GOContent& GetContent() override { return *content; }
    void PushNumber(double value) override;
    void PushString(const GBuffer& value) override;
    void CheckOperands(const char* pattern) override { Need(pattern); }
    double PopNumber() override;
    GBuffer PopString() override;
    bool PopArray(std::vector<Element>& elements) override;
    bool TopIsString() const override { return TopIs(kString); }
    void AddObject(std::unique_ptr<GOContentObject> object) override { AddContentObject(std::move(object)); }
    void AddClip(GOClippingObject* clip) override;
    void AddUsedParameters(GOParameterSet parameters) override;
    void ReapplyExtGStates(GOGraphicState& state) override { ApplyLevelExtGStates(state, true, true); }
    void AttachMarkedContent(GOContentObject& object) override;
    // A run's end is measured only when the next run starts there; a
    // process-once content deletes each text at once, so it measures then.
    bool IsEager() const override { return isProcessOnce; }

    GOContent* content = nullptr;
    GOResourceManager* resources = nullptr;
    GADoc doc;
    std::unique_ptr<GOSimpleContentLexer> lexer;
    std::unique_ptr<GOSimpleTextParser> textParser;
    bool inTextObject = false;
    bool isProcessOnce = false;
    bool isPageContent = false;
    int32_t compatibilityLevel = 0;
    int32_t objectCount = 0;

    std::vector<Operand> operands;
    size_t top = 0;
    GADict inlineDictionary;

    GOGraphicState initialState;
    std::vector<GOGraphicState> states;
    std::vector<Level> levels;
    int32_t skippedSaves = 0;
    GOParameterSet usedParameters = 0;
    GOParameterSet nestedOtherParameters = 0;
    GRef<GOColorSpaceResource> deviceGray;
    GRef<GOColorSpaceResource> deviceRGB;
    GRef<GOColorSpaceResource> deviceCMYK;

    std::unique_ptr<GOPath> path;
    std::unique_ptr<GOSubPath> subPath;
    GPoint currentPoint;
    int32_t pendingClip = 0;

    GOMarkedContentProperties openProperties;
    int32_t coveredProperties = 0;
    GArray<GRef<GOMarkedContentState>> markedStates;
};
