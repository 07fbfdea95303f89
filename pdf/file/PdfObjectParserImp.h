#pragma once

// The parser's body, for the sources that instantiate it with a builder.

#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GAErrorCodes.h"

namespace pdfparser {

enum class Frame : uint8_t { kArray, kDict, kIndirect };

template <class Value>
struct Open {
    explicit Open(Frame k) : kind(k) {}

    Frame kind;
    Value object{};
    bool hasItems = false;
    bool hasKey = false;
    GBuffer key;
    uint32_t number = 0;
    uint16_t generation = 0;

    // Symbols this frame holds on the parser's stack: the bracket, the list
    // or entries once begun, a pending key; "n g obj" holds two.
    int32_t Symbols() const {
        return kind == Frame::kIndirect ? 2 : 1 + (hasItems ? 1 : 0) + (hasKey ? 1 : 0);
    }
};

}  // namespace pdfparser

template <class Value>
Value PdfObjectParser::Parse(GInStream* input, PdfObjectBuilder<Value>& builder) {
    created = 0;
    lexer.Restart();
    lexer.SetInput(input);
    struct Restarter {
        PdfLexer& lexer;
        ~Restarter() {
            lexer.Restart();
            lexer.SetInput(nullptr);
        }
    } restarter{lexer};
    return Run(builder);
}

template <class Value>
Value PdfObjectParser::Run(PdfObjectBuilder<Value>& builder) {
    using pdfparser::Frame;
    using OpenFrame = pdfparser::Open<Value>;
    auto fail = [] { GAThrowFileError(GAExceptionCode::kParserError); };

    // The frames' room (when small) is kept on the thread from one parse to
    // the next; a parse inside another makes its own.
    static thread_local std::vector<OpenFrame> spare;
    std::vector<OpenFrame> stack;
    stack.swap(spare);
    stack.reserve(kInitialFrames);
    struct GiveBack {
        std::vector<OpenFrame>& stack;
        ~GiveBack() {
            stack.clear();
            if (stack.capacity() <= kKeptFrames) stack.swap(spare);
        }
    } giveBack{stack};
    // The initial state and the symbols of the open frames.
    int32_t depth = 1;
    int32_t count = 0;
    auto push = [&](Frame kind) -> OpenFrame& {
        if (depth + 2 > kMaxStack) fail();
        stack.emplace_back(kind);
        depth += stack.back().Symbols();
        return stack.back();
    };
    auto grow = [&](OpenFrame& frame, bool items, bool key) {
        depth -= frame.Symbols();
        frame.hasItems = items;
        frame.hasKey = key;
        depth += frame.Symbols();
        if (depth + 1 > kMaxStack) fail();
    };

    int32_t look = 0;  // a token read ahead, 0 for none
    auto next = [&] {
        int32_t token = look != 0 ? look : lexer.NextToken();
        look = 0;
        return token;
    };

    for (;;) {
        int32_t token = next();
        Value object{};
        bool done = false;
        const bool atKey = !stack.empty() && stack.back().kind == Frame::kDict && !stack.back().hasKey;
        if (atKey && token != PdfLexer::kDictClose) {
            // Where a key belongs: a name, or a stray value that is read
            // and dropped (a lone "g R" at once).
            OpenFrame& dict = stack.back();
            switch (token) {
                case PdfLexer::kName:
                    dict.key.Swap(lexer.GetBytes());
                    grow(dict, dict.hasItems, true);
                    continue;
                case PdfLexer::kRefTail: {
                    Value none = builder.MakeNull();
                    builder.SkipStray(dict.object, none);
                    continue;
                }
                case PdfLexer::kInteger:
                case PdfLexer::kReal:
                case PdfLexer::kString:
                case PdfLexer::kHexString:
                case PdfLexer::kTrue:
                case PdfLexer::kFalse:
                case PdfLexer::kNull:
                case PdfLexer::kArrayOpen:
                case PdfLexer::kDictOpen:
                    break;
                default:
                    fail();
            }
        } else if (atKey) {
            // The end of the dictionary.
            OpenFrame& dict = stack.back();
            object = std::move(dict.object);
            depth -= dict.Symbols();
            stack.pop_back();
            // A dictionary may be a stream's.
            int32_t after = lexer.NextToken();
            if (after == PdfLexer::kStream) {
                object = builder.MakeStream(object, lexer.GetStreamStart());
                ++count;
            } else {
                look = after;
            }
            done = true;
        }
        if (!done) {
            switch (token) {
                case PdfLexer::kInteger: {
                    const int64_t value = lexer.GetInteger();
                    const bool overflow = lexer.IsIntegerOverflow();
                    const double real = lexer.GetReal();
                    int32_t after = lexer.NextToken();
                    // Numbers and generations out of range are never cut to
                    // fit: no alias of another object.
                    const bool inRange = !overflow && !lexer.IsIntegerOverflow() && value >= 0 &&
                                         value <= kMaxObjectNumber && lexer.GetInteger() <= kMaxGeneration;
                    if (after == PdfLexer::kObjHeader) {
                        // A header where a key is due starts the next
                        // object: the dictionary never ended.
                        if (!inRange || atKey) fail();
                        OpenFrame& frame = push(Frame::kIndirect);
                        frame.number = static_cast<uint32_t>(value);
                        frame.generation = static_cast<uint16_t>(lexer.GetInteger());
                        continue;
                    }
                    if (after == PdfLexer::kRefTail) {
                        // Object 0 is no object: its references read as null.
                        if (!inRange || value == 0) {
                            object = builder.MakeNull();
                            --count;
                        } else {
                            object = builder.MakeReference(static_cast<uint32_t>(value),
                                                           static_cast<uint16_t>(lexer.GetInteger()));
                        }
                    } else {
                        object = overflow ? builder.MakeReal(real) : builder.MakeInteger(value);
                        look = after;
                    }
                    break;
                }
                case PdfLexer::kReal:
                    object = builder.MakeReal(lexer.GetReal());
                    break;
                case PdfLexer::kString:
                    object = builder.MakeString(lexer.GetBytes(), false);
                    break;
                case PdfLexer::kHexString:
                    if (lexer.GetBytes().GetLength() > kMaxHexString) fail();
                    object = builder.MakeString(lexer.GetBytes(), true);
                    break;
                case PdfLexer::kName:
                    object = builder.MakeName(lexer.GetBytes());
                    break;
                case PdfLexer::kTrue:
                case PdfLexer::kFalse:
                    object = builder.MakeBool(token == PdfLexer::kTrue);
                    break;
                case PdfLexer::kNull:
                    object = builder.MakeNull();
                    --count;
                    break;
                case PdfLexer::kEndObj:
                    // "n g obj endobj": an empty object is the null object.
                    if (stack.empty() || stack.back().kind != Frame::kIndirect) fail();
                    builder.EmptyObject();
                    object = builder.MakeNull();
                    --count;
                    break;
                case PdfLexer::kArrayOpen:
                    push(Frame::kArray).object = builder.MakeArray();
                    ++count;
                    continue;
                case PdfLexer::kDictOpen:
                    push(Frame::kDict).object = builder.MakeDict();
                    ++count;
                    continue;
                case PdfLexer::kArrayClose: {
                    if (stack.empty() || stack.back().kind != Frame::kArray) fail();
                    object = std::move(stack.back().object);
                    depth -= stack.back().Symbols();
                    stack.pop_back();
                    --count;
                    break;
                }
                default:
                    fail();
            }
            ++count;
        }
        // Hand the finished object to the frames waiting for it.
        for (;;) {
            if (stack.empty()) {
                created = count;
                return object;
            }
            OpenFrame& frame = stack.back();
            if (frame.kind == Frame::kIndirect) {
                if (builder.IsNull(object)) {
                    builder.SetNullIdentity(frame.number, frame.generation);
                } else {
                    builder.SetIdentity(object, frame.number, frame.generation);
                }
                depth -= frame.Symbols();
                stack.pop_back();
                continue;
            }
            if (frame.kind == Frame::kArray) {
                builder.Append(frame.object, object);
                if (!frame.hasItems) grow(frame, true, false);
            } else if (!frame.hasKey) {
                // A value without a key: dropped, the dictionary reads on.
                builder.SkipStray(frame.object, object);
            } else {
                builder.Set(frame.object, frame.key, object);
                grow(frame, true, false);
            }
            break;
        }
    }
}
