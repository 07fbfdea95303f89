// 10,000 job tickets opened, read and saved again through IJT, beside
// libxml2 reading the same files' bytes with xmlReadMemory and writing them
// with xmlDocDumpMemory. Both sides save as a careful program does: into a
// new file that then replaces the old one (QSaveFile on libxml2's side).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "core/jobs/IJT.h"

namespace {

constexpr int kTickets = 10000;

// A ticket of a job that went through a few elements, about 2 KB.
QByteArray Ticket(int n) {
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IJT IJTVersion=\"4\" IJTState=\"Moved\"><Master>"
        "<ActiveFileName>/in/job_" +
        QByteArray::number(n) + ".pdf</ActiveFileName><FamilyID>F" + QByteArray::number(n) +
        "</FamilyID></Master><ActionList/><AuditPool/><OccurrenceList>";
    for (int i = 0; xml.size() < 2048; ++i)
        xml += "<Occurrence Type=\"Moved\" Time=\"2026-01-02T03:04:05\"><Element>E" + QByteArray::number(i) +
               "</Element><Module>Move</Module><OutFile>/out/job_" + QByteArray::number(n) +
               ".pdf</OutFile></Occurrence>";
    return xml + "</OccurrenceList></IJT>\n";
}

// The ticket files, written once for both sides.
const QStringList& Files() {
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList paths;
        for (int n = 0; n < kTickets; ++n) {
            const QString path = dir.filePath(QStringLiteral("T%1.ijt").arg(n));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(Ticket(n));
            paths << path;
        }
        return paths;
    }();
    return files;
}

void Ours(benchmark::State& state) {
    // A host keeps the base library started, as its start-up object does.
    Orvanta::BasicFrameworkSafeInitializer started;
    const QStringList& files = Files();
    for (auto _ : state) {
        for (const QString& path : files) {
            MXCore::IJT ticket;
            if (!ticket.load(path, false)) state.SkipWithError("load failed");
            benchmark::DoNotOptimize(ticket.getState());
            if (!ticket.saveToFile(path)) state.SkipWithError("save failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

void Libxml2(benchmark::State& state) {
    const QStringList& files = Files();
    for (auto _ : state) {
        for (const QString& path : files) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("read failed");
            const QByteArray bytes = in.readAll();
            in.close();
            xmlDoc* doc =
                xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
            xmlNode* root = xmlDocGetRootElement(doc);
            benchmark::DoNotOptimize(root ? xmlHasProp(root, BAD_CAST "IJTState") : nullptr);
            xmlChar* out = nullptr;
            int size = 0;
            xmlDocDumpMemory(doc, &out, &size);
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("write failed");
            file.write(reinterpret_cast<const char*>(out), size);
            if (!file.commit()) state.SkipWithError("commit failed");
            xmlFree(out);
            xmlFreeDoc(doc);
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

}  // namespace

BENCHMARK(Ours)->Name("Tickets10000/IJT")->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2)->Name("Tickets10000/libxml2")->Unit(benchmark::kMillisecond);
