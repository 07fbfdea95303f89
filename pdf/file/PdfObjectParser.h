#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pdf/file/PdfLexer.h"
#include "pdf/objects/GAObject.h"

class GADict;
class GBuffer;
class GInStream;
class GPartialInStream;
struct PdfParseContext;

// Makes the file-backed stream of a parse through a context: a dictionary
// and its data window (taken over). The stream kind lives above the file
// layer, which starts it.
using PdfStreamMaker = GAObject (*)(const GADict& dict, std::unique_ptr<GPartialInStream> data);

// What the parser makes objects with. Values are opaque counted handles of
// the builder's kind, passed as Value; the parser keeps at most one per
// open container, key and finished object, and drops them all on failure.
template <class Value>
class PdfObjectBuilder {
public:
    virtual ~PdfObjectBuilder() = default;

    virtual Value MakeInteger(int64_t value) = 0;
    virtual Value MakeReal(double value) = 0;
    // The bytes may be swapped out of the buffer.
    virtual Value MakeString(GBuffer& bytes, bool hex) = 0;
    virtual Value MakeName(GBuffer& bytes) = 0;
    virtual Value MakeBool(bool value) = 0;
    // The shared null.
    virtual Value MakeNull() = 0;
    virtual Value MakeReference(uint32_t number, uint16_t generation) = 0;
    virtual Value MakeArray() = 0;
    virtual void Append(Value& array, Value& element) = 0;
    virtual Value MakeDict() = 0;
    // A later pair under the same key replaces the earlier; a null value
    // removes the key.
    virtual void Set(Value& dict, GBuffer& key, Value& value) = 0;
    // A stream whose data begins dataStart bytes after the start of input.
    virtual Value MakeStream(Value& dict, int64_t dataStart) = 0;
    // Gives an object its identity (never called for the shared null).
    virtual void SetIdentity(Value& object, uint32_t number, uint16_t generation) = 0;
    // The identity of an indirect object that is null: "n g obj null
    // endobj" is a valid object, but the shared null itself is never numbered.
    virtual void SetNullIdentity(uint32_t, uint16_t) {}
    // What a damaged object may hold and still read: nothing between its
    // header and endobj (it reads as null, and SetNullIdentity follows),
    // and a value where a dictionary key is due, which the dictionary drops
    // (for a lone "g R" the value is the shared null).
    virtual void EmptyObject() {}
    virtual void SkipStray(Value& /*dict*/, Value& /*stray*/) {}
    virtual bool IsNull(const Value& value) const = 0;
};

// Parses exactly one PDF object, optionally behind an object header
// ("n g obj"), from the lexer's tokens; stream data is not read, only where
// it starts is told. Nothing after the object is required or examined.
//
// A reference to object 0, to a negative number or one above
// kMaxObjectNumber, or with a generation above kMaxGeneration, is the null
// object. An integer beyond the 64-bit range is a real.
//
// Two kinds of damage are read: "n g obj endobj" is the null object, and a
// value standing where a dictionary key is due (a number, a string, a
// container, a lone "g R") is skipped, the entries around it kept. Any
// other syntax error, a nesting deeper than the symbol stack allows, or a
// hex string over 65,535 bytes throws GASimpleException 1000110 "Corrupt
// PDF: Parser error". Nesting is tracked on the heap, never the call stack.
class PdfObjectParser {
public:
    // Open containers room is made for before a parse: most objects nest a
    // few deep, and the frames grow as needed.
    static constexpr int32_t kInitialFrames = 8;
    static constexpr size_t kKeptFrames = 64;
    static constexpr int32_t kMaxStack = 10000;
    static constexpr int32_t kMaxHexString = 65535;
    // References beyond these read as null; an object header beyond them
    // fails. The number cap is the cross-reference table's.
    static constexpr int64_t kMaxObjectNumber = 8388607;
    static constexpr int64_t kMaxGeneration = 65535;

    PdfObjectParser();
    ~PdfObjectParser();
    PdfObjectParser(const PdfObjectParser&) = delete;
    PdfObjectParser& operator=(const PdfObjectParser&) = delete;

    // Parses one object from input (not owned); positions count from where
    // input stood. The lexer is restarted afterwards, success or not.
    template <class Value>
    Value Parse(GInStream* input, PdfObjectBuilder<Value>& builder);

    // Objects made by the last successful parse.
    int32_t GetCreatedCount() const { return created; }
    PdfLexer& GetLexer() { return lexer; }

    // The parse through a context, into file-backed objects: the context
    // holds the result and its count, and the input while the parse runs.
    // An object behind a header is indirect with that number and generation;
    // a dictionary followed by "stream" is a stream over NewStreamData (1000110
    // while no stream maker is installed). Each thread has its own current
    // context (SetContext replaces and deletes it; null installs none).
    static GAObject Parse(PdfParseContext& context, GInStream* input);
    static int32_t GetCreatedCount(const PdfParseContext& context);
    // A window on a clone of the context's input from position on, without
    // end; 1000110 when no parse is running.
    static std::unique_ptr<GPartialInStream> NewStreamData(const PdfParseContext& context, int32_t position);
    // Installed by the document layer's start, null at its stop.
    static void SetStreamMaker(PdfStreamMaker maker);
    static void SetContext(PdfParseContext* context);
    static PdfParseContext* GetContext();

private:
    template <class Value>
    Value Run(PdfObjectBuilder<Value>& builder);

    PdfLexer lexer;
    int32_t created = 0;
};
