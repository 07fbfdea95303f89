// A 5 MB document parsed from bytes, read and written again through
// SDocument, beside libxml2's own xmlReadMemory and xmlDocDumpMemory of the
// same bytes; and many small ticket-sized documents the same way.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

#include "core/xml/SDocument.h"

namespace {

// Jobs of a ticket-like document, about `bytes` long.
QByteArray Generated(qsizetype bytes) {
    // The list is left open here and closed at the return, so the result is well formed for any
    // number of entries, even none.
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IJT IJTVersion=\"4\"><Master>"
        "<ActiveFileName>/in/a.pdf</ActiveFileName></Master><OccurrenceList>";
    // The size is checked before each entry is added, so the document ends up longer than asked
    // for by at most one entry and the closing tags.
    for (int i = 0; xml.size() < bytes; ++i)
        xml += "<Occurrence Type=\"Moved\" Time=\"2026-01-02T03:04:05\"><Element>E" + QByteArray::number(i) +
               "</Element><Module>Move</Module><OutFile>/out/job_" + QByteArray::number(i) +
               ".pdf</OutFile></Occurrence>";
    return xml + "</OccurrenceList></IJT>\n";
}

const QByteArray& Large() {
    static const QByteArray xml = Generated(5 << 20);
    return xml;
}

const QByteArray& Small() {
    static const QByteArray xml = Generated(2048);
    return xml;
}

void Ours(benchmark::State& state, const QByteArray& xml, int documents) {
    for (auto _ : state) {
        for (int i = 0; i < documents; ++i) {
            // A new document for each pass, so that nothing parsed before is reused and its
            // release is part of the time.
            SDocument document;
            QString error;
            document.setContent(xml, error, false);
            // Reads one element between parsing and writing and hands its value to the benchmark,
            // so that the access is not optimised away.
            benchmark::DoNotOptimize(document.documentElement().firstChildElement("Master").value());
            QByteArray out = document.getContent();
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Counts input bytes only, by the same formula as the libxml2 side, so the two rates can be
    // set side by side.
    state.SetBytesProcessed(state.iterations() * xml.size() * documents);
}

void Libxml2(benchmark::State& state, const QByteArray& xml, int documents) {
    for (auto _ : state) {
        for (int i = 0; i < documents; ++i) {
            xmlDoc* doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                        XML_PARSE_NOBLANKS | XML_PARSE_NONET);
            xmlNode* root = xmlDocGetRootElement(doc);
            // A document without a root gives null here and is not dereferenced.
            benchmark::DoNotOptimize(root ? root->children : nullptr);
            xmlChar* out = nullptr;
            int size = 0;
            // The last argument asks for indented output, which works because blank nodes were
            // dropped while parsing.
            xmlDocDumpFormatMemoryEnc(doc, &out, &size, "UTF-8", 1);
            benchmark::DoNotOptimize(out);
            xmlFree(out);
            xmlFreeDoc(doc);
        }
    }
    state.SetBytesProcessed(state.iterations() * xml.size() * documents);
}

void Large_Ours(benchmark::State& state) { Ours(state, Large(), 1); }
void Large_Libxml2(benchmark::State& state) { Libxml2(state, Large(), 1); }
// About 2 KB taken 10,000 times is some 20 MB a round, so the cost of setting up and releasing
// documents shows here, while the single large one hides it.
void Tickets_Ours(benchmark::State& state) { Ours(state, Small(), 10000); }
void Tickets_Libxml2(benchmark::State& state) { Libxml2(state, Small(), 10000); }

}  // namespace

BENCHMARK(Large_Ours)->Name("Document5MB/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Large_Libxml2)->Name("Document5MB/libxml2")->Unit(benchmark::kMillisecond);
BENCHMARK(Tickets_Ours)->Name("Tickets10000/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Tickets_Libxml2)->Name("Tickets10000/libxml2")->Unit(benchmark::kMillisecond);
