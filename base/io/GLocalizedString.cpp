#include "base/io/GLocalizedString.h"

#include <utility>

#include "base/core/GArray.h"
#include "base/io/GStringFileManager.h"

namespace {

struct Argument {
    int32_t kind;
    // int32_t for the id and int kinds, GString, GLocalizedString.
    void* payload;
};

void* CopyPayload(int32_t kind, const void* payload) {
    switch (kind) {
        case GLocalizedString::kStringID:
        case GLocalizedString::kInt:
            return new int32_t(*static_cast<const int32_t*>(payload));
        case GLocalizedString::kString:
            return new GString(*static_cast<const GString*>(payload));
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

GLocalizedString::GLocalizedString() : stringID(0), arguments(nullptr) {}

GLocalizedString::GLocalizedString(int32_t id) : stringID(id), arguments(nullptr) {}

GLocalizedString::GLocalizedString(const GString& literal) : stringID(0), text(literal), arguments(nullptr) {}

GLocalizedString::GLocalizedString(const GLocalizedString& other)
    : stringID(other.stringID),
      text(other.text),
      arguments(other.arguments ? new Arguments(*other.arguments) : nullptr) {}

GLocalizedString::GLocalizedString(GLocalizedString&& other) noexcept
    : stringID(other.stringID), text(std::move(other.text)), arguments(other.arguments) {
    other.stringID = 0;
    other.arguments = nullptr;
}

GLocalizedString& GLocalizedString::operator=(GLocalizedString&& other) noexcept {
    if (this == &other) return *this;
    delete arguments;
    stringID = other.stringID;
    text = std::move(other.text);
    arguments = other.arguments;
    other.stringID = 0;
    other.arguments = nullptr;
    return *this;
}

GLocalizedString& GLocalizedString::operator=(const GLocalizedString& other) {
    if (this == &other) return *this;
    // Copy first: other may be one of this message's own arguments.
    Arguments* copy = other.arguments ? new Arguments(*other.arguments) : nullptr;
    GString copiedText;
    try {
        copiedText = other.text;
    } catch (...) {
        delete copy;
        throw;
    }
    stringID = other.stringID;
    text = std::move(copiedText);
    delete arguments;
    arguments = copy;
    return *this;
}

GLocalizedString::~GLocalizedString() { delete arguments; }

void GLocalizedString::AddStringIDArgument(int32_t id) {
    if (!arguments) arguments = new Arguments;
    arguments->Add(kStringID, &id);
}

void GLocalizedString::AddIntArgument(int32_t value) {
    if (!arguments) arguments = new Arguments;
    arguments->Add(kInt, &value);
}

void GLocalizedString::AddStringArgument(const GString& value) {
    if (!arguments) arguments = new Arguments;
    arguments->Add(kString, &value);
}

void GLocalizedString::AddMessageArgument(const GLocalizedString& message) {
    if (!arguments) arguments = new Arguments;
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
