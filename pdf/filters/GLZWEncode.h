#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GFilterSupport.h"

// Encodes its source as LZW data in the layout of early change 1: codes of 9
// to 12 bits, the end code 257, and the clear code 256 whenever the table is
// full or the output since the last clear grows beyond the input by more than
// a sixteenth plus eight bytes. No clear code at the start.
class GLZWEncode : public GInStream {
public:
    static constexpr int32_t kChunk = 4096;

    explicit GLZWEncode(GInStream& source);
    explicit GLZWEncode(std::unique_ptr<GInStream> adopted);
    ~GLZWEncode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    explicit GLZWEncode(GMaybeOwned<GInStream> source);
    GLZWEncode(const GLZWEncode& other, std::unique_ptr<GInStream> sourceClone);
    void Step(uint8_t byte, GBuffer& out);
    void PutCode(int32_t code, int32_t codeWidth, GBuffer& out);
    void ResetTable();

    GMaybeOwned<GInStream> source;
    GFilterSupport::ReadAhead ahead;
    bool ended;
    GBuffer pending;
    int32_t prefix;
    int32_t nextCode;
    uint64_t inCount;
    uint64_t outCount;
    uint32_t accumulator;
    int32_t bitCount;
    uint16_t firstChild[4096];
    uint16_t sibling[4096];
    uint8_t byteOf[4096];
};
