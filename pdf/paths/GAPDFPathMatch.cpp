#include <boost/regex.hpp>
#include <string>

#include "base/core/GBuffer.h"
#include "pdf/paths/GAPDFPathExpression.h"

// A compiled regular expression of one expression.
class GAPDFPathPattern {
public:
    explicit GAPDFPathPattern(const std::string& text) : regex(text) {}
    boost::regex regex;
};

namespace {

using C = GAPDFPathComponent;

constexpr const char kAnyKey[] = "/(?:[a-f0-9])+";
constexpr const char kAnyIndex[] = "\\[[0-9]+\\]";
constexpr const char kAnyStep[] = "(?:(?:\\[[0-9]+\\])|(?:/(?:[a-f0-9])+))";

bool IsPostfix(C::Kind kind) { return kind == C::ZeroOrMore || kind == C::OneOrMore || kind == C::Optional; }

void AppendHex(const GBuffer& bytes, std::string& out) {
    static const char kDigits[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.GetData());
    for (int i = 0; i < bytes.GetLength(); ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
}

void Compile(const GAPDFPathExpression& expression, bool alternation, std::string& out);

// The text of the component being collected, and the repetition that
// follows it. A run of repetitions wraps once: two or more in a row allow
// what one star allows, unless they are all the same, so the pattern stays
// as shallow as the expression and the answers do not change.
struct Pending {
    std::string text;
    bool present = false;
    int repeats = 0;
    C::Kind repeat = C::None;

    void Repeat(C::Kind kind) {
        if (!present) return;
        if (repeats > 0 && kind != repeat) repeat = C::ZeroOrMore;
        if (repeats == 0) repeat = kind;
        ++repeats;
    }
    void Flush(bool alternation, std::string& out) {
        if (!present) return;
        if (alternation && !out.empty()) out += '|';
        if (repeats > 0) out += "(?:";
        out += text;
        if (repeats > 0) out += repeat == C::ZeroOrMore ? ")*" : repeat == C::OneOrMore ? ")+" : ")?";
        text.clear();
        present = false;
        repeats = 0;
    }
};

void Compile(const GAPDFPathExpression& expression, bool alternation, std::string& out) {
    const GArray<C>& components = expression.GetComponents();
    std::string own;
    std::string& target = alternation ? own : out;
    Pending pending;
    for (int32_t i = 0; i < components.GetCount(); ++i) {
        const C& c = components[i];
        const C::Kind kind = c.GetKind();
        if (IsPostfix(kind)) {
            pending.Repeat(kind);
            continue;
        }
        if (kind == C::None || kind == C::TypeTest || kind == C::Or) continue;
        pending.Flush(alternation, target);
        pending.present = true;
        // Flush left the text empty.
        switch (kind) {
            case C::Key:
                pending.text.push_back('/');
                AppendHex(c.GetKey().GetText(), pending.text);
                break;
            case C::Index:
                pending.text.append("\\[").append(std::to_string(c.GetIndex())).append("\\]");
                break;
            case C::AnyKey:
                pending.text.append(kAnyKey);
                break;
            case C::AnyIndex:
                pending.text.append(kAnyIndex);
                break;
            case C::AnyStep:
                pending.text.append(kAnyStep);
                break;
            case C::Group: {
                const bool choice = i + 1 < components.GetCount() && components[i + 1].GetKind() == C::Or;
                if (c.GetGroup()) Compile(*c.GetGroup(), choice, pending.text);
                if (choice) ++i;
                break;
            }
            default:
                break;
        }
    }
    pending.Flush(alternation, target);
    if (alternation) out += "(?:" + own + ")";
}

}  // namespace

void GAPDFPathExpression::SubjectText(const GAPDFPathExpression& path, GBuffer& out) {
    std::string text;
    struct Walk {
        static void Run(const GAPDFPathExpression& e, std::string& text, int depth) {
            for (const C& c : e.GetComponents()) {
                if (c.GetKind() == C::Key) {
                    text += '/';
                    AppendHex(c.GetKey().GetText(), text);
                } else if (c.GetKind() == C::Index) {
                    text += '[' + std::to_string(c.GetIndex()) + ']';
                } else if (c.GetKind() == C::Group && c.GetGroup() && depth < kMaxNesting) {
                    Run(*c.GetGroup(), text, depth + 1);
                }
            }
        }
    };
    Walk::Run(path, text, 0);
    out.Append(text.data(), static_cast<int>(text.size()));
}

void GAPDFPathExpression::CompileToRegex(GBuffer& out) const {
    std::string text;
    Compile(*this, false, text);
    out.Append(text.data(), static_cast<int>(text.size()));
}

const GAPDFPathPattern& GAPDFPathExpression::GetCompiledPattern() const {
    GAPDFPathPattern* current = pattern.load(std::memory_order_acquire);
    if (current) return *current;
    std::string text;
    Compile(*this, false, text);
    auto* made = new GAPDFPathPattern(text);
    if (pattern.compare_exchange_strong(current, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *current;
}

void GAPDFPathExpression::DropPattern() { delete pattern.exchange(nullptr, std::memory_order_acq_rel); }

bool GAPDFPathExpression::Matches(const GAPDFPathExpression& path) const {
    GBuffer subject;
    SubjectText(path, subject);
    const GAPDFPathPattern& compiled = GetCompiledPattern();
    const char* begin = subject.GetData();
    return boost::regex_match(begin, begin + subject.GetLength(), compiled.regex);
}

bool GAPDFPathExpression::MatchesPrefix(const GAPDFPathExpression& path) const {
    if (path.IsEmpty()) return true;
    GBuffer subject;
    SubjectText(path, subject);
    const GAPDFPathPattern& compiled = GetCompiledPattern();
    const char* begin = subject.GetData();
    boost::cmatch match;
    return boost::regex_match(begin, begin + subject.GetLength(), match, compiled.regex,
                              boost::match_default | boost::match_partial);
}
