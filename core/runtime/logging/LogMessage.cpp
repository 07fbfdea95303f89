#include "core/runtime/logging/LogMessage.h"

#include <QByteArray>
#include <string_view>

#include "core/runtime/logging/MarloxLogFormatter.h"

namespace MXCore {

namespace {

struct SeverityName {
    Severity severity;
    const char* text;
};

// In the order in which texts are matched.
constexpr SeverityName kSeverityNames[] = {
    {Severity::Error, "error"},       {Severity::Warning, "warning"}, {Severity::Info, "info"},
    {Severity::Debug, "debug"},       {Severity::Assert, "assert"},   {Severity::Start, "start"},
    {Severity::Progress, "progress"}, {Severity::End, "end"},
};

bool TakesArgumentList(const QString& messageText) {
    const QByteArray utf8 = messageText.toUtf8();
    return MarloxLogFormatter::ContainsArgumentListPlaceholders(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

const std::array<LogTextField, 10>& LogTextFields() {
    static const std::array<LogTextField, 10> fields = {{
        {"module", &LogTexts::module},
        {"operation", &LogTexts::operation},
        {"ticket", &LogTexts::ticket},
        {"flow", &LogTexts::flow},
        {"element", &LogTexts::element},
        {"user", &LogTexts::user},
        {"folder", &LogTexts::folder},
        {"outfolder", &LogTexts::outfolder},
        {"file", &LogTexts::file},
        {"outfile", &LogTexts::outfile},
    }};
    return fields;
}

const char* SeverityText(Severity severity) {
    for (const SeverityName& name : kSeverityNames) {
        if (name.severity == severity) return name.text;
    }
    return "info";
}

QString SeverityToString(Severity severity) { return QString::fromLatin1(SeverityText(severity)); }

Severity StringToSeverity(const QString& text) {
    for (const SeverityName& name : kSeverityNames) {
        if (text == QLatin1String(name.text)) return name.severity;
    }
    return Severity::Info;
}

QList<QString> GetArgumentAsList(const QString& arguments, const QString& messageText) {
    if (TakesArgumentList(messageText)) return arguments.split(QLatin1Char(','), Qt::KeepEmptyParts);
    return QList<QString>{arguments};
}

QString GetArgumentAsString(const QList<QString>& arguments, const QString& messageText) {
    if (!TakesArgumentList(messageText)) return arguments.isEmpty() ? QString() : arguments.first();
    QList<QString> packed = arguments;
    for (QString& element : packed) element.replace(QLatin1Char(','), QLatin1Char('_'));
    return packed.join(QLatin1Char(','));
}

void LogMessage::SetArgumentString(const QString& argumentText, const QString& messageText) {
    arguments = GetArgumentAsList(argumentText, messageText);
}

QString LogMessage::GetArgumentAsString() const { return MXCore::GetArgumentAsString(arguments, operation); }

}  // namespace MXCore
