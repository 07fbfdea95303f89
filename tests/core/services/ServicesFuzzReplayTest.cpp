// The seeds of the logger-forms fuzz target, replayed through its entry, and
// its bounded stream reader against what QDataStream itself writes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <cstdlib>
#include <fstream>

#include "../../../fuzz/LoggerFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

// Writes the list in QDataStream's default version: a four-byte big-endian count, then each value
// with its type. The bounded reader and the seed files both take this form, so a change of stream
// version here changes what both of them see.
QByteArray Stream(const QList<QVariant>& values) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << values;
    return bytes;
}

// The text holds a line break and a three-byte UTF-8 character, and the middle argument is empty,
// so a reader that confuses bytes with characters or drops empty strings gives a different list.
ProblemJobInfo RecordValue() {
    ProblemJobInfo problem;
    problem.formattedMessage = QString::fromUtf8("01.02.2024 09:05:03.007 error M\n\xe2\x82\xac");
    problem.logMessage.severity = MXCore::Severity::Error;
    problem.logMessage.arguments = {"a", "", "c"};
    problem.problemTime = "01.02.2024 09:05:03.007";
    return problem;
}

ProblemJobInfo* Record() { return new ProblemJobInfo(RecordValue()); }

TEST(ServicesFuzzReplay, LoggerForms) { fuzzreplay::Replay("LoggerFormsFuzz", vandrelfuzz::FuzzLoggerForms); }

TEST(ServicesFuzzReplay, BoundedReaderReadsWhatQDataStreamWrites) {
    MXCore::SimpleLogManager manager;
    // The id has its top bit set and does not fit a signed 64-bit integer, so a reader that goes
    // through a signed type is found out.
    MarloxLogger logger(0x8000000000000001ull, "Own", TaskDescription{"m", "AB12C", "f", "e", "/in", "x.pdf"},
                        Record(), true, &manager);
    logger.log(MXCore::Severity::Warning, "w %11 %12", QList<QString>{"1", "2"}, false);
    // Adds a negative 64-bit number, an unsigned one, a double, a null string and a bool to the
    // value types under test. QDataStream marks a null string with a length of 0xffffffff, which
    // must not be taken for a real length.
    const QList<QVariant> extra = {QVariant(qint64(-3)), QVariant(4u), QVariant(2.5), QVariant(QString()),
                                   QVariant(false)};
    for (const QList<QVariant>& values : {logger.serialize(true), logger.serialize(false),
                                          RecordValue().serialize(), extra, QList<QVariant>()}) {
        const QByteArray bytes = Stream(values);
        vandrelfuzz::BoundedVariantReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                 size_t(bytes.size()));
        QList<QVariant> read;
        ASSERT_TRUE(reader.readList(read));
        // Nothing may be left over: equal values alone would not show that the reader stopped
        // exactly at the end of the list.
        EXPECT_EQ(reader.remaining(), 0u);
        EXPECT_EQ(read, values);
        // Cut short, the reader refuses rather than reading past the end.
        for (qsizetype cut = 0; cut < bytes.size(); cut += 7) {
            // The cuts start at 0, so empty input is tried too, and stay below the full size, so
            // at least one byte is missing. The empty list has just its four count bytes and gets
            // the single cut 0.
            vandrelfuzz::BoundedVariantReader shortReader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                          size_t(cut));
            QList<QVariant> partial;
            EXPECT_FALSE(shortReader.readList(partial)) << cut;
        }
    }
    // A count far beyond the bytes is refused before anything is reserved.
    const uint8_t huge[] = {0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 10, 0};
    // The first four bytes are the count 2147483647, with five bytes left behind it.
    vandrelfuzz::BoundedVariantReader reader(huge, sizeof huge);
    QList<QVariant> read;
    EXPECT_FALSE(reader.readList(read));

    // With VANDREL_WRITE_LOGGER_SEEDS set, writes the seed corpus.
    if (const char* folder = std::getenv("VANDREL_WRITE_LOGGER_SEEDS")) {
        MarloxLogger bare(5, TaskDescription(), nullptr, &manager);
        const struct {
            const char* name;
            char selector;
            QList<QVariant> values;
        } seeds[] = {
            {"server-record", 0, logger.serialize(true)},    {"server-bare", 1, bare.serialize(true)},
            {"executor-record", 2, logger.serialize(false)}, {"executor-bare", 2, bare.serialize(false)},
            {"problem", 3, RecordValue().serialize()},       {"short", 0, logger.serialize(true).mid(0, 20)}};
        // The seed "short" keeps the first 20 values at most: a stream that is well formed but
        // whose list ends early.
        for (const auto& seed : seeds) {
            std::ofstream out(std::string(folder) + "/" + seed.name, std::ios::binary);
            const QByteArray bytes = Stream(seed.values);
            // The selector byte comes before the stream, so a seed is one byte longer than its
            // serialized list.
            out.put(seed.selector);
            out.write(bytes.constData(), bytes.size());
        }
    }
}

}  // namespace
