#include "base/io/GLocalizedString.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GUnit.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"

namespace {

struct Argument {
    int32_t kind;
    // int32_t for the id and int kinds, GString, GPathName, GLocalizedString,
    // double.
    void* payload;
};

void* CopyPayload(int32_t kind, const void* payload) {
    switch (kind) {
        case GLocalizedString::kStringID:
        case GLocalizedString::kInt:
            return new int32_t(*static_cast<const int32_t*>(payload));
        case GLocalizedString::kString:
            return new GString(*static_cast<const GString*>(payload));
        case GLocalizedString::kPath:
            return new GPathName(*static_cast<const GPathName*>(payload));
        case GLocalizedString::kMeasure:
            return new double(*static_cast<const double*>(payload));
        case GLocalizedString::kMessage:
            return new GLocalizedString(*static_cast<const GLocalizedString*>(payload));
    }
    return nullptr;
}

void FreePayload(int32_t kind, void* payload) {
    switch (kind) {
        case GLocalizedString::kStringID:
        case GLocalizedString::kInt:
            delete static_cast<int32_t*>(payload);
            break;
        case GLocalizedString::kString:
            delete static_cast<GString*>(payload);
            break;
        case GLocalizedString::kPath:
            delete static_cast<GPathName*>(payload);
            break;
        case GLocalizedString::kMeasure:
            delete static_cast<double*>(payload);
            break;
        case GLocalizedString::kMessage:
            delete static_cast<GLocalizedString*>(payload);
            break;
    }
}

bool EqualPayloads(int32_t kind, const void* a, const void* b) {
    switch (kind) {
        case GLocalizedString::kStringID:
        case GLocalizedString::kInt:
            return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b);
        case GLocalizedString::kString:
            return *static_cast<const GString*>(a) == *static_cast<const GString*>(b);
        case GLocalizedString::kPath:
            return static_cast<const GPathName*>(a)->IsEqual(*static_cast<const GPathName*>(b));
        case GLocalizedString::kMeasure:
            return *static_cast<const double*>(a) == *static_cast<const double*>(b);
        case GLocalizedString::kMessage:
            return *static_cast<const GLocalizedString*>(a) == *static_cast<const GLocalizedString*>(b);
    }
    return false;
}

}  // namespace

// Owns every payload of its list.
struct GLocalizedString::Arguments : GFastAllocatable {
    GArray<Argument> list;

    Arguments() = default;
    Arguments(const Arguments& other) {
        list.Reserve(other.list.GetCount());
        try {
            for (const Argument& argument : other.list) Add(argument.kind, argument.payload);
        } catch (...) {
            Clear();
            throw;
        }
    }
    ~Arguments() { Clear(); }

    // Adds a copy of payload.
    void Add(int32_t kind, const void* payload) {
        list.Reserve(list.GetCount() + 1);
        list.Append(Argument{kind, CopyPayload(kind, payload)});
    }
    void Clear() {
        for (const Argument& argument : list) FreePayload(argument.kind, argument.payload);
        list.SetSize(0);
    }
};

GLocalizedString::GLocalizedString() : stringID(0) {}

GLocalizedString::GLocalizedString(int32_t id) : stringID(id) {}

GLocalizedString::GLocalizedString(const GString& literal) : stringID(0), text(literal) {}

GLocalizedString::GLocalizedString(const GLocalizedString& other)
    : stringID(other.stringID),
      text(other.text),
      arguments(other.arguments ? std::make_unique<Arguments>(*other.arguments) : nullptr) {}

GLocalizedString::GLocalizedString(GLocalizedString&& other) noexcept
    : stringID(other.stringID), text(std::move(other.text)), arguments(std::move(other.arguments)) {
    other.stringID = 0;
}

GLocalizedString& GLocalizedString::operator=(GLocalizedString&& other) noexcept {
    if (this == &other) return *this;
    stringID = other.stringID;
    text = std::move(other.text);
    other.stringID = 0;
    // Last: other may be one of the arguments that go now.
    arguments = std::move(other.arguments);
    return *this;
}

GLocalizedString& GLocalizedString::operator=(const GLocalizedString& other) {
    if (this == &other) return *this;
    // Copy first: other may be one of this message's own arguments.
    std::unique_ptr<Arguments> copy =
        other.arguments ? std::make_unique<Arguments>(*other.arguments) : nullptr;
    GString copiedText(other.text);
    stringID = other.stringID;
    text = std::move(copiedText);
    arguments = std::move(copy);
    return *this;
}

GLocalizedString::~GLocalizedString() = default;

void GLocalizedString::AddStringIDArgument(int32_t id) {
    if (!arguments) arguments = std::make_unique<Arguments>();
    arguments->Add(kStringID, &id);
}

void GLocalizedString::AddIntArgument(int32_t value) {
    if (!arguments) arguments = std::make_unique<Arguments>();
    arguments->Add(kInt, &value);
}

void GLocalizedString::AddStringArgument(const GString& value) {
    if (!arguments) arguments = std::make_unique<Arguments>();
    arguments->Add(kString, &value);
}

void GLocalizedString::AddPathArgument(const GPathName& path) {
    if (!arguments) arguments = std::make_unique<Arguments>();
    arguments->Add(kPath, &path);
}

void GLocalizedString::AddMeasureArgument(double points) {
    if (!arguments) arguments = std::make_unique<Arguments>();
    arguments->Add(kMeasure, &points);
}

void GLocalizedString::AddMessageArgument(const GLocalizedString& message) {
    if (!arguments) arguments = std::make_unique<Arguments>();
    arguments->Add(kMessage, &message);
}

void GLocalizedString::Append(const GLocalizedString& other) {
    if (IsEmpty()) {
        *this = other;
        return;
    }
    if (other.IsEmpty()) return;
    GLocalizedString joined{GString("%1%2")};
    joined.AddMessageArgument(*this);
    joined.AddMessageArgument(other);
    *this = std::move(joined);
}

void GLocalizedString::Clear() {
    if (arguments) arguments->Clear();
}

bool GLocalizedString::IsEmpty() const { return stringID == 0 && text.IsEmpty(); }

int32_t GLocalizedString::GetArgumentCount() const { return arguments ? arguments->list.GetCount() : 0; }

int32_t GLocalizedString::GetArgumentKind(int32_t index) const {
    if (index < 0 || index >= GetArgumentCount()) return 0;
    return arguments->list[index].kind;
}

const GLocalizedString* GLocalizedString::GetMessageArgument(int32_t index) const {
    if (GetArgumentKind(index) != kMessage) return nullptr;
    return static_cast<const GLocalizedString*>(arguments->list[index].payload);
}

bool GLocalizedString::Resolve(const GString& language, GString& out) const {
    if (stringID != 0) {
        if (!GStringFileManager::FindString(language, stringID, out)) return false;
    } else {
        out = text;
    }
    const int32_t count = GetArgumentCount();
    GArray<GString> texts;
    texts.Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const Argument& argument = arguments->list[i];
        GString value;
        switch (argument.kind) {
            case kStringID:
                GStringFileManager::FindString(language, *static_cast<const int32_t*>(argument.payload),
                                               value);
                break;
            case kInt:
                value = GString(int(*static_cast<const int32_t*>(argument.payload)));
                break;
            case kString:
                value = *static_cast<const GString*>(argument.payload);
                break;
            case kPath:
                value = static_cast<const GPathName*>(argument.payload)->GetPathString();
                break;
            case kMeasure:
                value = GUnit::FormatLength(4, *static_cast<const double*>(argument.payload));
                break;
            case kMessage:
                if (!static_cast<const GLocalizedString*>(argument.payload)->Resolve(language, value)) {
                    out.Clear();
                    return false;
                }
                break;
        }
        texts.Append(value);
    }
    GArray<const GString*> pointers;
    pointers.Reserve(count);
    for (const GString& value : texts) pointers.Append(&value);
    out.Format(pointers);
    return true;
}

void GLocalizedString::GetText(GString& out) const {
    GString language;
    GStringFileManager::GetCurrentLanguage(language);
    if (Resolve(language, out)) return;
    if (Resolve(GString("enUS"), out)) return;
    out.Clear();
}

GString GLocalizedString::GetText() const {
    GString out;
    GetText(out);
    return out;
}

int32_t GLocalizedString::GetFirstStringID() const {
    if (stringID != 0) return stringID;
    for (int32_t i = 0; i < GetArgumentCount(); ++i) {
        const Argument& argument = arguments->list[i];
        int32_t id = 0;
        if (argument.kind == kStringID) id = *static_cast<const int32_t*>(argument.payload);
        if (argument.kind == kMessage)
            id = static_cast<const GLocalizedString*>(argument.payload)->GetFirstStringID();
        if (id != 0) return id;
    }
    return 0;
}

bool GLocalizedString::operator==(const GLocalizedString& other) const {
    if (stringID != other.stringID || !(text == other.text)) return false;
    const int32_t count = GetArgumentCount();
    if (count != other.GetArgumentCount()) return false;
    for (int32_t i = 0; i < count; ++i) {
        const Argument& a = arguments->list[i];
        const Argument& b = other.arguments->list[i];
        if (a.kind != b.kind || !EqualPayloads(a.kind, a.payload, b.payload)) return false;
    }
    return true;
}

namespace {

using Units = std::u16string;

Units UnitsOf(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUnicode());
    Units units(size_t(bytes.GetLength() / 2), u'\0');
    if (!units.empty()) std::memcpy(units.data(), bytes.GetData(), units.size() * 2);
    return units;
}

GString TextOf(const Units& units) {
    if (units.empty()) return GString(GBuffer(), GEncoding::GetUnicode(), true);
    return GString(units.data(), int(units.size() * 2), GEncoding::GetUnicode(), true);
}

void AppendASCII(Units& out, const std::string& ascii) {
    for (char c : ascii) out += char16_t(c);
}

void AppendCounted(Units& out, const Units& text) {
    out += u' ';
    AppendASCII(out, std::to_string(text.size()));
    out += u' ';
    out += text;
}

// Fixed notation with at most nine decimals, trailing zeros dropped; exact
// digits however large the number, so the text reads back to the value it
// was rounded to.
std::string FixedNine(double value) {
    if (!std::isfinite(value)) return "0";
    char digits[400];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 9);
    std::string text(digits, result.ptr);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        size_t end = text.find_last_not_of('0');
        if (end == point) --end;
        text.erase(end + 1);
    }
    return text;
}

uint32_t HashOfDouble(double value) {
    if (value == 0.0) return 0;
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // Taken from the least significant byte up.
        const size_t at = std::endian::native == std::endian::little ? i : sizeof bytes - 1 - i;
        uint64_t byte = i + 1 < sizeof bytes ? uint64_t(int64_t(int8_t(bytes[at]))) : uint64_t(bytes[at]);
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return uint32_t(hash ^ (hash >> 32));
}

uint32_t HashOfPath(const GPathName& path) {
    GString text = path.GetPathString();
    text.ToLower();
    return text.Hash();
}

// Nested messages deeper than this are refused when read back.
constexpr int32_t kMaxDepth = 64;

// A cursor over the one-line form; every step checks what is left.
class FormReader {
public:
    explicit FormReader(const Units& form) : text(form) {}

    bool AtEnd() const { return at >= text.size(); }

    bool Letter(char16_t& out) {
        if (AtEnd()) return false;
        out = text[at++];
        return Separator();
    }

    bool Int(int32_t& out) {
        const size_t start = at;
        if (at < text.size() && text[at] == u'-') ++at;
        int64_t value = 0;
        const size_t digits = at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            value = value * 10 + (text[at++] - u'0');
            if (value > int64_t(INT32_MAX) + 1) return false;
        }
        if (at == digits) return false;
        if (text[start] == u'-') value = -value;
        if (value > INT32_MAX || value < INT32_MIN) return false;
        out = int32_t(value);
        return Separator();
    }

    bool Counted(Units& out) {
        int32_t length = 0;
        if (!Int(length) || length < 0) return false;
        if (size_t(length) > text.size() - at) return false;
        out.assign(text, at, size_t(length));
        at += size_t(length);
        return Separator();
    }

    bool Real(double& out) {
        std::string ascii;
        while (at < text.size() && text[at] != u' ') {
            char16_t u = text[at++];
            // A sign, digits, a decimal point and an exponent; no names
            // such as "nan".
            if (!((u >= u'0' && u <= u'9') || u == u'-' || u == u'+' || u == u'.' || u == u'e' || u == u'E'))
                return false;
            ascii += char(u);
        }
        if (ascii.empty()) return false;
        const char* first = ascii.data();
        const char* last = first + ascii.size();
        auto result = std::from_chars(first, last, out, std::chars_format::general);
        if (result.ec != std::errc() || result.ptr != last) return false;
        return Separator();
    }

private:
    // One blank between parts; none after the last.
    bool Separator() {
        if (AtEnd()) return true;
        if (text[at] != u' ') return false;
        ++at;
        return true;
    }

    const Units& text;
    size_t at = 0;
};

}  // namespace

uint32_t GLocalizedString::Hash() const {
    uint32_t hash = uint32_t(stringID) ^ text.Hash();
    for (int32_t i = 0; i < GetArgumentCount(); ++i) {
        const Argument& argument = arguments->list[i];
        switch (argument.kind) {
            case kStringID:
            case kInt:
                hash ^= uint32_t(*static_cast<const int32_t*>(argument.payload));
                break;
            case kString:
                hash ^= static_cast<const GString*>(argument.payload)->Hash();
                break;
            case kPath:
                hash ^= HashOfPath(*static_cast<const GPathName*>(argument.payload));
                break;
            case kMessage:
                hash ^= static_cast<const GLocalizedString*>(argument.payload)->Hash();
                break;
            case kMeasure:
                hash ^= HashOfDouble(*static_cast<const double*>(argument.payload));
                break;
        }
    }
    return hash;
}

void GLocalizedString::Serialize(GString& out) const {
    Units form;
    if (stringID != 0) {
        AppendASCII(form, "s " + std::to_string(stringID));
    } else {
        form += u'S';
        AppendCounted(form, UnitsOf(text));
    }
    form += u' ';
    AppendASCII(form, std::to_string(GetArgumentCount()));
    for (int32_t i = 0; i < GetArgumentCount(); ++i) {
        const Argument& argument = arguments->list[i];
        switch (argument.kind) {
            case kStringID:
                AppendASCII(form, " s " + std::to_string(*static_cast<const int32_t*>(argument.payload)));
                break;
            case kInt:
                AppendASCII(form, " i " + std::to_string(*static_cast<const int32_t*>(argument.payload)));
                break;
            case kString:
                AppendASCII(form, " S");
                AppendCounted(form, UnitsOf(*static_cast<const GString*>(argument.payload)));
                break;
            case kPath:
                AppendASCII(form, " p");
                AppendCounted(form,
                              UnitsOf(static_cast<const GPathName*>(argument.payload)->GetPathString()));
                break;
            case kMessage: {
                GString nested;
                static_cast<const GLocalizedString*>(argument.payload)->Serialize(nested);
                AppendASCII(form, " l");
                AppendCounted(form, UnitsOf(nested));
                break;
            }
            case kMeasure:
                AppendASCII(form, " m " + FixedNine(*static_cast<const double*>(argument.payload)));
                break;
        }
    }
    out = TextOf(form);
}

namespace {

bool ReadForm(const Units& form, GLocalizedString& out, int32_t depth) {
    if (depth > kMaxDepth) return false;
    FormReader reader(form);
    char16_t letter = 0;
    if (!reader.Letter(letter)) return false;
    GLocalizedString message;
    if (letter == u's') {
        int32_t id = 0;
        if (!reader.Int(id)) return false;
        message = GLocalizedString(id);
    } else if (letter == u'S') {
        Units literal;
        if (!reader.Counted(literal)) return false;
        message = GLocalizedString(TextOf(literal));
    } else {
        return false;
    }
    int32_t count = 0;
    if (!reader.Int(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!reader.Letter(letter)) return false;
        int32_t number = 0;
        Units part;
        switch (letter) {
            case u's':
                if (!reader.Int(number)) return false;
                message.AddStringIDArgument(number);
                break;
            case u'i':
                if (!reader.Int(number)) return false;
                message.AddIntArgument(number);
                break;
            case u'S':
                if (!reader.Counted(part)) return false;
                message.AddStringArgument(TextOf(part));
                break;
            case u'p': {
                if (!reader.Counted(part)) return false;
                GPathName path;
                path.SetPath(TextOf(part));
                message.AddPathArgument(path);
                break;
            }
            case u'l': {
                if (!reader.Counted(part)) return false;
                GLocalizedString nested;
                if (!ReadForm(part, nested, depth + 1)) return false;
                message.AddMessageArgument(nested);
                break;
            }
            case u'm': {
                double value = 0;
                if (!reader.Real(value)) return false;
                message.AddMeasureArgument(value);
                break;
            }
            default:
                return false;
        }
    }
    if (!reader.AtEnd()) return false;
    out = std::move(message);
    return true;
}

}  // namespace

std::unique_ptr<GLocalizedString> GLocalizedString::Deserialize(const GString& text) {
    auto message = std::make_unique<GLocalizedString>();
    if (!ReadForm(UnitsOf(text), *message, 0)) *message = GLocalizedString();
    return message;
}
