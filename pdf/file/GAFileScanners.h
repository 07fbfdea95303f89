#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/core/GBuffer.h"

class GAPDFFile;

// A window of a PDF file's bytes that the fast scanners read through: the
// bytes from the current token on stay when it moves on, and only those
// behind them are read, so a token is never split and a forward scan reads
// every byte once. Runs that may be long (white space, strings, comments) are consumed
// as they are read; a token or candidate looks at most kMaxLookahead bytes
// ahead, so the window holds at most that beyond a window's worth.
class GAScanWindow {
public:
    static constexpr int32_t kWindowSize = 1048576;
    // Every token or candidate asks for this many bytes; fewer is the end.
    static constexpr int32_t kMinimumBytes = 9;
    // Far beyond the white space and digits of any header or reference a
    // writer makes; a longer run ends the candidate there.
    static constexpr int32_t kMaxLookahead = 65536;

    // Windows of windowSize bytes (at least kMinimumBytes); walks that read
    // many small objects keep a small one in the processor's caches.
    explicit GAScanWindow(GAPDFFile& file, int32_t windowSize = kWindowSize);

    // Reads a new window at a file offset; false when the offset is at or
    // behind the end of the file or fewer than needed bytes came.
    bool Reposition(int64_t offset, int32_t needed);
    // Makes count bytes from the mark available, keeping them in the window;
    // false when the file has fewer.
    bool Ensure(int32_t count) { return mark + count <= end || Refill(count); }
    // The byte k places after the mark, or -1 past the end of the file and
    // from kMaxLookahead places on.
    int At(int32_t k) {
        return k < kMaxLookahead && Ensure(k + 1) ? static_cast<unsigned char>(bytes.GetData()[mark + k])
                                                  : -1;
    }
    void Consume(int32_t count) { mark += count; }
    // Consumes the bytes from the mark while accept holds, up to the end of
    // the file, keeping none of them but the first keep, which are appended
    // to kept. The count consumed.
    template <class Accept>
    int64_t ConsumeWhile(Accept accept, GBuffer* kept = nullptr, int32_t keep = 0);
    // Moves forward, reading a new window when the mark leaves this one; an
    // offset at or behind the end of the file leaves the mark in place.
    void SkipBytes(int64_t count);
    // Moves forward to a file offset; backwards is ignored.
    void SeekForward(int64_t offset);
    // Moves to a file offset either way, inside the window when it lies
    // there.
    void MoveTo(int64_t offset);

    int64_t GetOffset() const { return windowOffset + mark; }
    int64_t GetFileSize() const { return fileSize; }
    // The buffered bytes from the mark on, and how many there are.
    const char* Data() const { return bytes.GetData() + mark; }
    int32_t Available() const { return end - mark; }

private:
    bool Refill(int32_t count);

    GAPDFFile& file;
    GBuffer bytes;
    GBuffer fresh;  // the bytes a refill read, until they join the window
    int64_t windowOffset = 0;
    int64_t fileSize;
    int32_t windowSize;
    int32_t mark = 0;  // start of the current token
    int32_t end = 0;
};

template <class Accept>
int64_t GAScanWindow::ConsumeWhile(Accept accept, GBuffer* kept, int32_t keep) {
    int64_t count = 0;
    while (Ensure(1)) {
        const char* p = bytes.GetData() + mark;
        const int32_t n = end - mark;
        int32_t i = 0;
        while (i < n && accept(static_cast<unsigned char>(p[i]))) ++i;
        if (kept && count < keep) kept->Append(p, static_cast<int32_t>(std::min<int64_t>(i, keep - count)));
        mark += i;
        count += i;
        if (i < n) break;
    }
    return count;
}

// Token codes of the skimmer's lexer; bit sets: 256 layout, 1024 simple
// value, 65536 structure, 268435456 error.
namespace GASkimToken {
constexpr int32_t kEnd = 4;
constexpr int32_t kLineEnd = 257;
constexpr int32_t kWhiteSpace = 258;
constexpr int32_t kComment = 259;
constexpr int32_t kNull = 1035;
constexpr int32_t kString = 3077;
constexpr int32_t kHexString = 3078;
constexpr int32_t kName = 3079;
constexpr int32_t kBool = 5128;
constexpr int32_t kInteger = 5641;
constexpr int32_t kReal = 9738;
constexpr int32_t kObjHeader = 16396;
constexpr int32_t kReference = 16397;
constexpr int32_t kDictOpen = 65556;
constexpr int32_t kDictClose = 65557;
constexpr int32_t kArrayOpen = 65558;
constexpr int32_t kArrayClose = 65559;
constexpr int32_t kStream = 65560;
constexpr int32_t kEndStream = 65561;
constexpr int32_t kEndObj = 65562;
constexpr int32_t kOther = 268435488;
constexpr int32_t kBadHex = 268435491;

constexpr int32_t kLayoutBit = 256;
constexpr int32_t kSimpleBit = 1024;
}  // namespace GASkimToken

struct GASkimValue {
    GBuffer key;
    int32_t token = 0;
    GBuffer name;  // raw, without the slash
    int64_t integer = 0;
    double real = 0;
};

struct GASkimResult {
    enum Flags : int32_t { kFailed = 1, kNoEndObj = 2, kNoEndStream = 4 };

    int32_t kind = 0;
    int32_t flags = 0;
    int64_t end = 0;  // file offset behind the object; 0 when failed
    std::vector<GASkimValue> values;

    // The recorded value of a watched key; null when it was not recorded.
    const GASkimValue* Find(const char* key) const;
};

// Skims one object without building it: skips its value, records the values
// of watched keys of its top-level dictionary, steps over stream data by
// Length, and tells where the object ends and whether it was well formed.
class GAObjectSkimmer {
public:
    // Length is always watched, first.
    explicit GAObjectSkimmer(GAScanWindow& window);

    void Watch(const char* key);
    // Skims the object at the window's position; the values are emptied.
    const GASkimResult& SkimObject();
    const GASkimResult& GetResult() const { return result; }

    // The next token that is not layout, and the next token of any kind.
    int32_t NextToken();
    int32_t NextRawToken();

private:
    // Names and numbers keep this much of their text; longer ones are
    // passed whole.
    static constexpr int32_t kMaxText = GAScanWindow::kMaxLookahead;

    bool SkipValue(int32_t token);
    void Record(const GBuffer& key, int32_t token);
    bool IsWatched(const GBuffer& key) const;
    int32_t LexNumber(int c);
    int32_t LexLiteral();
    int32_t LexHex();
    int32_t LexWord(int c);

    GAScanWindow& window;
    // The raw text of the last name or number token.
    GBuffer text;
    GASkimResult result;
    std::vector<GBuffer> watched;
};

// Runs through a file from the PDF header and stops at every object header,
// "xref" section, "trailer" and "startxref"; stream data is stepped over by
// the caller (skim, then SeekForward).
class GAFileStructureScanner {
public:
    enum Code : int32_t { kObjectHeader = 4, kStartXRef = 1, kXRef = 2, kTrailer = 3, kEndOfFile = 101 };

    struct Match {
        int32_t code = kEndOfFile;
        int64_t offset = 0;
        int32_t number = 0;
        int32_t generation = 0;
        int64_t startXRef = 0;
    };

    explicit GAFileStructureScanner(GAPDFFile& file, int32_t windowSize = GAScanWindow::kWindowSize);

    const Match& Next();
    void SeekForward(int64_t offset) { window.SeekForward(offset); }
    // Back to where the last match ended, after a skim that did not finish.
    void MoveTo(int64_t offset) { window.MoveTo(offset); }
    GAScanWindow& GetWindow() { return window; }

private:
    // Length of a match of the candidate at the mark; 0 when none.
    int32_t MatchObjectHeader();
    int32_t MatchKeyword(int c);

    GAScanWindow window;
    Match match;
};
