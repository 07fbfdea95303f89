#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>
#include <memory>
#include <string>

#include "support/ToolTestSupport.h"

namespace translatortest {

// Qt's translation compiler as Debian installs it (qt6-l10n-tools).
inline const char* LreleasePath() { return "/usr/lib/qt6/bin/lrelease"; }

// One message of a translation source: context, source, comment (may be
// empty), translation (empty for an unfinished one).
struct Message {
    QString context;
    QString source;
    QString comment;
    QString translation;
};

inline QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// Writes <path without .qm>.ts with the messages and compiles it into the
// .qm file at path; false when lrelease is missing or fails.
inline bool CompileTranslator(const QString& qmPath, const QList<Message>& messages) {
    QString ts =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
        "language=\"de_DE\">\n";
    for (const Message& message : messages) {
        ts += "<context><name>" + Escaped(message.context) + "</name><message><source>" +
              Escaped(message.source) + "</source>";
        if (!message.comment.isEmpty()) ts += "<comment>" + Escaped(message.comment) + "</comment>";
        ts += message.translation.isEmpty()
                  ? QString("<translation type=\"unfinished\"></translation>")
                  : "<translation>" + Escaped(message.translation) + "</translation>";
        ts += "</message></context>\n";
    }
    ts += "</TS>\n";
    QString tsPath = qmPath;
    tsPath.replace(QRegularExpression("\\.qm$"), ".ts");
    QFile file(tsPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(ts.toUtf8()) < 0) return false;
    file.close();
    std::string output;
    return tooltest::RunTool(std::string(LreleasePath()) + " -silent '" + tsPath.toStdString() + "' -qm '" +
                                 qmPath.toStdString() + "' 2>&1",
                             output) &&
           QFile::exists(qmPath);
}

// A translator loaded from a .qm file and installed in the application,
// which is made when the test has none; both go with the object.
class InstalledTranslator {
public:
    explicit InstalledTranslator(const QString& qmPath) {
        if (!QCoreApplication::instance()) application = std::make_unique<QCoreApplication>(argc, argv);
        installed = translator.load(qmPath) && QCoreApplication::installTranslator(&translator);
    }
    ~InstalledTranslator() {
        if (installed) QCoreApplication::removeTranslator(&translator);
    }
    InstalledTranslator(const InstalledTranslator&) = delete;
    InstalledTranslator& operator=(const InstalledTranslator&) = delete;

    bool installed = false;

private:
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    QTranslator translator;
};

}  // namespace translatortest

// Skips (or under CI fails) a test when the translation compiler is missing.
#define TRANSLATORTEST_REQUIRE_LRELEASE()                                     \
    do {                                                                      \
        if (!QFile::exists(::translatortest::LreleasePath()))                 \
            TOOLTEST_ORACLE_UNAVAILABLE("lrelease missing (qt6-l10n-tools)"); \
    } while (0)
