#include "core/startup/XmlParserCheck.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <QString>
#include <cstdlib>
#include <mutex>

#include "core/startup/StartUpLog.h"

namespace {

// The XML parser version the library is written for (2.11.2). Older ones
// only warn.
constexpr int kXmlParserVersion = 21102;

QString DottedVersion(int version) {
    return QStringLiteral("%1.%2.%3").arg(version / 10000).arg(version / 100 % 100).arg(version % 100);
}

// Whether the process has told its finding. Checks on other threads wait
// while one tells it, so it is told once.
class Finding {
public:
    static Finding& OfProcess() {
        static Finding finding;
        return finding;
    }

    // Calls tell unless a call before told the finding; tell answers
    // whether someone heard it.
    template <class Tell>
    void TellOnce(Tell&& tell) {
        std::lock_guard<std::mutex> hold(lock);
        if (!told) told = tell();
    }

private:
    std::mutex lock;
    bool told = false;
};

}  // namespace

void CheckXmlParserVersion() {
    xmlInitParser();
    const int running = std::atoi(xmlParserVersion);
    const bool otherMajor = running / 10000 != kXmlParserVersion / 10000;
    if (!otherMajor && running / 100 >= kXmlParserVersion / 100) return;
    Finding::OfProcess().TellOnce([&] {
        const QString text =
            QStringLiteral("Library start-up: the XML parser is version %1, %2 %3")
                .arg(DottedVersion(running),
                     otherMajor ? QStringLiteral("another major version than") : QStringLiteral("older than"),
                     DottedVersion(kXmlParserVersion));
        return LogStartUpLine(text, StartUpSeverity::kWarning);
    });
}
