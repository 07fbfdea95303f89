// The read side of XMP datasets: the syntax check of location paths, their
// evaluation against the dataset's XMP object, and the typed accessors.
#include <QDateTime>
#include <QRegularExpression>
#include <exception>

#include "core/metadata/XMPMetadata.h"
#include "core/metadata/XMPValues.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"

namespace MXCore {

namespace {

// The bits that make a property other than simple: struct, array, ordered,
// alternative, alternative text.
constexpr uint32_t kCompositeMask = 0x1F00;

// The message is handed over with its %1 unfilled and the argument beside it in a list. Without a
// default logger the message is dropped.
void Log(Severity severity, const QString& message, const QString& argument) {
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(severity, message, QList<QString>{argument}, false);
}

// The kinds whose answer starts as false instead of invalid. XMPEvalBoolean is not one of them: it
// reads a stored text, which may be neither true nor false.
bool IsYesNo(XMPEvalType type) {
    return type == XMPEvalLeaf || type == XMPEvalStruct || type == XMPEvalArray ||
           type == XMPEvalAltTextArray;
}

// "true", "false", "t" and "f" in any case; nothing else.
QVariant ReadBoolean(const QString& text) {
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("t")) return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("f")) return false;
    // The text is not trimmed, so " true" ends here just as "yes" and "1" do, and the invalid
    // answer becomes a null bool in getBoolean.
    return QVariant();
}

// Looks the property up once and reads the answer from its value and option bits. The answer is
// the caller's own variable, passed by reference, so what has been set before the toolkit throws
// is still there for evalXMPPath to return.
QVariant Evaluate(const GXmpMeta& meta, const std::string& ns, const std::string& path, XMPEvalType type,
                  const QList<QVariant>& arguments, QVariant& answer) {
    std::string value;
    uint32_t bits = 0;
    if (type == XMPEvalLocalizedText) {
        // The generic language comes first and the specific one second, as getLocalizedText passes
        // them; any other number of arguments leaves the answer invalid.
        if (arguments.size() != 2) return answer;
        if (meta.GetLocalizedText(ns, path, arguments.at(0).toString().toStdString(),
                                  arguments.at(1).toString().toStdString(), nullptr, &value, &bits) &&
            !(bits & kCompositeMask))
            answer = QString::fromStdString(value);
        return answer;
    }
    // Set before the lookup, so that a missing property answers false and not an invalid value.
    if (IsYesNo(type)) answer = false;
    const bool found = meta.GetProperty(ns, path, &value, &bits);
    // A property that is not found is not simple either, so the text, number, boolean and date
    // kinds stay invalid for it.
    const bool simple = found && !(bits & kCompositeMask);
    switch (type) {
        case XMPEvalLeaf:
            answer = simple;
            break;
        case XMPEvalStruct:
            answer = found && (bits & XMP_PROP_VALUE_IS_STRUCT) != 0;
            break;
        case XMPEvalArray:
            answer = found && (bits & XMP_PROP_VALUE_IS_ARRAY) != 0;
            break;
        case XMPEvalAltTextArray:
            answer = found && (bits & XMP_PROP_ARRAY_IS_ALTTEXT) != 0;
            break;
        case XMPEvalArrayItemCount:
            // An empty array answers 0, while a missing property or one of another kind leaves the
            // answer invalid; getArrayItemCount gives 0 for both.
            if (found && (bits & XMP_PROP_VALUE_IS_ARRAY)) answer = uint(meta.CountArrayItems(ns, path));
            break;
        case XMPEvalString:
            // A property that exists with an empty value answers empty text, which stays distinct
            // from the invalid answer for a missing one.
            if (simple) answer = QString::fromStdString(value);
            break;
        case XMPEvalNumber:
            // A ratio is divided out: "1/125" answers 0.008. Text that does not read leaves the
            // answer invalid, so it cannot be mistaken for a stored 0.
            if (simple && !value.empty()) {
                bool ok = false;
                const double number = toRational(QString::fromStdString(value), &ok);
                if (ok) answer = number;
            }
            break;
        case XMPEvalBoolean:
            if (simple) answer = ReadBoolean(QString::fromStdString(value));
            break;
        case XMPEvalDate:
            if (simple) {
                XmpDateTime date{};
                // Impossible date fields come back as an invalid QDateTime inside the answer, so a
                // caller has to check the date itself as well as the variant.
                if (meta.GetPropertyDate(ns, path, &date)) answer = fromXMPDateTime(date);
            }
            break;
        default:
            break;
    }
    return answer;
}

// A step as a whole: a name with an optional prefix, and at most one
// selector: a number, last(), a field or qualifier test, a language test.
const QRegularExpression& StepPattern(int form) {
    // Built once and shared by later calls. The index is the form number, and the language test
    // must stay last because validateXMPLocationPath leaves it out by stopping one short. Its ".*"
    // before "lang" admits a leading mark: dc:title[?xml:lang="en"] matches this form and none of
    // the others.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(^\s*[\w\-\.]*:?[\w\-\.]+\s*$)")),
        QRegularExpression(QStringLiteral(R"(^\s*[\w\-\.]*:?[\w\-\.]+\s*\s*\[\s*\d+\s*\]\s*$)")),
        QRegularExpression(QStringLiteral(R"(^\s*[\w\-\.]*:?[\w\-\.]+\s*\s*\[\s*last\s*\(\s*\)\s*\]\s*$)")),
        QRegularExpression(
            QStringLiteral(R"(^\s*[\w\-\.]*:?[\w\-\.]+\s*\s*\[\s*[\w\-\.]*:?[\w\-\.]+\s*\=?.*\]\s*$)")),
        QRegularExpression(QStringLiteral(R"(^\s*[\w\-\.]*:?[\w\-\.]+\s*\s*\[.*lang\s*\=.*\]\s*$)")),
    };
    return patterns[form];
}

}  // namespace

bool XMPMetadata::validateXMPLocationPath(const QString& path, bool languageForm) {
    QString steps = path;
    // evalXMPPath repeats this removal on the toolkit's path; the two must stay alike, or a path
    // would be checked in one shape and read in another.
    steps.remove(QStringLiteral("/*"));
    const int forms = languageForm ? 5 : 4;
    // Each step has to match one form as a whole: xmpMM:History[1]/stEvt:action passes as a
    // numbered step and a plain one. Empty steps are skipped, so a path without steps passes.
    for (const QString& step : steps.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool matched = false;
        for (int form = 0; form < forms && !matched; ++form)
            matched = StepPattern(form).match(step).hasMatch();
        if (!matched) return false;
    }
    return true;
}

QVariant XMPMetadata::evalXMPPath(const QString& path, XMPEvalType type, PrefixMap* map,
                                  QList<QVariant> arguments) {
    QVariant answer;
    if (path.isEmpty()) return answer;
    QString loadError;
    // The object belongs to this call alone and is freed on return. The error text is not used
    // here, as getXMPObject logs the cause itself.
    const std::unique_ptr<GXmpMeta> meta = getXMPObject(loadError);
    if (!meta) return answer;
    // Answered before the path's syntax and prefix are looked at, so any path that is not empty
    // will do for this question.
    if (type == XMPEvalValid) return true;
    // The enum has int as its underlying type and can hold numbers outside its list; these get an
    // invalid answer.
    if (type < XMPEvalLeaf || type > XMPEvalLocalizedText) return answer;
    try {
        if (!validateXMPLocationPath(path, true)) {
            Log(Severity::Warning, QStringLiteral("Invalid syntax of xmp path '%1'"), path);
            return answer;
        }
        QString toolkitPath;
        // Kept inside the try because a refused registration throws. From here on toolkitPath has
        // to be used, since its prefixes may differ from those in path.
        const std::string ns = getSchemaNS(path, map, toolkitPath);
        if (ns.empty()) {
            Log(Severity::Warning, QStringLiteral("Namespace prefix for xmp path '%1' can not be resolved"),
                path);
            return answer;
        }
        // Read as it was checked: dc:subject/* is dc:subject.
        toolkitPath.remove(QStringLiteral("/*"));
        return Evaluate(*meta, ns, toolkitPath.toStdString(), type, arguments, answer);
    } catch (const GXmpError& error) {
        Log(Severity::Error, QStringLiteral("XMP SDK error happened when evaluating XMP location path: %1"),
            QStringLiteral("error code '%1'").arg(error.GetID()));
    } catch (const std::exception&) {
        Log(Severity::Error, QStringLiteral("Unknown error happened when evaluating XMP location path '%1'"),
            path);
    }
    // Reached only after a caught exception. The answer is still invalid if getSchemaNS threw, but
    // already false for a yes/no kind if the lookup in Evaluate did.
    return answer;
}

namespace {

// An invalid answer counts as false, so the callers cannot tell a file that does not parse from a
// property of another kind.
bool AsBool(const QVariant& answer) { return answer.isValid() && !answer.isNull() && answer.toBool(); }

template <class T>
QVariant OrNull(const QVariant& answer) {
    return answer.isValid() && !answer.isNull() ? answer : QVariant(QMetaType::fromType<T>());
}

}  // namespace

bool XMPMetadata::hasLeaf(const QString& path, PrefixMap* map) {
    // Held through both the parsing and the evaluation, because evalXMPPath takes no lock; the
    // other accessors do the same.
    QMutexLocker hold(&mMutex);
    return AsBool(evalXMPPath(path, XMPEvalLeaf, map, {}));
}

bool XMPMetadata::hasStruct(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return AsBool(evalXMPPath(path, XMPEvalStruct, map, {}));
}

bool XMPMetadata::hasArray(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return AsBool(evalXMPPath(path, XMPEvalArray, map, {}));
}

bool XMPMetadata::hasAltTextArray(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return AsBool(evalXMPPath(path, XMPEvalAltTextArray, map, {}));
}

int XMPMetadata::getArrayItemCount(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    const QVariant answer = evalXMPPath(path, XMPEvalArrayItemCount, map, {});
    return answer.isValid() && !answer.isNull() ? answer.toInt() : 0;
}

QVariant XMPMetadata::getString(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return OrNull<QString>(evalXMPPath(path, XMPEvalString, map, {}));
}

QVariant XMPMetadata::getNumber(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return OrNull<double>(evalXMPPath(path, XMPEvalNumber, map, {}));
}

QVariant XMPMetadata::getBoolean(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return OrNull<bool>(evalXMPPath(path, XMPEvalBoolean, map, {}));
}

QVariant XMPMetadata::getDate(const QString& path, PrefixMap* map) {
    QMutexLocker hold(&mMutex);
    return OrNull<QDateTime>(evalXMPPath(path, XMPEvalDate, map, {}));
}

QVariant XMPMetadata::getLocalizedText(const QString& path, PrefixMap* map, const QString& genericLanguage,
                                       const QString& specificLanguage) {
    QMutexLocker hold(&mMutex);
    return OrNull<QString>(evalXMPPath(path, XMPEvalLocalizedText, map, {genericLanguage, specificLanguage}));
}

// Takes no lock itself, as the accessors it calls each take and release it. Each of those calls
// also parses the file again: an array of 3 items costs 5 parses.
QString XMPMetadata::getConcatArray(const QString& path, const QString& separator) {
    QString result;
    if (!hasArray(path, nullptr)) return result;
    const int count = getArrayItemCount(path, nullptr);
    // XMP array positions count from 1, so dc:subject is read as dc:subject[1], dc:subject[2] and
    // so on.
    for (int i = 1; i <= count; ++i) {
        result +=
            getString(path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), nullptr).toString();
        // Added between items even when one is empty: "a", a struct and "c" joined with ";" give
        // "a;;c".
        if (i < count) result += separator;
    }
    return result;
}

}  // namespace MXCore
