#include "pdf/filters/GCCITTFax.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GFilterSupport.h"

namespace {

struct Code {
    const char* bits;
    int32_t run;
};

// T.4 run-length codes: terminating codes 0..63, then make-up codes.
constexpr Code kWhite[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr Code kBlack[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// Make-up codes of both colours for runs from 1,792.
constexpr Code kExtended[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

constexpr int kLookBits = 13;

struct Entry {
    uint16_t length = 0;  // 0: no code starts with these bits
    uint16_t run = 0;
};

struct Written {
    uint16_t code = 0;
    uint8_t length = 0;
};

struct Tables {
    std::array<std::array<Entry, 1 << kLookBits>, 2> decode;
    // Terminating codes by run, make-up codes by run / 64 (1 to 40).
    std::array<std::array<Written, 64>, 2> terminating;
    std::array<std::array<Written, 41>, 2> makeUp;

    Tables() {
        for (int color = 0; color < 2; ++color) {
            auto add = [&](const Code& c) {
                const int n = static_cast<int>(std::strlen(c.bits));
                uint32_t value = 0;
                for (int i = 0; i < n; ++i) value = value * 2 + (c.bits[i] == '1');
                const uint32_t first = value << (kLookBits - n);
                for (uint32_t i = 0; i < (1u << (kLookBits - n)); ++i) {
                    decode[color][first + i] = {static_cast<uint16_t>(n), static_cast<uint16_t>(c.run)};
                }
                const Written w{static_cast<uint16_t>(value), static_cast<uint8_t>(n)};
                if (c.run < 64) {
                    terminating[color][c.run] = w;
                } else {
                    makeUp[color][c.run / 64] = w;
                }
            };
            const Code* from = color ? std::begin(kBlack) : std::begin(kWhite);
            const Code* to = color ? std::end(kBlack) : std::end(kWhite);
            for (const Code* c = from; c != to; ++c) add(*c);
            for (const Code& c : kExtended) add(c);
        }
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

// Two-dimensional mode codes.
enum Mode : int32_t { kPass = 100, kHorizontal = 101, kBadMode = 102 };

struct ModeCode {
    const char* bits;
    int32_t mode;  // a vertical offset from -3 to 3, or one of Mode
};

constexpr ModeCode kModes[] = {{"1", 0},        {"011", 1},           {"000011", 2},
                               {"0000011", 3},  {"010", -1},          {"000010", -2},
                               {"0000010", -3}, {"001", kHorizontal}, {"0001", kPass}};

struct ModeTable {
    std::array<Entry, 128> entries;
    ModeTable() {
        for (const ModeCode& m : kModes) {
            const int n = static_cast<int>(std::strlen(m.bits));
            uint32_t value = 0;
            for (int i = 0; i < n; ++i) value = value * 2 + (m.bits[i] == '1');
            for (uint32_t i = 0; i < (1u << (7 - n)); ++i) {
                entries[(value << (7 - n)) + i] = {static_cast<uint16_t>(n),
                                                   static_cast<uint16_t>(m.mode + 3)};
            }
        }
    }
};

const ModeTable& Modes() {
    static const ModeTable table;
    return table;
}

constexpr uint32_t kEOL = 1;  // eleven 0 bits and a 1, 12 bits

}  // namespace

GCCITTParams GCCITTParams::From(const GAStreamSettings& s) {
    GCCITTParams p;
    p.k = s.k;
    p.endOfLine = s.endOfLine;
    p.encodedByteAlign = s.encodedByteAlign;
    p.columns = s.columns;
    p.rows = s.rows;
    p.endOfBlock = s.endOfBlock;
    p.blackIs1 = s.blackIs1;
    return p;
}

void GCCITTParams::Check(int32_t code) const {
    if (columns < 1 || columns > 65536 || rows < 0) throw GSimpleException(code);
}

// The decoder's bit reader and row state.
struct GCCITTDecode::Codec {
    GInStream* source;
    GCCITTParams params;
    GBuffer chunk;
    int32_t chunkAt = 0;
    bool sourceEnded = false;
    uint64_t bits = 0;  // the next bits, most significant first
    int32_t count = 0;  // how many of them are valid
    uint64_t consumed = 0;
    // Changing elements of the last good row (with sentinels) and of the
    // row being decoded.
    std::vector<int32_t> reference;
    std::vector<int32_t> current;
    GBuffer lastGood;
    int32_t rowsDone = 0;
    bool ended = false;
    bool shortOfRows = false;
    // Bits passed over on the way to an end-of-line code.
    bool skipped = false;
    bool nextOneD = true;
    // An end-of-line code came before the last row, or Resync stopped at one.
    bool eolBefore = false;

    Codec(GInStream* s, const GCCITTParams& p) : source(s), params(p) {
        reference.assign(3, p.columns);
        lastGood.SetLength(p.RowBytes());
        std::memset(lastGood.GetWritableData(), 0, static_cast<size_t>(p.RowBytes()));
    }

    void Fill() {
        while (count <= 56) {
            if (chunkAt >= chunk.GetLength()) {
                if (sourceEnded) return;
                chunkAt = 0;
                if (source->Read(chunk, kChunk) <= 0) {
                    chunk.SetLength(0);
                    sourceEnded = true;
                    return;
                }
            }
            bits |= uint64_t{static_cast<unsigned char>(chunk.GetData()[chunkAt++])} << (56 - count);
            count += 8;
        }
    }
    // The next n bits (n at most 32), 0 bits past the end.
    uint32_t Peek(int n) {
        if (count < n) Fill();
        return static_cast<uint32_t>(bits >> (64 - n));
    }
    // Whether n more bits (n at most 32) are there.
    bool Has(int n) {
        if (count < n) Fill();
        return count >= n;
    }
    int32_t Available() {
        if (count < 32) Fill();
        return count;
    }
    void Consume(int n) {
        n = std::min(n, count);
        bits = n == 64 ? 0 : bits << n;
        count -= n;
        consumed += static_cast<uint64_t>(n);
    }
    void Align() { Consume(static_cast<int>((8 - consumed % 8) % 8)); }

    // Leading 0 bits in view, at most 32.
    int32_t Zeros() {
        const int32_t available = std::min(Available(), 32);
        if (available == 0) return 0;
        const uint32_t v = Peek(available) << (32 - available);
        return v == 0 ? available : __builtin_clz(v);
    }

    // A run of one colour: make-up codes and a terminating code; -1 for no
    // valid code or a run past the row.
    int32_t ReadRun(int color) {
        int32_t total = 0;
        for (;;) {
            const Entry e = T().decode[color][Peek(kLookBits)];
            if (e.length == 0 || !Has(e.length)) return -1;
            Consume(e.length);
            total += e.run;
            if (total > params.columns) return -1;
            if (e.run < 64) return total;
        }
    }

    bool Push(int32_t at) {
        if (current.size() > static_cast<size_t>(params.columns) + 2) return false;
        current.push_back(at);
        return true;
    }

    bool DecodeOneD() {
        int32_t a0 = 0;
        int color = 0;
        while (a0 < params.columns) {
            const int32_t run = ReadRun(color);
            if (run < 0 || a0 + run > params.columns) return false;
            a0 += run;
            if (!Push(a0)) return false;
            color ^= 1;
        }
        return true;
    }

    bool DecodeTwoD() {
        const int32_t columns = params.columns;
        int32_t a0 = -1;
        int color = 0;
        size_t b = 0;
        while (a0 < columns) {
            while (b > 0 && reference[b - 1] > a0) --b;
            while (reference[b] <= a0) ++b;
            if ((b & 1) != static_cast<size_t>(color)) ++b;
            const int32_t b1 = reference[b];
            const int32_t b2 = reference[b + 1];
            const Entry e = Modes().entries[Peek(7)];
            if (e.length == 0 || !Has(e.length)) return false;
            Consume(e.length);
            const int32_t mode = e.run - 3;
            if (mode == kPass) {
                if (b2 > columns) return false;
                a0 = b2;
            } else if (mode == kHorizontal) {
                const int32_t start = std::max(a0, 0);
                const int32_t r1 = ReadRun(color);
                if (r1 < 0) return false;
                const int32_t r2 = ReadRun(color ^ 1);
                if (r2 < 0 || start + r1 + r2 > columns) return false;
                if (!Push(start + r1) || !Push(start + r1 + r2)) return false;
                a0 = start + r1 + r2;
            } else {
                const int32_t a1 = b1 + mode;
                if (a1 < 0 || a1 > columns || a1 < a0) return false;
                if (!Push(a1)) return false;
                a0 = a1;
                color ^= 1;
            }
        }
        return true;
    }

    // Steps over end-of-line codes (and their fill) before a row: false at
    // the end of the data or of the block. With EndOfLine a Group 3 row
    // starts only after such a code: bits before it are passed over.
    bool StartRow() {
        const bool groupFour = params.k < 0;
        const bool needEOL = !groupFour && params.endOfLine;
        bool sawEOL = false;
        // With EncodedByteAlign a row starts on a byte boundary, unless an
        // end-of-line code ending on one (its fill more 0 bits) comes first.
        // Such a code is looked for in the fill only with EndOfLine or when
        // one stood before the last row: a make-up code from 1,792 (seven 0
        // bits and a 1) after four fill bits or more looks like one.
        const bool eolInFill = params.endOfLine || eolBefore;
        bool aligned = !params.encodedByteAlign;
        for (int eols = 0;;) {
            const int32_t zeros = Zeros();
            if (zeros == Available()) return false;  // only fill bits left
            if (!aligned) {
                if (!eolInFill || zeros < 11 || (consumed + static_cast<uint64_t>(zeros) + 1) % 8 != 0) {
                    Align();
                    aligned = true;
                    continue;
                }
            } else if (zeros < 11) {
                if (!needEOL || sawEOL) break;
                skipped = true;
                if (!Resync()) return false;
                continue;
            }
            while (Available() > 0 && Peek(1) == 0) Consume(1);
            Consume(1);
            sawEOL = true;
            aligned = true;
            if (++eols >= 2) return false;  // RTC or EOFB
            if (!groupFour && params.k > 0) {
                nextOneD = Peek(1) == 1;
                Consume(1);
            }
        }
        if (!groupFour && params.k > 0 && !sawEOL) {
            nextOneD = Peek(1) == 1;
            Consume(1);
        }
        eolBefore = sawEOL;
        return true;
    }

    // After a damaged row: on to the next end-of-line code; false when none
    // comes.
    bool Resync() {
        if (params.k < 0) return false;
        while (Available() >= 12) {
            if (Peek(12) == kEOL) {
                eolBefore = true;
                return true;
            }
            Consume(1);
        }
        return false;
    }

    // One row into out (appended): 1 good, 0 damaged, -1 no further row.
    int DecodeRow(GBuffer& out) {
        if (ended) return -1;
        if (params.rows > 0 && rowsDone >= params.rows) return -1;
        if (!StartRow()) {
            ended = true;
            shortOfRows = params.rows > 0 && rowsDone < params.rows;
            return -1;
        }
        current.clear();
        const bool twoD = params.k < 0 || (params.k > 0 && !nextOneD);
        const bool good = twoD ? DecodeTwoD() : DecodeOneD();
        const int32_t rowBytes = params.RowBytes();
        const int32_t at = out.GetLength();
        out.SetLength(at + rowBytes);
        auto* row = reinterpret_cast<unsigned char*>(out.GetWritableData() + at);
        if (good) {
            std::memset(row, 0, static_cast<size_t>(rowBytes));
            for (size_t i = 0; i < current.size(); i += 2) {
                const int32_t from = std::min(current[i], params.columns);
                const int32_t to =
                    i + 1 < current.size() ? std::min(current[i + 1], params.columns) : params.columns;
                if (from >= to) continue;
                const int32_t first = from / 8, last = (to - 1) / 8;
                const auto head = static_cast<unsigned char>(0xFFu >> (from & 7));
                const auto tail = static_cast<unsigned char>(0xFFu << (7 - ((to - 1) & 7)));
                if (first == last) {
                    row[first] |= head & tail;
                } else {
                    row[first] |= head;
                    if (last > first + 1)
                        std::memset(row + first + 1, 0xFF, static_cast<size_t>(last - first - 1));
                    row[last] |= tail;
                }
            }
            std::memcpy(lastGood.GetWritableData(), row, static_cast<size_t>(rowBytes));
            reference.swap(current);
            reference.insert(reference.end(), 3, params.columns);
        } else {
            std::memcpy(row, lastGood.GetData(), static_cast<size_t>(rowBytes));
            if (!Resync()) ended = true;
        }
        if (!params.blackIs1) {
            for (int32_t i = 0; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(~row[i]);
        }
        if (params.columns % 8)
            row[rowBytes - 1] |= static_cast<unsigned char>(0xFFu >> (params.columns % 8));
        ++rowsDone;
        return good ? 1 : 0;
    }
};

GCCITTDecode::GCCITTDecode(GInStream& src, const GCCITTParams& p)
    : source(GMaybeOwned<GInStream>(src)), params(p) {
    params.Check(GExceptionCode::kInvalidDecodeData);
    if (params.endOfBlock) params.rows = 0;
}

GCCITTDecode::GCCITTDecode(std::unique_ptr<GInStream> src, const GCCITTParams& p)
    : source(GMaybeOwned<GInStream>(std::move(src))), params(p) {
    params.Check(GExceptionCode::kInvalidDecodeData);
    if (params.endOfBlock) params.rows = 0;
}

GCCITTDecode::~GCCITTDecode() = default;

bool GCCITTDecode::IsComplete() const {
    return !damaged && !(codec && (codec->shortOfRows || codec->skipped));
}

int32_t GCCITTDecode::Read(GBuffer& out, int32_t max) {
    GFilterSupport::TakePending(pending, out);
    if (!codec) codec = std::make_unique<Codec>(source.Get(), params);
    while (out.GetLength() < max) {
        const int result = codec->DecodeRow(out);
        if (result < 0) break;
        if (result == 0) damaged = true;
    }
    const int32_t got = GFilterSupport::HoldBack(out, max, pending);
    if (got > 0) delivered += got;
    return got;
}

void GCCITTDecode::Reset() {
    source->Reset();
    codec.reset();
    pending.SetLength(0);
    delivered = 0;
    damaged = false;
}

std::unique_ptr<GInStream> GCCITTDecode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    auto clone = std::make_unique<GCCITTDecode>(std::move(sourceClone), params);
    clone->source->Reset();
    GFilterSupport::SkipDelivered(*clone, delivered);
    return clone;
}

GCCITTEncode::GCCITTEncode(GInStream& src, const GCCITTParams& p)
    : source(GMaybeOwned<GInStream>(src)), params(p) {
    params.Check(GExceptionCode::kInvalidEncodeData);
    reference.assign(3, params.columns);
}

GCCITTEncode::GCCITTEncode(std::unique_ptr<GInStream> src, const GCCITTParams& p)
    : source(GMaybeOwned<GInStream>(std::move(src))), params(p) {
    params.Check(GExceptionCode::kInvalidEncodeData);
    reference.assign(3, params.columns);
}

GCCITTEncode::~GCCITTEncode() = default;

namespace {

// Appends bits to out, most significant first.
struct BitSink {
    GBuffer& out;
    uint32_t& bits;
    int32_t& count;
    uint64_t written = 0;

    void Put(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = (bits << 1) | ((code >> i) & 1u);
            if (++count == 8) {
                out += static_cast<char>(bits);
                bits = 0;
                count = 0;
            }
        }
    }
    void Run(int color, int32_t run) {
        const Tables& t = T();
        while (run >= 2560) {
            Put(t.makeUp[color][40].code, t.makeUp[color][40].length);
            run -= 2560;
        }
        if (run >= 64) {
            const Written& w = t.makeUp[color][run / 64];
            Put(w.code, w.length);
            run %= 64;
        }
        Put(t.terminating[color][run].code, t.terminating[color][run].length);
    }
    void Align() {
        if (count) Put(0, 8 - count);
    }
};

}  // namespace

void GCCITTEncode::EncodeRow(const unsigned char* row) {
    const int32_t columns = params.columns;
    current.clear();
    int color = 0;
    for (int32_t x = 0; x < columns; ++x) {
        const int pixel = (row[x / 8] >> (7 - (x & 7))) & 1;
        if (pixel != color) {
            current.push_back(x);
            color = pixel;
        }
    }
    BitSink sink{pending, bits, bitCount};
    const bool groupFour = params.k < 0;
    const bool oneD = params.k == 0 || (params.k > 0 && rowsDone % params.k == 0);
    if (groupFour) {
        if (params.encodedByteAlign) sink.Align();
    } else {
        if (params.endOfLine) {
            if (params.encodedByteAlign) sink.Put(0, (8 - (bitCount + 12) % 8) % 8);
            sink.Put(kEOL, 12);
        } else if (params.encodedByteAlign) {
            sink.Align();
        }
        if (params.k > 0) sink.Put(oneD ? 1 : 0, 1);
    }
    if (!groupFour && oneD) {
        int32_t at = 0;
        color = 0;
        for (int32_t change : current) {
            sink.Run(color, change - at);
            at = change;
            color ^= 1;
        }
        sink.Run(color, columns - at);
    } else {
        std::vector<int32_t> line(current);
        line.insert(line.end(), 2, columns);
        int32_t a0 = -1;
        color = 0;
        size_t a = 0;
        size_t b = 0;
        while (a0 < columns) {
            while (line[a] <= a0) ++a;
            while (b > 0 && reference[b - 1] > a0) --b;
            while (reference[b] <= a0) ++b;
            if ((b & 1) != static_cast<size_t>(color)) ++b;
            const int32_t a1 = line[a];
            const int32_t b1 = reference[b];
            const int32_t b2 = reference[b + 1];
            if (b2 < a1) {
                sink.Put(1, 4);
                a0 = b2;
            } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
                static const Written kVertical[] = {{2, 7}, {2, 6}, {2, 3}, {1, 1}, {3, 3}, {3, 6}, {3, 7}};
                const Written& w = kVertical[a1 - b1 + 3];
                sink.Put(w.code, w.length);
                a0 = a1;
                color ^= 1;
            } else {
                const int32_t a2 = line[a + 1];
                sink.Put(1, 3);
                sink.Run(color, a1 - std::max(a0, 0));
                sink.Run(color ^ 1, a2 - a1);
                a0 = a2;
            }
        }
    }
    reference.assign(current.begin(), current.end());
    reference.insert(reference.end(), 3, columns);
    ++rowsDone;
}

void GCCITTEncode::Finish() {
    BitSink sink{pending, bits, bitCount};
    if (params.endOfBlock) {
        const bool eolFill = params.encodedByteAlign && params.endOfLine && params.k >= 0;
        if (params.encodedByteAlign && !eolFill) sink.Align();
        for (int i = 0; i < (params.k < 0 ? 2 : 6); ++i) {
            if (eolFill) sink.Put(0, (8 - (bitCount + 12) % 8) % 8);
            sink.Put(kEOL, 12);
            if (params.k > 0) sink.Put(1, 1);
        }
    }
    sink.Align();
    finished = true;
}

int32_t GCCITTEncode::Read(GBuffer& out, int32_t max) {
    GFilterSupport::TakePending(pending, out);
    pending.Swap(out);
    const int32_t rowBytes = params.RowBytes();
    while (pending.GetLength() < max && !finished) {
        if (params.rows > 0 && rowsDone >= params.rows) {
            Finish();
            break;
        }
        rowBuffer.SetLength(0);
        const int32_t got = GFilterSupport::AppendFull(*source, rowBuffer, rowBytes);
        if (got < rowBytes) {
            if (params.rows > 0) throw GSimpleException(GExceptionCode::kUnexpectedEnd);
            Finish();
            break;
        }
        auto* row = reinterpret_cast<unsigned char*>(rowBuffer.GetWritableData());
        if (!params.blackIs1) {
            for (int32_t i = 0; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(~row[i]);
        }
        EncodeRow(row);
    }
    pending.Swap(out);
    const int32_t sent = GFilterSupport::HoldBack(out, max, pending);
    if (sent > 0) delivered += sent;
    return sent;
}

void GCCITTEncode::Reset() {
    source->Reset();
    reference.assign(3, params.columns);
    current.clear();
    pending.SetLength(0);
    bits = 0;
    bitCount = 0;
    rowsDone = 0;
    finished = false;
    delivered = 0;
}

std::unique_ptr<GInStream> GCCITTEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    auto clone = std::make_unique<GCCITTEncode>(std::move(sourceClone), params);
    clone->source->Reset();
    GFilterSupport::SkipDelivered(*clone, delivered);
    return clone;
}
