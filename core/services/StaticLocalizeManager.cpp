#include "core/services/StaticLocalizeManager.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <array>
#include <string>
#include <string_view>

#include "core/runtime/logging/MarloxLogFormatter.h"
#include "core/xml/LanguageSupport.h"

namespace MXCore {

namespace {

constexpr int kFormatterArguments = 9;
const QString kLoggingContext = QStringLiteral("Logging");

std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString Translated(const QString& text, bool translate) {
    if (!translate || text.isEmpty()) return text;
    return TranslateText(kLoggingContext, text, -1);
}

// The one road to the formatter: the template, nine arguments (missing ones
// empty, later ones dropped) and the four places, all as UTF-8.
QString Fill(const QString& messageText, const QList<QString>& arguments, const QString& folder,
             const QString& outFolder, const QString& outFile, const QString& user, bool translate) {
    const QByteArray templateBytes = Translated(messageText, translate).toUtf8();
    std::array<QByteArray, kFormatterArguments> argumentBytes;
    std::array<std::string_view, kFormatterArguments> views;
    for (int n = 0; n < kFormatterArguments; ++n) {
        if (n < arguments.size()) argumentBytes[n] = Translated(arguments.at(n), translate).toUtf8();
        views[n] = View(argumentBytes[n]);
    }
    const QByteArray folderBytes = folder.toUtf8();
    const QByteArray outFolderBytes = outFolder.toUtf8();
    const QByteArray outFileBytes = outFile.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const std::string filled =
        MarloxLogFormatter::FormatMessage(View(templateBytes), views, View(folderBytes), View(outFolderBytes),
                                          View(outFileBytes), View(userBytes));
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
