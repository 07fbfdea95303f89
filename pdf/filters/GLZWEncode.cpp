#include "pdf/filters/GLZWEncode.h"

#include <cstring>

#include "pdf/filters/GFilterSupport.h"

namespace {

int32_t Width(int32_t n) { return n < 512 ? 9 : n < 1024 ? 10 : n < 2048 ? 11 : 12; }

}  // namespace

GLZWEncode::GLZWEncode(GInStream& src) : GLZWEncode(GMaybeOwned<GInStream>(src)) {}

GLZWEncode::GLZWEncode(std::unique_ptr<GInStream> adopted)
    : GLZWEncode(GMaybeOwned<GInStream>(std::move(adopted))) {}

GLZWEncode::GLZWEncode(GMaybeOwned<GInStream> src) : source(std::move(src)), ahead(kChunk) { Reset(); }

GLZWEncode::GLZWEncode(const GLZWEncode& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      ahead(other.ahead),
      ended(other.ended),
      pending(other.pending),
      prefix(other.prefix),
      nextCode(other.nextCode),
      inCount(other.inCount),
      outCount(other.outCount),
      accumulator(other.accumulator),
      bitCount(other.bitCount) {
    std::memcpy(firstChild, other.firstChild, sizeof firstChild);
    std::memcpy(sibling, other.sibling, sizeof sibling);
    std::memcpy(byteOf, other.byteOf, sizeof byteOf);
}

GLZWEncode::~GLZWEncode() = default;

std::unique_ptr<GInStream> GLZWEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GLZWEncode(*this, std::move(sourceClone)));
}

void GLZWEncode::ResetTable() {
    std::memset(firstChild, 0, sizeof firstChild);
    std::memset(sibling, 0, sizeof sibling);
    std::memset(byteOf, 0, sizeof byteOf);
    inCount = 0;
    outCount = 0;
    nextCode = 258;
}

void GLZWEncode::Reset() {
    prefix = -1;
    ahead.Clear();
    ended = false;
    ResetTable();
    accumulator = 0;
    bitCount = 0;
    EmptyForRead(pending);
    if (source) source->Reset();
}

void GLZWEncode::PutCode(int32_t code, int32_t codeWidth, GBuffer& out) {
    accumulator |= static_cast<uint32_t>(code) << (32 - bitCount - codeWidth);
    bitCount += codeWidth;
    while (bitCount >= 8) {
        out += static_cast<char>(accumulator >> 24);
        accumulator <<= 8;
        bitCount -= 8;
        ++outCount;
    }
}

void GLZWEncode::Step(uint8_t byte, GBuffer& out) {
    ++inCount;
    if (prefix < 0) {
        prefix = byte;
        return;
    }
    int32_t last = 0;
    for (int32_t child = firstChild[prefix]; child != 0; child = sibling[child]) {
        if (byteOf[child] == byte) {
            prefix = child;
            return;
        }
        last = child;
    }
    if (last == 0)
        firstChild[prefix] = static_cast<uint16_t>(nextCode);
    else
        sibling[last] = static_cast<uint16_t>(nextCode);
    PutCode(prefix, Width(nextCode), out);
    byteOf[nextCode] = byte;
    prefix = byte;
    ++nextCode;
    if (nextCode == 4096) {
        PutCode(256, 12, out);
        ResetTable();
    } else if (outCount > inCount + inCount / 16 + 8) {
        PutCode(256, Width(nextCode), out);
        ResetTable();
    }
}

int32_t GLZWEncode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return ended && pending.GetLength() == 0 ? -1 : 0;
    }
    GFilterSupport::TakePending(pending, out);
    while (out.GetLength() < max && !ended) {
        if (ahead.UsedUp()) {
            const int first = ahead.Next(source.Get());
            if (first < 0) {
                if (prefix >= 0) PutCode(prefix, Width(nextCode), out);
                PutCode(257, Width(nextCode + 1), out);
                if (bitCount > 0) {
                    out += static_cast<char>(accumulator >> 24);
                    accumulator = 0;
                    bitCount = 0;
                }
                ended = true;
                break;
            }
            ahead.StepBack();
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(ahead.View());
        const int32_t left = ahead.Left();
        int32_t taken = 0;
        while (taken < left && out.GetLength() < max) Step(bytes[taken++], out);
        ahead.Take(taken);
    }
    return GFilterSupport::HoldBack(out, max, pending);
}
