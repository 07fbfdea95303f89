#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

class GBufferedInStream;
class GEncoding;
class GString;

// The base library's text reader: reads text of one encoding from a buffered
// stream, one or two bytes per code unit. The encoding comes from the caller
// or from a byte-order mark; UTF-16 in the other byte order than the host's is
// swapped chunk by chunk. The reading operations look ahead in small chunks
// and give back what they over-read through the source's PutBack, so the
// source needs some history (a decorator of 1,024 bytes is plenty).
//
// The byte operations (Read, PutBack, marks) go straight to the source. The
// stream cannot be cloned, and Reset does nothing.
class GBin2TextStream : public GInStream {
public:
    // Borrows source; the caller keeps it alive. A null encoding is detected
    // from the first bytes: FF FE or FE FF gives UTF-16, EF BB BF UTF-8 (the
    // mark is consumed), anything else the platform's default encoding.
    GBin2TextStream(GBufferedInStream& source, GEncoding* encoding);
    // Takes over a heap source; deleted with this stream.
    GBin2TextStream(std::unique_ptr<GBufferedInStream> adopted, GEncoding* encoding);
    ~GBin2TextStream() override;

    // Always null.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;
    int32_t PutBack(int32_t n);
    void SetMark();
    int32_t GotoMark();

    // Switches to another encoding from the current position (a byte-order
    // mark there is honoured); nothing when it is the current one.
    void SetEncoding(GEncoding* encoding);
    GEncoding* GetEncoding() const { return encoding; }
    bool IsWide() const { return wide; }
    bool SwapsUnits() const { return swapUnits; }
    int32_t GetUnitSize() const { return unitSize; }

    // Skips space, tab, line feed and carriage return, or with lineEnds false
    // only space and tab; returns the number of characters skipped.
    int32_t SkipWhiteSpace(bool lineEnds);
    // Skip every following byte (unit) that is one of the n values of set;
    // return the number skipped.
    int32_t SkipBytesOf(const char* set, int32_t n);
    int32_t SkipUnitsOf(const uint16_t* set, int32_t n);
    // Skips characters of text.
    int32_t SkipChars(const GString& text);

    // Reads up to n units; -1 at the end of input.
    int32_t ReadChars(int32_t n, GString& out);
    // Skips white space and line ends, then reads up to the next of them.
    bool ReadWord(GString& out);
    // Read up to, not including, the first delimiter; false only when the
    // input ended before anything was read. Delimiters are units of the
    // stream's encoding (host order when wide), or a text converted to them.
    bool ReadUntilAnyOf(const GBuffer& delimiters, GString& out);
    bool ReadUntil(const GString& delimiters, GString& out);
    // Reads the rest of the line and consumes its end: CR, LF or CR LF.
    bool ReadToLineEnd(GString& out);
    // Reads a string in double quotes with backslash escapes. False, with the
    // stream unchanged, when no quote comes next; false with what was read
    // when the input ends before the closing quote.
    bool ReadQuoted(GString& out);

private:
    void ApplyEncoding(GEncoding* encoding);
    // Reads up to n bytes, in host order units when wide (a trailing odd byte
    // is dropped). Returns the raw count read, 0 at the end.
    int32_t ReadChunk(GBuffer& chunk, int32_t n);
    void MakeText(const GBuffer& bytes, GString& out, bool checkValid) const;
    bool ReadQuotedNarrow(GString& out);
    bool ReadQuotedWide(GString& out);

    GBuffer whiteSpace;
    GBuffer blanks;
    GBuffer lineEnds;
    GBuffer quote;
    GBuffer cr;
    GBuffer lf;
    GBuffer scratch;
    GBuffer collected;
    GMaybeOwned<GBufferedInStream> source;
    GEncoding* encoding;
    bool swapUnits;
    bool wide;
    int32_t unitSize;
    // What backslash-n means: the escape conversions' line-end flags
    // (GLineEndHasCR, GLineEndHasLF) when the reader was made.
    bool lineEndHasCR;
    bool lineEndHasLF;
};
