#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Reads hexadecimal text from its source and delivers the bytes it spells,
// as in the ASCIIHex form of PDF: white space is skipped, '>' ends the data
// (a pending odd digit then counts as a high nibble), and any other character
// throws GSimpleException 2452. A pending odd digit at the source's end
// without '>' is dropped.
class GHexDecode : public GInStream {
public:
    // Borrows source; the caller keeps it alive.
    explicit GHexDecode(GInStream& source);
    // Takes over a heap source; deleted with this decoder.
    explicit GHexDecode(std::unique_ptr<GInStream> adopted);
    ~GHexDecode() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // Appends the bytes spelled by the hex text in to out, by the same rules;
    // returns the number appended.
    static int32_t DecodeBuffer(const GBuffer& in, GBuffer& out);

private:
    GMaybeOwned<GInStream> source;
    bool ended;
    GBuffer scratch;
};

// out becomes the bytes of length characters of hex pairs, with escapes
// resolved: an escape byte (backslash, 0x80, 0xA5) followed by 't' gives a tab,
// followed by 'n' the platform line end. Never fails: a non-digit in the high
// place reads as 15, one in the low place makes the byte 0xFF.
void GHexDecodeText(const char* text, int32_t length, GBuffer& out);

// value becomes the number spelled by all of text in hex digits; false when a
// character is no hex digit or the number does not fit in 32 bits (value then
// holds the digits read so far). An empty text gives true and 0.
bool GParseHexNumber(const GBuffer& text, uint32_t& value);

bool GIsHexDigit(char c);

// 16 * value(high) + value(low); a non-digit counts as 0.
uint8_t GHexPairValue(char high, char low);
