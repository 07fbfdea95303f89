// A job's road through its ticket, 10,000 times: the ticket made for the
// arriving job, 20 actions and 20 occurrences added, saved and opened again
// through IJT; beside libxml2 parsing the same final bytes with
// xmlReadMemory, writing them with xmlDocDumpFormatMemory into a new file
// that replaces the old one (QSaveFile) and reading that file back.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "core/jobs/IJT.h"
#include "core/jobs/Occurrence.h"

namespace {

constexpr int kTickets = 10000;
constexpr int kSteps = 20;

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

QString OursPath(int n) { return Dir().filePath(QStringLiteral("ours-%1.ijt").arg(n)); }
QString TheirsPath(int n) { return Dir().filePath(QStringLiteral("libxml2-%1.ijt").arg(n)); }

// The road of job n; false when the save or the reopening failed.
bool Road(int n) {
    std::unique_ptr<MXCore::IJT> ticket(MXCore::IJT::createIJT(QStringLiteral("/in/job_%1.pdf").arg(n),
                                                               QStringLiteral("Flow1"),
                                                               QStringLiteral("Print"), quint64(n)));
    for (int i = 0; i < kSteps; ++i) {
        const QString element = QStringLiteral("E%1").arg(i);
        ticket->addAction(QStringLiteral("Folder"), element, QStringLiteral("/work/job_%1.pdf").arg(n),
                          QStringLiteral("Move"), QStringLiteral("Normal"));
        MXCore::OccurrenceFullInfo occurrence;
        occurrence.type = i == 0 ? QStringLiteral("Detected") : QStringLiteral("Moved");
        occurrence.time = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, i));
        occurrence.module = QStringLiteral("Move");
        occurrence.flowName = QStringLiteral("Print");
        occurrence.elementName = QStringLiteral("Folder %1").arg(i);
        occurrence.elementId = element;
        occurrence.outElement = QStringLiteral("E%1").arg(i + 1);
        occurrence.successLevel = 1;
        ticket->addOccurrence(occurrence);
    }
    const QString path = OursPath(n);
    if (!ticket->saveToFile(path)) return false;
    std::unique_ptr<MXCore::IJT> opened(MXCore::IJT::open(path, true, false));
    return opened != nullptr;
}

// The final bytes of every road, made once for libxml2's side.
const QList<QByteArray>& FinalBytes() {
    static const QList<QByteArray> all = [] {
        QList<QByteArray> list;
        for (int n = 0; n < kTickets; ++n) {
            Road(n);
            QFile file(OursPath(n));
            list << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return list;
    }();
    return all;
}

void Ours(benchmark::State& state) {
    // A host keeps the base library started, as its start-up object does.
    Orvanta::BasicFrameworkSafeInitializer started;
    for (auto _ : state)
        for (int n = 0; n < kTickets; ++n)
            if (!Road(n)) state.SkipWithError("save or reopen failed");
    state.SetItemsProcessed(state.iterations() * kTickets);
}

void Libxml2(benchmark::State& state) {
    Orvanta::BasicFrameworkSafeInitializer started;
    const QList<QByteArray>& bytes = FinalBytes();
    for (auto _ : state) {
        for (int n = 0; n < kTickets; ++n) {
            const QByteArray& in = bytes[n];
            xmlDoc* doc = xmlReadMemory(in.constData(), int(in.size()), nullptr, nullptr, XML_PARSE_NONET);
            if (!doc) state.SkipWithError("parse failed");
            xmlChar* out = nullptr;
            int size = 0;
            xmlDocDumpFormatMemory(doc, &out, &size, 1);
            xmlFreeDoc(doc);
            QSaveFile file(TheirsPath(n));
            if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("write failed");
            file.write(reinterpret_cast<const char*>(out), size);
            xmlFree(out);
            if (!file.commit()) state.SkipWithError("commit failed");
            QFile saved(TheirsPath(n));
            if (!saved.open(QIODevice::ReadOnly)) state.SkipWithError("reopen failed");
            const QByteArray again = saved.readAll();
            xmlDoc* reopened =
                xmlReadMemory(again.constData(), int(again.size()), nullptr, nullptr, XML_PARSE_NONET);
            if (!reopened) state.SkipWithError("reparse failed");
            xmlFreeDoc(reopened);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTickets);
}

}  // namespace

BENCHMARK(Ours)->Name("TicketRoad10000/IJT")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(Libxml2)
    ->Name("TicketRoad10000/libxml2")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
