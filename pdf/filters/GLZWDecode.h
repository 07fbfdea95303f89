#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GFilterSupport.h"

// Decodes LZW data as PDF's LZWDecode defines it: codes of 9 to 12 bits, most
// significant bit first; 256 clears the table, 257 ends the data, new entries
// from 258. With early change 1 the width grows one code early (at 511, 1023
// and 2047). A missing end code is tolerated; a code beyond the table throws
// GSimpleException 2452, as does a stream of a single byte.
class GLZWDecode : public GInStream {
public:
    static constexpr int32_t kChunk = 2048;

    GLZWDecode(GInStream& source, bool earlyChange);
    GLZWDecode(std::unique_ptr<GInStream> adopted, bool earlyChange);
    ~GLZWDecode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    struct Entry {
        int16_t prefix;
        uint8_t last;
        uint8_t first;
        uint16_t length;
    };

    GLZWDecode(GMaybeOwned<GInStream> source, bool earlyChange);
    GLZWDecode(const GLZWDecode& other, std::unique_ptr<GInStream> sourceClone);
    bool NextByte(uint8_t& byte);
    int32_t ReadCode();
    void ClearTable();
    // The clear step: the first code after a clear; false when it ends the data.
    bool StartAfterClear(char* to, int32_t& length);
    void AddEntry(int32_t prefix, uint8_t last);
    // Writes string(code), length bytes, backwards from to + length - 1.
    void WriteString(int32_t code, char* to) const;

    GMaybeOwned<GInStream> source;
    int32_t early;
    GFilterSupport::ReadAhead ahead;
    Entry table[4096];
    int32_t nextCode;
    int32_t width;
    int32_t threshold;
    uint32_t bits;
    int32_t bitCount;
    int32_t previous;
    char overflow[4096];
    int32_t overflowCount;
    int32_t overflowStart;
    bool started;
    bool ended;
};
