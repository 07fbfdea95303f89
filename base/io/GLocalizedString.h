#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GString.h"

class GPathName;

// A user-facing message that is not yet text: a string id (or, with id 0, a
// literal text) and typed arguments that fill "%1" to "%9" in the order they
// were added. It becomes text only when resolved in a language.
//
// A value type; copies are deep.
class GLocalizedString {
public:
    // Argument kinds.
    enum Kind : int32_t {
        kStringID = 1,  // the text of a string id in the language resolved
        kInt = 2,       // decimal text
        kString = 3,    // the text itself
        kPath = 4,      // a path's text
        kMessage = 5,   // a nested message resolved in the same language
        kMeasure = 6    // a length in points, in the user's unit (GUnit::FormatLength, 4)
    };

    GLocalizedString();
    explicit GLocalizedString(int32_t stringID);
    explicit GLocalizedString(const GString& text);
    GLocalizedString(const GLocalizedString& other);
    // Leaves other empty.
    GLocalizedString(GLocalizedString&& other) noexcept;
    GLocalizedString& operator=(const GLocalizedString& other);
    GLocalizedString& operator=(GLocalizedString&& other) noexcept;
    ~GLocalizedString();

    void AddStringIDArgument(int32_t stringID);
    void AddIntArgument(int32_t value);
    void AddStringArgument(const GString& text);
    void AddPathArgument(const GPathName& path);
    void AddMessageArgument(const GLocalizedString& message);
    void AddMeasureArgument(double points);

    // Joins other behind this message: an empty side leaves the other as the
    // result; otherwise this becomes "%1%2" over copies of both.
    void Append(const GLocalizedString& other);

    // Drops the arguments; id and text stay.
    void Clear();
    // Id 0 and empty text; arguments do not count.
    bool IsEmpty() const;

    // The text in the given language; false (out empty) when the id, or that
    // of a nested message, has no text there.
    bool Resolve(const GString& language, GString& out) const;
    // Resolves in the current language, then in "enUS"; empty when both fail.
    void GetText(GString& out) const;
    GString GetText() const;

    // The id, or the first id found among the arguments in order; 0 if none.
    int32_t GetFirstStringID() const;

    int32_t GetStringID() const { return stringID; }
    const GString& GetLiteralText() const { return text; }
    int32_t GetArgumentCount() const;
    int32_t GetArgumentKind(int32_t index) const;
    // The nested message at index, or null when that argument is none.
    const GLocalizedString* GetMessageArgument(int32_t index) const;

    bool operator==(const GLocalizedString& other) const;
    bool operator!=(const GLocalizedString& other) const { return !(*this == other); }
    // Equal messages hash alike.
    uint32_t Hash() const;

    // The one-line form, parts separated by single blanks, texts led by
    // their length in UTF-16 units: "s 1203 2 i 7 S 2 ab" is id 1203 with
    // the int 7 and the text "ab".
    void Serialize(GString& out) const;
    // Reads the one-line form back. Empty text, or a form that does not
    // start with "s" or "S", gives an empty message; so does a form whose
    // numbers, lengths or nesting do not fit the text.
    static std::unique_ptr<GLocalizedString> Deserialize(const GString& text);

private:
    struct Arguments;

    int32_t stringID;
    GString text;
    // Null while there are none.
    std::unique_ptr<Arguments> arguments;
};
