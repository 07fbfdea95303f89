#include "base/io/GHexDecode.h"

#include <algorithm>
#include <array>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GNumberConversions.h"

namespace {

using GExceptionCode::kInvalidDecodeData;

constexpr int8_t kBad = -1;
constexpr int8_t kSpace = -2;
constexpr int8_t kEnd = -3;

// Class of every byte: 0-15 a digit's value, else one of the markers above.
// White space is the base library's set: 8, 9, 10, 11, 13 and 32.
constexpr std::array<int8_t, 256> MakeHexClasses() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) {
        v = kBad;
    }
    for (int c = '0'; c <= '9'; ++c) {
        t[c] = static_cast<int8_t>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        t[c] = static_cast<int8_t>(c - 'a' + 10);
        t[c - 'a' + 'A'] = static_cast<int8_t>(c - 'a' + 10);
    }
    for (int c : {8, 9, 10, 11, 13, 32}) {
        t[c] = kSpace;
    }
    t['>'] = kEnd;
    return t;
}

constexpr std::array<int8_t, 256> kHexClass = MakeHexClasses();

bool IsEscapeIntroducer(uint8_t c) { return c == 0x5C || c == 0x80 || c == 0xA5; }

// One decoding pass over n characters, writing bytes at dst. pending is the
// high digit waiting for its partner, or -1. Returns the bytes written; sets
// sawEnd at '>' (the rest is dropped) and stops at the first bad character,
// setting bad.
int32_t DecodeChars(const char* text, int32_t n, char* dst, int& pending, bool& sawEnd, bool& bad) {
    char* start = dst;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + n;
    int pend = pending;
    while (p < end) {
        // Runs of digit pairs, the bulk of real data, take two at a time.
        if (pend < 0) {
            while (end - p >= 2) {
                int8_t high = kHexClass[p[0]];
                int8_t low = kHexClass[p[1]];
                if ((high | low) < 0) {
                    break;
                }
                *dst++ = static_cast<char>((high << 4) | low);
                p += 2;
            }
            if (p == end) {
                break;
            }
        }
        int8_t v = kHexClass[*p++];
        if (v >= 0) {
            if (pend < 0) {
                pend = v;
            } else {
                *dst++ = static_cast<char>((pend << 4) | v);
                pend = -1;
            }
        } else if (v == kSpace) {
            continue;
        } else if (v == kEnd) {
            if (pend >= 0) {
                *dst++ = static_cast<char>(pend << 4);
                pend = -1;
            }
            sawEnd = true;
            break;
        } else {
            bad = true;
            break;
        }
    }
    pending = pend;
    return static_cast<int32_t>(dst - start);
}

}  // namespace

GHexDecode::GHexDecode(GInStream& src) : source(src), ended(false) {}

GHexDecode::GHexDecode(std::unique_ptr<GInStream> adopted) : source(std::move(adopted)), ended(false) {}

GHexDecode::~GHexDecode() = default;

std::unique_ptr<GInStream> GHexDecode::Clone() const {
    std::unique_ptr<GInStream> sourceClone(source->Clone());
    if (!sourceClone) {
        return nullptr;
    }
    auto clone = std::make_unique<GHexDecode>(std::move(sourceClone));
    clone->ended = ended;
    return clone;
}

void GHexDecode::Reset() {
    source->Reset();
    ended = false;
}

int32_t GHexDecode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    int32_t decoded = 0;
    int pending = -1;
    while (decoded < max && !ended) {
        // Never ask for more characters than complete max bytes, so nothing
        // past them is taken from the source; one pass asks at most 2 MiB.
        int64_t ask = 2 * int64_t{max - decoded} - (pending >= 0 ? 1 : 0);
        ask = std::min<int64_t>(ask, 2 * int64_t{kSkipChunk});
        // Straight from the source's own bytes when it lends them.
        const char* text = nullptr;
        int32_t got = source->ReadView(text, static_cast<int32_t>(ask));
        if (got <= 0) {
            got = source->Read(scratch, static_cast<int32_t>(ask));
            text = scratch.GetData();
        }
        if (got <= 0) {
            ended = true;
            break;
        }
        out.SetLength(decoded + got / 2 + 1);
        bool sawEnd = false;
        bool bad = false;
        decoded += DecodeChars(text, got, out.GetWritableData() + decoded, pending, sawEnd, bad);
        out.SetLength(decoded);
        if (bad) {
            throw GSimpleException(kInvalidDecodeData);
        }
        if (sawEnd) {
            ended = true;
        }
    }
    if (decoded == 0) {
        return ended ? -1 : 0;
    }
    return decoded;
}

int32_t GHexDecode::DecodeBuffer(const GBuffer& in, GBuffer& out) {
    int32_t before = out.GetLength();
    int32_t n = in.GetLength();
    out.SetLength(before + n / 2 + 1);
    int pending = -1;
    bool sawEnd = false;
    bool bad = false;
    int32_t added = DecodeChars(in.GetData(), n, out.GetWritableData() + before, pending, sawEnd, bad);
    out.SetLength(before + added);
    if (bad) {
        throw GSimpleException(kInvalidDecodeData);
    }
    return added;
}

void GHexDecodeText(const char* text, int32_t length, GBuffer& out) {
    out.SetLength(0);
    if (!text || length < 2) {
        return;
    }
    out.Reserve(length / 2 + 1);
    uint8_t before = 0;
    for (int32_t i = 0; i + 1 < length; i += 2) {
        int8_t high = kHexClass[static_cast<uint8_t>(text[i])];
        int8_t low = kHexClass[static_cast<uint8_t>(text[i + 1])];
        uint8_t byte;
        if (low < 0) {
            byte = 0xFF;
        } else {
            byte = static_cast<uint8_t>(((high < 0 ? 15 : high) << 4) | low);
        }
        bool escaped = i > 0 && IsEscapeIntroducer(before);
        before = byte;
        if (escaped && byte == 't') {
            out.SetLength(out.GetLength() - 1);
            out += '\t';
        } else if (escaped && byte == 'n') {
            out.SetLength(out.GetLength() - 1);
            if (GLineEndHasCR()) {
                out += '\r';
            }
            if (GLineEndHasLF()) {
                out += '\n';
            }
        } else {
            out += static_cast<char>(byte);
        }
    }
}

bool GParseHexNumber(const GBuffer& text, uint32_t& value) {
    value = 0;
    const char* p = text.GetData();
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        int8_t v = kHexClass[static_cast<uint8_t>(p[i])];
        if (v < 0 || (value & 0xF0000000u) != 0) {
            return false;
        }
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

bool GIsHexDigit(char c) { return kHexClass[static_cast<uint8_t>(c)] >= 0; }

uint8_t GHexPairValue(char high, char low) {
    int8_t h = kHexClass[static_cast<uint8_t>(high)];
    int8_t l = kHexClass[static_cast<uint8_t>(low)];
    return static_cast<uint8_t>(((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l));
}
