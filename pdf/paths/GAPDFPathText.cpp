#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/paths/GAPDFPathExpression.h"

namespace {

using C = GAPDFPathComponent;

bool IsSpace(unsigned char b) { return b == 8 || b == 9 || b == 10 || b == 11 || b == 13 || b == 32; }

// The escapes of a key, one table for the parser and the printer: the byte a
// backslash stands before, and what it means.
constexpr struct {
    char written;
    unsigned char byte;
} kKeyEscapes[] = {{' ', ' '}, {'#', '#'}, {'(', '('}, {')', ')'},   {'*', '*'}, {'+', '+'}, {'.', '.'},
                   {'/', '/'}, {'?', '?'}, {'[', '['}, {'\\', '\\'}, {']', ']'}, {'|', '|'}, {'{', '{'},
                   {'}', '}'}, {'f', 12},  {'n', 10},  {'r', 13},    {'t', 9}};

// The byte of an escape, or -1 for one the syntax has not.
int Unescaped(unsigned char written) {
    for (const auto& e : kKeyEscapes)
        if (static_cast<unsigned char>(e.written) == written) return e.byte;
    return -1;
}

// What follows the backslash of a byte written escaped, or 0 when it stands as it is.
char Escaped(unsigned char byte) {
    for (const auto& e : kKeyEscapes)
        if (e.byte == byte) return e.written;
    return 0;
}

bool IsOperator(C::Kind kind) {
    return kind == C::ZeroOrMore || kind == C::OneOrMore || kind == C::Optional || kind == C::Or;
}

bool IsPostfix(C::Kind kind) { return kind == C::ZeroOrMore || kind == C::OneOrMore || kind == C::Optional; }

int HexValue(unsigned char b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
}

struct TypeName {
    const char* name;
    int32_t bit;
};

constexpr TypeName kTypeNames[] = {
    {"null", C::kNull}, {"bool", C::kBool},     {"number", C::kNumber},
    {"name", C::kName}, {"string", C::kString}, {"array", C::kArray},
    {"dict", C::kDict}, {"stream", C::kStream}, {"doc", C::kDoc},
};

int32_t TypeBit(const std::string& name) {
    for (const TypeName& t : kTypeNames) {
        if (name == t.name) return t.bit;
    }
    return 0;
}

// How deep the groups of an expression nest.
int32_t Depth(const GAPDFPathExpression& expression) {
    int32_t deepest = 0;
    for (const C& c : expression.GetComponents()) {
        if (c.GetKind() == C::Group && c.GetGroup()) {
            const int32_t d = 1 + Depth(*c.GetGroup());
            if (d > deepest) deepest = d;
        }
    }
    return deepest;
}

}  // namespace

// Reads the text form. Levels are kept on a stack of our own, not on the
// call stack; parentheses open at most kMaxOpen deep, so that closing a
// level, which copies what it holds, costs at most that many times the
// text; the groups kept in the result nest at most kMaxNesting deep.
class GAPDFPathParser {
public:
    // Open parentheses at most; the printer nests at most two for a group.
    static constexpr int32_t kMaxOpen = 4 * GAPDFPathExpression::kMaxNesting;

    explicit GAPDFPathParser(const GBuffer& text)
        : data(reinterpret_cast<const unsigned char*>(text.GetData())), length(text.GetLength()) {}

    void Run(GAPDFPathExpression& target) {
        levels.emplace_back();
        try {
            Parse();
        } catch (...) {
            // Open parentheses are dropped; the top level keeps what it read.
            levels.resize(1);
            Close(levels[0]);
            Take(levels[0].components, target);
            throw;
        }
        Take(levels[0].components, target);
    }

private:
    struct Level {
        GAPDFPathExpression components;
        std::unique_ptr<GAPDFPathExpression> collector;
        // The collector ends in the Or of a "|" that no alternative has
        // followed yet.
        bool open = false;
    };

    static void Take(GAPDFPathExpression& from, GAPDFPathExpression& target) {
        target.components = std::move(from.components);
        FlattenTrailingGroups(target);
    }

    static void Fail(int32_t code) { throw GASimpleException(code); }

    static void FlattenTrailingGroups(GAPDFPathExpression& e) {
        while (!e.components.IsEmpty() && e.components[e.components.GetCount() - 1].GetKind() == C::Group) {
            C last(std::move(e.components[e.components.GetCount() - 1]));
            e.components.RemoveLast();
            if (last.GetGroup()) Splice(*last.GetGroup(), e.components, 0);
        }
    }

    // True for a group the add rule does not keep: empty, or nothing but
    // operators after its first component.
    static bool Unkept(const C& c, int32_t depth) {
        if (c.GetKind() != C::Group || depth >= GAPDFPathExpression::kMaxNesting) return false;
        if (!c.GetGroup() || c.GetGroup()->IsEmpty()) return true;
        const GArray<C>& inner = c.GetGroup()->GetComponents();
        for (int32_t i = 1; i < inner.GetCount(); ++i) {
            if (!IsOperator(inner[i].GetKind())) return false;
        }
        return true;
    }

    // Appends the components of a flattened group as the add rule would
    // have kept them had they been read at this level: a group it does not
    // keep (one alternative left open, "( /a | )") gives its components,
    // and an Or that then follows no group is dropped.
    static void Splice(const GAPDFPathExpression& group, GArray<C>& out, int32_t depth) {
        for (const C& c : group.GetComponents()) {
            if (Unkept(c, depth)) {
                if (c.GetGroup()) Splice(*c.GetGroup(), out, depth + 1);
            } else if (c.GetKind() == C::Or &&
                       (out.IsEmpty() || out[out.GetCount() - 1].GetKind() != C::Group)) {
                continue;
            } else {
                out.Append(c);
            }
        }
    }

    static C OwnedGroup(std::unique_ptr<GAPDFPathExpression> group) {
        return C(GMaybeOwned<GAPDFPathExpression>(std::move(group)));
    }

    // Closes a level: trailing groups flattened, a pending alternation
    // appended as a group and an Or.
    static void Close(Level& level) {
        FlattenTrailingGroups(level.components);
        if (level.collector && !level.collector->IsEmpty()) {
            GArray<C>& alternatives = level.collector->components;
            const int32_t count = alternatives.GetCount();
            if (level.open && count >= 2 && alternatives[count - 2].GetKind() == C::Group) {
                // An Or right after a group would make that group a choice
                // of its own components: a "|" left open after a group is
                // dropped, and a single alternative stands by itself.
                alternatives.RemoveLast();
                if (count == 2) {
                    level.components.components.Append(std::move(alternatives[0]));
                    level.collector.reset();
                    level.open = false;
                    FlattenTrailingGroups(level.components);
                    return;
                }
            }
            level.components.components.Append(OwnedGroup(std::move(level.collector)));
            level.components.components.Append(C(C::Or));
        }
        level.collector.reset();
        level.open = false;
    }

    void Add(const C& c) { Add(levels.back(), c, 0); }

    static void Add(Level& level, const C& c, int32_t depth) {
        const C::Kind kind = c.GetKind();
        if (kind == C::Group) {
            const GAPDFPathExpression* group = c.GetGroup();
            if (!group || group->IsEmpty()) return;
            bool operatorsAfterFirst = true;
            const GArray<C>& inner = group->GetComponents();
            for (int32_t i = 1; i < inner.GetCount() && operatorsAfterFirst; ++i) {
                operatorsAfterFirst = IsOperator(inner[i].GetKind());
            }
            if (operatorsAfterFirst && depth < GAPDFPathExpression::kMaxNesting) {
                for (int32_t i = 0; i < inner.GetCount(); ++i) Add(level, inner[i], depth + 1);
                return;
            }
        }
        const bool isOperator = IsOperator(kind);
        if (level.collector) {
            GArray<C>& alternatives = level.collector->components;
            if (isOperator) {
                // After a "|" no alternative has begun: nothing to repeat,
                // and a second Or chooses nothing more. An Or out of a
                // flattened group that follows no group is not kept either.
                if (level.open) return;
                if (kind == C::Or && (alternatives.IsEmpty() ||
                                      alternatives[alternatives.GetCount() - 1].GetKind() != C::Group))
                    return;
                alternatives.Append(c);
                return;
            }
            const int32_t count = alternatives.GetCount();
            if (count > 0 && alternatives[count - 1].GetKind() == C::Or) {
                // The Or of a flattened choice gives way to the next
                // alternative, and the choice becomes steps; a "|" it
                // left open would print as nothing there, so it goes.
                if (!level.open && count >= 2) DropOpenEnd(alternatives[count - 2]);
                alternatives[count - 1] = c;
                level.open = false;
                return;
            }
            level.components.components.Append(OwnedGroup(std::move(level.collector)));
            level.components.components.Append(C(C::Or));
            level.collector.reset();
            level.open = false;
        }
        if (!isOperator) {
            FlattenTrailingGroups(level.components);
            level.components.components.Append(c);
        } else if (!level.components.IsEmpty()) {
            // An Or out of a flattened group ("( /a | )") that follows no
            // group chooses nothing and prints as nothing: it is not kept,
            // so that the text reads back as the same expression.
            const GArray<C>& items = level.components.components;
            if (kind == C::Or && items[items.GetCount() - 1].GetKind() != C::Group) return;
            level.components.components.Append(c);
        }
    }

    // Removes the Or that ends a group after a component that is no group.
    static void DropOpenEnd(C& c) {
        if (c.GetKind() != C::Group || !c.GetGroup()) return;
        const GArray<C>& inner = c.GetGroup()->GetComponents();
        const int32_t count = inner.GetCount();
        if (count < 2 || inner[count - 1].GetKind() != C::Or || inner[count - 2].GetKind() == C::Group)
            return;
        GAPDFPathExpression steps;
        for (int32_t i = 0; i + 1 < count; ++i) steps.components.Append(inner[i]);
        c = C(steps);
    }

    void Alternate() {
        Level& level = levels.back();
        if (level.collector) {
            if (!level.open) level.collector->components.Append(C(C::Or));
            level.open = true;
            return;
        }
        GArray<C>& items = level.components.components;
        if (items.IsEmpty()) Fail(GAExceptionCode::kPathOrWithoutComponent);
        int32_t start = items.GetCount() - 1;
        while (start > 0 && IsOperator(items[start].GetKind())) --start;
        auto collector = std::make_unique<GAPDFPathExpression>();
        for (int32_t i = start; i < items.GetCount(); ++i) collector->components.Append(items[i]);
        while (items.GetCount() > start) items.RemoveLast();
        collector->components.Append(C(C::Or));
        level.collector = std::move(collector);
        level.open = true;
    }

    bool At(int32_t offset, const char* text) const {
        for (int32_t i = 0; text[i]; ++i) {
            if (pos + offset + i >= length || data[pos + offset + i] != static_cast<unsigned char>(text[i]))
                return false;
        }
        return true;
    }

    void Parse() {
        while (true) {
            if (pos >= length) {
                if (levels.size() > 1) Fail(GAExceptionCode::kPathMissingClosing);
                Close(levels[0]);
                return;
            }
            const unsigned char b = data[pos];
            if (IsSpace(b)) {
                ++pos;
                continue;
            }
            switch (b) {
                case '/':
                    ++pos;
                    ReadKey();
                    break;
                case '[':
                    ++pos;
                    ReadIndex();
                    break;
                case '{':
                    ++pos;
                    ReadTypeTest();
                    break;
                case '(':
                    if (static_cast<int32_t>(levels.size()) > kMaxOpen) Fail(GAExceptionCode::kPathSyntax);
                    ++pos;
                    levels.emplace_back();
                    break;
                case ')': {
                    if (levels.size() == 1) Fail(GAExceptionCode::kPathTooManyClosing);
                    ++pos;
                    Level& inner = levels.back();
                    Close(inner);
                    auto group = std::make_unique<GAPDFPathExpression>(std::move(inner.components));
                    levels.pop_back();
                    if (Depth(*group) >= GAPDFPathExpression::kMaxNesting) Fail(GAExceptionCode::kPathSyntax);
                    Add(OwnedGroup(std::move(group)));
                    break;
                }
                case '|':
                    ++pos;
                    Alternate();
                    break;
                case '*':
                    ++pos;
                    Add(C(C::ZeroOrMore));
                    break;
                case '+':
                    ++pos;
                    Add(C(C::OneOrMore));
                    break;
                case '?':
                    ++pos;
                    Add(C(C::Optional));
                    break;
                case '.':
                    if (!At(0, "...")) Fail(GAExceptionCode::kPathWildcard);
                    pos += 3;
                    Add(C(C::AnyStep));
                    break;
                default:
                    Fail(GAExceptionCode::kPathSyntax);
            }
        }
    }

    void ReadKey() {
        GBuffer key;
        bool any = false;
        while (pos < length) {
            const unsigned char b = data[pos];
            if (IsSpace(b)) {
                AddKey(key);
                return;
            }
            switch (b) {
                case '(':
                case ')':
                case '*':
                case '+':
                case '/':
                case '?':
                case '[':
                case ']':
                case '|':
                    AddKey(key);
                    return;
                case '\\': {
                    if (pos + 1 >= length) Fail(GAExceptionCode::kPathUnfinishedEscape);
                    const unsigned char e = data[pos + 1];
                    const int out = Unescaped(e);
                    if (out < 0) {
                        Fail(GAExceptionCode::kPathKeyEscape);
                        return;
                    }
                    const unsigned char byte = static_cast<unsigned char>(out);
                    key.Append(&byte, 1);
                    any = true;
                    pos += 2;
                    break;
                }
                case '#': {
                    const int hi = pos + 1 < length ? HexValue(data[pos + 1]) : -1;
                    const int lo = pos + 2 < length ? HexValue(data[pos + 2]) : -1;
                    if (hi < 0 || lo < 0) Fail(GAExceptionCode::kPathHashEscape);
                    const unsigned char out = static_cast<unsigned char>(hi * 16 + lo);
                    key.Append(&out, 1);
                    any = true;
                    pos += 3;
                    break;
                }
                case '.':
                    if (!any && At(1, "..")) {
                        pos += 3;
                        Add(C(C::AnyKey));
                        return;
                    }
                    AddKey(key);
                    return;
                default:
                    key.Append(&b, 1);
                    any = true;
                    ++pos;
            }
        }
        // A "/" that ends the text is an empty key too, as before a space:
        // the printer writes an empty key that way.
        AddKey(key);
    }

    void AddKey(const GBuffer& bytes) {
        GName name;
        name.Assign(bytes);
        Add(C(name));
    }

    void ReadIndex() {
        bool reading = false;
        bool added = false;
        int32_t value = 0;
        while (pos < length) {
            const unsigned char b = data[pos++];
            if (b >= '0' && b <= '9') {
                if (!reading && added) Fail(GAExceptionCode::kPathSecondNumber);
                const int digit = b - '0';
                if (value > (INT32_MAX - digit) / 10) Fail(GAExceptionCode::kPathIndexSyntax);
                value = value * 10 + digit;
                reading = true;
            } else if (b == ' ') {
                if (reading) {
                    Add(C(value));
                    reading = false;
                    added = true;
                    value = 0;
                }
            } else if (b == '.') {
                if (!At(0, "..")) Fail(GAExceptionCode::kPathWildcardIndex);
                pos += 2;
                Add(C(C::AnyIndex));
                reading = false;
                added = true;
                value = 0;
            } else if (b == ']') {
                if (reading) {
                    Add(C(value));
                } else if (!added) {
                    Fail(GAExceptionCode::kPathEmptyIndex);
                }
                return;
            } else {
                Fail(GAExceptionCode::kPathIndexSyntax);
            }
        }
        Fail(GAExceptionCode::kPathUnterminatedIndex);
    }

    void ReadTypeTest() {
        bool keyword = false;
        bool equals = false;
        std::string name;
        int32_t mask = 0;
        while (pos < length) {
            const unsigned char b = data[pos];
            if (IsSpace(b)) {
                ++pos;
            } else if (b == 't' && !keyword && !equals && name.empty() && At(0, "type")) {
                keyword = true;
                pos += 4;
            } else if (b == '=') {
                if (!keyword || equals || !name.empty()) Fail(GAExceptionCode::kPathSyntax);
                equals = true;
                ++pos;
            } else if (b == '|') {
                const int32_t bit = TypeBit(name);
                if (bit == 0) Fail(GAExceptionCode::kPathSyntax);
                mask |= bit;
                name.clear();
                ++pos;
            } else if (b == '}') {
                mask |= TypeBit(name);
                ++pos;
                levels.back().components.components.Append(C(C::Types{mask}));
                return;
            } else {
                name += static_cast<char>(b);
                ++pos;
            }
        }
        Fail(GAExceptionCode::kPathSyntax);
    }

    const unsigned char* data;
    int32_t length;
    int32_t pos = 0;
    std::vector<Level> levels;
};

namespace {

void PrintKey(const GName& key, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += '/';
    const GBuffer& text = key.GetText();
    const auto* p = reinterpret_cast<const unsigned char*>(text.GetData());
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char b = p[i];
        if (const char escape = Escaped(b)) {
            out += '\\';
            out += escape;
            continue;
        }
        if (b >= 32 && b <= 126) {
            out += static_cast<char>(b);
        } else {
            out += '#';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

// Removes the white space after the last component; an escaped space of a
// key stays.
void TrimRight(std::string& text) {
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.back()))) {
        size_t slashes = 0;
        for (size_t i = text.size() - 1; i > 0 && text[i - 1] == '\\'; --i) ++slashes;
        if (slashes % 2 == 1) return;
        text.pop_back();
    }
}

void Print(const GAPDFPathExpression& expression, bool alternation, std::string& out);

// True when a group among the steps is followed by neither an operator, a
// type test nor a choice that begins with a type test: steps read from a
// text flatten such a group.
bool GaveWay(const GAPDFPathExpression& steps) {
    const GArray<C>& components = steps.GetComponents();
    const int32_t count = components.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (components[i].GetKind() != C::Group) continue;
        if (i + 1 == count) return true;
        const C& next = components[i + 1];
        if (IsOperator(next.GetKind()) || next.GetKind() == C::TypeTest) continue;
        const bool choiceOfTypeTest = next.GetKind() == C::Group && i + 2 < count &&
                                      components[i + 2].GetKind() == C::Or && next.GetGroup() &&
                                      !next.GetGroup()->IsEmpty() &&
                                      next.GetGroup()->GetComponents()[0].GetKind() == C::TypeTest;
        if (!choiceOfTypeTest) return true;
    }
    return false;
}

// The text of one component and of the repetitions that wrap it.
struct Held {
    std::string text;
    std::string suffixes;
    int32_t wraps = 0;
    bool present = false;
    // A choice that the next alternative follows without a "|".
    bool joins = false;
    // A type test written bare: repetitions follow it without
    // parentheses, which would make it read back as a step.
    bool bare = false;

    void Flush(std::string& out, const char* separator) {
        if (!present) return;
        for (int32_t i = 0; i < wraps; ++i) out += "( ";
        out += text;
        out += suffixes;
        out += separator;
        text.clear();
        suffixes.clear();
        wraps = 0;
        present = false;
        bare = false;
        joins = false;
    }
};

// Prints components in order. Inside a choice the alternatives are set
// apart by "| "; an alternative of its own steps or choice gets
// parentheses, so that the text reads back as the same choice.
void Print(const GAPDFPathExpression& expression, bool alternation, std::string& out) {
    const GArray<C>& components = expression.GetComponents();
    Held held;
    bool first = true;
    const char* separator = " ";
    bool joined = false;
    // The component after a choice written bare though a type test follows
    // it gets parentheses, so that it reads back after the choice.
    bool wrapNext = false;
    auto flush = [&] {
        if (!held.present) return;
        if (alternation && !first && !joined) out += "| ";
        first = false;
        joined = held.joins;
        held.Flush(out, separator);
    };
    for (int32_t i = 0; i < components.GetCount(); ++i) {
        const C& c = components[i];
        const C::Kind kind = c.GetKind();
        if (IsPostfix(kind)) {
            if (!held.present) continue;
            // The first repetition wraps the text; more of them follow it
            // as they stand, so that parentheses do not nest with the run.
            const char* op = kind == C::ZeroOrMore ? "*" : kind == C::OneOrMore ? "+" : "?";
            if (held.bare) {
                held.suffixes += " ";
                held.suffixes += op;
                continue;
            }
            held.suffixes += held.wraps == 0 ? " )" : " ";
            held.suffixes += op;
            held.wraps = 1;
            continue;
        }
        if (kind == C::None) continue;
        if (kind == C::Or) {
            // A choice still open at its end.
            if (alternation) {
                flush();
                out += "| ";
            }
            continue;
        }
        flush();
        held.present = true;
        const bool wrapped = wrapNext;
        wrapNext = false;
        switch (kind) {
            case C::Key:
                PrintKey(c.GetKey(), held.text);
                break;
            case C::Index:
                held.text = "[" + std::to_string(c.GetIndex()) + "]";
                break;
            case C::AnyKey:
                held.text = "/...";
                break;
            case C::AnyIndex:
                held.text = "[...]";
                break;
            case C::AnyStep:
                held.text = "...";
                break;
            case C::TypeTest: {
                // A type test after a "|" is an alternative only when read
                // inside parentheses; written bare it goes ahead of the
                // choice.
                const bool alternative = (alternation && !first) || wrapped;
                held.text = alternative ? "( { type = " : "{ type = ";
                held.bare = !alternative;
                bool any = false;
                for (const TypeName& t : kTypeNames) {
                    if (c.GetTypes() & t.bit) {
                        if (any) held.text += "|";
                        held.text += t.name;
                        any = true;
                    }
                }
                held.text += alternative ? " } )" : " }";
                break;
            }
            case C::Group: {
                const int32_t at = i;
                const bool choice = i + 1 < components.GetCount() && components[i + 1].GetKind() == C::Or;
                // An alternative holding steps that no parentheses give
                // was a choice whose Or gave way to the alternative after
                // it: written as that choice, with no "|" after it.
                held.joins = alternation && !choice && c.GetGroup() && GaveWay(*c.GetGroup());
                std::string inner;
                if (c.GetGroup()) Print(*c.GetGroup(), choice || held.joins, inner);
                TrimRight(inner);
                if (choice) ++i;
                const bool repeated = i + 1 < components.GetCount() && IsPostfix(components[i + 1].GetKind());
                // A type test read while a choice is open goes ahead of it.
                const C* next = i + 1 < components.GetCount() ? &components[i + 1] : nullptr;
                const bool typeTestNext =
                    next &&
                    (next->GetKind() == C::TypeTest ||
                     (next->GetKind() == C::Group && next->GetGroup() && !next->GetGroup()->IsEmpty() &&
                      next->GetGroup()->GetComponents()[0].GetKind() == C::TypeTest));
                // A choice whose group ends in an Or (left open, or ending
                // in a choice of its own) reads back still open, so that a
                // step after it would join it.
                const bool openEnd =
                    choice && c.GetGroup() && !c.GetGroup()->IsEmpty() &&
                    c.GetGroup()->GetComponents()[c.GetGroup()->GetCount() - 1].GetKind() == C::Or &&
                    i + 1 < components.GetCount();
                // A choice that begins with a type test and follows a
                // group would flatten that group when read in parentheses
                // of its own: both share them instead.
                const bool withGroupBefore =
                    choice && !alternation && !repeated && (typeTestNext || openEnd) && at > 0 &&
                    components[at - 1].GetKind() == C::Group && c.GetGroup() && !c.GetGroup()->IsEmpty() &&
                    c.GetGroup()->GetComponents()[0].GetKind() == C::TypeTest;
                if (withGroupBefore) {
                    held.text = std::move(inner);
                    wrapNext = true;
                    break;
                }
                // A repetition adds the parentheses; a choice at the top
                // reads back without them.
                if (!repeated && (!choice || alternation || typeTestNext || openEnd || wrapped)) {
                    held.text = "( " + inner + " )";
                } else {
                    held.text = std::move(inner);
                }
                break;
            }
            default:
                break;
        }
    }
    flush();
}

}  // namespace

void GAPDFPathExpression::Parse(const GBuffer& text) {
    Changed();
    while (!components.IsEmpty()) components.RemoveLast();
    GAPDFPathParser(text).Run(*this);
}

void GAPDFPathExpression::Parse(const GString& text) { Parse(text.ToBuffer(GEncoding::GetUTF8())); }

void GAPDFPathExpression::ToString(GBuffer& text) const {
    std::string out;
    Print(*this, false, out);
    TrimRight(out);
    text = GBuffer();
    text.Append(out.data(), static_cast<int>(out.size()));
}

void GAPDFPathExpression::ToString(GString& text) const {
    GBuffer bytes;
    ToString(bytes);
    text = GString(std::move(bytes));
}
