#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"

class GInStream;

// Turns the bytes of one PDF object into the object parser's tokens. It knows
// the object syntax only: numbers, strings, names, brackets, the keywords and
// the two combined tokens "generation obj" and "generation R". It counts the
// bytes it consumes, so that the token "stream" can tell where the data
// begins.
//
// A longest-match scanner over a read-ahead buffer with two NUL sentinels;
// one token that outgrows the buffer doubles it. Syntax errors are the token
// kBad with the offending byte left in place; the parser fails on it. The only
// exceptions are those of the input stream and memory exhaustion. A buffer
// of the first size passes on to the thread's next lexer.
class PdfLexer {
public:
    // Token codes, as the parser numbers its terminals.
    enum Token : int32_t {
        kObjHeader = 258,  // generation and "obj"; the generation in GetInteger
        kRefTail,          // generation and "R"; the generation in GetInteger
        kEndObj,
        kBad,  // nothing consumed
        kEnd,
        kStream,  // GetStreamStart: the first byte of the data
        kEndStream,
        kArrayOpen,
        kArrayClose,
        kDictOpen,
        kDictClose,
        kTrue,
        kFalse,
        kNull,
        kString,     // GetBytes: the decoded bytes
        kName,       // GetBytes: the decoded name without the slash
        kHexString,  // GetBytes: the decoded bytes
        kReal,       // GetReal
        kInteger,    // GetInteger
    };

    static constexpr int32_t kBufferSize = 16384;
    static constexpr int32_t kSentinelBytes = 2;
    // The most the input is asked for at once.
    static constexpr int32_t kMaxRead = 8192;
    // The first read after a restart: most objects are far smaller than a
    // whole read, and each is read afresh at its own offset. Reads double
    // from here up to kMaxRead.
    static constexpr int32_t kFirstRead = 256;

    PdfLexer();
    ~PdfLexer();
    PdfLexer(const PdfLexer&) = delete;
    PdfLexer& operator=(const PdfLexer&) = delete;

    // The stream read from (not owned); null reads as empty.
    void SetInput(GInStream* stream) { input = stream; }
    GInStream* GetInput() const { return input; }

    int32_t NextToken();

    int64_t GetInteger() const { return integer; }
    // Whether the last integer (or generation) was beyond the 64-bit range;
    // GetInteger then answers the nearest bound, and for kInteger GetReal
    // the value as a real.
    bool IsIntegerOverflow() const { return overflow; }
    double GetReal() const { return real; }
    int64_t GetStreamStart() const { return streamStart; }
    // The bytes of the last string or name token; the receiver may swap them
    // out.
    GBuffer& GetBytes() { return bytes; }

    // Position 0, buffered bytes dropped: the next token is read fresh.
    void Restart();
    // Lets go of the buffers as well.
    void Destroy();

    // Bytes consumed since the last restart.
    int64_t GetPosition() const { return base + start; }
    // The scan buffer's size without the sentinels; 0 before first use.
    int32_t GetCapacity() const { return capacity; }

private:
    // The byte k places after the token start, or -1 past the end of input.
    int At(int32_t k) {
        int32_t i = start + k;
        if (i < end) return static_cast<unsigned char>(buffer[i]);
        return AtSlow(k);
    }
    int AtSlow(int32_t k);
    // Reads more input behind the buffered bytes, moving the unconsumed ones
    // to the front and growing when the buffer is full; false at the end.
    bool Fill();
    bool MatchWord(int32_t k, const char* word, int32_t n);
    // Hands a buffer of the first size to the thread's spare, when that is
    // empty, and drops it otherwise.
    void GiveBack();

    int32_t ScanNumber(int c);
    int32_t ScanKeyword(int c);
    int32_t ScanLiteralString();
    int32_t ScanHexString();
    int32_t ScanName();
    bool SkipComment();

    GInStream* input = nullptr;
    std::unique_ptr<char[]> buffer;
    int32_t capacity = 0;
    int32_t start = 0;  // first unconsumed byte
    int32_t end = 0;    // end of the buffered bytes
    int64_t base = 0;   // position of buffer[0]
    bool atEnd = false;
    int32_t nextRead = kFirstRead;
    GBuffer readBuffer;

    int64_t integer = 0;
    bool overflow = false;
    double real = 0;
    int64_t streamStart = 0;
    GBuffer bytes;
};
