// The seeds of the job ticket fuzz targets, replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/OccurrenceFuzzEntries.h"
#include "../../../fuzz/TicketFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(JobsFuzzCorpusReplay, TicketOpen) { fuzzreplay::Replay("TicketOpenFuzz", vandrelfuzz::FuzzTicketOpen); }

TEST(JobsFuzzCorpusReplay, OccurrenceStream) {
    fuzzreplay::Replay("OccurrenceStreamFuzz", vandrelfuzz::FuzzOccurrenceStream);
}

// The target's reader takes what Qt itself writes, and stops at what it
// refuses to read.
TEST(JobsFuzzCorpusReplay, OccurrenceStreamReadsQtsOwnForm) {
    MXCore::OccurrenceFullInfo record;
    record.type = "Produced";
    record.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    record.origin = "o";
    record.successLevel = 3;
    QVariantList values = record.serialize();
    values << QVariant() << QByteArray("b") << QDate(2026, 1, 2) << 1.5 << true;
    values.append(QVariant(QVariantList{1}));
    values << 7;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(vandrelfuzz::kOccurrenceStreamVersion);
        out << values;
    }
    values.resize(21);
    EXPECT_EQ(vandrelfuzz::ReadVariants(bytes), values);
    EXPECT_TRUE(vandrelfuzz::FuzzOccurrenceStream(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                  size_t(bytes.size())));
}

}  // namespace
