/*
 * Turns the operators and operands of a content stream into content objects appended to a target
 * content. Interpret stores the target and the resources, Run sets up the state and the lexer, and
 * Loop hands tokens to the text parser while a text object is open and otherwise to Dispatch.
 * Operands gather on a stack until an operator uses them; path operators build a path that a
 * painting operator turns into an object, a clip or both. The stacks states and levels move
 * together with q and Q, while openProperties and markedStates follow marked content. Parameters
 * an object needs but the content did not set itself are gathered and reported to the container at
 * the end.
 */
#include "pdf/content/GOContentInterpreter.h"

#include <cmath>
#include <utility>

#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOPatternColorSpace.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOType3FontResource.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOColorSpaceVisitors.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOSimpleContentLexer.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResource.h"
#include "pdf/resources/GOResourceManager.h"
#include "pdf/resources/GOXObjectResource.h"

namespace {

namespace T = GOContentToken;
namespace E = GOExceptionCode;
using Bits = GOGraphicsStateParameters;

// Operator codes of the lexer.
enum Op : int32_t {
    // The numbers are the lexer's own token codes, so they must agree with it. A code without a
    // name here, such as 51, lands in Dispatch's default branch and goes to Unexpected.
    kQ = 8,
    kq = 9,
    kcm = 10,
    kgs = 11,
    ki = 12,
    kJ = 13,
    kd = 14,
    kj = 15,
    kw = 16,
    kM = 17,
    kk = 18,
    kK = 19,
    ksc = 20,
    kSC = 21,
    kcs = 22,
    kCS = 23,
    kg = 24,
    kG = 25,
    krg = 26,
    kRG = 27,
    kri = 28,
    kscn = 29,
    kSCN = 30,
    kc = 31,
    kv = 32,
    ky = 33,
    kh = 34,
    kl = 35,
    km = 36,
    kre = 37,
    ks = 38,
    kbStar = 39,
    kb = 40,
    kn = 41,
    kfStar = 42,
    kf = 43,
    kS = 44,
    kBStar = 45,
    kB = 46,
    kWStar = 47,
    kW = 48,
    kBT = 49,
    kET = 50,
    kTc = 52,
    kTf = 55,
    kTL = 58,
    kTr = 60,
    kTs = 61,
    kTw = 62,
    kTz = 63,
    kDo = 66,
    kBI = 67,
    kID = 68,
    kEI = 69,
    kPS = 70,
    kMP = 74,
    kDP = 75,
    kBMC = 76,
    kBDC = 77,
    kEMC = 78,
    kBX = 79,
    kEX = 80,
    ksh = 81,
    kd0 = 82,
    kd1 = 83,
};

// A missing resource is reported as a base code plus the number of its category. FindProperties
// compares against this sum to turn that one failure into a warning.
constexpr int32_t kMissingProperties = GOResourceManager::kMissingResource + GOResourceManager::kProperties;

GName NameOf(const GBuffer& bytes) {
    GName name;
    name.Assign(bytes);
    return name;
}

// Used twice in ReadInlineImage: for the byte dropped after ID and for the byte that must follow
// EI. The end of the input, -1, is not matched, so the callers test for it themselves.
bool IsSeparator(int c) { return c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0D || c == 0x20; }

GArray<double> Values(std::initializer_list<double> list) {
    GArray<double> out;
    for (double value : list) out.Append(value);
    return out;
}

// An integer operand truncated toward zero; outside the 32-bit range (or
// NaN) it is no valid code of any operator that takes one.
int32_t Truncate(double value) {
    // The test is written as a negation so that NaN, which fails both comparisons, also gives -1;
    // casting such a value would be undefined. SetCode rejects -1 as out of range. Inside the
    // range 2.9 gives 2 and -0.5 gives 0.
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}

// Tells DrawXObject which set of parameters the form draws on. A missing group, an S entry that is
// no name and a dictionary that cannot be read count alike as no transparency group, so a damaged
// group does not stop the parse.
bool IsTransparencyGroup(const GOFormResource& form) {
    try {
        const GADict group = form.GetGroupAttributes();
        if (!group.IsValid()) return false;
        const GAObject kind = group.Get(GName("S"));
        return kind.GetType() == kGANameType && GAName(kind).GetBytes() == GBuffer("Transparency");
    } catch (const GAException&) {
        return false;
    }
}

}  // namespace

GOContentInterpreter::GOContentInterpreter() = default;

GOContentInterpreter::~GOContentInterpreter() = default;

// The lexer is made through a callback and not here, so that Run has already prepared the content
// when it is built and can undo that if building it fails. A null manager is accepted: device
// colour operators then leave the colour alone, and operators that need a named resource throw.
void GOContentInterpreter::Interpret(const GArray<GAStream>& streams, GOResourceManager* manager,
                                     GOContent* target) {
    content = target;
    resources = manager;
    Run([&] { return std::make_unique<GOSimpleContentLexer>(streams); });
}

// The same course over bytes held in buffers; chunkSize goes to the lexer unchanged. The callback
// refers to parts by reference, which holds because Run calls it before returning.
void GOContentInterpreter::Interpret(const std::vector<GBuffer>& parts, GOResourceManager* manager,
                                     GOContent* target, int32_t chunkSize) {
    content = target;
    resources = manager;
    Run([&] { return std::make_unique<GOSimpleContentLexer>(parts, chunkSize); });
}

// Prepares the content, parses, and undoes the preparation on success and on failure. The order
// matters: change tracking and write-back are switched off before the first object is appended,
// and the passes over the finished model run before tracking comes back.
void GOContentInterpreter::Run(const std::function<std::unique_ptr<GOSimpleContentLexer>()>& makeLexer) {
    const bool traversal = GOTraversalContext::IsInitialized();
    const int32_t token = traversal ? GOTraversalContext::PushContent(content) : 0;
    const GOObjectKindSet& kinds = content->GetKindSet();
    isProcessOnce = kinds.Contains(GOObjectKind::kProcessOnceContent);
    isPageContent = kinds.Contains(GOObjectKind::kPageContent);
    // Remembered so that cleanUp switches tracking on again only if it was on before the run.
    const bool tracking = content->IsChangeTrackingEnabled();
    content->DisableChangeTracking();
    if (resources != nullptr) doc = resources->GetDocument();
    const bool keep = doc.IsValid();
    if (keep) doc.BeginKeepModified();
    content->SetWriteBackEnabled(false);
    // Everything after this point is undone below, also on failure.
    auto cleanUp = [&] {
        // cleanUp also runs while an exception is on its way out. Steps that may throw are caught
        // here, so they can neither replace that exception nor keep the later steps from running.
        // lexer is still null when building it was what failed.
        try {
            if (lexer)
                lexer->GetParseWarnings().ForEach(
                    [&](const int32_t& code) { content->AddParseWarning(code); });
        } catch (...) {
        }
        // The text parser was built over the lexer, so it has to go first.
        textParser.reset();
        lexer.reset();
        try {
            if (keep) doc.EndKeepModified();
        } catch (...) {
        }
        if (tracking) content->EnableChangeTracking();
        if (traversal) GOTraversalContext::Pop(token);
    };
    try {
        // The container, where there is one, may replace the default state with the one its
        // content starts from. The result is kept in initialState because Restore needs it again
        // after a Q without a q.
        initialState = GOGraphicState();
        if (const GOContainer* container = content->GetContainer())
            container->GetInitialGraphicState(initialState);
        // states and levels get their bottom entries together. Code further on reads the last
        // entry of both without asking whether there is one.
        states.push_back(initialState);
        levels.emplace_back();
        // The bottom entry stands for content outside marked sequences. GetMarkedContentState
        // reads the last entry unchecked, and EndMarked does not remove this one.
        markedStates.Append(GMakeRef<GOMarkedContentState>());
        if (resources != nullptr) {
            // Looked up once for the g, rg and k families of operators. Without a manager the
            // three stay null and SetDeviceColor keeps the current colour.
            deviceGray = resources->GetColorSpace(GName("DeviceGray"));
            deviceRGB = resources->GetColorSpace(GName("DeviceRGB"));
            deviceCMYK = resources->GetColorSpace(GName("DeviceCMYK"));
        }
        lexer = makeLexer();
        GOTextParserHost& host = *this;
        textParser = std::make_unique<GOSimpleTextParser>(host, *lexer);
        Loop();
        // Comes before the colour space pass and the usage report, so that whatever the parser
        // still adds through its host is covered by both.
        if (textParser) textParser->Finish();
        // The model holds the space really in effect: device colours under
        // the resources' Default spaces become those spaces.
        if (resources != nullptr) GOApplyDefaultColorSpaces(*content, *resources);
        if (GOContainer* container = content->GetContainer())
            container->SetParameterUsage(usedParameters, 0, nestedOtherParameters);
        // Not repeated in cleanUp: when parsing throws, this line is skipped and write-back stays
        // off for a content that was read only in part.
        content->SetWriteBackEnabled(true);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// Runs until the end token. In a text object the text parser sees a token first, and what it does
// not handle goes on to Dispatch. An opening bracket skips it, because ReadOperandArray must
// collect the elements on the operand stack.
void GOContentInterpreter::Loop() {
    for (;;) {
        const int32_t token = lexer->NextToken();
        if (token == T::kEnd) return;
        if (inTextObject && token != T::kArrayOpen) {
            if (textParser->HandleToken(token)) {
                // Dispatch clears the operands after an operator, but it was bypassed here. Tokens
                // below kFirstOperator are operands still waiting for theirs, so the stack must be
                // left alone for them.
                if (token >= T::kFirstOperator) ClearOperands();
                continue;
            }
        }
        Dispatch(token);
    }
}

void GOContentInterpreter::Warn(int32_t code) { content->AddParseWarning(code); }

// Only the count goes back to zero; the slots stay allocated for the next operator. Dropping the
// dictionary keeps a later DP or BDC from taking one that was written for another operator.
void GOContentInterpreter::ClearOperands() {
    top = 0;
    inlineDictionary = GADict();
}

// The warning is given in either case. Outside BX ... EX the unknown word ends the parse; inside,
// a placeholder object keeps its position among the content objects.
void GOContentInterpreter::Unexpected() {
    Warn(GOParseWarning::kUnknownOperator);
    if (compatibilityLevel <= 0) throw GOSimpleException(E::kUnknownOperator);
    AddContentObject(std::make_unique<GOUnknownObject>());
}

// Operands.

GOContentInterpreter::Operand& GOContentInterpreter::PushOperand(int32_t kind) {
    // operands is a pool and top the real height of the stack: a new slot is made only when the
    // pool is used up, and at kMaxOperands the push throws. A reused slot keeps old values in its
    // other fields, so kind must be checked before reading. The reference returned is good only
    // until the next push, which may move the pool.
    if (top == operands.size()) {
        if (top >= static_cast<size_t>(kMaxOperands)) throw GOSimpleException(E::kWrongOperands);
        operands.emplace_back();
    }
    Operand& operand = operands[top++];
    operand.kind = kind;
    return operand;
}

void GOContentInterpreter::PushNumber(double value) { PushOperand(kNumber).number = value; }

void GOContentInterpreter::PushString(const GBuffer& value) { PushOperand(kString).string = value; }

// Checks the topmost operands without taking them; in the pattern n is a number and another letter
// a string or name. The last letter is the top of the stack, so "sn" fits /F1 12. Surplus operands
// below are tolerated and dropped later by ClearOperands.
void GOContentInterpreter::Need(const char* pattern) {
    size_t count = 0;
    while (pattern[count] != 0) ++count;
    if (top < count) throw GOSimpleException(E::kWrongOperands);
    for (size_t i = 0; i < count; ++i) {
        const int32_t want = pattern[i] == 'n' ? kNumber : kString;
        if (operands[top - count + i].kind != want) throw GOSimpleException(E::kWrongOperands);
    }
}

// Operands come off in the reverse of the order they were written in, so callers read the last one
// first.
double GOContentInterpreter::PopNumber() {
    if (!TopIs(kNumber)) throw GOSimpleException(E::kWrongOperands);
    return operands[--top].number;
}

GBuffer GOContentInterpreter::PopString() {
    if (!TopIs(kString)) throw GOSimpleException(E::kWrongOperands);
    return operands[--top].string;
}

// Takes the unbroken run of numbers on top and returns it in written order. It stops at a string
// or an array mark and gives an empty array when no number is on top. For 0.1 0.2 /P1 scn, once
// the name is popped, it returns 0.1 and 0.2.
GArray<double> GOContentInterpreter::PopNumbers() {
    size_t first = top;
    while (first > 0 && operands[first - 1].kind == kNumber) --first;
    GArray<double> values;
    values.Reserve(static_cast<int32_t>(top - first));
    for (size_t i = first; i < top; ++i) values.Append(operands[i].number);
    top = first;
    return values;
}

// Takes the array on top of the stack, or returns false and leaves the stack as it is. For [3 2] 0
// d, once the phase is popped, the stack holds begin, 3, 2, end: the search back stops just after
// the begin mark, 3 and 2 are copied in order, and top falls to 0.
bool GOContentInterpreter::PopArray(std::vector<Element>& elements) {
    elements.clear();
    if (!TopIs(kArrayEnd)) return false;
    size_t begin = top - 1;
    while (begin > 0 && operands[begin - 1].kind != kArrayBegin) --begin;
    if (begin == 0) return false;
    for (size_t i = begin; i < top - 1; ++i) {
        Element element;
        element.isString = operands[i].kind == kString;
        element.number = operands[i].number;
        if (element.isString) element.string = operands[i].string;
        elements.push_back(std::move(element));
    }
    top = begin - 1;
    return true;
}

// Lays the array out flat between two marks, which count towards kMaxOperands like other operands.
// Strings and numbers are the accepted elements; a name, a nested array, a dictionary or the end
// of the input throws.
void GOContentInterpreter::ReadOperandArray() {
    PushOperand(kArrayBegin);
    for (;;) {
        const int32_t token = lexer->NextToken();
        switch (token) {
            case T::kString:
                PushString(lexer->GetString());
                break;
            case T::kReal:
                PushNumber(lexer->GetReal());
                break;
            case T::kInteger:
                PushNumber(lexer->GetInteger());
                break;
            case T::kArrayClose:
                // Inside a text object the "]" ends the text that a TJ
                // array follows.
                if (inTextObject) textParser->HandleToken(token);
                PushOperand(kArrayEnd);
                return;
            default:
                throw GOSimpleException(E::kUnterminatedArray);
        }
    }
}

// Inline objects.

namespace {

// The containers filled here are new and met by no reader yet: filling them
// notes no change, so lookups kept elsewhere (the page order) stay valid.
void FillEntry(GADict& dict, const GName& key, const GAObject& value) {
    // The fallback serves dictionaries of another implementation, which have no Fill; they take
    // the ordinary Put.
    if (auto* imp = dynamic_cast<GADictInlineImp*>(dict.GetImp()->AsDict()))
        imp->Fill(key, value);
    else
        dict.Put(key, value);
}

void FillElement(GAArray& array, const GAObject& value) {
    if (auto* imp = dynamic_cast<GAArrayInlineImp*>(array.GetImp()->AsArray()))
        imp->Fill(value);
    else
        array.Append(value);
}

}  // namespace

// Makes an object from the token the lexer stands on, reading further tokens for an array or a
// dictionary. A token that is no object, such as an operator, gives an empty handle, which the
// callers test for and leave out.
GAObject GOContentInterpreter::MakeValue(int32_t token, int32_t depth, bool inImage) {
    // Scalars of the document are made here, held by their handles alone:
    // the factory's set of created objects would only keep them until a
    // sweep.
    if (GAObjectImp* owner = doc.IsValid() ? doc.GetImp() : nullptr) {
        // Handles scalars only. Arrays, dictionaries and null fall out of this switch into the
        // next one, which also serves when there is no valid document.
        switch (token) {
            case T::kName:
                return GAObject(new GANameInlineImp(owner, lexer->GetName()));
            case T::kString: {
                auto* string = new GAStringInlineImp(owner, lexer->GetString());
                const GAObject value(string);
                if (lexer->IsHexString()) string->SetHex(true);
                return value;
            }
            case T::kReal:
                return GAObject(new GANumberInlineImp(owner, lexer->GetReal()));
            case T::kInteger:
                return GAObject(new GANumberInlineImp(owner, static_cast<double>(lexer->GetInteger())));
            case T::kTrue:
            case T::kFalse:
                return GAObject(new GABoolInlineImp(owner, token == T::kTrue));
            default:
                break;
        }
    }
    switch (token) {
        case T::kName:
            return GAName(doc, lexer->GetName(), kGAInline);
        case T::kString: {
            GAString string(doc, lexer->GetString(), kGAInline);
            if (lexer->IsHexString()) string.SetHex(true);
            return string;
        }
        case T::kArrayOpen: {
            // Bounds the recursion, so deeply nested input throws instead of using up the call
            // stack. Dispatch counts its outer dictionary as level 1, while ReadInlineImage starts
            // its values at 0.
            if (depth >= kMaxNesting) throw GOSimpleException(E::kBadInlineArray);
            GAArray array(doc, kGAInline);
            ReadArray(array, depth + 1);
            return array;
        }
        case T::kDictOpen: {
            if (depth >= kMaxNesting) throw GOSimpleException(E::kBadInlineDictionary);
            GADict dict(doc, kGAInline);
            ReadDictionary(dict, depth + 1);
            return dict;
        }
        case T::kReal:
            return GANumber(doc, kGAInline, lexer->GetReal());
        case T::kInteger:
            return GANumber(doc, kGAInline, lexer->GetInteger());
        case T::kTrue:
            return GABool(doc, true, kGAInline);
        case T::kFalse:
            return GABool(doc, false, kGAInline);
        case T::kNull:
            // Directly in an inline image's dictionary a null value drops its entry. The flag is
            // not handed down: ReadArray and ReadDictionary pass false for what they read.
            if (inImage) return GAObject();
            return GANull();
        default:
            return GAObject();
    }
}

// Reads key and value pairs up to the closing mark. In << /A 1 2 3 /B >> the entry A becomes 1,
// the pair 2 3 is read and dropped because 2 is no name, and B is dropped because the mark comes
// where its value should be. The end of the input throws.
void GOContentInterpreter::ReadDictionary(GADict& dict, int32_t depth) {
    for (;;) {
        int32_t token = lexer->NextToken();
        if (token == T::kDictClose) return;
        if (token == T::kEnd) throw GOSimpleException(E::kBadInlineDictionary);
        // A key that is no name drops its entry.
        const bool named = token == T::kName;
        GName key;
        // Copied before the next token is read, because the lexer's name belongs to its current
        // token.
        if (named) key.Assign(lexer->GetName());
        token = lexer->NextToken();
        if (token == T::kDictClose) return;
        if (token == T::kEnd) throw GOSimpleException(E::kBadInlineDictionary);
        const GAObject value = MakeValue(token, depth, false);
        if (named && value.IsValid()) FillEntry(dict, key, value);
    }
}

// An element that MakeValue cannot make is left out, so the ones after it move up by one place.
void GOContentInterpreter::ReadArray(GAArray& array, int32_t depth) {
    for (;;) {
        const int32_t token = lexer->NextToken();
        if (token == T::kArrayClose) return;
        if (token == T::kEnd) throw GOSimpleException(E::kBadInlineArray);
        const GAObject value = MakeValue(token, depth, false);
        if (value.IsValid()) FillElement(array, value);
    }
}

// Reads the dictionary up to ID, gives the image its graphic state, then searches the raw bytes
// for the closing EI. Binary data may contain the letters EI themselves, so a mark counts as the
// end only if the image accepts the bytes before it.
void GOContentInterpreter::ReadInlineImage(GOInlineImage& image) {
    GADict& dict = image.GetDictionary();
    for (;;) {
        int32_t token = lexer->NextToken();
        if (token == kID) break;
        if (token == T::kEnd) throw GOSimpleException(E::kBadInlineImage);
        const bool named = token == T::kName;
        GName key;
        if (named) key.Assign(lexer->GetName());
        token = lexer->NextToken();
        // ID in the place of a value ends the dictionary too, and the key before it is dropped.
        if (token == kID) break;
        if (token == T::kEnd) throw GOSimpleException(E::kBadInlineImage);
        const GAObject value = MakeValue(token, 0, true);
        if (named && value.IsValid()) FillEntry(dict, key, value);
    }
    // One separator after ID ends the operator, whatever the filter: ASCII
    // data ignore white space, and keeping it would add a byte to the data
    // on every write and read.
    {
        // Exactly one byte is taken. After ID followed by CR and LF the CR goes and the LF is the
        // first byte of data. A byte that is no separator already belongs to the data and is put
        // back.
        const int c = lexer->ReadByte();
        if (c >= 0 && !IsSeparator(c)) lexer->StepBackByte();
    }
    // A copy, so that the extended state of a shading pattern reaches this image and not the
    // objects after it. The fill side alone is applied, since a stencil mask is painted with the
    // fill colour.
    GOGraphicState state = State();
    ApplyLevelExtGStates(state, true, false);
    image.SetGraphicState(state);
    // Set before the data are tried: a colour space given by name is looked up in the resources of
    // the content holding the image, and SetData weighs the data against the dictionary.
    image.SetParent(content);
    // A window of three bytes; -1 past the end.
    int c0 = lexer->ReadByte();
    int c1 = lexer->ReadByte();
    int c2 = lexer->ReadByte();
    GBuffer data;
    // A try may run the filters over the data gathered so far. The cap bounds that repeated work
    // when binary data hold many false marks.
    int32_t tries = 0;
    for (;;) {
        if (c0 == 'E' && c1 == 'I' && (IsSeparator(c2) || c2 < 0)) {
            // Past many marks, the data before the next one are taken.
            if (++tries > kMaxImageTries) {
                image.SetRawData(data);
                return;
            }
            // When the data are refused, the E is added as data below and the search goes on. A 2
            // by 2 grey image of 8 bits without filters needs 4 bytes, so a mark met after 2 bytes
            // is taken as part of the samples.
            if (image.SetData(data)) return;
        }
        if (c0 < 0) throw GOSimpleException(E::kBadInlineImage);
        // The tests on c1 and c2 keep the -1 of the end of the input from being added as a byte. A
        // window with an E in it slides by one byte instead, so a mark starting at its second or
        // third place is not missed.
        if (c0 != 'E' && c1 != 'E' && c2 != 'E' && c1 >= 0 && c2 >= 0) {
            // No mark can start before the next E: the bytes up to it are data.
            data += static_cast<char>(c0);
            data += static_cast<char>(c1);
            data += static_cast<char>(c2);
            lexer->ReadUntil('E', data);
            // The refilled window has to begin with the E that was searched for, so ReadUntil must
            // leave that byte unread. After the end has been met no further byte is asked for.
            c0 = lexer->ReadByte();
            c1 = c0 < 0 ? -1 : lexer->ReadByte();
            c2 = c1 < 0 ? -1 : lexer->ReadByte();
            continue;
        }
        data += static_cast<char>(c0);
        c0 = c1;
        c1 = c2;
        c2 = c2 < 0 ? -1 : lexer->ReadByte();
    }
}

// The operator table.

void GOContentInterpreter::Dispatch(int32_t token) {
    // The first switch stacks operands and returns early, so they survive until their operator
    // comes. The second runs the operator and then clears the stack, so operands it did not use do
    // not reach the next one.
    switch (token) {
        case T::kName:
            PushString(lexer->GetName());
            return;
        case T::kString: {
            const GBuffer& string = lexer->GetString();
            // Names and strings are stacked as the same kind, so a string can stand where a name
            // is due. Dropping the slash makes (/Im1) Do look up Im1, as /Im1 Do would.
            if (string.GetLength() > 0 && string.GetData()[0] == '/')
                PushString(string.Mid(1, string.GetLength() - 1));
            else
                PushString(string);
            return;
        }
        case T::kArrayOpen:
            ReadOperandArray();
            return;
        case T::kDictOpen: {
            GADict dict(doc, kGAInline);
            ReadDictionary(dict, 1);
            // Kept beside the stack and not on it, so for BDC and DP the tag is the only operand
            // to check. A second dictionary before the operator replaces the first.
            inlineDictionary = dict;
            return;
        }
        case T::kReal:
            PushNumber(lexer->GetReal());
            return;
        case T::kInteger:
            PushNumber(lexer->GetInteger());
            return;
        default:
            break;
    }
    switch (token) {
        case kQ:
            Restore();
            break;
        case kq:
            Save();
            break;
        case kcm:
            Concat();
            break;
        case kgs:
            ApplyExtGState();
            break;
        case ki:
            SetNumber(&GOGraphicState::SetFlatness, Bits::Flatness);
            break;
        case kJ:
            SetCode(&GOGraphicState::SetLineCap, 2, Bits::LineCap);
            break;
        case kd:
            SetDash();
            break;
        case kj:
            SetCode(&GOGraphicState::SetLineJoin, 2, Bits::LineJoin);
            break;
        case kw:
            SetNumber(&GOGraphicState::SetLineWidth, Bits::LineWidth);
            break;
        case kM:
            SetNumber(&GOGraphicState::SetMiterLimit, Bits::MiterLimit);
            break;
        case kk:
        case kK: {
            Need("nnnn");
            const double black = PopNumber();
            const double yellow = PopNumber();
            const double magenta = PopNumber();
            const double cyan = PopNumber();
            SetDeviceColor(token == kk, deviceCMYK.Get(), Values({cyan, magenta, yellow, black}));
            break;
        }
        case ksc:
        case kSC:
            SetColorValue(token == ksc);
            break;
        case kcs:
        case kCS:
            SetColorSpace(token == kcs);
            break;
        case kg:
        case kG:
            Need("n");
            SetDeviceColor(token == kg, deviceGray.Get(), Values({PopNumber()}));
            break;
        case krg:
        case kRG: {
            Need("nnn");
            const double blue = PopNumber();
            const double green = PopNumber();
            const double red = PopNumber();
            SetDeviceColor(token == krg, deviceRGB.Get(), Values({red, green, blue}));
            break;
        }
        case kri:
            Need("s");
            State().SetRenderingIntent(PopString());
            SetBits(Bits::RenderingIntent);
            break;
        case kscn:
        case kSCN:
            SetColorN(token == kscn);
            break;
        case kc:
        case kv:
        case ky:
        case kh:
        case kl:
        case km:
        case kre:
            PathOperator(token);
            break;
        case ks:
        case kbStar:
        case kb:
        case kn:
        case kfStar:
        case kf:
        case kS:
        case kBStar:
        case kB:
            PaintOperator(token);
            break;
        case kWStar:
            // 1 is the even-odd rule and 2 the nonzero one, as in PaintOperator. The operator
            // clips nothing yet: the value waits for the next painting operator, and PaintPath
            // uses it up.
            pendingClip = 1;
            break;
        case kW:
            pendingClip = 2;
            break;
        case kBT:
            inTextObject = true;
            textParser->HandleToken(token);
            break;
        case kET:
            // Loop has already shown ET to the text parser, so it is not passed on here. The
            // parser must report it as unhandled, or this line would not be reached and the text
            // object would stay open.
            inTextObject = false;
            break;
        case kTc:
            SetNumber(&GOGraphicState::SetCharSpacing, Bits::CharSpacing);
            break;
        case kTf:
            SetFont();
            break;
        case kTL:
            SetNumber(&GOGraphicState::SetLeading, Bits::Leading);
            break;
        case kTr:
            SetCode(&GOGraphicState::SetTextRenderMode, 7, Bits::TextRenderMode);
            break;
        case kTs:
            SetNumber(&GOGraphicState::SetTextRise, Bits::TextRise);
            break;
        case kTw:
            SetNumber(&GOGraphicState::SetWordSpacing, Bits::WordSpacing);
            break;
        case kTz:
            // The operand is a percentage: 50 Tz sets a scaling of 0.5.
            SetNumber(&GOGraphicState::SetHorizontalScaling, Bits::HorizontalScaling, 100);
            break;
        case kDo:
            DrawXObject();
            break;
        case kBI:
            DrawInlineImage();
            break;
        // The EI that closes an image has been read as bytes by ReadInlineImage; one that arrives
        // here as a token is ignored.
        case kEI:
            break;
        case kPS:
            Need("s");
            AddContentObject(std::make_unique<GOInlinePS>(PopString()));
            break;
        case kMP:
            Need("s");
            AddContentObject(std::make_unique<GOMark>(PopString(), 0));
            break;
        case kDP:
            MarkPoint(true);
            break;
        case kBMC:
            Need("s");
            // No object is made yet. The sequence shows in the marked content state of the objects
            // added while it is open, or as a mark from EndMarked when there were none.
            openProperties.Append(GMakeRef<GOMarkedContentProperty>(PopString()));
            break;
        case kBDC:
            BeginMarked(true);
            break;
        case kEMC:
            EndMarked();
            break;
        case kBX:
            ++compatibilityLevel;
            break;
        case kEX:
            // An EX without a BX is ignored; a negative level would make a later BX fail to open a
            // compatibility section.
            if (compatibilityLevel > 0) --compatibilityLevel;
            break;
        case ksh:
            PaintShading();
            break;
        case kd0:
            Need("nn");
            // Null when the content is no glyph; the operator then just drops its operands. The
            // first number is the horizontal advance, and the second is not used.
            if (GOType3GlyphContent* glyph = GlyphBeingFilled()) {
                glyph->SetWidth(operands[top - 2].number);
                glyph->SetColored(true);
            }
            top -= 2;
            break;
        case kd1:
            Need("nnnnnn");
            if (GOType3GlyphContent* glyph = GlyphBeingFilled()) {
                const Operand* n = &operands[top - 6];
                glyph->SetWidth(n[0].number);
                // The corners may come in either order. For 500 0 400 700 0 0 d1 the width is 500
                // and the box runs from 0 0 to 400 700.
                glyph->SetBBox({std::fmin(n[2].number, n[4].number), std::fmin(n[3].number, n[5].number),
                                std::fmax(n[2].number, n[4].number), std::fmax(n[3].number, n[5].number)});
                glyph->SetColored(false);
            }
            top -= 6;
            break;
        default:
            // ], >>, ID, true, false, null, text operators outside a text
            // object, unknown words.
            Unexpected();
            break;
    }
    ClearOperands();
}

// Graphic state.

void GOContentInterpreter::SetNumber(void (GOGraphicState::*setter)(double), GOParameterSet bit,
                                     double divisor) {
    Need("n");
    (State().*setter)(PopNumber() / divisor);
    SetBits(bit);
}

void GOContentInterpreter::SetCode(void (GOGraphicState::*setter)(int32_t), int32_t highest,
                                   GOParameterSet bit) {
    Need("n");
    // Other codes leave the parameter as it was.
    const int32_t code = Truncate(PopNumber());
    // A code outside 0 to highest is ignored, so 5 J keeps the line cap; a fraction is cut off
    // first, so 1.7 J counts as 1. SetBits runs in both cases.
    if (code >= 0 && code <= highest) (State().*setter)(code);
    SetBits(bit);
}

// Beyond kMaxStateDepth a q is only counted. The matching Q takes the count down and pops nothing,
// so the pairs further out still restore their own states.
void GOContentInterpreter::Save() {
    if (states.size() >= static_cast<size_t>(kMaxStateDepth)) {
        ++skippedSaves;
    } else {
        states.push_back(states.back());
        levels.push_back(levels.back());
    }
    // The added 1 stands for the bottom state, which no q made. Skipped saves count as depth too.
    if (states.size() + static_cast<size_t>(skippedSaves) > static_cast<size_t>(kWarnStateDepth) + 1)
        Warn(GOParseWarning::kDeepNesting);
}

void GOContentInterpreter::Restore() {
    if (skippedSaves > 0) {
        --skippedSaves;
        return;
    }
    states.pop_back();
    levels.pop_back();
    // A Q without a q has popped the bottom entry. It is made anew from initialState with an empty
    // level, so the stacks stay filled and parameters set before it count as not set by the
    // content.
    if (states.empty()) {
        states.push_back(initialState);
        levels.emplace_back();
    }
}

// The new matrix is the operand times the current one, for row vectors, so it acts before what was
// there. Under a scaling by 2, 1 0 0 1 10 0 cm gives e = 10 * 2 = 20. The old matrix is copied
// first because it is also handed on as the outer one.
void GOContentInterpreter::Concat() {
    Need("nnnnnn");
    GMatrix m;
    m.f = PopNumber();
    m.e = PopNumber();
    m.d = PopNumber();
    m.c = PopNumber();
    m.b = PopNumber();
    m.a = PopNumber();
    const GMatrix old = State().GetMatrix();
    GMatrix out;
    out.a = m.a * old.a + m.b * old.c;
    out.b = m.a * old.b + m.b * old.d;
    out.c = m.c * old.a + m.d * old.c;
    out.d = m.c * old.b + m.d * old.d;
    out.e = m.e * old.a + m.f * old.c + old.e;
    out.f = m.e * old.b + m.f * old.d + old.f;
    State().SetMatrix(out);
    State().GetMatrixState()->SetOuter(old);
}

void GOContentInterpreter::ApplyLevelExtGStates(GOGraphicState& state, bool fill, bool stroke) {
    // Receives the parameters that the pattern's extended state sets. They hold for the object's
    // copied state alone, so they must not be added to the level's own set.
    GOParameterSet ignored = 0;
    if (fill && CurrentLevel().fillPattern) CurrentLevel().fillPattern->ApplyTo(state, ignored);
    if (stroke && CurrentLevel().strokePattern) CurrentLevel().strokePattern->ApplyTo(state, ignored);
}

void GOContentInterpreter::SetColor(bool fill, const GOColor& color) {
    if (fill)
        State().SetFillColor(color);
    else
        State().SetStrokeColor(color);
}

void GOContentInterpreter::SetDeviceColor(bool fill, GOColorSpaceResource* space,
                                          const GArray<double>& value) {
    (fill ? CurrentLevel().fillPattern : CurrentLevel().strokePattern) = nullptr;
    // Without a device space the colour stays as it was, but SetBits still runs. The shading
    // pattern's extended state has been dropped before this, or it would still be applied to
    // objects painted in the new colour.
    if (space != nullptr) SetColor(fill, GOColor(space, value));
    SetBits(fill ? Bits::FillColor | Bits::FillColorSpace : Bits::StrokeColor | Bits::StrokeColorSpace);
}

void GOContentInterpreter::SetColorSpace(bool fill) {
    Need("s");
    const GBuffer name = PopString();
    GRef<GOColorSpaceResource> space =
        resources != nullptr ? resources->GetColorSpace(NameOf(name)) : nullptr;
    // A colour space found but of no use counts as missing.
    if (!space) throw GOSimpleException(GOResourceManager::kMissingResource + GOResourceManager::kColorSpace);
    (fill ? CurrentLevel().fillPattern : CurrentLevel().strokePattern) = nullptr;
    // Choosing a space also resets the colour to the space's initial value. A space that offers
    // none is set alone.
    std::unique_ptr<GOColorValue> initial = space->CreateDefaultValue();
    if (initial) {
        SetColor(fill, GOColor(space.Get(), std::move(initial)));
    } else if (fill) {
        State().SetFillColorSpace(space.Get());
    } else {
        State().SetStrokeColorSpace(space.Get());
    }
    SetBits(fill ? Bits::FillColor | Bits::FillColorSpace : Bits::StrokeColor | Bits::StrokeColorSpace);
}

void GOContentInterpreter::SetColorValue(bool fill) {
    Need("n");
    // Need asked for one number, but the whole run is taken. How many fit the current colour space
    // is not checked here.
    const GArray<double> values = PopNumbers();
    if (fill)
        State().SetFillColorValue(values);
    else
        State().SetStrokeColorValue(values);
    // Just the colour and not the space, since sc keeps the space in force.
    SetBits(fill ? Bits::FillColor : Bits::StrokeColor);
}

// Finds a pattern by name. The entry may be a dictionary, as for a shading pattern, or a stream,
// as for a tiling one. Failures found here throw the same missing pattern code.
GRef<GOPatternColorSpace> GOContentInterpreter::GetPattern(const GBuffer& name) {
    if (resources == nullptr) throw GOSimpleException(E::kMissingPattern);
    const GAObject entry = resources->GetEntry(GOResourceManager::kPattern, NameOf(name));
    if (entry.GetType() != kGADictType && entry.GetType() != kGAStreamType)
        throw GOSimpleException(E::kMissingPattern);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) throw GOSimpleException(E::kMissingPattern);
    GRef<GOColorSpaceResource> space = factory->GetColorSpace(entry);
    // This test is what makes the cast below valid.
    if (!space->GetKindSet().Contains(GOObjectKind::kPatternColorSpace))
        throw GOSimpleException(E::kMissingPattern);
    return GRef<GOPatternColorSpace>(static_cast<GOPatternColorSpace*>(space.Get()));
}

void GOContentInterpreter::SetPatternColor(GOPatternColorSpace* pattern, bool fill) {
    const GOObjectKindSet& kinds = pattern->GetKindSet();
    if (kinds.Contains(GOObjectKind::kTilingColorSpace)) {
        static_cast<GOTilingColorSpace*>(pattern)->SetPatternGraphicState(State());
        // The complement also turns on bits beyond the defined parameters; the mask takes them off
        // again.
        nestedOtherParameters |= ~GOGraphicState::GetTilingPatternParameters() & Bits::kAll;
        SetColor(fill, GOColor(pattern));
    } else if (kinds.Contains(GOObjectKind::kShadingColorSpace)) {
        (fill ? CurrentLevel().fillPattern : CurrentLevel().strokePattern) =
            GRef<GOExtGStateResource>(static_cast<GOShadingColorSpace*>(pattern)->GetExtGState());
        // The pattern's extended state was stored in the current level just before, so q and Q
        // save and restore it along with the colour.
        usedParameters |= GOGraphicState::GetShadingParameters();
        SetColor(fill, GOColor(pattern));
    }
}

GRef<GOPatternColorSpace> GOContentInterpreter::GetUncoloredPattern(GOTilingBaseSpace* base,
                                                                    GOPatternColorSpace* pattern) {
    // A null result means the pattern is to be used as it stands. That holds for a pattern that is
    // no tiling, for one without a resource and for one that brings its own colours.
    if (!pattern->GetKindSet().Contains(GOObjectKind::kTilingColorSpace)) return nullptr;
    GOTilingPatternResource* resource = static_cast<GOTilingColorSpace*>(pattern)->GetPatternResource();
    try {
        if (resource == nullptr || resource->IsColored()) return nullptr;
    } catch (const GOException&) {
        // No PaintType: painted as the pattern it names.
        return nullptr;
    }
    // A new space joins the pattern with the base space in which the components of scn are read.
    // It is given the resource already found and the current state, as a coloured pattern's space
    // is in SetPatternColor.
    GRef<GOUncoloredTilingColorSpace> space = GMakeRef<GOUncoloredTilingColorSpace>(
        GOUncoloredTilingColorSpace::MakeArray(resource->GetObject(), base->GetObject()));
    space->SetPatternResource(resource);
    space->SetPatternGraphicState(State());
    return GRef<GOPatternColorSpace>(space.Get());
}

void GOContentInterpreter::SetColorN(bool fill) {
    // The last operand decides: a name or string selects a pattern, otherwise scn works like sc.
    if (!TopIs(kString)) {
        SetColorValue(fill);
        return;
    }
    (fill ? CurrentLevel().fillPattern : CurrentLevel().strokePattern) = nullptr;
    const GOColor& current = fill ? State().GetFillColor() : State().GetStrokeColor();
    // Borrowed from the current colour, which SetColor replaces further down. The base space is
    // therefore held by a GRef of its own while it is needed.
    GOColorSpaceResource* space = current.GetColorSpace();
    const int32_t family = space != nullptr ? space->GetFamily() : GOColorSpaceResource::kUnknownFamily;
    // The second family occurs when patterns follow each other without a new cs. After 1 0 0 /P1
    // scn the current space is the one built for P1, so 0 1 0 /P2 scn takes the base space out of
    // it.
    if (family == GOColorSpaceResource::kTilingBaseSpace ||
        family == GOColorSpaceResource::kUncoloredTilingPattern) {
        // [/Pattern base] selects uncoloured patterns painted over base.
        GRef<GOTilingBaseSpace> base(
            family == GOColorSpaceResource::kTilingBaseSpace
                ? static_cast<GOTilingBaseSpace*>(space)
                : static_cast<GOUncoloredTilingColorSpace*>(space)->GetTilingBaseSpace());
        // The name was written last, so it is popped before the components below it.
        const GBuffer name = PopString();
        const GArray<double> components = PopNumbers();
        GRef<GOPatternColorSpace> pattern = GetPattern(name);
        GRef<GOPatternColorSpace> uncolored =
            components.GetCount() > 0 ? GetUncoloredPattern(base.Get(), pattern.Get()) : nullptr;
        if (uncolored) {
            nestedOtherParameters |= ~GOGraphicState::GetTilingPatternParameters() & Bits::kAll;
            SetColor(fill, GOColor(uncolored.Get(), components));
        } else {
            // A coloured pattern, or no components: the pattern alone.
            if (components.GetCount() == 0) Warn(GOParseWarning::kNoPatternComponents);
            SetPatternColor(pattern.Get(), fill);
        }
    } else if (family == GOColorSpaceResource::kShadingPattern ||
               family == GOColorSpaceResource::kColoredTilingPattern ||
               family == GOColorSpaceResource::kPatternFamily) {
        GRef<GOPatternColorSpace> pattern = GetPattern(PopString());
        SetPatternColor(pattern.Get(), fill);
    } else {
        // The current space takes no pattern. Inside BX ... EX the operator has no effect on the
        // colour itself and its parameters are not marked as set; outside, the parse ends.
        Warn(GOParseWarning::kNotPatternSpace);
        if (compatibilityLevel <= 0) throw GOSimpleException(E::kNoPatternSpace);
        return;
    }
    SetBits(fill ? Bits::FillColor | Bits::FillColorSpace : Bits::StrokeColor | Bits::StrokeColorSpace);
}

GOType3GlyphContent* GOContentInterpreter::GlyphBeingFilled() const {
    return content->GetKindSet().Contains(GOObjectKind::kType3GlyphContent)
               ? static_cast<GOType3GlyphContent*>(content)
               : nullptr;
}

void GOContentInterpreter::SetDash() {
    Need("n");
    const double phase = PopNumber();
    std::vector<Element> elements;
    if (!PopArray(elements)) throw GOSimpleException(E::kWrongOperands);
    GArray<double> dash;
    for (const Element& element : elements) {
        // The dash ends at the first string: [3 2 (x) 4] 0 d gives 3 and 2.
        if (element.isString) break;
        dash.Append(element.number);
    }
    State().SetDash(dash, phase);
    SetBits(Bits::Dash);
}

void GOContentInterpreter::ApplyExtGState() {
    Need("s");
    const GBuffer name = PopString();
    GRef<GOExtGStateResource> ext = resources != nullptr ? resources->GetExtGState(NameOf(name)) : nullptr;
    if (!ext) throw GOSimpleException(E::kMissingExtGState);
    ext->ApplyTo(State(), CurrentLevel().set);
    double x = 0;
    double y = 0;
    // The origin moves from the state to the content itself only when gs stands at the very start:
    // no q is open and nothing has been added. Page contents are left out, and for them the origin
    // stays in the state.
    if (states.size() == 1 && content->GetCount() == 0 && !isPageContent && ext->GetHalftoneOrigin(x, y)) {
        content->SetHalftoneOrigin(x, y);
        State().ResetHalftoneOrigin();
    }
}

void GOContentInterpreter::SetFont() {
    Need("sn");
    // The size is the top operand, so it is popped and set before the font is looked up.
    State().SetFontSize(PopNumber());
    SetBits(Bits::FontSize);
    const GBuffer name = PopString();
    if (resources == nullptr)
        throw GOSimpleException(GOResourceManager::kMissingResource + GOResourceManager::kFont);
    const GAObject entry = resources->GetEntry(GOResourceManager::kFont, NameOf(name));
    if (entry.GetType() != kGADictType)
        throw GOSimpleException(GOResourceManager::kMissingResource + GOResourceManager::kFont);
    GRef<GOFontResource> font;
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
        font = factory->GetFontResource(GADict(entry));
    // Serves when there is no factory or it gives no font. Only a dictionary gets this far, so the
    // plain resource can be built over it.
    if (!font) font = GMakeRef<GOFontResource>(GADict(entry));
    // A Type 3 font's glyphs are parsed from the state of the text that
    // selects it.
    if (font->GetKindSet().Contains(GOObjectKind::kType3FontResource))
        static_cast<GOType3FontResource*>(font.Get())->SetInitialGraphicState(State());
    State().SetFont(font.Get());
    SetBits(Bits::Font);
}

void GOContentInterpreter::DrawXObject() {
    Need("s");
    const GBuffer name = PopString();
    constexpr int32_t kMissing = GOResourceManager::kMissingResource + GOResourceManager::kXObject;
    if (resources == nullptr) throw GOSimpleException(kMissing);
    const GAObject entry = resources->GetEntry(GOResourceManager::kXObject, NameOf(name));
    if (entry.GetType() != kGAStreamType) throw GOSimpleException(kMissing);
    const GAStream stream(entry);
    const GAObject subtype = stream.GetDict().Get(GName("Subtype"));
    const bool isForm = subtype.GetType() == kGANameType && GAName(subtype).GetBytes() == GBuffer("Form");
    GOGraphicState state = State();
    const GOParameterSet set = CurrentLevel().set;
    if (isForm) {
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        GRef<GOFormResource> form = factory != nullptr ? factory->GetFormResource(stream) : nullptr;
        if (!form) throw GOSimpleException(kMissing);
        // Parameters already set at this level come from the content itself. Only the remaining
        // ones are inherited from outside and count as used.
        usedParameters |= GOGraphicState::GetFormParameters(IsTransparencyGroup(*form)) & ~set;
        ApplyLevelExtGStates(state, true, true);
        auto object = std::make_unique<GOForm>(form.Get(), state);
        // The form learns which parameters were set before it was placed. The others are added to
        // the nested ones reported to the container, since the form's content may depend on them.
        object->SetNestedSetParameters(set);
        nestedOtherParameters |= ~set & Bits::kAll;
        AddContentObject(std::move(object));
        return;
    }
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    // Without a factory a plain resource still lets the XObject be recorded, whereas a form cannot
    // be placed without one.
    GRef<GOXObjectResource> resource =
        factory != nullptr ? factory->GetXObject(stream) : GMakeRef<GOXObjectResource>(entry);
    if (resource->IsImage()) {
        const bool mask = resource->IsImageMask();
        usedParameters |= GOGraphicState::GetImageParameters(mask, resource->HasOwnMask()) & ~set;
        // Only a stencil mask is painted with the fill colour, so only it needs the extended state
        // of a fill pattern.
        if (mask) ApplyLevelExtGStates(state, true, false);
        // The resource may report an image without being of the image class. It is then wrapped
        // anew over the same entry, as GOImage needs that type.
        GRef<GOImageResource> image(dynamic_cast<GOImageResource*>(resource.Get()));
        if (!image) image = GMakeRef<GOImageResource>(entry);
        AddContentObject(std::make_unique<GOImage>(image.Get(), state));
        return;
    }
    AddContentObject(std::make_unique<GOXObject>(resource.Get(), state));
}

void GOContentInterpreter::PaintShading() {
    Need("s");
    const GBuffer name = PopString();
    constexpr int32_t kMissing = GOResourceManager::kMissingResource + GOResourceManager::kShading;
    if (resources == nullptr) throw GOSimpleException(kMissing);
    const GAObject entry = resources->GetEntry(GOResourceManager::kShading, NameOf(name));
    if (entry.GetType() != kGADictType && entry.GetType() != kGAStreamType) throw GOSimpleException(kMissing);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOShadingResource> shading;
    try {
        // A dictionary without a readable type makes this throw; it is turned into the code that
        // an absent name gives, so callers meet one kind of failure.
        shading = factory != nullptr ? factory->GetShading(entry) : GMakeRef<GOShadingResource>(entry);
    } catch (const GAException&) {
        // No ShadingType to read: no shading by that name.
        throw GOSimpleException(kMissing);
    }
    usedParameters |= GOGraphicState::GetShadingParameters() & ~CurrentLevel().set;
    AddContentObject(std::make_unique<GOShading>(shading.Get(), State()));
}

void GOContentInterpreter::DrawInlineImage() {
    auto image = std::make_unique<GOInlineImage>(doc);
    // The dictionary has to be read before the next line can ask whether the image is a mask,
    // which decides the parameters it uses.
    ReadInlineImage(*image);
    usedParameters |= GOGraphicState::GetInlineImageParameters(image->IsImageMask()) & ~CurrentLevel().set;
    AddContentObject(std::move(image));
}

// Paths.

void GOContentInterpreter::StartSubPath() {
    subPath = std::make_unique<GOSubPath>();
    subPath->StartAt(currentPoint);
}

GOSubPath& GOContentInterpreter::OpenSubPath() {
    // After h or re no subpath is open, so the next segment starts one at the current point.
    if (!subPath) StartSubPath();
    return *subPath;
}

// Handing the subpath over leaves subPath null, which is how the other path methods know that none
// is open. The path itself is made with its first finished subpath.
void GOContentInterpreter::FinishSubPath() {
    if (!subPath) return;
    if (!path) path = std::make_unique<GOPath>();
    // A finished subpath takes no more records from the stream.
    subPath->CompactRecords();
    path->AppendSubPath(std::move(subPath));
}

// With no path at all, a subpath is started at the current point and closed; with finished
// subpaths only, nothing happens. So after h, the closing part of s or b adds nothing. The current
// point returns to the start of the subpath.
void GOContentInterpreter::ClosePath() {
    if (!path && !subPath) StartSubPath();
    if (!subPath) return;
    subPath->GetStartPoint(currentPoint);
    subPath->ClosePath();
}

void GOContentInterpreter::PathOperator(int32_t token) {
    switch (token) {
        case km: {
            Need("nn");
            const double y = PopNumber();
            const double x = PopNumber();
            // A subpath holding just a move is kept here as well. PaintPath decides later whether
            // it matters.
            FinishSubPath();
            currentPoint = {x, y};
            StartSubPath();
            break;
        }
        case kl: {
            Need("nn");
            const double y = PopNumber();
            const double x = PopNumber();
            // Must come before currentPoint changes: when no subpath is open, the new one starts
            // at the old current point. The curve operators keep the same order.
            GOSubPath& open = OpenSubPath();
            currentPoint = {x, y};
            open.LineTo(currentPoint);
            break;
        }
        case kc: {
            Need("nnnnnn");
            GPoint p[3];
            // The points come off the stack last first, so the loop runs down and p[2] is the end
            // of the curve.
            for (int i = 2; i >= 0; --i) {
                p[i].y = PopNumber();
                p[i].x = PopNumber();
            }
            GOSubPath& open = OpenSubPath();
            currentPoint = p[2];
            open.CurveTo(p[0], p[1], p[2]);
            break;
        }
        case kv:
        case ky: {
            Need("nnnn");
            GPoint p[2];
            for (int i = 1; i >= 0; --i) {
                p[i].y = PopNumber();
                p[i].x = PopNumber();
            }
            GOSubPath& open = OpenSubPath();
            currentPoint = p[1];
            // Both operators carry two points. For v the current point serves as the first control
            // point; for y the end point serves as the second.
            if (token == kv)
                open.CurveToV(p[0], p[1]);
            else
                open.CurveToY(p[0], p[1]);
            break;
        }
        case kh:
            if (!path && !subPath) StartSubPath();
            if (subPath) {
                ClosePath();
                // A closed subpath takes no more segments. In 0 0 m 10 0 l 10 10 l h 5 5 l the
                // last line starts a new subpath at 0 0, the point that closing returned to.
                FinishSubPath();
            }
            break;
        case kre: {
            Need("nnnn");
            const double h = PopNumber();
            const double w = PopNumber();
            const double y = PopNumber();
            const double x = PopNumber();
            FinishSubPath();
            currentPoint = {x, y};
            subPath = std::make_unique<GOSubPath>();
            // The second point carries width and height and not a corner. The rectangle is a whole
            // subpath, so it is finished at once, and the current point is its x y corner.
            subPath->SetRect(GPoint{x, y}, GPoint{w, h});
            FinishSubPath();
            break;
        }
        default:
            break;
    }
}

void GOContentInterpreter::PaintOperator(int32_t token) {
    int32_t stroke = 0;
    // 0 means no fill, 1 the even-odd rule and 2 the nonzero one. For b* the result is stroke 1,
    // rule 1 and close.
    int32_t rule = 0;
    bool close = false;
    switch (token) {
        case kn:
            break;
        case kf:
            rule = 2;
            break;
        case kfStar:
            rule = 1;
            break;
        case kS:
            stroke = 1;
            break;
        case ks:
            stroke = 1;
            close = true;
            break;
        case kB:
            stroke = 1;
            rule = 2;
            break;
        case kBStar:
            stroke = 1;
            rule = 1;
            break;
        case kb:
            stroke = 1;
            rule = 2;
            close = true;
            break;
        case kbStar:
            stroke = 1;
            rule = 1;
            close = true;
            break;
        default:
            return;
    }
    if (close) ClosePath();
    // Both are written for each painting operator, so nothing remains of the previous one.
    // PaintPath reads them back from the state.
    State().SetStroked(stroke != 0);
    State().SetFillRule(rule);
    PaintPath();
}

bool GOContentInterpreter::IsSingleMove(const GOSubPath& subpath) {
    GPathIterator records(subpath.GetRecords());
    if (!records.Next() || records.GetOp() != GPathBuffer::kMove) return false;
    return !records.Next();
}

// Tells whether a subpath shrinks to a single point, within a small tolerance for lines and
// curves. One without records or with just a move counts as such; one that begins with neither a
// move nor a rectangle does not.
bool GOContentInterpreter::IsDegenerate(const GOSubPath& subpath) {
    constexpr double kTolerance = 1.6e-05;
    GPathIterator records(subpath.GetRecords());
    if (!records.Next()) return true;
    if (records.GetOp() == GPathBuffer::kRect) {
        const GRect rect = records.GetRect();
        if (std::isinf(rect.x0) || std::isinf(rect.x1) || std::isinf(rect.y0) || std::isinf(rect.y1))
            return false;
        // Both sides must be zero: a rectangle of width 0 and height 5 is a line and not
        // degenerate.
        return rect.x1 - rect.x0 == 0 && rect.y1 - rect.y0 == 0;
    }
    if (records.GetOp() != GPathBuffer::kMove) return false;
    const GPoint start = records.GetPoint();
    auto same = [&](const GPoint& p) { return GAlmostEqual(false, p.x, p.y, start.x, start.y, kTolerance); };
    while (records.Next()) {
        switch (records.GetOp()) {
            case GPathBuffer::kLine:
                if (!same(records.GetPoint())) return false;
                break;
            case GPathBuffer::kCurve: {
                GPoint c1, c2, end;
                records.GetCurvePoints(c1, c2, end);
                if (!same(c1) || !same(c2) || !same(end)) return false;
                break;
            }
            case GPathBuffer::kClose:
                // Everything up to the closing lies on the start point, so the closing line adds
                // no length.
                return true;
            case GPathBuffer::kMove:
            case GPathBuffer::kRect:
                break;
            // The remaining records are the short curves of v and y, which hold two points.
            default: {
                GPoint control, end;
                records.GetTwoPoints(control, end);
                if (!same(control) || !same(end)) return false;
                break;
            }
        }
    }
    return true;
}

// Turns the gathered path into a painted object, a clip or both, and leaves path and pendingClip
// empty for the next one. The pending clip is used up even when there is no path, so it cannot
// reach a later one.
void GOContentInterpreter::PaintPath() {
    FinishSubPath();
    const int32_t clipRule = pendingClip;
    pendingClip = 0;
    if (!path) {
        if (clipRule != 0) Warn(GOParseWarning::kNoClipPath);
        return;
    }
    std::unique_ptr<GOPath> painted = std::move(path);
    GRef<GOClipPath> clip;
    if (clipRule != 0) {
        // Built before the painted path is trimmed, since stroking may drop subpaths that still
        // belong to the clip.
        clip = GMakeRef<GOClipPath>(*painted);
        // Moves left at the end enclose nothing and go, but one subpath is kept so that the clip
        // does not become empty through this.
        while (clip->GetSubPathCount() > 1 && IsSingleMove(*clip->GetSubPath(clip->GetSubPathCount() - 1)))
            clip->RemoveSubPathAt(clip->GetSubPathCount() - 1);
        if (clip->GetSubPathCount() == 0) {
            Warn(GOParseWarning::kNoClipPath);
            clip = nullptr;
        } else {
            clip->SetFillRule(clipRule);
            clip->SetMatrixState(State().GetMatrixState());
            clip->SetCompatibilityLevel(compatibilityLevel);
            // Besides giving the state, this call counts the open marked sequences as covered, so
            // EndMarked makes no mark for a sequence that holds only a clip.
            clip->SetMarkedContentState(GetMarkedContentState());
            bool degenerate = true;
            for (int32_t i = 0; i < clip->GetSubPathCount() && degenerate; ++i)
                degenerate = IsDegenerate(*clip->GetSubPath(i));
            if (degenerate) Warn(GOParseWarning::kDegenerateClip);
        }
    }
    GOGraphicState state = State();
    // W n only clips and adds no object. A plain n without a clip does add its path, although it
    // is neither filled nor stroked.
    if (clipRule == 0 || state.IsStroked() || state.IsFilled()) {
        if (!state.IsFilled()) {
            // Without a fill, a subpath shrunk to a point shows only with round caps (1), as a
            // dot. For the other caps it is removed; the loop runs backwards so that a removal
            // does not shift the indexes still to come.
            if (state.GetLineCap() != 1)
                for (int32_t i = painted->GetSubPathCount() - 1; i >= 0; --i)
                    if (IsDegenerate(*painted->GetSubPath(i))) painted->RemoveSubPathAt(i);
        } else {
            while (painted->GetSubPathCount() > 1 &&
                   IsSingleMove(*painted->GetSubPath(painted->GetSubPathCount() - 1)))
                painted->RemoveSubPathAt(painted->GetSubPathCount() - 1);
        }
        // Trimming may have removed the whole path, and then no object is added.
        if (painted->GetSubPathCount() > 0) {
            ApplyLevelExtGStates(state, true, true);
            painted->SetGraphicState(state);
            usedParameters |= GOGraphicState::GetPathParameters(painted->IsFilled(), painted->IsStroked()) &
                              ~CurrentLevel().set;
            AddContentObject(std::move(painted));
        }
    }
    // The clip enters the state after the painted object took its copy, because W affects what is
    // painted later and not the path it is written with.
    if (clip) {
        clip->SetCompatibilityLevel(compatibilityLevel);
        State().AddClip(clip.Get());
    }
}

// Marked content.

GRef<GOMarkedContentState> GOContentInterpreter::GetMarkedContentState() {
    // Makes a new state only when more sequences are open than the last one covers, so objects in
    // the same nesting share one. An object in A gets {A}, one in B nested in A gets {A, B}, and
    // after B is closed the next object finds {A} again.
    const GRef<GOMarkedContentState>& last = markedStates[markedStates.GetCount() - 1];
    if (last->GetProperties().GetCount() < openProperties.GetCount()) {
        markedStates.Append(GMakeRef<GOMarkedContentState>(openProperties));
        coveredProperties = openProperties.GetCount();
    }
    return markedStates[markedStates.GetCount() - 1];
}

void GOContentInterpreter::AttachMarkedContent(GOContentObject& object) {
    object.SetMarkedContentState(GetMarkedContentState());
}

void GOContentInterpreter::AddContentObject(std::unique_ptr<GOContentObject> object) {
    object->SetMarkedContentState(GetMarkedContentState());
    object->SetCompatibilityLevel(compatibilityLevel);
    content->Append(std::move(object));
    // Longer content takes a progress step at intervals; the count starts again after it.
    if (++objectCount > kProgressObjects) {
        GOProgressStep step(0);
        objectCount = 0;
    }
}

void GOContentInterpreter::AddClip(GOClippingObject* clip) {
    clip->SetCompatibilityLevel(compatibilityLevel);
    State().AddClip(clip);
}

void GOContentInterpreter::AddUsedParameters(GOParameterSet parameters) {
    // A parameter set at this level has its value from the content itself, so only the rest depend
    // on the surroundings.
    usedParameters |= parameters & ~CurrentLevel().set;
}

GRef<GOPropertiesResource> GOContentInterpreter::FindProperties(const GBuffer& name) {
    try {
        if (resources == nullptr) throw GOSimpleException(kMissingProperties);
        return resources->GetProperties(NameOf(name));
    } catch (const GOSimpleException& failure) {
        // Missing properties are only warned about and give null, so the callers still make their
        // mark without them. Other failures pass through.
        if (failure.GetCode() != kMissingProperties) throw;
        Warn(GOParseWarning::kMissingProperties);
    }
    return nullptr;
}

void GOContentInterpreter::MarkPoint(bool) {
    if (inlineDictionary.IsValid()) {
        Need("s");
        const GADict list = inlineDictionary;
        inlineDictionary = GADict();
        AddContentObject(std::make_unique<GOMark>(PopString(), list, 0));
        return;
    }
    // Without an inline dictionary two names are due. The name of the properties was written last
    // and is popped first, the tag after it.
    Need("ss");
    const GBuffer propertyName = PopString();
    const GBuffer tag = PopString();
    const GRef<GOPropertiesResource> found = FindProperties(propertyName);
    if (found)
        AddContentObject(std::make_unique<GOMark>(tag, found.Get(), 0));
    else
        AddContentObject(std::make_unique<GOMark>(tag, 0));
}

void GOContentInterpreter::BeginMarked(bool) {
    if (inlineDictionary.IsValid()) {
        Need("s");
        const GADict list = inlineDictionary;
        inlineDictionary = GADict();
        openProperties.Append(GMakeRef<GOMarkedContentProperty>(PopString(), list));
        return;
    }
    Need("ss");
    const GBuffer propertyName = PopString();
    const GBuffer tag = PopString();
    // When the properties are not found the sequence is still opened, with its tag alone, so that
    // the EMC to come closes this one and not an outer one.
    const GRef<GOPropertiesResource> found = FindProperties(propertyName);
    if (found)
        openProperties.Append(GMakeRef<GOMarkedContentProperty>(tag, found.Get()));
    else
        openProperties.Append(GMakeRef<GOMarkedContentProperty>(tag));
}

void GOContentInterpreter::EndMarked() {
    const int32_t open = openProperties.GetCount();
    // An EMC without an open sequence is ignored.
    if (open == 0) return;
    const GRef<GOMarkedContentState>& last = markedStates[markedStates.GetCount() - 1];
    // Must go before the property is removed: GetMarkedContentState compares only counts, so a
    // state left here would be taken for the next sequence at the same depth.
    if (last->GetProperties().GetCount() == open && markedStates.GetCount() > 1)
        markedStates.RemoveAt(markedStates.GetCount() - 1);
    // Nothing was added since the innermost sequence opened, so it would vanish from the model; a
    // mark of kind 1 stands for it, while MP and DP use 0. In /A BMC /B BMC EMC EMC a mark is made
    // for B, which then counts as content of A, so A gets none.
    if (coveredProperties < open) {
        GRef<GOMarkedContentProperty> innermost = openProperties[open - 1];
        openProperties.RemoveAt(open - 1);
        std::unique_ptr<GOMark> mark;
        if (innermost->HasProperties()) {
            if (GOPropertiesResource* resource = innermost->GetResource())
                mark = std::make_unique<GOMark>(innermost->GetTag(), resource, 1);
            else
                mark = std::make_unique<GOMark>(innermost->GetTag(), innermost->GetPropertyList(), 1);
        } else {
            mark = std::make_unique<GOMark>(innermost->GetTag(), 1);
        }
        // The property was removed first, so the mark belongs to the enclosing sequences and not
        // to the one it stands for.
        AddContentObject(std::move(mark));
    } else {
        // Here coveredProperties equals the number of open sequences; both go down together so
        // that it does not exceed that number.
        --coveredProperties;
        openProperties.RemoveAt(open - 1);
    }
}
