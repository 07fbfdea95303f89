#include "pdf/document/GANativeTypePeek.h"

#include <cstdint>
#include <initializer_list>

#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GANativeObjectFactory.h"
#include "pdf/file/GAFileScanners.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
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

// Byte classes: PDF white space, delimiters, and the escape of names (a
// regular byte the lexer does not take, so that its loops stop on it).
constexpr uint8_t kSpace = 1;
constexpr uint8_t kDelimiter = 2;
constexpr uint8_t kEscape = 3;

struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses() {
        for (unsigned char c : {' ', '\n', '\r', '\t', '\f', '\0'}) of[c] = kSpace;
        for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) of[c] = kDelimiter;
        of[static_cast<unsigned char>('#')] = kEscape;
    }
};
constexpr ByteClasses kClasses;

bool IsSpace(unsigned char c) { return kClasses.of[c] == kSpace; }
// A regular byte other than the escape.
bool IsPlain(unsigned char c) { return kClasses.of[c] == 0; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// A lexer over the bytes of one object that knows just enough of the
// syntax to step over a dictionary; anything it does not know ends it.
class Lexer {
public:
    enum Kind { kBad, kEnd, kDictOpen, kDictClose, kArrayOpen, kArrayClose, kString, kName, kWord };

    Lexer(const char* bytes, int32_t length)
        : p(reinterpret_cast<const unsigned char*>(bytes)), end(p + length) {}

    // The next token; the text of names (without the slash) and words is
    // [start, stop).
    Kind Next() {
        for (;;) {
            while (p < end && IsSpace(*p)) ++p;
            if (p == end) return kEnd;
            if (*p != '%') break;
            while (p < end && *p != '\n' && *p != '\r') ++p;
        }
        start = p;
        const int c = *p++;
        // Names and words first: most tokens are one or the other.
        if (c == '/') {
            start = p;
            while (p < end && IsPlain(*p)) ++p;
            // Escaped names are left to the parser.
            if (p < end && *p == '#') return kBad;
            stop = p;
            return kName;
        }
        if (IsPlain(static_cast<unsigned char>(c))) {
            while (p < end && IsPlain(*p)) ++p;
            // Words with the escape byte are no simple words either.
            if (p < end && *p == '#') return kBad;
            stop = p;
            return kWord;
        }
        switch (c) {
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

    bool Is(const char* text) const {
        const unsigned char* at = start;
        for (; *text != 0; ++text, ++at)
            if (at == stop || *at != static_cast<unsigned char>(*text)) return false;
        return at == stop;
    }
    bool IsInteger() const {
        const unsigned char* at = start;
        if (at < stop && (*at == '+' || *at == '-')) ++at;
        if (at == stop) return false;
        for (; at < stop; ++at)
            if (!IsDigit(*at)) return false;
        return true;
    }
    // A number, true, false or null.
    bool IsSimpleWord() const {
        if (*start >= 'a' && *start <= 'z') return Is("true") || Is("false") || Is("null");
        bool digit = false;
        for (const unsigned char* at = start; at < stop; ++at) {
            if (IsDigit(*at)) {
                digit = true;
            } else if (*at != '+' && *at != '-' && *at != '.') {
                return false;
            }
        }
        return digit;
    }
    // Reads "number generation obj".
    bool Header(int64_t& number, int64_t& generation) {
        if (Next() != kWord || !IsDigits(10)) return false;
        number = Value();
        if (Next() != kWord || !IsDigits(5)) return false;
        generation = Value();
        return Next() == kWord && Is("obj");
    }
    const unsigned char* Position() const { return p; }
    void Rewind(const unsigned char* at) { p = at; }
    void CopyText(GBuffer& out) const { out.Assign(start, static_cast<int32_t>(stop - start)); }

private:
    bool IsDigits(int32_t most) const {
        if (start == stop || stop - start > most) return false;
        for (const unsigned char* at = start; at < stop; ++at)
            if (!IsDigit(*at)) return false;
        return true;
    }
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

// Steps over one value whose first token is kind; false when it is none.
bool SkipValue(Lexer& lexer, Lexer::Kind kind) {
    if (kind == Lexer::kString || kind == Lexer::kName) return true;
    if (kind == Lexer::kWord) {
        if (!lexer.IsSimpleWord()) return false;
        // "number generation R" is one value.
        if (lexer.IsInteger()) {
            const unsigned char* back = lexer.Position();
            if (lexer.Next() == Lexer::kWord && lexer.IsInteger() && lexer.Next() == Lexer::kWord &&
                lexer.Is("R"))
                return true;
            lexer.Rewind(back);
        }
        return true;
    }
    if (kind != Lexer::kDictOpen && kind != Lexer::kArrayOpen) return false;
    // Inside, keys need no pairing: only the ends of containers count.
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
                break;
            case Lexer::kWord:
                if (!lexer.IsSimpleWord() && !lexer.Is("R")) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// The Type of the dictionary object in bytes; false unless the bytes are
// "id obj << ... >> endobj" (framed) or "<< ... >>" with Type once, as a
// name.
bool ReadType(const char* bytes, int32_t length, const GAObjectID& id, bool framed, GBuffer& type) {
    Lexer lexer(bytes, length);
    int64_t number = 0;
    int64_t generation = 0;
    if (framed &&
        (!lexer.Header(number, generation) || number != id.GetNumber() || generation != id.generation))
        return false;
    if (lexer.Next() != Lexer::kDictOpen) return false;
    int32_t types = 0;
    for (;;) {
        const Lexer::Kind key = lexer.Next();
        if (key == Lexer::kDictClose) break;
        if (key != Lexer::kName) return false;
        const bool isType = lexer.Is("Type");
        const Lexer::Kind value = lexer.Next();
        if (isType) {
            if (value != Lexer::kName || ++types > 1) return false;
            lexer.CopyText(type);
        }
        if (!SkipValue(lexer, value)) return false;
    }
    if (types != 1) return false;
    const Lexer::Kind after = lexer.Next();
    return framed ? after == Lexer::kWord && lexer.Is("endobj") : after == Lexer::kEnd;
}

}  // namespace

GANativeTypePeek::GANativeTypePeek(GADocNativeImp& document) : doc(document) {}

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
        return factory->FindCompressedBytes(id, data, length) && length <= kMaxObjectBytes &&
               ReadType(data, length, id, false, type);
    }
    const int64_t offset = original.GetOffset(id);
    if (offset <= 0) return false;
    if (!window) window = std::make_unique<GAScanWindow>(*doc.GetFile(), kWindowBytes);
    window->MoveTo(offset);
    if (window->GetOffset() != offset) return false;
    const int64_t left = window->GetFileSize() - offset;
    window->Ensure(static_cast<int32_t>(left < kMaxObjectBytes ? left : kMaxObjectBytes));
    const int32_t available = window->Available() < kMaxObjectBytes ? window->Available() : kMaxObjectBytes;
    return ReadType(window->Data(), available, id, true, type);
}
