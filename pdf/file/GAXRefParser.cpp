#include "pdf/file/GAXRefParser.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GInStream.h"
#include "base/io/GTokenizer.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAErrorCodes.h"

namespace {

enum Keyword : int32_t {
    kXRef = 1,
    kTrailer = 2,
    kPrev = 3,
    kStartXRef = 4,
    kInUse = 5,
    kFree = 6,
    kEOF = 7
};

const GHashMap<GBuffer, int>& Keywords() {
    static const GHashMap<GBuffer, int> table = [] {
        GHashMap<GBuffer, int> t;
        t.Set(GBuffer("xref"), kXRef);
        t.Set(GBuffer("trailer"), kTrailer);
        t.Set(GBuffer("Prev"), kPrev);
        t.Set(GBuffer("startxref"), kStartXRef);
        t.Set(GBuffer("n"), kInUse);
        t.Set(GBuffer("f"), kFree);
        t.Set(GBuffer("%%EOF"), kEOF);
        return t;
    }();
    return table;
}

// The standard separators, and with "<" so that "trailer<<" splits.
const GArray<char>& Separators(bool withLess) {
    static const GArray<char> plain = GTokenizer::DefaultDelimiters;
    static const GArray<char> less = [] {
        GArray<char> set = GTokenizer::DefaultDelimiters;
        set.Append('<');
        return set;
    }();
    return withLess ? less : plain;
}

bool IsLineEnd(const GBuffer& text) {
    return text.GetLength() == 1 && (text.GetData()[0] == '\n' || text.GetData()[0] == '\r');
}

// The next token that is neither a separator nor a comment.
int32_t NextSignificant(GTokenizer& tokenizer) {
    for (;;) {
        int32_t token = tokenizer.NextToken();
        if (token == GTokenizer::kDelimiter) continue;
        if (token == GTokenizer::kWord && tokenizer.GetTokenText().GetLength() > 0 &&
            tokenizer.GetTokenText().GetData()[0] == '%') {
            // A comment runs to the next line end.
            for (int32_t t = tokenizer.NextToken(); t != GTokenizer::kEnd; t = tokenizer.NextToken()) {
                if (t == GTokenizer::kDelimiter && IsLineEnd(tokenizer.GetTokenText())) break;
            }
            continue;
        }
        return token;
    }
}

// Reads a decoded stream in pieces: the entries of a cross-reference stream
// are taken a few bytes at a time without holding all of the data.
class ChunkReader {
public:
    explicit ChunkReader(GInStream& source) : stream(source) {}

    // The next n bytes (n at most 24), in place where the chunk holds them
    // all, else copied into scratch; null when fewer are left.
    const unsigned char* Take(int32_t n, unsigned char* scratch) {
        if (chunk.GetLength() - position >= n) {
            const auto* at = reinterpret_cast<const unsigned char*>(chunk.GetData()) + position;
            position += n;
            return at;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (position == chunk.GetLength()) {
                if (ended || stream.Read(chunk, kChunk) <= 0) {
                    ended = true;
                    return nullptr;
                }
                position = 0;
            }
            scratch[i] = static_cast<unsigned char>(chunk.GetData()[position++]);
        }
        return scratch;
    }

private:
    static constexpr int32_t kChunk = 65536;
    GInStream& stream;
    GBuffer chunk;
    int32_t position = 0;
    bool ended = false;
};

// The common form of a classic section, read without the tokenizer: the
// keywords, digits and separators only (no comments, signs or other words).
// Where anything else stands it answers false, having recorded only entries
// that the tokenizer reads the same, and the section is read again with it.
class FastSection {
public:
    FastSection(std::unique_ptr<GInStream> source, GAXRefOriginal& xref)
        : stream(std::move(source)), table(xref) {}

    // Fills the table from "xref" to "trailer"; position is then just past
    // "trailer". "<" may follow "trailer" when lessSplits.
    bool Read(bool lessSplits, int64_t& position) {
        if (!SkipSeparators() || !Keyword("xref") || !IsSeparator(Peek())) return false;
        for (;;) {
            if (!SkipSeparators()) return false;
            if (Peek() == 't') {
                if (!Keyword("trailer")) return false;
                int32_t after = Peek();
                if (after >= 0 && !IsSeparator(after) && !(lessSplits && after == '<')) return false;
                position = Consumed();
                return true;
            }
            int64_t first = 0;
            int64_t count = 0;
            if (!Number(first) || !SkipSeparators() || !Number(count)) return false;
            if (first + count - 1 > GAXRefOriginal::kMaxObjectNumber) return false;
            table.ExpectNumbers(first, count);
            for (int64_t i = 0; i < count; ++i) {
                int64_t offset = 0;
                int64_t generation = 0;
                if (!SkipSeparators() || !Number(offset) || !SkipSeparators() || !Number(generation) ||
                    !SkipSeparators()) {
                    return false;
                }
                int32_t kind = Next();
                if ((kind != 'n' && kind != 'f') || !IsSeparator(Peek()) || generation > 65535) return false;
                table.AddEntry(static_cast<uint32_t>(first + i), static_cast<uint16_t>(generation), offset,
                               kind == 'n', false, false);
            }
        }
    }

private:
    // The tokenizer's standard separators.
    static bool IsSeparator(int32_t c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\0' || c == 8 || c == 11;
    }
    int32_t Peek() {
        if (at == chunk.GetLength() && !Fill()) return -1;
        return static_cast<unsigned char>(chunk.GetData()[at]);
    }
    int32_t Next() {
        int32_t c = Peek();
        if (c >= 0) ++at;
        return c;
    }
    bool Fill() {
        if (ended) return false;
        before += chunk.GetLength();
        at = 0;
        // A small first read: most sections are cross-reference streams,
        // which are left to the tokenizer at once.
        if (stream->Read(chunk, before == 0 ? 4096 : 65536) <= 0) {
            chunk.Assign(nullptr, 0);
            ended = true;
            return false;
        }
        return true;
    }
    int64_t Consumed() const { return before + at; }
    // False at the end of input.
    bool SkipSeparators() {
        for (int32_t c = Peek(); c >= 0; c = Peek()) {
            if (!IsSeparator(c)) return true;
            ++at;
        }
        return false;
    }
    bool Keyword(const char* word) {
        for (; *word; ++word) {
            if (Next() != static_cast<unsigned char>(*word)) return false;
        }
        return true;
    }
    // Digits ended by a separator; at most 18, so never beyond 64 bits.
    bool Number(int64_t& value) {
        value = 0;
        int32_t digits = 0;
        for (int32_t c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            if (++digits > 18) return false;
            value = value * 10 + (c - '0');
            ++at;
        }
        return digits > 0 && IsSeparator(Peek());
    }

    std::unique_ptr<GInStream> stream;
    GAXRefOriginal& table;
    GBuffer chunk;
    int32_t at = 0;
    int64_t before = 0;
    bool ended = false;
};

uint64_t BigEndian(const unsigned char* p, int32_t n) {
    uint64_t value = 0;
    for (int32_t i = 0; i < n; ++i) value = (value << 8) | p[i];
    return value;
}

}  // namespace

GAXRefParser::GAXRefParser(GAXRefOriginal& xref)
    : file(*xref.GetFile()), table(xref), headerOffset(xref.GetHeaderOffset()) {}

GAXRefParser::~GAXRefParser() = default;

void GAXRefParser::Read() {
    int64_t next = file.GetStartXRef(table.GetEndOffset());
    GSet<int64_t> seen;
    // Offsets are relative to the header: none lies beyond the file.
    const int64_t limit = file.GetSize() - headerOffset;
    while (next > 0) {
        if (next >= limit || !seen.Insert(next)) GAThrowFileError(GAExceptionCode::kNoXRefKeyword);
        int64_t following = 0;
        // Just past "trailer", and where the tokenizer starts, relative to
        // the section.
        int64_t start = 0;
        int64_t base = 0;
        std::unique_ptr<GTokenizer> tokenizer;
        FastSection fast(file.OpenInStream(headerOffset + next), table);
        bool classic = fast.Read(true, start);
        if (classic) {
            table.SetHasXRefTable(true);
            base = start;
            tokenizer = std::make_unique<GTokenizer>(file.OpenInStream(headerOffset + next + start),
                                                     Keywords(), Separators(true));
        } else {
            tokenizer = std::make_unique<GTokenizer>(file.OpenInStream(headerOffset + next), Keywords(),
                                                     Separators(true));
            int32_t token = NextSignificant(*tokenizer);
            if (token == kXRef) {
                classic = true;
                table.SetHasXRefTable(true);
                start = ReadSubsections(*tokenizer);
            } else if (token == GTokenizer::kInteger) {
                following = ReadXRefStream(next);
            } else {
                GAThrowFileError(GAExceptionCode::kNoXRefKeyword);
            }
        }
        if (classic) {
            int64_t xrefStm = 0;
            int64_t prev = 0;
            // Without its dictionary the section is damaged.
            if (!ReadTrailer(next + start, xrefStm, prev)) GAThrowFileError(GAExceptionCode::kNoTrailer);
            if (xrefStm < 0 || xrefStm >= limit) GAThrowFileError(GAExceptionCode::kCorruptXRef);
            following = xrefStm != 0 ? ReadXRefStream(xrefStm) : 0;
            if (following == 0) following = prev;
        }
        if (following < next) {
            // The revision ends behind its "%%EOF" and every white-space
            // byte that follows it.
            int32_t t = tokenizer->NextToken();
            for (; t != GTokenizer::kEnd; t = tokenizer->NextToken()) {
                const GBuffer& text = tokenizer->GetTokenText();
                if (t == kEOF || (t == GTokenizer::kWord && text.GetLength() >= 5 &&
                                  GBuffer(text.GetData(), 5) == GBuffer("%%EOF"))) {
                    break;
                }
            }
            if (t != GTokenizer::kEnd) {
                int64_t end = headerOffset + next + base + tokenizer->GetConsumed();
                for (t = tokenizer->NextToken(); t == GTokenizer::kDelimiter; t = tokenizer->NextToken()) {
                    char c = tokenizer->GetTokenText().GetData()[0];
                    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0') break;
                    ++end;
                }
                table.AddRevisionEnd(end);
            }
        }
        next = following;
    }
    table.BuildFreeList();
}

int64_t GAXRefParser::ReadSection(int64_t offset) {
    int64_t position = 0;
    FastSection fast(file.OpenInStream(headerOffset + offset), table);
    if (fast.Read(false, position)) {
        table.SetHasXRefTable(true);
        return position;
    }
    GTokenizer tokenizer(file.OpenInStream(headerOffset + offset), Keywords(), Separators(false));
    int32_t token = NextSignificant(tokenizer);
    if (token == kXRef) {
        table.SetHasXRefTable(true);
        return ReadSubsections(tokenizer);
    }
    if (token == GTokenizer::kInteger) return ReadXRefStream(offset);
    GAThrowFileError(GAExceptionCode::kNoXRefKeyword);
}

int64_t GAXRefParser::ReadSubsections(GTokenizer& tokenizer) {
    for (;;) {
        int32_t token = NextSignificant(tokenizer);
        if (token == kTrailer) return tokenizer.GetConsumed();
        if (token != GTokenizer::kInteger) GAThrowFileError(GAExceptionCode::kCorruptXRef);
        int64_t first = tokenizer.GetInt64Value();
        if (NextSignificant(tokenizer) != GTokenizer::kInteger)
            GAThrowFileError(GAExceptionCode::kCorruptXRef);
        int64_t count = tokenizer.GetInt64Value();
        if (count < 0) GAThrowFileError(GAExceptionCode::kNoXRefCount);
        if (first < 0) GAThrowFileError(GAExceptionCode::kCorruptXRef);
        table.ExpectNumbers(first, count);
        for (int64_t i = 0; i < count; ++i) {
            if (NextSignificant(tokenizer) != GTokenizer::kInteger || tokenizer.GetInt64Value() < 0) {
                GAThrowFileError(GAExceptionCode::kNoXRefCount);
            }
            int64_t offset = tokenizer.GetInt64Value();
            if (NextSignificant(tokenizer) != GTokenizer::kInteger)
                GAThrowFileError(GAExceptionCode::kNoXRefCount);
            // A generation is never cut to fit: another object's would alias.
            const int64_t generation = tokenizer.GetInt64Value();
            if (generation < 0 || generation > 65535) GAThrowFileError(GAExceptionCode::kCorruptXRef);
            int32_t kind = NextSignificant(tokenizer);
            if (kind != kInUse && kind != kFree) GAThrowFileError(GAExceptionCode::kNoXRefCount);
            int64_t number = first + i;
            if (number > GAXRefOriginal::kMaxObjectNumber) GAThrowFileError(GAExceptionCode::kCorruptXRef);
            table.AddEntry(static_cast<uint32_t>(number), static_cast<uint16_t>(generation), offset,
                           kind == kInUse, false, false);
        }
    }
}

void GAXRefParser::ReadStreamEntries(GInStream& data, const GArray<int32_t>& widths,
                                     const GArray<int64_t>& index, int64_t size) {
    if (widths.GetCount() < 3) GAThrowFileError(GAExceptionCode::kCorruptXRef);
    const int32_t w1 = widths[0];
    const int32_t w2 = widths[1];
    const int32_t w3 = widths[2];
    // Fields wider than 64 bits, negative widths or empty entries would read
    // nothing useful, or forever.
    for (int32_t w : {w1, w2, w3}) {
        if (w < 0 || w > 8) GAThrowFileError(GAExceptionCode::kCorruptXRef);
    }
    const int32_t entrySize = w1 + w2 + w3;
    if (entrySize == 0) GAThrowFileError(GAExceptionCode::kCorruptXRef);
    GArray<int64_t> pairs;
    if (index.IsEmpty()) {
        pairs.Append(0);
        pairs.Append(size);
    } else {
        for (int32_t i = 0; i + 1 < index.GetCount(); i += 2) {
            pairs.Append(index[i]);
            pairs.Append(index[i + 1]);
        }
    }
    ChunkReader reader(data);
    unsigned char scratch[24];
    int64_t recorded = 0;
    for (int32_t p = 0; p + 1 < pairs.GetCount(); p += 2) {
        const int64_t first = pairs[p];
        const int64_t count = pairs[p + 1];
        if (first < 0 || count < 0) GAThrowFileError(GAExceptionCode::kCorruptXRef);
        table.ExpectNumbers(first, count);
        for (int64_t i = 0; i < count; ++i) {
            const unsigned char* entry = reader.Take(entrySize, scratch);
            if (!entry) return;
            if (++recorded > kMaxStreamEntries) GAThrowFileError(GAExceptionCode::kCorruptXRef);
            const int64_t number = first + i;
            if (number > GAXRefOriginal::kMaxObjectNumber) GAThrowFileError(GAExceptionCode::kCorruptXRef);
            const uint64_t type = w1 == 0 ? 1 : BigEndian(entry, w1);
            const int64_t field2 = static_cast<int64_t>(BigEndian(entry + w1, w2));
            const uint64_t wide3 = BigEndian(entry + w1 + w2, w3);
            // A generation is never cut to fit (type 2's third field is an
            // index, not read here).
            if (type != 2 && wide3 > 65535) GAThrowFileError(GAExceptionCode::kCorruptXRef);
            const uint16_t field3 = static_cast<uint16_t>(wide3);
            const uint32_t n = static_cast<uint32_t>(number);
            switch (type) {
                case 0:
                    table.AddEntry(n, field3, field2, false, false, true);
                    break;
                case 1:
                    table.AddEntry(n, field3, field2, true, false, true);
                    break;
                case 2:
                    table.AddEntry(n, 0, field2, true, true, true);
                    break;
                default:
                    GAThrowFileError(GAExceptionCode::kCorruptXRef);
            }
        }
    }
}

void GAXRefParser::AddXRefStreamObject(uint32_t number, uint16_t generation, int64_t offset) {
    GAObjectID id(number, generation);
    if (!table.IsInUse(id)) table.AddEntry(number, generation, offset, true, false, true);
    table.AddXRefStreamId(id);
}
