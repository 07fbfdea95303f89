#include "core/services/StaticLocalizeManager.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QStringEncoder>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/runtime/logging/MarloxLogFormatter.h"
#include "core/xml/LanguageSupport.h"

namespace MXCore {

namespace {

constexpr int kFormatterArguments = 9;
const QString kLoggingContext = QStringLiteral("Logging");

QString Translated(const QString& text, bool translate) {
    if (!translate || text.isEmpty()) return text;
    return TranslateText(kLoggingContext, text, -1);
}

// The one road to the formatter: the template, nine arguments (missing ones
// empty, later ones dropped) and the four places, all as UTF-8 in one buffer.
QString Fill(const QString& messageText, const QList<QString>& arguments, const QString& folder,
             const QString& outFolder, const QString& outFile, const QString& user, bool translate) {
    constexpr int kTexts = 1 + kFormatterArguments + 4;
    static const QString kNone;
    std::array<QString, 1 + kFormatterArguments> translated;
    std::array<const QString*, kTexts> texts{};
    texts[0] = &messageText;
    for (int n = 0; n < kFormatterArguments; ++n)
        texts[1 + n] = n < arguments.size() ? &arguments.at(n) : &kNone;
    texts[1 + kFormatterArguments] = &folder;
    texts[2 + kFormatterArguments] = &outFolder;
    texts[3 + kFormatterArguments] = &outFile;
    texts[4 + kFormatterArguments] = &user;
    if (translate) {
        for (int i = 0; i <= kFormatterArguments; ++i) {
            translated[i] = Translated(*texts[i], true);
            texts[i] = &translated[i];
        }
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype space = 0;
    for (const QString* text : texts) space += encoder.requiredSpace(text->size());
    const std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(space) + 1]);
    std::array<std::string_view, kTexts> views;
    char* out = bytes.get();
    for (int i = 0; i < kTexts; ++i) {
        char* begin = out;
        out = encoder.appendToBuffer(out, *texts[i]);
        views[i] = std::string_view(begin, static_cast<std::size_t>(out - begin));
    }
    std::array<std::string_view, kFormatterArguments> argumentViews;
    for (int n = 0; n < kFormatterArguments; ++n) argumentViews[n] = views[1 + n];
    const std::string filled = MarloxLogFormatter::FormatMessage(
        views[0], argumentViews, views[1 + kFormatterArguments], views[2 + kFormatterArguments],
        views[3 + kFormatterArguments], views[4 + kFormatterArguments]);
    return QString::fromUtf8(filled.data(), static_cast<qsizetype>(filled.size()));
}

const QMap<QString, QString>& TypeTable() {
    static const QMap<QString, QString> table = {
        {QStringLiteral("info"), QStringLiteral("Info")},
        {QStringLiteral("warning"), QStringLiteral("Warning")},
        {QStringLiteral("error"), QStringLiteral("Error")},
        {QStringLiteral("start"), QStringLiteral("Start")},
        {QStringLiteral("progress"), QStringLiteral("Progress")},
        {QStringLiteral("end"), QStringLiteral("End")},
        {QStringLiteral("debug"), QStringLiteral("Debug")},
        {QStringLiteral("assert"), QStringLiteral("Assert")},
    };
    return table;
}

QString TranslatedOrEmpty(const QString& text, const QString& context) {
    return text.isEmpty() ? QString() : TranslateText(context, text, -1);
}

bool ReadCount(const QString& text, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    return ok;
}

}  // namespace

QString StaticLocalizeManager::getLocalizedTime(const QString& time) {
    const QDateTime moment = QDateTime::fromString(time, QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    if (!moment.isValid()) return {};
    return QLocale::system().toString(moment, QLocale::ShortFormat);
}

QString StaticLocalizeManager::getLocalizedType(const QString& type, const QString& context) {
    const auto found = TypeTable().constFind(type);
    if (found == TypeTable().constEnd()) return {};
    return TranslateText(context, found.value(), -1);
}

QString StaticLocalizeManager::getLocalizedModule(const QString& text, const QString& context) {
    return TranslatedOrEmpty(text, context);
}

QString StaticLocalizeManager::getLocalizedOperation(const QString& text, const QString& context) {
    return TranslatedOrEmpty(text, context);
}

QString StaticLocalizeManager::getLocalizedArgument(const QString& text, const QString& context) {
    return TranslatedOrEmpty(text, context);
}

QString StaticLocalizeManager::getLocalizedAdminAlert(const QString& text, const QString& context) {
    return TranslatedOrEmpty(text, context);
}

QString StaticLocalizeManager::getLocalizedMailMessage(const QString& text, const QString& context) {
    return TranslatedOrEmpty(text, context);
}

QString StaticLocalizeManager::GetLogMessage(const LogRecord& record, bool translate) {
    return Fill(record.operation, record.arguments, record.folder, record.outfolder, record.outfile,
                record.user, translate);
}

QString StaticLocalizeManager::GetLogMessage(const LogMessage& message) {
    return Fill(message.operation, message.arguments, message.folder, message.outfolder, message.outfile,
                message.user, false);
}

QString StaticLocalizeManager::FormatArgument(const QString& messageText, const QString& argument,
                                              bool translate) {
    // The template itself is not translated here; the places stay for later.
    QList<QString> arguments = GetArgumentAsList(argument, messageText);
    if (translate) {
        for (QString& each : arguments) each = Translated(each, true);
    }
    return Fill(messageText, arguments, QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"),
                QStringLiteral("%5"), false);
}

QString StaticLocalizeManager::GetProgress(const TaskProgress& progress) {
    switch (progress.logMessage.severity) {
        case Severity::End:
            return QStringLiteral("100");
        case Severity::Start:
            return QStringLiteral("0");
        case Severity::Progress: {
            qint64 total = 0;
            qint64 done = 0;
            const QString first =
                progress.logMessage.arguments.isEmpty() ? QString() : progress.logMessage.arguments.first();
            if (!ReadCount(progress.total, total) || total <= 0 || !ReadCount(first, done) || done < 0)
                return QStringLiteral("-1");
            const double share = static_cast<double>(qMin(done, total)) / static_cast<double>(total) * 100.0;
            return QString::number(static_cast<qint64>(share));
        }
        default:
            return QStringLiteral("-1");
    }
}

}  // namespace MXCore
