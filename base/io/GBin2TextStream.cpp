#include "base/io/GBin2TextStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GNumberConversions.h"
#include "base/core/GString.h"
#include "base/io/GBufferedInStream.h"
#include "base/io/GEncoding.h"

namespace {

constexpr int32_t kSkipChunkBytes = 20;
constexpr int32_t kReadChunkUnits = 256;
constexpr uint16_t kBackslash = 0x5C;
constexpr uint16_t kQuote = 0x22;

constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

// The bytes of an ASCII text in the target encoding.
GBuffer Encoded(const char* ascii, GEncoding* target) {
    GBuffer out;
    GString(ascii).ConvertTo(out, target);
    return out;
}

uint16_t UnitAt(const GBuffer& b, int32_t index) {
    uint16_t u;
    std::memcpy(&u, b.GetData() + 2 * index, 2);
    return u;
}

}  // namespace

GBin2TextStream::GBin2TextStream(GBufferedInStream& src, GEncoding* enc)
    : source(src),
      encoding(nullptr),
      swapUnits(false),
      wide(false),
      unitSize(1),
      lineEndHasCR(GLineEndHasCR()),
      lineEndHasLF(GLineEndHasLF()) {
    ApplyEncoding(enc);
}

GBin2TextStream::GBin2TextStream(std::unique_ptr<GBufferedInStream> adopted, GEncoding* enc)
    : source(std::move(adopted)),
      encoding(nullptr),
      swapUnits(false),
      wide(false),
      unitSize(1),
      lineEndHasCR(GLineEndHasCR()),
      lineEndHasLF(GLineEndHasLF()) {
    ApplyEncoding(enc);
}

GBin2TextStream::~GBin2TextStream() = default;

std::unique_ptr<GInStream> GBin2TextStream::Clone() const { return nullptr; }

int32_t GBin2TextStream::Read(GBuffer& out, int32_t max) { return source->Read(out, max); }

void GBin2TextStream::Reset() {}

int32_t GBin2TextStream::PutBack(int32_t n) { return source->PutBack(n); }

void GBin2TextStream::SetMark() { source->SetMark(); }

int32_t GBin2TextStream::GotoMark() { return source->GotoMark(); }

void GBin2TextStream::SetEncoding(GEncoding* enc) {
    if (enc != encoding) {
        ApplyEncoding(enc);
    }
}

void GBin2TextStream::ApplyEncoding(GEncoding* given) {
    GBuffer head;
    // Which order a byte-order mark in head stands for: 1 little-endian,
    // 2 big-endian, 0 none.
    auto markOrder = [&head]() {
        if (head.GetLength() == 2) {
            auto a = static_cast<uint8_t>(head.GetData()[0]);
            auto b = static_cast<uint8_t>(head.GetData()[1]);
            if (a == 0xFF && b == 0xFE) {
                return 1;
            }
            if (a == 0xFE && b == 0xFF) {
                return 2;
            }
        }
        return 0;
    };
    auto isUTF8Mark = [&head]() {
        return head.GetLength() == 3 && std::memcmp(head.GetData(), "\xEF\xBB\xBF", 3) == 0;
    };
    auto giveBack = [this, &head]() {
        if (head.GetLength() > 0) {
            source->PutBack(head.GetLength());
        }
    };

    GEncoding* chosen = given;
    if (given) {
        int32_t width = Encoded("A", given).GetLength();
        if (width == 2) {
            wide = true;
            swapUnits = false;
            source->Read(head, 2);
            if (int order = markOrder()) {
                swapUnits = (order == 1) != kHostLittleEndian;
            } else {
                giveBack();
            }
        } else {
            wide = false;
            swapUnits = false;
            if (given == GEncoding::GetUTF8()) {
                source->Read(head, 3);
                if (!isUTF8Mark()) {
                    giveBack();
                }
            }
        }
        unitSize = width;
    } else {
        wide = false;
        swapUnits = false;
        unitSize = 1;
        if (source->Read(head, 2) <= 0) {
            chosen = GPlatformEncoding::GetDefault();
        } else if (int order = markOrder()) {
            chosen = GEncoding::GetUnicode();
            wide = true;
            unitSize = 2;
            swapUnits = (order == 1) != kHostLittleEndian;
        } else {
            giveBack();
            source->Read(head, 3);
            if (isUTF8Mark()) {
                chosen = GEncoding::GetUTF8();
            } else {
                chosen = GPlatformEncoding::GetDefault();
                giveBack();
            }
        }
    }
    if (!chosen || (unitSize != 1 && unitSize != 2)) {
        // No usable encoding (none installed, or one that cannot spell "A").
        throw GSimpleException(GExceptionCode::kGeneral);
    }
    encoding = chosen;
    whiteSpace = Encoded(" \t\n\r", encoding);
    blanks = Encoded(" \t", encoding);
    lineEnds = Encoded("\n\r", encoding);
    quote = Encoded("\"", encoding);
    cr = Encoded("\r", encoding);
    lf = Encoded("\n", encoding);
}

int32_t GBin2TextStream::ReadChunk(GBuffer& chunk, int32_t n) {
    int32_t got = source->Read(chunk, n);
    if (got <= 0) {
        return 0;
    }
    if (wide) {
        if (got % 2 != 0) {
            chunk.SetLength(got - 1);
        }
        if (swapUnits) {
            chunk.ByteSwapUnits();
        }
    }
    return got;
}

void GBin2TextStream::MakeText(const GBuffer& bytes, GString& out, bool checkValid) const {
    if (checkValid && !encoding->IsValid(bytes)) {
        out.Clear();
        return;
    }
    out.Assign(bytes, encoding, false);
}

int32_t GBin2TextStream::SkipWhiteSpace(bool lineEnds) {
    const GBuffer& set = lineEnds ? whiteSpace : blanks;
    if (wide) {
        return SkipUnitsOf(reinterpret_cast<const uint16_t*>(set.GetData()), set.GetLength() / 2);
    }
    return SkipBytesOf(set.GetData(), set.GetLength());
}

int32_t GBin2TextStream::SkipBytesOf(const char* set, int32_t n) {
    int32_t total = 0;
    for (;;) {
        int32_t got = source->Read(scratch, kSkipChunkBytes);
        if (got <= 0) {
            return total;
        }
        int32_t at = scratch.FindFirstNotOf(set, n);
        if (at < 0) {
            total += got;
            continue;
        }
        source->PutBack(got - at);
        return total + at;
    }
}

int32_t GBin2TextStream::SkipUnitsOf(const uint16_t* set, int32_t n) {
    int32_t total = 0;
    for (;;) {
        int32_t got = ReadChunk(scratch, 2 * kSkipChunkBytes);
        if (got <= 0) {
            return total;
        }
        int32_t at = scratch.FindFirstNotOfUInt16(set, n);
        if (at < 0) {
            total += scratch.GetLength() / 2;
            continue;
        }
        source->PutBack(got - 2 * at);
        return total + at;
    }
}

int32_t GBin2TextStream::SkipChars(const GString& text) {
    GBuffer units;
    text.ConvertTo(units, wide ? GEncoding::GetUnicode() : encoding);
    if (wide) {
        return SkipUnitsOf(reinterpret_cast<const uint16_t*>(units.GetData()), units.GetLength() / 2);
    }
    return SkipBytesOf(units.GetData(), units.GetLength());
}

int32_t GBin2TextStream::ReadChars(int32_t n, GString& out) {
    out.Clear();
    if (n < 1) {
        return 0;
    }
    GBuffer bytes;
    int64_t want = int64_t{n} * unitSize;
    while (bytes.GetLength() < want) {
        int32_t got = source->Read(
            scratch, static_cast<int32_t>(std::min<int64_t>(want - bytes.GetLength(), kSkipChunk)));
        if (got <= 0) {
            break;
        }
        bytes.Append(scratch.GetData(), got);
    }
    if (bytes.GetLength() == 0) {
        return -1;
    }
    if (wide) {
        if (bytes.GetLength() % 2 != 0) {
            bytes.SetLength(bytes.GetLength() - 1);
        }
        if (swapUnits) {
            bytes.ByteSwapUnits();
        }
    }
    MakeText(bytes, out, true);
    return bytes.GetLength() / unitSize;
}

bool GBin2TextStream::ReadWord(GString& out) {
    SkipWhiteSpace(true);
    return ReadUntilAnyOf(whiteSpace, out);
}

bool GBin2TextStream::ReadUntil(const GString& delimiters, GString& out) {
    GBuffer units;
    delimiters.ConvertTo(units, wide ? GEncoding::GetUnicode() : encoding);
    return ReadUntilAnyOf(units, out);
}

bool GBin2TextStream::ReadUntilAnyOf(const GBuffer& delimiters, GString& out) {
    GBuffer accumulated;
    bool got = false;
    for (;;) {
        int32_t raw = ReadChunk(scratch, unitSize * kReadChunkUnits);
        if (raw <= 0) {
            break;
        }
        got = true;
        int32_t at = wide ? scratch.FindAnyOfUInt16(reinterpret_cast<const uint16_t*>(delimiters.GetData()),
                                                    delimiters.GetLength() / 2)
                          : scratch.FindAnyOf(delimiters.GetData(), delimiters.GetLength());
        if (at < 0) {
            accumulated.Append(scratch.GetData(), scratch.GetLength());
            continue;
        }
        // Give back the delimiter and everything after it, counted in raw
        // bytes so that a dropped odd byte is given back too.
        source->PutBack(raw - at * unitSize);
        accumulated.Append(scratch.GetData(), at * unitSize);
        break;
    }
    MakeText(accumulated, out, true);
    return got;
}

bool GBin2TextStream::ReadToLineEnd(GString& out) {
    bool result = ReadUntilAnyOf(lineEnds, out);
    GBuffer unit;
    int32_t raw = ReadChunk(unit, unitSize);
    if (raw == unitSize && unit == cr) {
        int32_t next = ReadChunk(unit, unitSize);
        if (!(next == unitSize && unit == lf) && next > 0) {
            source->PutBack(next);
        }
        return true;
    }
    return result;
}

bool GBin2TextStream::ReadQuoted(GString& out) {
    out.Clear();
    return wide ? ReadQuotedWide(out) : ReadQuotedNarrow(out);
}

bool GBin2TextStream::ReadQuotedNarrow(GString& out) {
    GBuffer first;
    if (source->Read(first, 1) <= 0) {
        return false;
    }
    if (first != quote) {
        source->PutBack(1);
        return false;
    }
    collected.SetLength(0);
    bool escaped = false;
    for (;;) {
        int32_t got = source->Read(scratch, kReadChunkUnits);
        if (got <= 0) {
            break;
        }
        const char* p = scratch.GetData();
        for (int32_t i = 0; i < got; ++i) {
            char c = p[i];
            if (escaped) {
                escaped = false;
                if (c == '"' || c == '\'' || c == '\\') {
                    collected += c;
                } else if (c == 'n') {
                    if (lineEndHasCR) {
                        collected += '\r';
                    }
                    if (lineEndHasLF) {
                        collected += '\n';
                    }
                } else if (c == 't') {
                    collected += '\t';
                } else {
                    collected += '\\';
                    collected += c;
                }
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                source->PutBack(got - i - 1);
                MakeText(collected, out, false);
                return true;
            } else {
                collected += c;
            }
        }
    }
    if (escaped) {
        collected += '\\';
    }
    MakeText(collected, out, false);
    return false;
}

bool GBin2TextStream::ReadQuotedWide(GString& out) {
    GBuffer first;
    int32_t raw = ReadChunk(first, 2);
    if (raw <= 0) {
        return false;
    }
    if (first.GetLength() != 2 || UnitAt(first, 0) != kQuote) {
        source->PutBack(raw);
        return false;
    }
    collected.SetLength(0);
    bool escaped = false;
    auto append = [this](uint16_t u) { collected.AppendUInt16(u); };
    for (;;) {
        raw = ReadChunk(scratch, 2 * kReadChunkUnits);
        if (raw <= 0) {
            break;
        }
        int32_t units = scratch.GetLength() / 2;
        for (int32_t i = 0; i < units; ++i) {
            uint16_t u = UnitAt(scratch, i);
            if (escaped) {
                escaped = false;
                if (u == '"' || u == '\'' || u == kBackslash) {
                    append(u);
                } else if (u == 'n') {
                    if (lineEndHasCR) {
                        append('\r');
                    }
                    if (lineEndHasLF) {
                        append('\n');
                    }
                } else if (u == 't') {
                    append('\t');
                } else {
                    append(kBackslash);
                    append(u);
                }
            } else if (u == kBackslash) {
                escaped = true;
            } else if (u == kQuote) {
                source->PutBack(raw - 2 * (i + 1));
                MakeText(collected, out, false);
                return true;
            } else {
                append(u);
            }
        }
    }
    if (escaped) {
        append(kBackslash);
    }
    MakeText(collected, out, false);
    return false;
}
