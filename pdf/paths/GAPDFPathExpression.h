#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <variant>

#include "base/core/GArray.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GName.h"

class GAPDFPathExpression;
class GAPDFPathPattern;
class GBuffer;
class GString;

// One step of a path through a document's object graph (a dictionary key or
// an array index), or one element of a pattern over such paths: wildcards,
// groups, repetition, alternation and type tests.
class GAPDFPathComponent {
public:
    enum Kind : int32_t {
        None = 0,
        Key = 1,
        Index = 2,
        AnyKey = 3,
        AnyIndex = 4,
        AnyStep = 5,
        Group = 6,
        ZeroOrMore = 7,
        OneOrMore = 8,
        Optional = 9,
        Or = 10,
        TypeTest = 11,
    };

    // The bits of a type test.
    enum TypeBits : int32_t {
        kNull = 0x001,
        kBool = 0x002,
        kNumber = 0x004,
        kName = 0x008,
        kString = 0x010,
        kArray = 0x020,
        kDict = 0x040,
        kStream = 0x080,
        kDoc = 0x100,
    };

    // A type mask, so that it constructs apart from an index.
    struct Types {
        int32_t mask;
    };

    GAPDFPathComponent();
    explicit GAPDFPathComponent(Kind kind);
    explicit GAPDFPathComponent(const char* key);
    explicit GAPDFPathComponent(const GName& key);
    explicit GAPDFPathComponent(int32_t index);
    explicit GAPDFPathComponent(Types types);
    // A group holding a deep copy of the expression.
    explicit GAPDFPathComponent(const GAPDFPathExpression& group);
    // A group over the held expression, not copied: owned when the holder
    // owned it, else borrowed.
    explicit GAPDFPathComponent(GMaybeOwned<GAPDFPathExpression> group);
    GAPDFPathComponent(const GAPDFPathComponent& other);
    GAPDFPathComponent(GAPDFPathComponent&& other) noexcept;
    GAPDFPathComponent& operator=(const GAPDFPathComponent& other);
    ~GAPDFPathComponent();

    bool operator==(const GAPDFPathComponent& other) const;
    bool operator!=(const GAPDFPathComponent& other) const { return !(*this == other); }

    Kind GetKind() const { return kind; }
    // Each throws std::bad_variant_access when the value holds another kind.
    const GName& GetKey() const { return std::get<0>(value); }
    int32_t GetIndex() const { return std::get<1>(value); }
    int32_t GetTypes() const { return std::get<2>(value); }
    const GAPDFPathExpression* GetGroup() const { return group.Get(); }

private:
    Kind kind;
    std::variant<GName, int32_t, int32_t> value;
    GMaybeOwned<GAPDFPathExpression> group;
};

// A concrete path (only Key and Index steps, the first a key of the
// trailer) or a pattern over paths; one type for both.
class GAPDFPathExpression {
public:
    GAPDFPathExpression() = default;
    GAPDFPathExpression(std::initializer_list<GAPDFPathComponent> components);
    // Copies the components; a compiled pattern is not shared.
    GAPDFPathExpression(const GAPDFPathExpression& other);
    GAPDFPathExpression& operator=(const GAPDFPathExpression& other);
    ~GAPDFPathExpression();

    void Append(const GAPDFPathComponent& component) {
        Changed();
        components.Append(component);
    }
    // Nothing on an empty expression.
    void RemoveLast() {
        Changed();
        components.RemoveLast();
    }
    const GArray<GAPDFPathComponent>& GetComponents() const { return components; }
    int32_t GetCount() const { return components.GetCount(); }
    bool IsEmpty() const { return components.IsEmpty(); }
    // The last component; the expression must not be empty.
    GAPDFPathComponent& Last() {
        Changed();
        return components[components.GetCount() - 1];
    }

    // Replaces the content by the expression the text gives (its bytes; a
    // GString as UTF-8). Errors throw GASimpleException 1000400 to 1000412;
    // the expression then keeps the top-level steps read before the error.
    // Groups nest at most kMaxNesting deep, parentheses 4 * kMaxNesting
    // (1000410 beyond).
    void Parse(const GString& text);
    void Parse(const GBuffer& text);
    // The text form; Parse of it gives an expression that matches the same
    // paths.
    void ToString(GString& text) const;
    void ToString(GBuffer& text) const;

    // True when the whole path (a concrete one) is one this expression
    // describes. The regular expression is compiled on the first match and
    // kept until the expression changes; any number of threads may match
    // against one expression that none of them changes.
    bool Matches(const GAPDFPathExpression& path) const;
    // True for the empty path, and when path matches or can be extended into
    // a path that matches.
    bool MatchesPrefix(const GAPDFPathExpression& path) const;
    // The regular-expression text of this expression over SubjectText.
    void CompileToRegex(GBuffer& out) const;
    // The text that paths are matched as: keys as "/" and lower-case hex of
    // their bytes, indices as "[n]".
    static void SubjectText(const GAPDFPathExpression& path, GBuffer& out);

    static constexpr int32_t kMaxNesting = 64;

    bool operator==(const GAPDFPathExpression& other) const;
    bool operator!=(const GAPDFPathExpression& other) const { return !(*this == other); }

    // True when any component, groups included, is a wildcard, repetition or
    // alternation: the expression is a pattern, not a concrete path.
    bool HasWildcards() const;

private:
    friend class GAPDFPathParser;
    const GAPDFPathPattern& GetCompiledPattern() const;
    void Changed() {
        if (pattern.load(std::memory_order_relaxed)) DropPattern();
    }
    void DropPattern();

    GArray<GAPDFPathComponent> components;
    mutable std::atomic<GAPDFPathPattern*> pattern{nullptr};
};
