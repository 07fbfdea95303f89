#include "fonts/objects/GFCIDFontProgram.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "base/core/GHashMap.h"
#include "base/io/GTokenizer.h"

namespace {

enum Keyword : int { kBegin, kEnd, kDup, kStartData, kTrue, kFalse, kDef };

enum Context : int { kOther, kTop, kFontDict, kPrivate };

// Contexts nest no deeper than this in a sound program.
constexpr int32_t kMaxDepth = 32;

}  // namespace

GFCIDFontProgram::GFCIDFontProgram() = default;

GFCIDFontProgram::~GFCIDFontProgram() = default;

bool GFCIDFontProgram::Read(const GBuffer& program) {
    GHashMap<GBuffer, int> keywords;
    keywords.Set(GBuffer("begin"), kBegin);
    keywords.Set(GBuffer("end"), kEnd);
    keywords.Set(GBuffer("dup"), kDup);
    keywords.Set(GBuffer("StartData"), kStartData);
    keywords.Set(GBuffer("true"), kTrue);
    keywords.Set(GBuffer("false"), kFalse);
    keywords.Set(GBuffer("def"), kDef);
    GArray<char> delimiters = GTokenizer::DefaultDelimiters;
    for (char c : {'[', ']', '{', '}', '(', ')', '/', '<', '>', '%'}) delimiters.Append(c);
    GTokenizer tokens(program, keywords, delimiters);

    GArray<int32_t> contexts;
    GArray<int32_t> dictOf;
    GBuffer key;
    int32_t keyContext = kOther, keyDict = -1;
    GArray<double> numbers;
    int32_t pendingDict = -1;
    bool fdArraySeen = false;
    bool cidFontType0 = false;
    int32_t stringDepth = 0;
    bool afterSlash = false, afterDup = false;
    auto context = [&] { return contexts.IsEmpty() ? kOther : contexts[contexts.GetCount() - 1]; };
    auto dict = [&] { return dictOf.IsEmpty() ? -1 : dictOf[dictOf.GetCount() - 1]; };
    auto store = [&]() {
        if (key.GetLength() == 0) return;
        auto is = [&](const char* name) {
            return key.GetLength() == static_cast<int>(std::strlen(name)) &&
                   std::memcmp(key.GetData(), name, key.GetLength()) == 0;
        };
        auto first = [&](double fallback) { return numbers.IsEmpty() ? fallback : numbers[0]; };
        // Counts, sizes and offsets: a value that is no integer of the range
        // is -1, which no field accepts, never a wrapped number.
        auto integer = [&](double fallback) -> int64_t {
            const double v = first(fallback);
            return v >= -1 && v <= static_cast<double>(INT32_MAX) && v == std::trunc(v)
                       ? static_cast<int64_t>(v)
                       : -1;
        };
        if (keyContext == kTop) {
            if (is("CIDFontVersion")) cidFontVersion = first(0);
            if (is("CIDFontType")) {
                cidFontType = static_cast<int32_t>(integer(-1));
                cidFontType0 = cidFontType == 0;
            }
            if (is("FontBBox") && numbers.GetCount() >= 4)
                for (int i = 0; i < 4; ++i) fontBBox[i] = numbers[i];
            if (is("XUID")) xuid = numbers;
            if (is("CIDMapOffset")) cidMapOffset = integer(-1);
            if (is("FDBytes")) fdBytes = static_cast<int32_t>(integer(-1));
            if (is("GDBytes")) gdBytes = static_cast<int32_t>(integer(-1));
            if (is("CIDCount")) cidCount = integer(-1);
        } else if (keyDict >= 0 && keyDict < fontDicts.GetCount()) {
            GFCIDFontDict& d = fontDicts[keyDict];
            if (keyContext == kFontDict) {
                if (is("FontMatrix") && numbers.GetCount() >= 6)
                    for (int i = 0; i < 6; ++i) d.fontMatrix[i] = numbers[i];
                if (is("PaintType")) d.paintType = static_cast<int32_t>(integer(0));
            } else if (keyContext == kPrivate) {
                if (is("BlueValues")) d.blueValues = numbers;
                if (is("OtherBlues")) d.otherBlues = numbers;
                if (is("FamilyBlues")) d.familyBlues = numbers;
                if (is("FamilyOtherBlues")) d.familyOtherBlues = numbers;
                if (is("StemSnapH")) d.stemSnapH = numbers;
                if (is("StemSnapV")) d.stemSnapV = numbers;
                if (is("BlueScale")) d.blueScale = first(d.blueScale);
                if (is("BlueShift")) d.blueShift = first(d.blueShift);
                if (is("BlueFuzz")) d.blueFuzz = first(d.blueFuzz);
                if (is("StdHW")) d.stdHW = first(0);
                if (is("StdVW")) d.stdVW = first(0);
                if (is("ForceBold")) d.forceBold = first(0) != 0;
                if (is("LanguageGroup")) d.languageGroup = static_cast<int32_t>(integer(0));
                if (is("ExpansionFactor")) d.expansionFactor = first(d.expansionFactor);
                if (is("lenIV")) d.lenIV = static_cast<int32_t>(integer(4));
                if (is("SubrMapOffset")) d.subrMapOffset = integer(-1);
                if (is("SDBytes")) d.sdBytes = static_cast<int32_t>(integer(-1));
                if (is("SubrCount")) d.subrCount = static_cast<int32_t>(integer(-1));
            }
        }
        key = GBuffer();
    };
    int64_t lastInteger = -1;
    for (int32_t kind; (kind = tokens.NextToken()) != GTokenizer::kEnd;) {
        const GBuffer& text = tokens.GetTokenText();
        if (kind == GTokenizer::kDelimiter) {
            const char c = text.GetData()[0];
            if (c == '%' && stringDepth == 0) {
                // A comment runs to the line end.
                for (int32_t k; (k = tokens.NextToken()) != GTokenizer::kEnd;) {
                    if (k == GTokenizer::kDelimiter && (tokens.GetTokenText().GetData()[0] == '\n' ||
                                                        tokens.GetTokenText().GetData()[0] == '\r'))
                        break;
                }
                continue;
            }
            if (c == '(') ++stringDepth;
            if (c == ')' && stringDepth > 0) --stringDepth;
            afterSlash = c == '/' && stringDepth == 0;
            continue;
        }
        if (stringDepth > 0) continue;
        if (afterSlash) {
            afterSlash = false;
            // The name after /CIDFontName is the font's name.
            if (keyContext == kTop && key == GBuffer("CIDFontName")) {
                if (cidFontName.GetLength() == 0) cidFontName = text;
                key = GBuffer();
                continue;
            }
            store();
            key = text;
            if (context() == kTop && key == GBuffer("FDArray")) fdArraySeen = true;
            keyContext = context();
            keyDict = dict();
            numbers.SetSize(0);
            continue;
        }
        if (kind == GTokenizer::kInteger || kind == GTokenizer::kReal) {
            const double value = kind == GTokenizer::kInteger ? static_cast<double>(tokens.GetInt64Value())
                                                              : tokens.GetRealValue();
            if (afterDup && context() == kTop && fdArraySeen) {
                const int64_t n = tokens.GetInt64Value();
                if (kind != GTokenizer::kInteger || n < 0 || n >= kMaxFontDicts) return false;
                pendingDict = static_cast<int32_t>(n);
                if (fontDicts.GetCount() <= pendingDict) fontDicts.SetSize(pendingDict + 1);
            }
            afterDup = false;
            if (numbers.GetCount() < 64) numbers.Append(value);
            if (kind == GTokenizer::kInteger) lastInteger = tokens.GetInt64Value();
            continue;
        }
        afterDup = kind == kDup;
        if (kind == kTrue || kind == kFalse) {
            numbers.Append(kind == kTrue ? 1 : 0);
        } else if (kind == kBegin) {
            if (contexts.GetCount() >= kMaxDepth) return false;
            int32_t opened = kOther;
            int32_t at = dict();
            // The dicts a program opens around the font (the ProcSet's, the
            // font's own, CIDSystemInfo) count as the top; only the font dicts
            // of FDArray and their Private dicts are their own.
            if (contexts.IsEmpty()) {
                opened = kTop;
            } else if (context() == kFontDict && key == GBuffer("Private")) {
                opened = kPrivate;
            } else if (context() == kTop && pendingDict >= 0) {
                opened = kFontDict;
                at = pendingDict;
                pendingDict = -1;
            } else if (context() == kTop) {
                opened = kTop;
            }
            store();
            contexts.Append(opened);
            dictOf.Append(at);
        } else if (kind == kEnd) {
            store();
            if (!contexts.IsEmpty()) {
                contexts.RemoveLast();
                dictOf.RemoveLast();
            }
        } else if (kind == kStartData) {
            store();
            // One blank separates StartData from the binary data.
            dataStart = tokens.GetConsumed() + 1;
            dataLength = lastInteger;
            break;
        }
    }
    return cidFontType0 && dataStart > 0 && dataStart <= program.GetLength() && fdBytes >= 0 &&
           fdBytes <= 4 && gdBytes >= 0 && gdBytes <= 4 && cidCount >= 0;
}
