#include "fonts/objects/GFCMapParser.h"

#include <climits>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GTokenizer.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"

namespace {

enum Keyword : int {
    kBeginCodespace,
    kEndCodespace,
    kBeginCIDRange,
    kEndCIDRange,
    kBeginCIDChar,
    kEndCIDChar,
    kBeginNotDefRange,
    kEndNotDefRange,
    kBeginNotDefChar,
    kEndNotDefChar,
    kBeginBFRange,
    kEndBFRange,
    kBeginBFChar,
    kEndBFChar,
    kUseCMap,
    kEndCMap,
};

const GHashMap<GBuffer, int>& Keywords() {
    static const GHashMap<GBuffer, int> table = [] {
        GHashMap<GBuffer, int> t(20);
        const char* names[] = {
            "begincodespacerange", "endcodespacerange", "begincidrange",    "endcidrange",
            "begincidchar",        "endcidchar",        "beginnotdefrange", "endnotdefrange",
            "beginnotdefchar",     "endnotdefchar",     "beginbfrange",     "endbfrange",
            "beginbfchar",         "endbfchar",         "usecmap",          "endcmap"};
        for (int i = 0; i < static_cast<int>(std::size(names)); ++i) t.Set(GBuffer(names[i]), i);
        return t;
    }();
    return table;
}

const GArray<char>& Delimiters() {
    static const GArray<char> table = [] {
        GArray<char> t = GTokenizer::DefaultDelimiters;
        for (char c : {'\f', '<', '>', '[', ']', '(', ')', '/', '%', '{', '}'}) t.Append(c);
        return t;
    }();
    return table;
}

// One token of the file as the parser sees it.
struct Token {
    enum Kind { kEnd, kName, kString, kHex, kBadHex, kNumber, kKeyword, kOpenArray, kCloseArray, kOther };
    Kind kind = kEnd;
    GBuffer text;
    int64_t number = 0;
    int keyword = -1;
};

bool IsSpace(const GBuffer& t) {
    if (t.GetLength() != 1) return false;
    const char c = t.GetData()[0];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0' ||
           c == '\b';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading decimal digits, saturated.
int32_t LeadingInteger(const GBuffer& text) {
    int64_t value = 0;
    int i = 0;
    const bool negative = text.GetLength() > 0 && text.GetData()[0] == '-';
    if (negative || (text.GetLength() > 0 && text.GetData()[0] == '+')) i = 1;
    for (; i < text.GetLength(); ++i) {
        const char c = text.GetData()[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

class Reader {
public:
    explicit Reader(const GInStream& source) : tokens(source, Keywords(), Delimiters()) {}

    Token Next() {
        Token t;
        for (;;) {
            const int32_t kind = tokens.NextToken();
            if (kind == GTokenizer::kEnd) return t;
            if (kind >= 0) {
                t.kind = Token::kKeyword;
                t.keyword = kind;
                return t;
            }
            const GBuffer& text = tokens.GetTokenText();
            if (kind == GTokenizer::kInteger || kind == GTokenizer::kReal) {
                t.kind = Token::kNumber;
                t.number = kind == GTokenizer::kInteger ? tokens.GetInt64Value() : LeadingInteger(text);
                t.text = text;
                return t;
            }
            if (kind == GTokenizer::kWord) {
                t.kind = Token::kOther;
                t.text = text;
                return t;
            }
            // A delimiter.
            if (IsSpace(text)) continue;
            switch (text.GetData()[0]) {
                case '%':
                    SkipLine();
                    continue;
                case '/':
                    t.kind = Token::kName;
                    ReadName(t.text);
                    return t;
                case '(':
                    t.kind = Token::kString;
                    ReadString(t.text);
                    return t;
                case '<':
                    t.kind = ReadHex(t.text) ? Token::kHex : Token::kBadHex;
                    return t;
                case '[':
                    t.kind = Token::kOpenArray;
                    return t;
                case ']':
                    t.kind = Token::kCloseArray;
                    return t;
                default:
                    t.kind = Token::kOther;
                    t.text = text;
                    return t;
            }
        }
    }

private:
    void SkipLine() {
        for (int32_t kind; (kind = tokens.NextToken()) != GTokenizer::kEnd;) {
            if (kind != GTokenizer::kDelimiter) continue;
            const char c = tokens.GetTokenText().GetData()[0];
            if (c == '\n' || c == '\r') return;
        }
    }

    // The word right after '/', if any (a bare '/' is the empty name).
    void ReadName(GBuffer& out) {
        out.SetLength(0);
        const int32_t kind = tokens.NextToken();
        if (kind == GTokenizer::kEnd) return;
        if (kind == GTokenizer::kDelimiter) return;
        out = tokens.GetTokenText();
    }

    // Up to the balancing ')'; the text is kept to kMaxHexBytes bytes.
    void ReadString(GBuffer& out) {
        out.SetLength(0);
        int depth = 1;
        for (int32_t kind; (kind = tokens.NextToken()) != GTokenizer::kEnd;) {
            const GBuffer& text = tokens.GetTokenText();
            if (kind == GTokenizer::kDelimiter) {
                const char c = text.GetData()[0];
                if (c == '(') ++depth;
                if (c == ')' && --depth == 0) return;
            }
            if (out.GetLength() + text.GetLength() <= GFCMapParser::kMaxHexBytes)
                out.Append(text.GetData(), text.GetLength());
        }
    }

    // Hex digits up to '>'; an odd count ends in a zero digit. False for a
    // dictionary mark, other bytes in the string, or one too long.
    bool ReadHex(GBuffer& out) {
        out.SetLength(0);
        bool good = true;
        int digits = 0;
        int high = 0;
        for (int32_t kind; (kind = tokens.NextToken()) != GTokenizer::kEnd;) {
            const GBuffer& text = tokens.GetTokenText();
            if (kind == GTokenizer::kDelimiter) {
                const char c = text.GetData()[0];
                if (c == '>') break;
                if (c == '<' && digits == 0 && good) return false;
                if (!IsSpace(text)) good = false;
                continue;
            }
            for (int i = 0; i < text.GetLength(); ++i) {
                const int v = HexValue(text.GetData()[i]);
                if (v < 0 || out.GetLength() >= GFCMapParser::kMaxHexBytes) {
                    good = false;
                    continue;
                }
                if (digits++ % 2 == 0) {
                    high = v;
                } else {
                    const char byte = static_cast<char>(high * 16 + v);
                    out.Append(&byte, 1);
                }
            }
        }
        if (digits % 2 == 1 && out.GetLength() < GFCMapParser::kMaxHexBytes) {
            const char byte = static_cast<char>(high * 16);
            out.Append(&byte, 1);
        }
        return good;
    }

    GTokenizer tokens;
};

bool IsCode(const Token& t) {
    return t.kind == Token::kHex && t.text.GetLength() >= 1 && t.text.GetLength() <= 4;
}

bool IsCID(const Token& t) { return t.kind == Token::kNumber && t.number >= 0 && t.number <= INT32_MAX; }

GCharCode Destination(const GBuffer& bytes) {
    if (bytes.GetLength() == 1) {
        const char wide[2] = {0, bytes.GetData()[0]};
        return GCharCode(wide, 2);
    }
    return GCharCode(bytes);
}

class Builder {
public:
    explicit Builder(const GInStream& source) : reader(source), plain(new GFCMapImp(source)) {}

    GRef<GFParsedStreamImp> Run() {
        for (Token t = reader.Next(); t.kind != Token::kEnd; t = NextToken()) {
            if (t.kind == Token::kKeyword) {
                if (t.keyword == kEndCMap) break;
                Section(t.keyword);
                last = std::move(t);
                continue;
            }
            Value(t);
            last = std::move(t);
        }
        if (cid) return GRef<GFParsedStreamImp>(cid);
        if (unicode) return GRef<GFParsedStreamImp>(unicode);
        if (!named) return {};
        return GRef<GFParsedStreamImp>(new GFCMapCIDImp(*plain));
    }

private:
    // The keyword that ended a section early comes first.
    Token NextToken() {
        if (pending.kind == Token::kEnd) return reader.Next();
        Token t = std::move(pending);
        pending = Token();
        return t;
    }

    GFCMapImp& Current() { return cid ? *cid : unicode ? static_cast<GFCMapImp&>(*unicode) : *plain; }

    // A value after a key name, or the name before usecmap.
    void Value(const Token& t) {
        if (last.kind != Token::kName) return;
        const GBuffer& key = last.text;
        GFCMapImp& m = Current();
        if (key == "CMapName" && t.kind == Token::kName) {
            m.name = GString(t.text);
            named = true;
        } else if (key == "Registry" && t.kind == Token::kString) {
            m.registry = t.text;
        } else if (key == "Ordering" && t.kind == Token::kString) {
            m.ordering = t.text;
        } else if (t.kind == Token::kNumber) {
            const int32_t value = LeadingInteger(t.text);
            if (key == "Supplement") m.supplement = value;
            if (key == "CMapVersion") m.cmapVersion = value;
            if (key == "CMapType") m.cmapType = value;
            if (key == "WMode") m.wMode = value;
        }
    }

    void Section(int keyword) {
        switch (keyword) {
            case kUseCMap:
                if (last.kind == Token::kName) Current().useCMapName = last.text;
                return;
            case kBeginCodespace:
                return Codespace();
            case kBeginCIDRange:
            case kBeginCIDChar:
            case kBeginNotDefRange:
            case kBeginNotDefChar:
                if (unicode) return Skip(keyword + 1);
                if (!cid) cid = GRef<GFCMapCIDImp>(new GFCMapCIDImp(*plain));
                return CIDSection(keyword);
            case kBeginBFRange:
            case kBeginBFChar:
                if (cid) return Skip(keyword + 1);
                if (!unicode) unicode = GRef<GFCMapUnicodeImp>(new GFCMapUnicodeImp(*plain));
                return keyword == kBeginBFRange ? BFRanges() : BFChars();
            default:
                return;
        }
    }

    // Reads the section's tokens up to its end keyword (or another keyword,
    // which ends it too), n at a time.
    template <class F>
    void Entries(int end, int n, F&& take) {
        std::vector<Token> entry;
        int32_t taken = 0;
        for (Token t = reader.Next(); t.kind != Token::kEnd; t = reader.Next()) {
            if (t.kind == Token::kKeyword) {
                if (t.keyword != end) pending = std::move(t);
                return;
            }
            entry.push_back(std::move(t));
            if (static_cast<int>(entry.size()) == n) {
                if (taken++ < GFCMapParser::kMaxSectionEntries) take(entry);
                entry.clear();
            }
        }
    }

    void Skip(int end) {
        Entries(end, 1, [](std::vector<Token>&) {});
    }

    void Codespace() {
        Entries(kEndCodespace, 2, [&](std::vector<Token>& e) {
            if (codespaceRanges >= GFCMapParser::kMaxCodespaceRanges || !IsCode(e[0]) || !IsCode(e[1]) ||
                e[0].text.GetLength() != e[1].text.GetLength())
                return;
            ++codespaceRanges;
            Current().AddCodespaceRange(GCharCodeRange(e[0].text, e[1].text));
        });
    }

    // A range of equal-length codes whose low is at or below its high at
    // every byte, within the expansion budget for short codes.
    bool Range(const Token& low, const Token& high, GCharCodeRange& range) {
        if (!IsCode(low) || !IsCode(high) || low.text.GetLength() != high.text.GetLength()) return false;
        range = GCharCodeRange(low.text, high.text);
        const int32_t count = range.GetCount();
        if (count <= 0) return false;
        if (range.GetLength() <= 2) {
            if (expanded + count > GFCMapParser::kMaxExpandedCodes) return false;
            expanded += count;
        }
        return true;
    }

    void CIDSection(int keyword) {
        const bool ranged = keyword == kBeginCIDRange || keyword == kBeginNotDefRange;
        const bool notDef = keyword == kBeginNotDefRange || keyword == kBeginNotDefChar;
        Entries(keyword + 1, ranged ? 3 : 2, [&](std::vector<Token>& e) {
            const Token& target = e.back();
            if (!IsCID(target)) return;
            const auto value = static_cast<int32_t>(target.number);
            if (ranged) {
                if (notDef) {
                    if (IsCode(e[0]) && IsCode(e[1]) && e[0].text.GetLength() == e[1].text.GetLength())
                        cid->AddNotDefRange(GCharCodeRange(e[0].text, e[1].text), value);
                    return;
                }
                GCharCodeRange range;
                if (Range(e[0], e[1], range)) cid->AddCIDRange(range, value);
            } else if (IsCode(e[0])) {
                if (notDef) {
                    cid->AddNotDefChar(GCharCode(e[0].text), value);
                } else {
                    cid->AddCIDChar(GCharCode(e[0].text), value);
                }
            }
        });
    }

    void BFChars() {
        Entries(kEndBFChar, 2, [&](std::vector<Token>& e) {
            if (IsCode(e[0]) && e[1].kind == Token::kHex && e[1].text.GetLength() > 0)
                unicode->AddBFChar(GCharCode(e[0].text), Destination(e[1].text));
        });
    }

    // Entries of three tokens, or of two and an array of strings.
    void BFRanges() {
        std::vector<Token> entry;
        int32_t taken = 0;
        for (Token t = reader.Next(); t.kind != Token::kEnd; t = reader.Next()) {
            if (t.kind == Token::kKeyword) {
                if (t.keyword != kEndBFRange) pending = std::move(t);
                return;
            }
            if (entry.size() == 2 && t.kind == Token::kOpenArray) {
                ArrayDestination(entry[0], entry[1], taken);
                entry.clear();
                continue;
            }
            entry.push_back(std::move(t));
            if (entry.size() < 3) continue;
            GCharCodeRange range;
            if (taken++ < GFCMapParser::kMaxSectionEntries && entry[2].kind == Token::kHex &&
                entry[2].text.GetLength() > 0 && Range(entry[0], entry[1], range))
                unicode->AddBFRange(range, Destination(entry[2].text));
            entry.clear();
        }
    }

    void ArrayDestination(const Token& low, const Token& high, int32_t& taken) {
        const bool usable = IsCode(low) && IsCode(high) && low.text.GetLength() == high.text.GetLength();
        GCharCode code = usable ? GCharCode(low.text) : GCharCode();
        for (Token t = reader.Next(); t.kind == Token::kHex || t.kind == Token::kBadHex; t = reader.Next()) {
            if (!usable || t.kind != Token::kHex || t.text.GetLength() == 0) continue;
            if (taken++ < GFCMapParser::kMaxSectionEntries) unicode->AddBFChar(code, Destination(t.text));
            code.Advance(1);
        }
    }

    Reader reader;
    GRef<GFCMapImp> plain;
    GRef<GFCMapCIDImp> cid;
    GRef<GFCMapUnicodeImp> unicode;
    Token last;
    Token pending;
    bool named = false;
    int32_t codespaceRanges = 0;
    int64_t expanded = 0;
};

}  // namespace

GRef<GFParsedStreamImp> GFCMapParser::Parse(const GInStream& source) {
    Builder builder(source);
    return builder.Run();
}
