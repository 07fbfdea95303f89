#include "pdf/document/GOPageLabel.h"

#include <string>

#include "base/core/GName.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kType("Type");
const GName kS("S");
const GName kP("P");
const GName kSt("St");
const GBuffer kPageLabel("PageLabel");

// The names of styles 1 to 5.
const char* const kStyleNames[] = {"D", "R", "r", "A", "a"};

// A letter numeral repeats one letter (n - 1) / 26 + 1 times; labels longer
// than this are cut, as no viewer shows them.
constexpr int64_t kMaxLetters = 4096;

}  // namespace

void GOPageLabel::Read(const GADict& dict, int32_t offset) {
    style = kNone;
    const GAObject s = dict.Get(kS);
    if (s.IsValid() && s.GetType() == kGANameType) {
        const GBuffer name = GAName(s).GetBytes();
        for (int32_t i = 0; i < 5; ++i)
            if (name == GBuffer(kStyleNames[i])) style = i + 1;
    }
    prefix = GString();
    const GAObject p = dict.Get(kP);
    if (p.IsValid() && p.GetType() == kGAStringType) GAString(p).GetText(prefix);
    int64_t first = 1;
    const GAObject st = dict.Get(kSt);
    if (st.IsValid() && st.GetType() == kGANumberType) first = GANumber(st).GetInt();
    int64_t sum = first + offset;
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    number = static_cast<int32_t>(sum);
}

GBuffer GOPageLabel::Roman(int64_t n, bool upper) {
    std::string out;
    if (n < 1) return GBuffer();
    // Thousands repeat M without bound; the cap keeps a crafted St short.
    const int64_t thousands = n / 1000;
    out.append(static_cast<size_t>(thousands < kMaxLetters ? thousands : kMaxLetters), 'M');
    n %= 1000;
    const char* const digits[3][3] = {{"C", "D", "M"}, {"X", "L", "C"}, {"I", "V", "X"}};
    const int64_t scales[3] = {100, 10, 1};
    for (int i = 0; i < 3; ++i) {
        const int64_t d = n / scales[i];
        n %= scales[i];
        const char* one = digits[i][0];
        const char* five = digits[i][1];
        const char* ten = digits[i][2];
        if (d == 9) {
            out += one;
            out += ten;
        } else if (d >= 5) {
            out += five;
            for (int64_t k = 5; k < d; ++k) out += one;
        } else if (d == 4) {
            out += one;
            out += five;
        } else {
            for (int64_t k = 0; k < d; ++k) out += one;
        }
    }
    if (!upper)
        for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
    return GBuffer(out.c_str());
}

GBuffer GOPageLabel::Letters(int64_t n, bool upper) {
    if (n < 1) return GBuffer();
    const char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
    int64_t times = (n - 1) / 26 + 1;
    if (times > kMaxLetters) times = kMaxLetters;
    return GBuffer(std::string(static_cast<size_t>(times), letter).c_str());
}

GString GOPageLabel::Format() const {
    GString text = prefix;
    GBuffer numeral;
    switch (style) {
        case kDecimal:
            numeral = GBuffer(std::to_string(number).c_str());
            break;
        case kUpperRoman:
        case kLowerRoman:
            numeral = Roman(number, style == kUpperRoman);
            break;
        case kUpperLetters:
        case kLowerLetters:
            numeral = Letters(number, style == kUpperLetters);
            break;
        default:
            return text;
    }
    text += GString(numeral);
    return text;
}

GADict GOPageLabel::MakeDictionary(const GADoc& doc) const {
    GADict dict(doc, kGAIndirect);
    dict.Put(kType, GAName(doc, kPageLabel, kGADirect));
    if (style >= kDecimal && style <= kLowerLetters)
        dict.Put(kS, GAName(doc, GBuffer(kStyleNames[style - 1]), kGADirect));
    if (!prefix.IsEmpty()) dict.Put(kP, GAString(doc, prefix, kGADirect));
    if (number != 1) dict.Put(kSt, GANumber(doc, kGADirect, number));
    return dict;
}

bool GOPageLabel::operator==(const GOPageLabel& other) const {
    return style == other.style && number == other.number && prefix == other.prefix;
}

bool GOPageLabel::Continues(const GOPageLabel& previous) const {
    return static_cast<int64_t>(number) == static_cast<int64_t>(previous.number) + 1 &&
           style == previous.style && prefix == previous.prefix;
}
