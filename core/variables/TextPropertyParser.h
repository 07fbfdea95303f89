#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/variables/Variable.h"

namespace MXCore {

// Parses a property text into its literal parts and variables in one pass,
// stopping at the first error. The values of "SQL", "Expression" and "Key"
// arguments are read by a nested TextArgumentParser that stops at the
// value's closing quote. One parser serves one parse.
class VANDREL_EXPORT TextPropertyParser {
public:
    explicit TextPropertyParser(const QString& text);
    virtual ~TextPropertyParser();
    TextPropertyParser(const TextPropertyParser&) = delete;
    TextPropertyParser& operator=(const TextPropertyParser&) = delete;

    // On success the parse and no errors; on failure an empty result and
    // exactly one error.
    bool parse(ParsedTextProperty& result, QList<VariableError>& errors);
    // Moves mPrevious, mCurrent and mNext on by one; false at the end.
    bool nextChar();
    // Asked for each character of literal text: true ends the text there.
    virtual bool isTerminator() const;

    // Values may nest variables this deep; a deeper value is invalid, which
    // bounds the stack and the rereading of nested characters.
    static constexpr int kMaxNesting = 32;

protected:
    QString mText;
    QChar mPrevious;
    QChar mCurrent;
    QChar mNext;
    // The index in mText of mNext.
    qsizetype mPosition = 0;
    QList<QString> mTexts;
    QList<QString> mVariableTexts;
    QList<Variable> mVariables;
    QList<VariableError> mErrors;

private:
    bool scan();
    bool fail(const QString& message, const QString& text12 = {}, const QString& text13 = {},
              const QString& text14 = {}, const QString& text15 = {});
    // Parses the value that starts at the current character into its
    // argument's parsedValue; the characters after the first, up to the
    // closing quote, in taken.
    bool readNestedValue(Argument& argument, QChar quote, const QString& variableName, qsizetype& taken);

    // Where the text starts in mText: a nested parser reads the rest of the
    // outer text without a copy of it.
    qsizetype mStart = 0;
    int mDepth = 0;
};

// Reads one quoted argument value as a text with variables: its literal
// text ends at mQuote unless that stands between two of the other quote.
class VANDREL_EXPORT TextArgumentParser : public TextPropertyParser {
public:
    TextArgumentParser(const QString& text, QChar quote);
    bool isTerminator() const override;

private:
    friend class TextPropertyParser;
    QChar mQuote;
};

}  // namespace MXCore
