#include "variables/engine/GvOperatorBuiltIn.h"

#include <cmath>
#include <exception>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GPageRangeList.h"
#include "base/core/GRegEx.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvOperatorEngine.h"

const GName GvOperatorBuiltIn::kBeginsWith("com.orvanta.operator.beginswith");
const GName GvOperatorBuiltIn::kContains("com.orvanta.operator.contains");
const GName GvOperatorBuiltIn::kEndsWith("com.orvanta.operator.endswith");
const GName GvOperatorBuiltIn::kEquals("com.orvanta.operator.equals");
const GName GvOperatorBuiltIn::kGreaterThan("com.orvanta.operator.greaterthan");
const GName GvOperatorBuiltIn::kLessThan("com.orvanta.operator.lessthan");
const GName GvOperatorBuiltIn::kMatchRegExp("com.orvanta.operator.matchregexp");
const GName GvOperatorBuiltIn::kMultipleOf("com.orvanta.operator.multipleof");
const GName GvOperatorBuiltIn::kAnd("com.orvanta.operator.and");
const GName GvOperatorBuiltIn::kOr("com.orvanta.operator.or");
const GName GvOperatorBuiltIn::kNot("com.orvanta.operator.not");
const GName GvOperatorBuiltIn::kIf("com.orvanta.operator.if");
const GName GvOperatorBuiltIn::kFirst("com.orvanta.operator.first");
const GName GvOperatorBuiltIn::kToLowerCase("com.orvanta.operator.tolowercase");
const GName GvOperatorBuiltIn::kToUpperCase("com.orvanta.operator.touppercase");
const GName GvOperatorBuiltIn::kTrimLeading("com.orvanta.operator.whitespace.trimleading");
const GName GvOperatorBuiltIn::kTrimTrailing("com.orvanta.operator.whitespace.trimtrailing");
const GName GvOperatorBuiltIn::kTrim("com.orvanta.operator.whitespace.trim");
const GName GvOperatorBuiltIn::kSimplify("com.orvanta.operator.whitespace.simplify");
const GName GvOperatorBuiltIn::kNormalize("com.orvanta.operator.whitespace.normalize");
const GName GvOperatorBuiltIn::kSubstring("com.orvanta.operator.substring");
const GName GvOperatorBuiltIn::kSubstringAfter("com.orvanta.operator.substring.after");
const GName GvOperatorBuiltIn::kSubstringBefore("com.orvanta.operator.substring.before");
const GName GvOperatorBuiltIn::kSearchRegExp("com.orvanta.operator.searchregexp");
const GName GvOperatorBuiltIn::kMultiply("com.orvanta.operator.multiply");
const GName GvOperatorBuiltIn::kAdd("com.orvanta.operator.add");
const GName GvOperatorBuiltIn::kSubtract("com.orvanta.operator.subtract");
const GName GvOperatorBuiltIn::kDivide("com.orvanta.operator.divide");
const GName GvOperatorBuiltIn::kModulo("com.orvanta.operator.modulo");

namespace {

constexpr double kTolerance = 0.001;

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

int32_t Units(GString& text) {
    text.ToUnicode();
    return text.GetBuffer().GetLength() / 2;
}

GString Lower(const GvValue& value) {
    GString text = value.ToString();
    text.ToLower();
    return text;
}

// Texts count by emptiness; everything else by ToBool.
bool Truth(const GvValue& value) {
    if (value.GetKind() == GvVariant::kText) return !value.GetText().IsEmpty();
    return value.ToBool();
}

double Operand(const GvValue& value, int32_t nameCode) {
    if (value.GetKind() == GvVariant::kText && value.GetText().IsEmpty()) return 0;
    bool ok = false;
    double number = value.ToNumber(&ok);
    if (!ok) throw GvException(GvMessage::kUnsupportedParameters, GLocalizedString(nameCode));
    return number;
}

// A text beyond the length limit; the operator reports it with its id.
struct TextTooLong {};

// The text forms of the arguments from first on, joined by one blank.
GString Joined(GvArguments& args, int32_t first) {
    GString out;
    const GString blank(" ");
    int64_t bytes = 0;
    for (int32_t i = first; i < args.GetCount(); ++i) {
        GString part = args.GetValue(i).ToString();
        bytes += part.GetBuffer().GetLength() + 1;
        if (bytes > GvOperatorBuiltIn::kMaxTextBytes) throw TextTooLong();
        if (i > first) out += blank;
        out += part;
    }
    return out;
}

GBuffer UTF8(const GString& text) { return text.ToBuffer(GEncoding::GetUTF8()); }

GString FromUTF8(const GBuffer& bytes) { return GString::FromUTF8(bytes.GetData(), bytes.GetLength()); }

// The matcher's errors, at compile or match time, as 4380116.
template <class F>
auto Guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const GException&) {
        throw;
    } catch (const std::exception&) {
        throw GvException(GvMessage::kInvalidRegex);
    }
}

bool Search(const GString& subject, const GString& pattern, GArray<GString>& groups) {
    GBuffer utf8 = UTF8(pattern);
    return Guarded([&] { return GRegEx::SearchGroups(subject, utf8.GetCString(), true, groups); });
}

GString CollapseSpace(const GString& text) {
    GBuffer utf8 = UTF8(text);
    GBuffer replaced = Guarded([&] { return GRegEx::Replace(utf8, GBuffer("[[:space:]]+"), GBuffer(" ")); });
    return FromUTF8(replaced);
}

enum class TextTest { kBegins, kContains, kEnds };

template <TextTest kTest>
GvValue TestText(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Bool(false);
    GString subject = Lower(args.GetValue(0));
    const int32_t length = Units(subject);
    for (int32_t i = 1; i < n; ++i) {
        GString t = Lower(args.GetValue(i));
        const int32_t tl = Units(t);
        bool pass = false;
        if constexpr (kTest == TextTest::kContains) {
            pass = tl == 0 || subject.Find(t, 0) >= 0;
        } else if (length >= tl) {
            pass = subject.Mid(kTest == TextTest::kBegins ? 0 : length - tl, tl) == t;
        }
        if (pass) return GvValue::Bool(true);
    }
    return GvValue::Bool(false);
}

GvValue MatchRegExp(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Bool(false);
    GString subject = args.GetValue(0).ToString();
    GArray<GString> groups;
    for (int32_t i = 1; i < n; ++i) {
        if (Search(subject, args.GetValue(i).ToString(), groups)) return GvValue::Bool(true);
    }
    return GvValue::Bool(false);
}

GvValue MultipleOf(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Bool(false);
    double a = Operand(args.GetValue(0), GvMessage::kNameMultipleOf);
    for (int32_t i = 1; i < n; ++i) {
        double d = Operand(args.GetValue(i), GvMessage::kNameMultipleOf);
        if (std::fmod(a, d) == 0) return GvValue::Bool(true);
    }
    return GvValue::Bool(false);
}

GvValue And(GvArguments& args) {
    for (int32_t i = 0; i < args.GetCount(); ++i) {
        if (!Truth(args.GetValue(i))) return GvValue::Bool(false);
    }
    return GvValue::Bool(true);
}

GvValue Or(GvArguments& args) {
    for (int32_t i = 0; i < args.GetCount(); ++i) {
        if (Truth(args.GetValue(i))) return GvValue::Bool(true);
    }
    return GvValue::Bool(false);
}

GvValue Not(GvArguments& args) {
    if (args.GetCount() == 0) return GvValue::Bool(true);
    return GvValue::Bool(!Truth(args.GetValue(0)));
}

GvValue If(GvArguments& args) {
    const int32_t n = args.GetCount();
    for (int32_t i = 0; i + 1 < n; i += 2) {
        if (Truth(args.GetValue(i))) return args.GetValue(i + 1);
    }
    if (n % 2 == 1) return args.GetValue(n - 1);
    return GvValue::Text(GString());
}

GvValue First(GvArguments& args) {
    if (args.GetCount() == 0) return GvValue::Bool(false);
    return args.GetValue(0);
}

GvValue ToLowerCase(GvArguments& args) {
    GString text = Joined(args, 0);
    text.ToLower();
    return GvValue::Text(text);
}

GvValue ToUpperCase(GvArguments& args) {
    GString text = Joined(args, 0);
    text.ToUpper();
    return GvValue::Text(text);
}

GvValue SubstringAfter(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Text(GString());
    GString search = Lower(args.GetValue(0));
    const int32_t searchLength = Units(search);
    for (int32_t i = 1; i < n; ++i) {
        GString text = args.GetValue(i).ToString();
        GString lower(text);
        lower.ToLower();
        int32_t at = searchLength == 0 ? 0 : lower.Find(search, 0);
        if (at >= 0) return GvValue::Text(text.Mid(at + searchLength));
    }
    return GvValue::Text(GString());
}

GvValue SubstringBefore(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Text(GString());
    GString search = Lower(args.GetValue(0));
    const int32_t searchLength = Units(search);
    // An empty search text is found at the start: nothing comes before it.
    if (searchLength == 0) return GvValue::Text(GString());
    for (int32_t i = 1; i < n; ++i) {
        GString text = args.GetValue(i).ToString();
        GString lower(text);
        lower.ToLower();
        int32_t last = -1;
        for (int32_t at = lower.Find(search, 0); at >= 0; at = lower.Find(search, at + searchLength))
            last = at;
        if (last >= 0) return GvValue::Text(text.Mid(0, last));
    }
    return GvValue::Text(GString());
}

GvValue SearchRegExp(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Text(GString());
    GString pattern = args.GetValue(0).ToString();
    GArray<GString> groups;
    for (int32_t i = 1; i < n; ++i) {
        if (!Search(args.GetValue(i).ToString(), pattern, groups)) continue;
        if (groups.GetCount() <= 1) return GvValue::Text(groups.IsEmpty() ? GString() : groups[0]);
        GString out;
        const GString blank(" ");
        int64_t bytes = 0;
        for (int32_t g = 1; g < groups.GetCount(); ++g) {
            bytes += groups[g].GetBuffer().GetLength() + 1;
            if (bytes > GvOperatorBuiltIn::kMaxTextBytes) throw TextTooLong();
            if (g > 1) out += blank;
            out += groups[g];
        }
        return GvValue::Text(out);
    }
    return GvValue::Text(GString());
}

GvValue Multiply(GvArguments& args) {
    double product = 1;
    int32_t dimension = 0;
    for (int32_t i = 0; i < args.GetCount(); ++i) {
        GvValue v = args.GetValue(i);
        product *= Operand(v, GvMessage::kNameMultiply);
        dimension += v.GetDimension();
    }
    return GvValue::Double(product, dimension);
}

template <bool kSubtract>
GvValue Sum(GvArguments& args) {
    const int32_t nameCode = kSubtract ? GvMessage::kNameSubtract : GvMessage::kNameAdd;
    const int32_t n = args.GetCount();
    if (n == 0) return GvValue::Double(0);
    GvValue firstValue = args.GetValue(0);
    double total = Operand(firstValue, nameCode);
    const int32_t dimension = firstValue.GetDimension();
    for (int32_t i = 1; i < n; ++i) {
        GvValue v = args.GetValue(i);
        double x = Operand(v, nameCode);
        if (v.GetDimension() != dimension) throw GvException(GvMessage::kCalculationDimensions);
        total = kSubtract ? total - x : total + x;
    }
    return GvValue::Double(total, dimension);
}

template <bool kModulo>
GvValue Divide(GvArguments& args) {
    const int32_t nameCode = kModulo ? GvMessage::kNameModulo : GvMessage::kNameDivide;
    const int32_t n = args.GetCount();
    if (n == 0) return GvValue::Double(1);
    GvValue firstValue = args.GetValue(0);
    double result = Operand(firstValue, nameCode);
    int32_t dimension = firstValue.GetDimension();
    for (int32_t i = 1; i < n; ++i) {
        GvValue v = args.GetValue(i);
        double d = Operand(v, nameCode);
        if (d == 0) throw GvException(GvMessage::kDivideByZero);
        result = kModulo ? std::fmod(result, d) : result / d;
        dimension -= v.GetDimension();
    }
    return GvValue::Double(result, kModulo ? 0 : dimension);
}

template <GvValue (*kFunction)(GvArguments&)>
GvValue Run(const GvOperator& op, GvArguments& args) {
    try {
        return kFunction(args);
    } catch (const TextTooLong&) {
        throw GvException(GvMessage::kEvaluationError, op.GetID());
    }
}

// An operator without settings whose evaluation is a plain function.
template <GvValue (*kFunction)(GvArguments&)>
class OperatorFunctor : public GvOperator {
public:
    explicit OperatorFunctor(const GName& id) : id(id) {}
    GName GetID() const override { return id; }
    GvValue Evaluate(GvEnvironment&, GvArguments& args) override { return Run<kFunction>(*this, args); }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<OperatorFunctor>(*this); }

private:
    GName id;
};

// The operators with classes of their own: a fixed id and a function.
template <const GName* kID, GvValue (*kFunction)(GvArguments&)>
class FixedOperator : public GvOperator {
public:
    GName GetID() const override { return *kID; }
    GvValue Evaluate(GvEnvironment&, GvArguments& args) override { return Run<kFunction>(*this, args); }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<FixedOperator>(*this); }
};

GvValue EqualsFunction(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Bool(true);
    GvValue reference = args.GetValue(0);
    GString referenceText = Lower(reference);
    const double referenceNumber = reference.ToNumber();
    const bool numeric = reference.IsNumeric();
    for (int32_t i = 1; i < n; ++i) {
        GvValue v = args.GetValue(i);
        bool same =
            (numeric || v.IsNumeric()) ? Near(v.ToNumber(), referenceNumber) : Lower(v) == referenceText;
        if (!same) return GvValue::Bool(false);
    }
    return GvValue::Bool(true);
}

template <bool kGreater>
GvValue CompareFunction(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Bool(true);
    const double r = args.GetValue(0).ToNumber();
    for (int32_t i = 1; i < n; ++i) {
        const double x = args.GetValue(i).ToNumber();
        if ((kGreater ? x > r : x < r) || Near(r, x)) return GvValue::Bool(false);
    }
    return GvValue::Bool(true);
}

template <bool kLeading, bool kTrailing>
GvValue TrimFunction(GvArguments& args) {
    GString text = Joined(args, 0);
    if (kLeading) GString::TrimLeft(text);
    if (kTrailing) GString::TrimRight(text);
    return GvValue::Text(text);
}

template <bool kTrimFirst>
GvValue SpaceFunction(GvArguments& args) {
    GString text = Joined(args, 0);
    if (kTrimFirst) {
        GString::TrimLeft(text);
        GString::TrimRight(text);
    }
    return GvValue::Text(CollapseSpace(text));
}

GvValue SubstringFunction(GvArguments& args) {
    const int32_t n = args.GetCount();
    if (n < 2) return GvValue::Text(GString());
    GPageRangeList ranges(args.GetValue(0).ToString());
    GString text = Joined(args, 1);
    const int32_t units = Units(text);
    GString out;
    if (units == 0) return GvValue::Text(out);
    GPageRangeList whole;
    whole.AddRange(1, units);
    GPageRangeList selected(ranges, whole);
    for (int32_t i = 0; i < selected.GetCount(); ++i) {
        int32_t first = 0;
        int32_t count = 0;
        selected.GetRange(i, first, count);
        int64_t last = static_cast<int64_t>(first) + count - 1;
        if (first < 1) first = 1;
        if (last > units) last = units;
        if (last < first) continue;
        out += text.Mid(first - 1, static_cast<int32_t>(last - first + 1));
    }
    return GvValue::Text(out);
}

using Equals = FixedOperator<&GvOperatorBuiltIn::kEquals, EqualsFunction>;
using GreaterThan = FixedOperator<&GvOperatorBuiltIn::kGreaterThan, CompareFunction<true>>;
using LessThan = FixedOperator<&GvOperatorBuiltIn::kLessThan, CompareFunction<false>>;
using TrimLeadingWhitespace = FixedOperator<&GvOperatorBuiltIn::kTrimLeading, TrimFunction<true, false>>;
using TrimTrailingWhitespace = FixedOperator<&GvOperatorBuiltIn::kTrimTrailing, TrimFunction<false, true>>;
using TrimWhitespace = FixedOperator<&GvOperatorBuiltIn::kTrim, TrimFunction<true, true>>;
using SimplifyWhitespace = FixedOperator<&GvOperatorBuiltIn::kSimplify, SpaceFunction<true>>;
using NormalizeWhitespace = FixedOperator<&GvOperatorBuiltIn::kNormalize, SpaceFunction<false>>;
using Substring = FixedOperator<&GvOperatorBuiltIn::kSubstring, SubstringFunction>;

template <GvValue (*kFunction)(GvArguments&)>
void AddFunctor(GvOperatorEngine* registry, const GName& id) {
    GvOperatorEngine::Add(registry, std::make_unique<OperatorFunctor<kFunction>>(id));
}

template <class T>
void AddClass(GvOperatorEngine* registry) {
    GvOperatorEngine::Add(registry, std::make_unique<T>());
}

struct Alias {
    const char* legacy;
    const GName* current;
};

}  // namespace

void GvOperatorBuiltIn::Register() {
    GvOperatorEngine* registry = GvOperatorEngine::GetInstance();
    if (!registry) return;
    AddFunctor<TestText<TextTest::kBegins>>(registry, kBeginsWith);
    AddFunctor<TestText<TextTest::kContains>>(registry, kContains);
    AddFunctor<TestText<TextTest::kEnds>>(registry, kEndsWith);
    AddClass<Equals>(registry);
    AddClass<GreaterThan>(registry);
    AddClass<LessThan>(registry);
    AddFunctor<MatchRegExp>(registry, kMatchRegExp);
    AddFunctor<MultipleOf>(registry, kMultipleOf);
    AddFunctor<And>(registry, kAnd);
    AddFunctor<Or>(registry, kOr);
    AddFunctor<Not>(registry, kNot);
    AddFunctor<If>(registry, kIf);
    AddFunctor<First>(registry, kFirst);
    AddFunctor<ToLowerCase>(registry, kToLowerCase);
    AddFunctor<ToUpperCase>(registry, kToUpperCase);
    AddClass<TrimLeadingWhitespace>(registry);
    AddClass<TrimTrailingWhitespace>(registry);
    AddClass<TrimWhitespace>(registry);
    AddClass<SimplifyWhitespace>(registry);
    AddClass<NormalizeWhitespace>(registry);
    AddClass<Substring>(registry);
    AddFunctor<SubstringAfter>(registry, kSubstringAfter);
    AddFunctor<SubstringBefore>(registry, kSubstringBefore);
    AddFunctor<SearchRegExp>(registry, kSearchRegExp);
    AddFunctor<Multiply>(registry, kMultiply);
    AddFunctor<Sum<false>>(registry, kAdd);
    AddFunctor<Sum<true>>(registry, kSubtract);
    AddFunctor<Divide<false>>(registry, kDivide);
    AddFunctor<Divide<true>>(registry, kModulo);

    static const Alias kAliases[] = {
        {"com.orvanta.operator.javascript.beginswith", &kBeginsWith},
        {"com.orvanta.operator.javascript.contains", &kContains},
        {"com.orvanta.operator.javascript.endswith", &kEndsWith},
        {"com.orvanta.operator.javascript.equals", &kEquals},
        {"com.orvanta.operator.javascript.greaterthan", &kGreaterThan},
        {"com.orvanta.operator.javascript.lessthan", &kLessThan},
        {"com.orvanta.operator.javascript.matchregexp", &kMatchRegExp},
        {"com.orvanta.operator.javascript.multipleof", &kMultipleOf},
        {"com.orvanta.operator.javascript.AND", &kAnd},
        {"com.orvanta.operator.javascript.OR", &kOr},
        {"com.orvanta.operator.javascript.NOT", &kNot},
        {"com.orvanta.operator.javascript.IF", &kIf},
        {"com.orvanta.operator.javascript.first", &kFirst},
        {"com.orvanta.operator.javascript.tolowercase", &kToLowerCase},
        {"com.orvanta.operator.javascript.touppercase", &kToUpperCase},
        {"com.orvanta.javascript.substring.after", &kSubstringAfter},
        {"com.orvanta.javascript.substring.before", &kSubstringBefore},
        {"com.orvanta.operator.javascript.SearchRegExp", &kSearchRegExp},
    };
    static_assert(sizeof(kAliases) / sizeof(Alias) == 18);
    for (const Alias& alias : kAliases) {
        std::unique_ptr<GvOperator> current = GvOperatorEngine::CreateOperator(registry, *alias.current);
        GvOperatorEngine::AddAlias(registry, GName(alias.legacy), current->Clone());
    }
}
