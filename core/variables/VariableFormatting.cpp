// Formatting of computed variable values and their conversion for scripts.
#include <exempi/xmperrors.h>

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "base/core/GXmpToolkit.h"
#include "core/metadata/XMPValues.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/variables/VariableHelper.h"
#include "core/variables/VariableMessages.h"

namespace MXCore {

namespace VM = VariableMessages;

namespace {

// The XMP toolkit's own conversions of a text: the text is set as a
// property of a scratch object and read back as the asked type.
class XmpConversion {
public:
    // Keeps its own UTF-8 copy of the text, so the object does not depend on the caller's string.
    explicit XmpConversion(const QString& text) : mText(text.toStdString()) {}

    bool toBool(bool& value) {
        return run(
            [&](XmpPtr meta) { return xmp_get_property_bool(meta, kNamespace, kProperty, &value, nullptr); });
    }
    bool toInt64(int64_t& value) {
        if (!run([&](XmpPtr meta) {
                return xmp_get_property_int64(meta, kNamespace, kProperty, &value, nullptr);
            }))
            return false;
        // The toolkit answers a number beyond 64 bits with the nearest limit
        // and no error; that is no conversion.
        if (value == std::numeric_limits<int64_t>::max() || value == std::numeric_limits<int64_t>::min()) {
            // Both limits are also legitimate values, so Qt reads the text again to tell them
            // apart: "9223372036854775807" parses and is accepted, while "9223372036854775808"
            // overflows and becomes a bad-value error. Base 0 lets a limit written in hexadecimal
            // pass too.
            bool exact = false;
            QString::fromStdString(mText).trimmed().toLongLong(&exact, 0);
            if (!exact) {
                mError = kBadValue;
                return false;
            }
        }
        return true;
    }
    bool toDate(XmpDateTime& value) {
        return run(
            [&](XmpPtr meta) { return xmp_get_property_date(meta, kNamespace, kProperty, &value, nullptr); });
    }
    // The toolkit keeps no message texts, only its error number.
    QString reason() const { return VM::CONVERT_ERROR_CODE.arg(mError); }

private:
    static constexpr const char* kNamespace = "http://ns.adobe.com/xap/1.0/";
    static constexpr const char* kProperty = "VariableValue";
    // The toolkit's number for a value it cannot take.
    static constexpr int kBadValue = -XMPErr_BadValue;

    // The shared path of the three conversions. The toolkit is started before the first scratch
    // object is made. A read that answers false and a thrown GXmpError both end in mError, so
    // callers have one failure to handle and no toolkit exception of that type leaves this class.
    template <typename Read>
    bool run(Read read) {
        // Started once for the process, stopped at exit.
        static const GXmpToolkitScope toolkit;
        try {
            GXmpMeta meta;
            meta.SetProperty(kNamespace, kProperty, mText);
            if (read(meta.Get())) return true;
            mError = GXmpLastErrorID();
        } catch (const GXmpError& error) {
            mError = error.GetID();
        }
        return false;
    }

    std::string mText;
    // Set only on failure and not reset by a later success, so reason() has a meaning only right
    // after a conversion returned false.
    int mError = 0;
};

// Without a default logger the message is dropped.
void Log(Severity severity, const QString& message, const QList<QString>& arguments) {
    if (ILogInterface* logger = DefaultCoreLogger()) logger->log(severity, message, arguments, false);
}

// Leaves text11 to text13 empty; the formatting errors use only "%14" to "%16".
VariableError Error(const QString& message, const QString& text14, const QString& text15,
                    const QString& text16) {
    VariableError error;
    error.message = message;
    error.text14 = text14;
    error.text15 = text15;
    error.text16 = text16;
    return error;
}

VariableError InvalidArgument(const QString& argument, const QString& value, const Variable& variable) {
    return Error(VM::FORMAT_INVALID_ARGUMENT, argument, value, variable.name);
}

// A 1-based position: ASCII digits only, within an int, at least 1.
bool ReadPosition(const QString& text, int& number) {
    // The digits are checked by hand because toInt alone would also take a sign or surrounding
    // blanks, such as "+3" or " 3". "0" fails the lower bound, and a number too large for an int
    // fails toInt.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    bool ok = false;
    number = text.toInt(&ok, 10);
    return ok && number >= 1;
}

// Cuts text to a range of 1-based, inclusive positions, either of which may be left out. On
// "abcdef", "2,4" gives start 1 and length 3, so "bcd"; "3-" gives "cdef" and "-2" gives "ab". A
// comma takes precedence over a hyphen as the separator. A range that begins past the end gives an
// empty text, not an error, and text is untouched when false is returned.
bool ApplySegment(QString& text, const QString& value) {
    qsizetype separator = value.indexOf(u',');
    if (separator < 0) separator = value.indexOf(u'-');
    if (separator < 0) return false;
    const QString first = value.left(separator);
    const QString last = value.mid(separator + 1);
    int start = 0;
    if (!first.isEmpty()) {
        int number = 0;
        if (!ReadPosition(first, number)) return false;
        start = number - 1;
    }
    qsizetype length = -1;
    if (!last.isEmpty()) {
        int number = 0;
        // start + 1 is the first position again, so "5,3" is refused while "3,3" selects one
        // character.
        if (!ReadPosition(last, number) || (!first.isEmpty() && number < start + 1)) return false;
        length = qsizetype(number) - start;
    }
    // A length of -1 makes mid() run to the end of the text.
    text = text.mid(start, length);
    return true;
}

// Lowers everything first, then raises the first character and, with everyWord, each letter that
// follows a non-letter. "hELLO wORLD" becomes "Hello world" or "Hello World". Digits and
// apostrophes also start a new word: "o'neil" becomes "O'Neil" and "3d" becomes "3D".
void ApplyCase(QString& text, bool everyWord) {
    text = text.toLower();
    if (text.isEmpty()) return;
    text[0] = text[0].toUpper();
    if (!everyWord) return;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLetter() && !text[i - 1].isLetter()) text[i] = text[i].toUpper();
}

// Recognises the spellings of infinity before a numeric conversion is tried. Case is ignored, but
// blanks are not trimmed and "+inf" is not among them.
std::optional<double> Infinity(const QString& text) {
    const QString lower = text.toLower();
    if (lower == QLatin1String("inf") || lower == QLatin1String("infinity"))
        return std::numeric_limits<double>::infinity();
    if (lower == QLatin1String("-inf") || lower == QLatin1String("-infinity"))
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// Formats every element as text, then shapes the list by the first of these that is present:
// "Index", "Separator", "Prefix" or "Suffix"; otherwise it joins with semicolons. One element that
// fails discards the whole list, even if "Index" would have picked another one.
QString FormatList(const QStringList& list, const Variable& variable, QList<VariableError>& errors) {
    // Returns before any argument is looked at, so a bad "Index" on an empty list is not reported.
    if (list.isEmpty()) return QString();
    QStringList elements;
    elements.reserve(list.size());
    // A copy on purpose, since formatTextVariable changes its text in place.
    for (QString element : list) {
        if (!VariableHelper::formatTextVariable(element, variable, errors)) return QString();
        elements.append(element);
    }
    const QString kIndex = QStringLiteral("Index");
    const QString kSeparator = QStringLiteral("Separator");
    const QString kPrefix = QStringLiteral("Prefix");
    const QString kSuffix = QStringLiteral("Suffix");
    if (variable.findArgument(kIndex)) {
        const QString value = variable.getArgValue(kIndex, QString());
        bool ok = false;
        // A value that is no unsigned number, such as "abc", is an invalid argument; "0", or "3"
        // for a list of two, is a number but out of range and gets its own message.
        const uint index = value.toUInt(&ok, 10);
        if (!ok) {
            errors.append(InvalidArgument(kIndex, value, variable));
            return QString();
        }
        if (index == 0 || index > uint(elements.size())) {
            // This message takes the value as "%14" and the variable's name as "%15", unlike
            // InvalidArgument, which puts the argument's name first.
            errors.append(Error(VM::FORMAT_INDEX_OUT_OF_RANGE, value, variable.name, QString()));
            return QString();
        }
        return elements[qsizetype(index) - 1];
    }
    if (variable.findArgument(kSeparator)) return elements.join(variable.getArgValue(kSeparator, QString()));
    // Either argument is enough; the other counts as empty. Each element ends with a line break,
    // the last one included: "a" and "b" with the prefix "-" give "-a", a break, "-b" and a break.
    if (variable.findArgument(kPrefix) || variable.findArgument(kSuffix)) {
        const QString prefix = variable.getArgValue(kPrefix, QString());
        const QString suffix = variable.getArgValue(kSuffix, QString());
        QString result;
        for (const QString& element : elements) result += prefix + element + suffix + u'\n';
        return result;
    }
    return elements.join(u';');
}

// The toolkit decides which spellings count as a boolean. A failure goes to the log only, so the
// caller gets a null text while its error list stays empty.
QString FormatBoolean(const QString& text) {
    XmpConversion conversion(text);
    bool value = false;
    if (!conversion.toBool(value)) {
        Log(Severity::Error, VM::CONVERT_BOOLEAN_FAILED, {conversion.reason()});
        return QString();
    }
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The signed read comes first. Values from 2^63 to 2^64 - 1 do not fit it and are read again as
// unsigned, so "18446744073709551615" still comes out. That is why the first failure is logged
// only at debug level; a text that neither read takes gives a null result without an entry in the
// error list.
QString FormatInteger(const QString& text) {
    XmpConversion conversion(text);
    int64_t value = 0;
    if (conversion.toInt64(value)) return QString::number(value);
    Log(Severity::Debug, VM::CONVERT_INTEGER_FALLBACK, {conversion.reason()});
    bool ok = false;
    const qulonglong unsignedValue = text.toULongLong(&ok, 10);
    return ok ? QString::number(unsignedValue) : QString();
}

// Without "Precision" the text is returned as it stands, without checking that it is a number.
// With it, the value is rounded to that many decimals in fixed notation: 3.14159 with "2" gives
// "3.14".
QString FormatRational(const QString& text, const Variable& variable, QList<VariableError>& errors) {
    const QString kPrecision = QStringLiteral("Precision");
    if (!variable.findArgument(kPrecision)) return text;
    const QString value = variable.getArgValue(kPrecision, QString());
    bool ok = false;
    const uint precision = value.toUInt(&ok, 10);
    if (!ok) {
        errors.append(InvalidArgument(kPrecision, value, variable));
        return QString();
    }
    // The argument is checked before the text, so a bad precision is reported even for an empty
    // value.
    if (precision < 1 || precision > 15) {
        errors.append(Error(VM::FORMAT_PRECISION_OUT_OF_RANGE, value, variable.name, QString()));
        return QString();
    }
    if (text.isEmpty()) return QString();
    const double number = toRational(text, &ok);
    return ok ? QString::number(number, 'f', int(precision)) : QString();
}

// Reads the text, shifts the moment to the wanted zone and prints it. Only the exact value "UTC"
// selects UTC; anything else, "utc" included, means local time. In a zone two hours ahead of UTC,
// 12:00 without a zone prints as 10:00 by default.
QString FormatDate(const QString& text, const Variable& variable) {
    if (text.isEmpty()) return QString();
    const QDateTime dateTime = VariableHelper::parseDateTime(text, true);
    if (!dateTime.isValid()) {
        Log(Severity::Warning, VM::CONVERT_DATE_EMPTY, {text, variable.name});
        return QString();
    }
    const QString zone = variable.getArgValue(QStringLiteral("TimeZone"), QStringLiteral("UTC"));
    const bool utc = zone == QLatin1String("UTC");
    const QString format =
        variable.getArgValue(QStringLiteral("Format"), utc ? QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")
                                                           : QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    // toTimeSpec keeps the moment and changes the clock reading. The default locale supplies any
    // month or day names that "Format" asks for.
    return QLocale().toString(dateTime.toTimeSpec(utc ? Qt::UTC : Qt::LocalTime), format);
}

}  // namespace

// Works on a copy that replaces text only after the last step, so a failure halfway leaves no
// partial result. Each step sees what the previous ones left: " Job-A12 " with "trim", "lower" and
// After "-" becomes "Job-A12", "job-a12" and then "a12". The texts in "After", "Before" and
// "Search" therefore have to match the already changed case.
bool VariableHelper::formatTextVariable(QString& text, const Variable& variable,
                                        QList<VariableError>& errors) {
    QString result = text;
    const auto fail = [&](const VariableError& error) {
        errors.append(error);
        return false;
    };

    const QString kSpace = QStringLiteral("Space");
    if (variable.findArgument(kSpace)) {
        const QString value = variable.getArgValue(kSpace, QString());
        // "trim" removes outer blanks only; "norm" also reduces inner runs to one blank, so " a  b
        // " gives "a  b" or "a b".
        if (value == QLatin1String("trim"))
            result = result.trimmed();
        else if (value == QLatin1String("norm"))
            result = result.simplified();
        else
            return fail(InvalidArgument(kSpace, value, variable));
    }
    const QString kCase = QStringLiteral("Case");
    if (variable.findArgument(kCase)) {
        const QString value = variable.getArgValue(kCase, QString());
        if (value == QLatin1String("upper"))
            result = result.toUpper();
        else if (value == QLatin1String("lower"))
            result = result.toLower();
        else if (value == QLatin1String("first") || value == QLatin1String("word"))
            ApplyCase(result, value == QLatin1String("word"));
        else
            return fail(InvalidArgument(kCase, value, variable));
    }
    const QString kAfter = QStringLiteral("After");
    if (variable.findArgument(kAfter)) {
        const QString value = variable.getArgValue(kAfter, QString());
        // An empty text would be found at any position, so it is refused here and for "Before".
        if (value.isEmpty()) return fail(Error(VM::FORMAT_EMPTY_ARGUMENT, kAfter, QString(), variable.name));
        // "After" cuts at the last occurrence and "Before" at the first one in what remains:
        // "a/b/c.txt" with After "/" and Before "." gives "c.txt" and then "c". A text that is not
        // found gives an empty result, not an error.
        const qsizetype at = result.lastIndexOf(value);
        result = at < 0 ? QString() : result.mid(at + value.size());
    }
    const QString kBefore = QStringLiteral("Before");
    if (variable.findArgument(kBefore)) {
        const QString value = variable.getArgValue(kBefore, QString());
        if (value.isEmpty()) return fail(Error(VM::FORMAT_EMPTY_ARGUMENT, kBefore, QString(), variable.name));
        const qsizetype at = result.indexOf(value);
        result = at < 0 ? QString() : result.left(at);
    }
    const QString kSegment = QStringLiteral("Segment");
    if (variable.findArgument(kSegment)) {
        const QString value = variable.getArgValue(kSegment, QString());
        if (!ApplySegment(result, value)) return fail(InvalidArgument(kSegment, value, variable));
    }
    const QString kSearch = QStringLiteral("Search");
    if (variable.findArgument(kSearch)) {
        const QString value = variable.getArgValue(kSearch, QString());
        if (value.isEmpty()) return fail(InvalidArgument(kSearch, value, variable));
        // The result is the whole first match; capture groups make no difference. "[0-9]+" on
        // "ab12cd34" gives "12". A pattern that does not compile is treated like one that does not
        // match and gives an empty text.
        const QRegularExpression pattern(value);
        const QRegularExpressionMatch match =
            pattern.isValid() ? pattern.match(result) : QRegularExpressionMatch();
        result = match.hasMatch() ? match.captured(0) : QString();
    }
    text = result;
    return true;
}

QString VariableHelper::formatResult(const QVariant& value, const Variable& variable,
                                     const VariableDefinition& definition, QList<VariableError>& errors) {
    errors.clear();
    // Lists are recognised by the type of the value and handled before the definition's type is
    // consulted, so their elements are formatted as text even for a numeric or date variable.
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::QVariantList || typeId == QMetaType::QStringList)
        return FormatList(value.toStringList(), variable, errors);

    // Asks whether the type can become text at all; an invalid value, which has no type, gets the
    // same error.
    if (!value.isValid() || !QMetaType::canConvert(value.metaType(), QMetaType::fromType<QString>())) {
        errors.append(Error(VM::FORMAT_UNKNOWN_RESULT_TYPE, variable.name, QString(), QString()));
        return QString();
    }
    QString text = value.toString();
    switch (definition.Type) {
        // An empty text still goes through the text steps, so bad arguments are reported. For
        // booleans and integers an empty text ends at once, and their arguments are not looked at.
        case VariableType::Text:
            return formatTextVariable(text, variable, errors) ? text : QString();
        case VariableType::Boolean:
            return text.isEmpty() ? QString() : FormatBoolean(text);
        case VariableType::Integer:
            return text.isEmpty() ? QString() : FormatInteger(text);
        case VariableType::Rational:
            return FormatRational(text, variable, errors);
        case VariableType::Date:
            return FormatDate(text, variable);
        default:
            return text;
    }
}

QDateTime VariableHelper::parseDateTime(const QString& text, bool assumeLocalTime) {
    XmpConversion conversion(text);
    XmpDateTime value{};
    if (!conversion.toDate(value)) {
        Log(Severity::Error, VM::CONVERT_VALUE_TO_DATE_FAILED, {conversion.reason()});
        return QDateTime();
    }
    // The toolkit's tzSign is 0 for UTC as well as for a missing zone, so the text itself is
    // searched for "Z" below. A date without a time has no "T" and stays as converted. setTimeSpec
    // keeps the clock reading and changes only which zone it belongs to.
    QDateTime result = fromXMPDateTime(value);
    // A time without a zone is the local time of the wall clock.
    if (assumeLocalTime && value.tzSign == 0 && text.contains(u'T') && !text.contains(u'Z'))
        result.setTimeSpec(Qt::LocalTime);
    return result;
}

// An empty text and a failed conversion give the same result for a type: null with nullWhenEmpty,
// otherwise that type's neutral value, such as false or 0. A caller cannot tell the two apart from
// the result.
QVariant VariableHelper::convertToJSType(const QString& text, int type, bool nullWhenEmpty) {
    const bool empty = text.isEmpty();
    switch (type) {
        case VariableType::Text:
            if (empty) return nullWhenEmpty ? QVariant() : QVariant(QString(QLatin1String("")));
            return QVariant(text);
        case VariableType::Boolean: {
            if (empty) return nullWhenEmpty ? QVariant() : QVariant(false);
            XmpConversion conversion(text);
            bool value = false;
            if (conversion.toBool(value)) return QVariant(value);
            Log(Severity::Error, VM::CONVERT_VALUE_TO_BOOLEAN_FAILED, {conversion.reason()});
            return nullWhenEmpty ? QVariant() : QVariant(false);
        }
        case VariableType::Integer: {
            if (empty) return nullWhenEmpty ? QVariant() : QVariant(0);
            // Infinity has no 64-bit form, so it is answered before the toolkit is asked.
            if (const auto infinity = Infinity(text)) return QVariant(*infinity);
            XmpConversion conversion(text);
            int64_t value = 0;
            // Handed over as a double, the number type of scripts, which is exact for whole
            // numbers up to 2^53.
            if (conversion.toInt64(value)) return QVariant(double(value));
            Log(Severity::Error, VM::CONVERT_VALUE_TO_INTEGER_FAILED, {conversion.reason()});
            return nullWhenEmpty ? QVariant() : QVariant(0);
        }
        case VariableType::Rational: {
            if (empty) return nullWhenEmpty ? QVariant() : QVariant(0.0);
            if (const auto infinity = Infinity(text)) return QVariant(*infinity);
            bool ok = false;
            const double value = toRational(text, &ok);
            if (ok) return QVariant(value);
            return nullWhenEmpty ? QVariant() : QVariant(0.0);
        }
        case VariableType::Date: {
            if (empty) return nullWhenEmpty ? QVariant() : QVariant(0);
            // Passes false, unlike FormatDate, so a time without a zone is not reinterpreted as
            // local time.
            const QDateTime dateTime = parseDateTime(text, false);
            if (!dateTime.isValid()) return nullWhenEmpty ? QVariant() : QVariant(0);
            if (nullWhenEmpty) return QVariant(dateTime);
            // A double holds the full range of milliseconds, which would overflow a 32-bit
            // integer. The epoch itself gives 0, the same as an empty or unreadable date.
            return QVariant(double(dateTime.toMSecsSinceEpoch()));
        }
        // An unknown type passes the text through, even an empty one, and ignores nullWhenEmpty.
        default:
            return QVariant(text);
    }
}

}  // namespace MXCore
