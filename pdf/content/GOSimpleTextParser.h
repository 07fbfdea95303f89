#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "pdf/content/GOGraphicState.h"

class GOClippingObject;
class GOContent;
class GOContentLexer;
class GOContentObject;
class GOFontResource;
class GOText;
class GOTextBase;
class GOTextClippingGroup;

// What the text parser asks of the content interpreter that offers it the
// tokens of a BT ... ET text object: its operand stack, its graphic state,
// the content being built and the clip.
class GOTextParserHost {
public:
    // An element of an array operand.
    struct Element {
        bool isString = false;
        double number = 0;
        GBuffer string;
    };

    virtual ~GOTextParserHost();

    virtual GOGraphicState& GetGraphicState() = 0;
    // The content the texts go into; its counter gives the serials.
    virtual GOContent& GetContent() = 0;
    virtual void PushNumber(double value) = 0;
    virtual void PushString(const GBuffer& value) = 0;
    // Raises 1110000 unless the top operands are of the kinds of pattern,
    // the top last: 'n' a number, 's' a string.
    virtual void CheckOperands(const char* pattern) = 0;
    virtual double PopNumber() = 0;
    virtual GBuffer PopString() = 0;
    // When the top operand is an array: its elements in source order, popped.
    virtual bool PopArray(std::vector<Element>& elements) = 0;
    virtual bool TopIsString() const = 0;
    // Takes the object over into the content.
    virtual void AddObject(std::unique_ptr<GOContentObject> object) = 0;
    // Intersects the graphic state's clip with clip.
    virtual void AddClip(GOClippingObject* clip) = 0;
    // Notes the parameters an object of the content depends on.
    virtual void AddUsedParameters(GOParameterSet parameters) { (void)parameters; }
    // The ExtGStates of the current level again over state.
    virtual void ReapplyExtGStates(GOGraphicState& state) { (void)state; }
    // The current marked-content membership for object.
    virtual void AttachMarkedContent(GOContentObject& object) { (void)object; }
    // Whether run ends are measured at once or when the next run starts.
    virtual bool IsEager() const { return true; }
};

// Turns the tokens of BT ... ET text objects into texts and text clips. The
// host offers every token of an open text object but "[" ("]" ends the
// text before a TJ array); the parser keeps the text and text line
// matrices, and chains runs: each starts where the previous one ended. TJ
// numbers after a TJ's last string wait for the next string while font,
// size and horizontal scaling stay; otherwise they move the start at once. A text still open at the end of
// the input is finished as at ET (Finish), so that damaged contents keep their text.
class GOSimpleTextParser {
public:
    GOSimpleTextParser(GOTextParserHost& host, const GOContentLexer& lexer);
    ~GOSimpleTextParser();
    GOSimpleTextParser(const GOSimpleTextParser&) = delete;
    GOSimpleTextParser& operator=(const GOSimpleTextParser&) = delete;

    // True when the parser took the token; false for ET (the text object
    // closes) and for tokens it does not handle (the text ends first).
    bool HandleToken(int32_t token);
    // The end of the input: an open text and its clip are settled as at ET.
    void Finish();

    // The end of a run: Tm past its last glyph (the trailing adjustment
    // takes no part).
    static GMatrix ComputeRunEnd(const GOTextBase& text);

private:
    void FinishText();
    void ShowText();
    void AddShownString(const GBuffer& codes);
    // Adds a TJ number to the pending adjustment, noting the text state it
    // is measured in.
    void NotePending(double number);
    // A pending adjustment noted under another font, size or horizontal
    // scaling than the current one moves the start where it stands.
    void SettlePending();
    void StartRun();
    void PlaceAtLine();
    void NextLine();
    void SettleEnd(const GOTextBase& text);
    void SettleClip();
    GOText& CurrentText();

    GOTextParserHost& host;
    const GOContentLexer& lexer;
    std::unique_ptr<GOText> text;
    const GOTextBase* previous = nullptr;
    GRef<GOTextClippingGroup> group;
    GMatrix start;
    double pending = 0;
    const GOFontResource* pendingFont = nullptr;
    double pendingSize = 0;
    double pendingScaling = 1;
    bool pendingVertical = false;
    bool startValid = true;
    GMatrix line;
    uint32_t serial = 0;
    bool open = false;
};
