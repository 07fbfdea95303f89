#include "core/variables/TextPropertyParser.h"

#include "core/variables/VariableMessages.h"

namespace MXCore {

namespace VM = VariableMessages;

namespace {

enum class State {
    Text,
    VariableStart,
    Name,
    ArgumentStart,
    ArgumentName,
    ValueStart,
    ValueFirst,
    Value,
    ArgumentEnd,
    NextArgument,
};

constexpr QChar kDoubleQuote = u'"';
constexpr QChar kSingleQuote = u'\'';

bool IsQuote(QChar c) { return c == kDoubleQuote || c == kSingleQuote; }

QChar OtherQuote(QChar quote) { return quote == kDoubleQuote ? kSingleQuote : kDoubleQuote; }

}  // namespace

TextPropertyParser::TextPropertyParser(const QString& text) : mText(text) {}

TextPropertyParser::~TextPropertyParser() = default;

bool TextPropertyParser::isTerminator() const { return false; }

bool TextPropertyParser::nextChar() {
    mPrevious = mCurrent;
    mCurrent = mNext;
    ++mPosition;
    mNext = mPosition < mText.size() ? mText.at(mPosition) : QChar();
    return !mCurrent.isNull();
}

bool TextPropertyParser::parse(ParsedTextProperty& result, QList<VariableError>& errors) {
    result.texts.clear();
    result.variables.clear();
    errors.clear();
    if (!scan()) {
        errors = mErrors;
        return false;
    }
    result.texts = mTexts;
    if (mVariableTexts.size() != mVariables.size()) {
        fail(VM::DIFFERENT_VARIABLE_COUNTS, {}, {}, QString::number(mVariableTexts.size()),
             QString::number(mVariables.size()));
        errors = mErrors;
        return false;
    }
    result.variables.reserve(mVariables.size());
    for (qsizetype i = 0; i < mVariables.size(); ++i)
        result.variables.append({mVariableTexts[i], mVariables[i]});
    return true;
}

bool TextPropertyParser::fail(const QString& message, const QString& text12, const QString& text13,
                              const QString& text14, const QString& text15) {
    VariableError error;
    error.message = message;
    error.text12 = text12;
    error.text13 = text13;
    error.text14 = text14;
    error.text15 = text15;
    mErrors.append(error);
    return false;
}

bool TextPropertyParser::readNestedValue(Argument& argument, QChar quote, const QString& variableName,
                                         qsizetype& taken) {
    const qsizetype first = mPosition - 1;
    if (first >= mText.size() || mDepth >= kMaxNesting)
        return fail(VM::INVALID_ARGUMENT_VALUE, variableName, {}, argument.name);
    TextArgumentParser nested(mText, quote);
    nested.mStart = first;
    nested.mDepth = mDepth + 1;
    if (!nested.parse(argument.parsedValue, mErrors)) return false;
    // Where the nested parser stopped: at the closing quote, or past the end.
    const qsizetype stop = nested.mPosition - 1 - first;
    taken = stop - 1;
    return true;
}

bool TextPropertyParser::scan() {
    const qsizetype length = mText.size() - mStart;
    if (length <= 0) {
        mTexts.append(QString());
        return true;
    }
    mPosition = mStart;
    mPrevious = mCurrent = QChar();
    mNext = mText.at(mStart);

    State state = State::Text;
    QString literal;
    QString raw;
    Variable variable;
    Argument argument;
    QChar quote;
    // Characters of a nested value still to be taken over as they stand.
    qsizetype taken = 0;

    const auto finishArgument = [&] {
        variable.arguments.append(argument);
        argument.clear();
        quote = QChar();
        taken = 0;
        literal.clear();
    };
    const auto completeVariable = [&] {
        mVariables.append(variable);
        mVariableTexts.append(raw);
        literal.clear();
        raw.clear();
        argument.clear();
        variable.clear();
    };
    const auto character = [this] { return QString(mCurrent); };

    bool terminated = false;
    while (!terminated && nextChar()) {
        const QChar c = mCurrent;
        if (state != State::Text) raw.append(c);
        switch (state) {
            case State::Text:
                if (isTerminator()) {
                    terminated = true;
                } else if (c == u'[' && mNext == u'[') {
                    literal.append(c);
                    nextChar();
                } else if (c == u'[') {
                    mTexts.append(literal);
                    literal.clear();
                    raw = c;
                    state = State::VariableStart;
                } else {
                    literal.append(c);
                }
                break;
            case State::VariableStart:
                if (c.isSpace()) return fail(VM::SPACES_NOT_ALLOWED);
                if (c == u']' || c == u':') return fail(VM::EMPTY_VARIABLE_NAME);
                literal = c;
                state = State::Name;
                break;
            case State::Name:
                if (c == u']') {
                    variable.name = literal;
                    completeVariable();
                    state = State::Text;
                } else if (c == u':') {
                    variable.name = literal;
                    literal.clear();
                    state = State::ArgumentStart;
                } else {
                    literal.append(c);
                }
                break;
            case State::ArgumentStart:
            case State::NextArgument:
                if (c.isSpace()) return fail(VM::SPACES_NOT_ALLOWED);
                if (IsQuote(c) || c == u',' || c == u'=' || c == u']')
                    return fail(state == State::ArgumentStart ? VM::ARGUMENT_NAME_START_AFTER_COLON
                                                              : VM::ARGUMENT_NAME_START_AFTER_COMMA,
                                variable.name, character());
                literal = c;
                state = State::ArgumentName;
                break;
            case State::ArgumentName:
                if (c.isSpace()) return fail(VM::SPACES_NOT_ALLOWED);
                if (IsQuote(c) || c == u',' || c == u']')
                    return fail(VM::ARGUMENT_NAME_CONTAINS, variable.name, character(), literal);
                if (c == u'=') {
                    argument.name = literal;
                    literal.clear();
                    state = State::ValueStart;
                } else {
                    literal.append(c);
                }
                break;
            case State::ValueStart:
                if (c.isSpace()) return fail(VM::SPACES_NOT_ALLOWED);
                if (!IsQuote(c)) return fail(VM::UNEXPECTED_AFTER_EQUALS, variable.name, character());
                quote = c;
                literal.clear();
                state = State::ValueFirst;
                break;
            case State::ValueFirst:
                if (c == quote) {
                    argument.value = literal;
                    finishArgument();
                    state = State::ArgumentEnd;
                    break;
                }
                literal = c;
                if (argument.supportsNestedVariables() &&
                    !readNestedValue(argument, quote, variable.name, taken))
                    return false;
                state = State::Value;
                break;
            case State::Value:
                if (taken > 0) {
                    // The last character of the nested value must stand
                    // before its closing quote.
                    if (taken == 1 && mNext.isNull())
                        return fail(VM::CLOSING_QUOTE_MISSING, variable.name, {}, argument.name);
                    if (taken == 1 && mNext != quote)
                        return fail(VM::FAILED_TO_READ_VALUE, variable.name, {}, argument.name);
                    literal.append(c);
                    --taken;
                } else if (c == quote && mPrevious == OtherQuote(quote) && mNext == OtherQuote(quote)) {
                    literal.append(c);
                } else if (c == quote) {
                    argument.value = literal;
                    finishArgument();
                    state = State::ArgumentEnd;
                } else {
                    literal.append(c);
                }
                break;
            case State::ArgumentEnd:
                if (c.isSpace()) return fail(VM::SPACES_NOT_ALLOWED);
                if (c == u']') {
                    completeVariable();
                    state = State::Text;
                } else if (c == u',') {
                    literal.clear();
                    state = State::NextArgument;
                } else {
                    return fail(VM::UNEXPECTED_AFTER_VALUE, variable.name, character());
                }
                break;
        }
    }

    if (state != State::Text) return fail(VM::UNCLOSED_VARIABLE);
    mTexts.append(literal);
    if (mVariables.size() != mVariableTexts.size() || mTexts.size() != mVariables.size() + 1)
        return fail(VM::UNKNOWN_PARSE_ERROR);
    return true;
}

TextArgumentParser::TextArgumentParser(const QString& text, QChar quote)
    : TextPropertyParser(text), mQuote(quote) {}

bool TextArgumentParser::isTerminator() const {
    const QChar other = OtherQuote(mQuote);
    return mCurrent == mQuote && !(mPrevious == other && mNext == other);
}

}  // namespace MXCore
