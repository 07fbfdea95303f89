#include "pdf/filters/GLZWDecode.h"

#include <algorithm>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "pdf/filters/GFilterSupport.h"

namespace {

[[noreturn]] void Invalid() { throw GSimpleException(GExceptionCode::kInvalidDecodeData); }

constexpr int32_t kClear = 256;
constexpr int32_t kEnd = 257;
constexpr int32_t kFirstFree = 258;
constexpr int32_t kTableSize = 4096;

}  // namespace

GLZWDecode::GLZWDecode(GInStream& src, bool earlyChange)
    : GLZWDecode(GMaybeOwned<GInStream>(src), earlyChange) {}

GLZWDecode::GLZWDecode(std::unique_ptr<GInStream> adopted, bool earlyChange)
    : GLZWDecode(GMaybeOwned<GInStream>(std::move(adopted)), earlyChange) {}

GLZWDecode::GLZWDecode(GMaybeOwned<GInStream> src, bool earlyChange)
    : source(std::move(src)),
      early(earlyChange ? 1 : 0),
      ahead(kChunk),
      table(),
      nextCode(0),
      width(9),
      threshold(512),
      bits(0),
      bitCount(0),
      previous(0),
      overflow(),
      overflowCount(0),
      overflowStart(0),
      started(false),
      ended(false) {}

GLZWDecode::GLZWDecode(const GLZWDecode& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      early(other.early),
      ahead(other.ahead),
      nextCode(other.nextCode),
      width(other.width),
      threshold(other.threshold),
      bits(other.bits),
      bitCount(other.bitCount),
      previous(other.previous),
      overflowCount(other.overflowCount),
      overflowStart(other.overflowStart),
      started(other.started),
      ended(other.ended) {
    std::memcpy(table, other.table, sizeof table);
    std::memcpy(overflow, other.overflow, sizeof overflow);
}

GLZWDecode::~GLZWDecode() = default;

std::unique_ptr<GInStream> GLZWDecode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GLZWDecode(*this, std::move(sourceClone)));
}

void GLZWDecode::Reset() {
    overflowCount = 0;
    overflowStart = 0;
    started = false;
    ended = false;
    nextCode = 0;
    bits = 0;
    bitCount = 0;
    ahead.Clear();
    if (source) source->Reset();
}

bool GLZWDecode::NextByte(uint8_t& byte) {
    const int next = ahead.Next(source.Get());
    byte = static_cast<uint8_t>(next);
    return next >= 0;
}

int32_t GLZWDecode::ReadCode() {
    while (bitCount < width) {
        uint8_t byte;
        // Fill bits short of a whole code at the end are ignored.
        if (!NextByte(byte)) return kEnd;
        bits = (bits << 8) | byte;
        bitCount += 8;
    }
    bitCount -= width;
    return static_cast<int32_t>((bits >> bitCount) & ((1u << width) - 1));
}

void GLZWDecode::ClearTable() {
    width = 9;
    threshold = 512 - early;
    nextCode = kFirstFree;
}

bool GLZWDecode::StartAfterClear(char* to, int32_t& length) {
    for (;;) {
        ClearTable();
        const int32_t code = ReadCode();
        previous = code;
        if (code == kClear) continue;
        if (code == kEnd) {
            ended = true;
            return false;
        }
        if (code >= kFirstFree) Invalid();
        to[length++] = static_cast<char>(code);
        return true;
    }
}

void GLZWDecode::AddEntry(int32_t prefix, uint8_t last) {
    Entry& entry = table[nextCode];
    entry.prefix = static_cast<int16_t>(prefix);
    entry.last = last;
    entry.first = table[prefix].first;
    entry.length = static_cast<uint16_t>(table[prefix].length + 1);
    ++nextCode;
    if (nextCode == threshold && nextCode != kTableSize - early) {
        ++width;
        threshold = 2 * (nextCode + early) - early;
    }
}

void GLZWDecode::WriteString(int32_t code, char* to) const {
    for (int32_t at = table[code].length - 1; at >= 0; --at) {
        to[at] = static_cast<char>(table[code].last);
        code = table[code].prefix;
    }
}

int32_t GLZWDecode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (ended && overflowCount == 0) return -1;
    if (max <= 0) return -1;
    int32_t length = 0;
    char* data = GFilterSupport::Grow(out, std::min<int64_t>(max, kTableSize), max);
    int32_t size = out.GetLength();
    if (!started) {
        started = true;
        uint8_t b0, b1;
        if (!NextByte(b0)) {
            ended = true;
            EmptyForRead(out);
            return -1;
        }
        if (!NextByte(b1)) Invalid();
        bits = (uint32_t{b0} << 8) | b1;
        bitCount = 16;
        for (int32_t i = 0; i < 256; ++i)
            table[i] = Entry{-1, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 1};
        if (!StartAfterClear(data, length)) {
            EmptyForRead(out);
            return -1;
        }
    }
    if (overflowCount > 0) {
        const int32_t n = std::min(overflowCount, max - length);
        std::memcpy(data + length, overflow + overflowStart, static_cast<size_t>(n));
        length += n;
        overflowStart += n;
        overflowCount -= n;
    }
    while (length < max && !ended) {
        const int32_t code = ReadCode();
        if (code == kClear) {
            if (length + 1 > size) {
                data = GFilterSupport::Grow(out, length + 1, max);
                size = out.GetLength();
            }
            if (!StartAfterClear(data, length)) break;
            continue;
        }
        if (code == kEnd) {
            ended = true;
            break;
        }
        if (code < nextCode) {
            if (nextCode < kTableSize) AddEntry(previous, table[code].first);
        } else if (code == nextCode) {
            AddEntry(previous, table[previous].first);
        } else {
            // A code past the table in the last fill bits of the data is
            // dropped; anywhere else it is damage. The end of the source is
            // asked for, not the end of the chunk in view, so that the outcome
            // does not depend on where reads and chunks end.
            if (!ahead.AtEnd(source.Get())) Invalid();
            ended = true;
            break;
        }
        const int32_t n = table[code].length;
        if (int64_t{length} + n > size) {
            data = GFilterSupport::Grow(out, std::min<int64_t>(int64_t{length} + n, max), max);
            size = out.GetLength();
        }
        if (int64_t{length} + n <= size) {
            WriteString(code, data + length);
            length += n;
        } else {
            // The tail that does not fit waits in the overflow buffer.
            WriteString(code, overflow);
            const int32_t fit = max - length;
            std::memcpy(data + length, overflow, static_cast<size_t>(fit));
            length += fit;
            overflowStart = fit;
            overflowCount = n - fit;
        }
        previous = code;
    }
    out.SetLength(length);
    return length > 0 ? length : -1;
}
