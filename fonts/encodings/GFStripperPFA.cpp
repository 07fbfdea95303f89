#include "fonts/encodings/GFStripperPFA.h"

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPartialInStream.h"
#include "base/io/GTokenizer.h"
#include "fonts/encodings/GFStripperASCIIHex.h"

namespace {

constexpr int32_t kEexec = 1;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

const GHashMap<GBuffer, int>& Keywords() {
    static const GHashMap<GBuffer, int> keywords = [] {
        GHashMap<GBuffer, int> table;
        table.Set(GBuffer("eexec"), kEexec);
        return table;
    }();
    return keywords;
}

// Tab, backspace, vertical tab, CR, LF, NUL, space and the digit zero: every
// one a token of its own.
const GArray<char>& Delimiters() {
    static const GArray<char> delimiters = [] {
        GArray<char> list;
        for (char c : {'\t', '\b', '\v', '\r', '\n', '\0', ' ', '0'}) list.Append(c);
        return list;
    }();
    return delimiters;
}

bool Scan(const GInStream& stream, GFStripperPFA::Sections& s) {
    s = GFStripperPFA::Sections();
    std::unique_ptr<GInStream> clone = stream.Clone();
    if (!clone) return false;
    clone->Reset();
    GTokenizer tokens(std::move(clone), Keywords(), Delimiters());
    int64_t consumed = 0;
    // The length of the token just read.
    auto next = [&](int32_t& kind) {
        kind = tokens.NextToken();
        const int64_t length = tokens.GetConsumed() - consumed;
        consumed = tokens.GetConsumed();
        return length;
    };
    int32_t kind = 0;
    for (;;) {
        const int64_t length = next(kind);
        if (kind == GTokenizer::kEnd) return false;
        if (kind == kEexec) break;
        s.length1 += length;
    }
    s.eexecOffset = s.length1;
    s.length1 += 5;
    for (;;) {
        const int64_t length = next(kind);
        if (kind == GTokenizer::kDelimiter && tokens.GetTokenText().GetData()[0] != '0') {
            s.length1 += length;
            continue;
        }
        s.length2 += length;
        break;
    }
    int32_t zeros = 0;
    bool trailer = false;
    while (kind != GTokenizer::kEnd) {
        const int64_t length = next(kind);
        if (kind == GTokenizer::kEnd) break;
        if (trailer) {
            s.length3 += length;
            continue;
        }
        if (kind == GTokenizer::kDelimiter) {
            const char c = tokens.GetTokenText().GetData()[0];
            if (c == '0') {
                if (zeros >= GFStripperPFA::kTrailerZeros - 1) trailer = true;
                ++zeros;
                s.length3 += 1;
            } else if (c == '\r' || c == '\n') {
                if (zeros > 0) {
                    s.length3 += 1;
                } else {
                    s.length2 += 1;
                }
            } else {
                s.length2 += s.length3 + 1;
                s.length3 = 0;
                zeros = 0;
            }
        } else {
            s.length2 += s.length3 + length;
            s.length3 = 0;
            zeros = 0;
        }
    }
    std::unique_ptr<GInStream> head = stream.Clone();
    head->Reset();
    GBuffer four;
    if (head->Skip(s.length1) == s.length1 && head->Read(four, 4) == 4) {
        s.hex = IsHexDigit(four.GetData()[0]) && IsHexDigit(four.GetData()[1]) &&
                IsHexDigit(four.GetData()[2]) && IsHexDigit(four.GetData()[3]);
    }
    return true;
}

}  // namespace

GFStripperPFA::GFStripperPFA(std::unique_ptr<GInStream> source)
    : GFStripperPFA(Assemble(std::move(source))) {}

GFStripperPFA::GFStripperPFA(std::vector<std::unique_ptr<GInStream>> members) : GInStreamConnector(members) {}

GFStripperPFA::~GFStripperPFA() = default;

std::vector<std::unique_ptr<GInStream>> GFStripperPFA::Assemble(std::unique_ptr<GInStream> source) {
    std::vector<std::unique_ptr<GInStream>> members;
    Sections s;
    if (Scan(*source, s) && s.hex) {
        source->Reset();
        members.push_back(std::make_unique<GPartialInStream>(*source, 0, s.eexecOffset + 5));
        members.push_back(std::make_unique<GMemoryInStream>(new GBuffer("\n")));
        members.push_back(std::make_unique<GFStripperASCIIHex>(
            std::make_unique<GPartialInStream>(*source, s.length1, s.length2)));
        members.push_back(std::make_unique<GPartialInStream>(*source, s.length1 + s.length2, s.length3));
    } else {
        source->Reset();
        members.push_back(std::move(source));
    }
    return members;
}

bool GFStripperPFA::GetSectionLengths(const GInStream& stream, Sections& sections) {
    return Scan(stream, sections);
}

bool GFStripperPFA::GetSectionLengths(const GInStream& stream, int64_t& length1, int64_t& length2,
                                      int64_t& length3) {
    Sections s;
    if (!Scan(stream, s)) return false;
    length1 = s.length1;
    length2 = s.length2;
    length3 = s.length3;
    return true;
}
