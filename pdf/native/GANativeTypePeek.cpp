#include "pdf/native/GANativeTypePeek.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "pdf/file/GAFileScanners.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GAObjectID.h"

namespace {

// The most bytes of one object the peek reads; a longer one is loaded.
constexpr int32_t kMaxObjectBytes = 4096;
// The file window the peek keeps: small enough to stay in the processor's
// caches, large enough to hold many neighbouring objects.
constexpr int32_t kWindowBytes = 65536;
// The deepest nesting of containers inside the dictionary.
constexpr int32_t kMaxNesting = 64;

// Byte classes, as bits, so that one pass over a word collects what kinds
// of bytes it holds: digits, the other bytes of numbers, all other regular
// bytes; PDF white space, delimiters and the escape of names (a regular byte
// the lexer does not take) end words and names.
constexpr uint8_t kDigit = 1;
constexpr uint8_t kNumberMark = 2;
constexpr uint8_t kLetter = 4;
constexpr uint8_t kSpace = 8;
constexpr uint8_t kDelimiter = 16;
constexpr uint8_t kEscape = 32;
constexpr uint8_t kStop = kSpace | kDelimiter | kEscape;

struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses() {
        for (uint8_t& c : of) c = kLetter;
        for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
        for (unsigned char c : {'+', '-', '.'}) of[c] = kNumberMark;
        for (unsigned char c : {' ', '\n', '\r', '\t', '\f', '\0'}) of[c] = kSpace;
        for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) of[c] = kDelimiter;
        of[static_cast<unsigned char>('#')] = kEscape;
    }
};
constexpr ByteClasses kClasses;

uint8_t ClassOf(unsigned char c) { return kClasses.of[c]; }

// A lexer over the bytes of one object that knows just enough of the
// syntax to step over a dictionary; anything it does not know ends it.
// Words are classified while they are read: integers (digits, with an
// optional sign first), other numbers, and keywords (all other words).
class Lexer {
public:
    enum Kind {
        kBad,
        kEnd,
        kDictOpen,
        kDictClose,
        kArrayOpen,
        kArrayClose,
        kString,
        kName,
        kInteger,
        kNumber,
        kKeyword
    };

    Lexer(const char* bytes, int32_t length)
        : p(reinterpret_cast<const unsigned char*>(bytes)), end(p + length) {}

    // The next token; the text of names (without the slash) and words is
    // [start, stop).
    [[gnu::always_inline]] Kind Next() {
        for (;;) {
            while (p < end && (ClassOf(*p) & kSpace) != 0) ++p;
            if (p == end) return kEnd;
            if (*p != '%') break;
            while (p < end && *p != '\n' && *p != '\r') ++p;
        }
        const unsigned char c = *p;
        const uint8_t first = ClassOf(c);
        // Words first: with names, most tokens are one.
        if ((first & kStop) == 0) return Word(c, first);
        ++p;
        switch (c) {
            case '/':
                start = p;
                while (p < end && (ClassOf(*p) & kStop) == 0) ++p;
                // Escaped names are left to the parser.
                if (p < end && *p == '#') return kBad;
                stop = p;
                return kName;
            case '<':
                if (p < end && *p == '<') {
                    ++p;
                    return kDictOpen;
                }
                while (p < end && *p != '>') ++p;
                if (p == end) return kBad;
                ++p;
                return kString;
            case '>':
                if (p < end && *p == '>') {
                    ++p;
                    return kDictClose;
                }
                return kBad;
            case '[':
                return kArrayOpen;
            case ']':
                return kArrayClose;
            case '(':
                return Literal();
            default:
                return kBad;
        }
    }

    template <size_t N>
    bool Is(const char (&text)[N]) const {
        return stop - start == static_cast<ptrdiff_t>(N - 1) && std::memcmp(start, text, N - 1) == 0;
    }
    // The keywords true, false and null.
    bool IsConstant() const { return Is("true") || Is("false") || Is("null"); }
    // Reads "number generation obj".
    bool Header(int64_t& number, int64_t& generation) {
        if (Next() != kInteger || !IsDigits(10)) return false;
        number = Value();
        if (Next() != kInteger || !IsDigits(5)) return false;
        generation = Value();
        return Next() == kKeyword && Is("obj");
    }
    // The text of the last name or word.
    const unsigned char* Start() const { return start; }
    int32_t Length() const { return static_cast<int32_t>(stop - start); }

private:
    [[gnu::always_inline]] Kind Word(unsigned char c, uint8_t first) {
        start = p++;
        uint8_t rest = 0;
        while (p < end) {
            const uint8_t bits = ClassOf(*p);
            if ((bits & kStop) != 0) break;
            rest |= bits;
            ++p;
        }
        // Words with the escape byte are no simple words.
        if (p < end && *p == '#') return kBad;
        stop = p;
        // A digit or a sign first, and digits only after it.
        if ((rest & ~kDigit) == 0 && (first == kDigit || (first == kNumberMark && c != '.' && rest != 0)))
            return kInteger;
        const uint8_t all = first | rest;
        return (all & kLetter) == 0 && (all & kDigit) != 0 ? kNumber : kKeyword;
    }
    // An integer's word without a sign, of at most most digits.
    bool IsDigits(int32_t most) const { return *start != '+' && *start != '-' && stop - start <= most; }
    int64_t Value() const {
        int64_t value = 0;
        for (const unsigned char* at = start; at < stop; ++at) value = value * 10 + (*at - '0');
        return value;
    }
    Kind Literal() {
        int32_t open = 1;
        while (p < end) {
            const int c = *p++;
            if (c == '\\') {
                if (p == end) return kBad;
                ++p;
            } else if (c == '(') {
                ++open;
            } else if (c == ')' && --open == 0) {
                return kString;
            }
        }
        return kBad;
    }

    const unsigned char* p;
    const unsigned char* end;
    const unsigned char* start = nullptr;
    const unsigned char* stop = nullptr;
};

// Steps over the rest of an array or dictionary whose opening was just
// read. Inside, keys need no pairing: only the ends of containers count.
bool SkipContainer(Lexer& lexer) {
    int32_t depth = 1;
    while (depth > 0) {
        switch (lexer.Next()) {
            case Lexer::kDictOpen:
            case Lexer::kArrayOpen:
                if (++depth > kMaxNesting) return false;
                break;
            case Lexer::kDictClose:
            case Lexer::kArrayClose:
                --depth;
                break;
            case Lexer::kString:
            case Lexer::kName:
            case Lexer::kInteger:
            case Lexer::kNumber:
                break;
            case Lexer::kKeyword:
                if (!lexer.IsConstant() && !lexer.Is("R")) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// Where a read object's Type name lies in its bytes, and where the object
// ends.
struct Found {
    int32_t name = 0;
    int32_t nameLength = 0;
    int32_t end = 0;
};

// The Type of the dictionary object in bytes; false unless the bytes are
// "id obj << ... >> endobj" (framed) or "<< ... >>" with Type once, as a
// name.
bool ReadType(const char* bytes, int32_t length, const GAObjectID& id, bool framed, Found& found) {
    Lexer lexer(bytes, length);
    int64_t number = 0;
    int64_t generation = 0;
    if (framed &&
        (!lexer.Header(number, generation) || number != id.GetNumber() || generation != id.generation))
        return false;
    if (lexer.Next() != Lexer::kDictOpen) return false;
    const unsigned char* name = nullptr;
    int32_t nameLength = 0;
    // Each value's step reads the next key: "number generation R" is one
    // value, which only the token after an integer tells.
    Lexer::Kind key = lexer.Next();
    while (key != Lexer::kDictClose) {
        if (key != Lexer::kName) return false;
        const bool isType = lexer.Is("Type");
        const Lexer::Kind value = lexer.Next();
        if (isType) {
            if (value != Lexer::kName || name != nullptr) return false;
            name = lexer.Start();
            nameLength = lexer.Length();
        }
        switch (value) {
            case Lexer::kString:
            case Lexer::kName:
            case Lexer::kNumber:
                break;
            case Lexer::kKeyword:
                if (!lexer.IsConstant()) return false;
                break;
            case Lexer::kInteger:
                key = lexer.Next();
                if (key != Lexer::kInteger) continue;
                if (lexer.Next() != Lexer::kKeyword || !lexer.Is("R")) return false;
                break;
            case Lexer::kDictOpen:
            case Lexer::kArrayOpen:
                if (!SkipContainer(lexer)) return false;
                break;
            default:
                return false;
        }
        key = lexer.Next();
    }
    if (name == nullptr) return false;
    const Lexer::Kind after = lexer.Next();
    if (framed ? after != Lexer::kKeyword || !lexer.Is("endobj") : after != Lexer::kEnd) return false;
    const auto* first = reinterpret_cast<const unsigned char*>(bytes);
    found.name = static_cast<int32_t>(name - first);
    found.nameLength = nameLength;
    found.end = static_cast<int32_t>(lexer.Start() + lexer.Length() - first);
    return true;
}

bool IsDigit(unsigned char c) { return ClassOf(c) == kDigit; }

// The end of the run of digits at bytes[at], or at when there is none.
int32_t DigitsEnd(const unsigned char* bytes, int32_t at) {
    while (IsDigit(bytes[at])) ++at;
    return at;
}

int64_t DigitsValue(const unsigned char* bytes, int32_t from, int32_t to) {
    int64_t value = 0;
    for (; from < to; ++from) value = value * 10 + (bytes[from] - '0');
    return value;
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = ~kLow7;

// Bit 7 of each byte set where the byte is not zero.
uint64_t NonZeroBytes(uint64_t x) { return (((x & kLow7) + kLow7) | x) & kHigh; }

// Bit 7 of each byte set where the byte is no digit: digits become 0 to 9
// by the exclusive or, and only those stay below 128 when 118 is added.
uint64_t NonDigitBytes(uint64_t x) {
    const uint64_t t = x ^ 0x3030303030303030ULL;
    return (((t & kLow7) + 0x7676767676767676ULL) | t) & kHigh;
}

}  // namespace

// Objects of one kind that a program writes one after another often differ
// in their numbers only. A framed object the lexer read stands for the
// shape of the next when it starts "number spaces generation spaces obj",
// and its Type's name holds no digit. Digits are regular bytes of one class
// that no keyword holds, and the lexer takes none of them apart, so bytes
// that differ from the shape's only where both hold digits have the tokens,
// the kinds of words and the Type of the shape: only the header's numbers
// remain to compare.
struct GANativeTypePeek::Shape {
    GBuffer bytes;
    int32_t numberEnd = 0;
    int32_t generationStart = 0;
    int32_t generationEnd = 0;
    int32_t name = 0;
    int32_t nameLength = 0;

    // Keeps the object read at bytes when it can stand for the next.
    void Remember(const char* data, int32_t end, int32_t typeName, int32_t typeNameLength) {
        bytes.SetLength(0);
        const auto* b = reinterpret_cast<const unsigned char*>(data);
        if (end < 8 || !IsDigit(b[0])) return;
        numberEnd = DigitsEnd(b, 0);
        if (ClassOf(b[numberEnd]) != kSpace) return;
        generationStart = numberEnd;
        while (ClassOf(b[generationStart]) == kSpace) ++generationStart;
        generationEnd = DigitsEnd(b, generationStart);
        if (generationEnd == generationStart || ClassOf(b[generationEnd]) != kSpace) return;
        int32_t at = generationEnd;
        while (ClassOf(b[at]) == kSpace) ++at;
        if (std::memcmp(b + at, "obj", 3) != 0) return;
        for (int32_t k = 0; k < typeNameLength; ++k)
            if (IsDigit(b[typeName + k])) return;
        name = typeName;
        nameLength = typeNameLength;
        bytes.Assign(data, end);
    }

    // Whether the bytes hold an object of this shape with the number and
    // generation of id, and nothing but a delimiter or white space behind.
    bool Matches(const char* data, int32_t length, const GAObjectID& id) const {
        const int32_t size = bytes.GetLength();
        if (size == 0 || size > length) return false;
        const auto* a = reinterpret_cast<const unsigned char*>(bytes.GetData());
        const auto* b = reinterpret_cast<const unsigned char*>(data);
        // The escape byte would continue the last word.
        if (size < length && (ClassOf(b[size]) & (kSpace | kDelimiter)) == 0) return false;
        // Eight bytes at a time; the last eight overlap the ones before.
        for (int32_t i = 0;; i += 8) {
            if (i + 8 >= size) i = size - 8;
            uint64_t x = 0;
            uint64_t y = 0;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y && (NonZeroBytes(x ^ y) & (NonDigitBytes(x) | NonDigitBytes(y))) != 0) return false;
            if (i + 8 == size) break;
        }
        return DigitsValue(b, 0, numberEnd) == id.GetNumber() &&
               DigitsValue(b, generationStart, generationEnd) == id.generation;
    }
};

GANativeTypePeek::GANativeTypePeek(GADocNativeImp& document)
    : doc(document), shape(std::make_unique<Shape>()) {}

GANativeTypePeek::~GANativeTypePeek() = default;

bool GANativeTypePeek::ElementType(const GAArray& array, int32_t index, GBuffer& type) {
    if (array.GetImp() != lastArray) {
        lastArray = array.GetImp();
        lastNative = dynamic_cast<const GAArrayNativeImp*>(lastArray);
    }
    const GAArrayNativeImp* native = lastNative;
    GANativeObjectFactory* factory = doc.GetNativeFactory();
    if (!native || !factory || doc.GetFile() == nullptr || index < 0 || index >= native->GetCount())
        return false;
    const GAObjectImp* element = native->GetRaw(index);
    if (!element || element->GetType() != kGAReferenceType) return false;
    const GAObjectID id = static_cast<const GANativeIndirectReference*>(element)->GetTarget();
    GAXRef& table = factory->GetXRef();
    // A loaded object is the one to ask; one not loaded is changed only in
    // the table, and one the table did not change is where the file has it.
    if (id.GetNumber() == 0 || factory->IsRegistered(id) || table.IsModified(id) || !table.IsInUse(id))
        return false;
    const GAXRefOriginal& original = table.GetOriginal();
    if (original.IsCompressed(id)) {
        const char* data = nullptr;
        int32_t length = 0;
        Found found;
        if (!factory->FindCompressedBytes(id, data, length) || length > kMaxObjectBytes ||
            !ReadType(data, length, id, false, found))
            return false;
        type.Assign(data + found.name, found.nameLength);
        return true;
    }
    const int64_t offset = original.GetOffset(id);
    if (offset <= 0) return false;
    if (!window) window = std::make_unique<GAScanWindow>(*doc.GetFile(), kWindowBytes);
    window->MoveTo(offset);
    if (window->GetOffset() != offset) return false;
    const int64_t left = window->GetFileSize() - offset;
    window->Ensure(static_cast<int32_t>(left < kMaxObjectBytes ? left : kMaxObjectBytes));
    const int32_t available = window->Available() < kMaxObjectBytes ? window->Available() : kMaxObjectBytes;
    const char* data = window->Data();
    if (shape->Matches(data, available, id)) {
        type.Assign(shape->bytes.GetData() + shape->name, shape->nameLength);
        return true;
    }
    Found found;
    if (!ReadType(data, available, id, true, found)) return false;
    type.Assign(data + found.name, found.nameLength);
    shape->Remember(data, found.end, found.name, found.nameLength);
    return true;
}
