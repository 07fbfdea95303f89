// The job data transfer form: its items, the JSON of the private data
// against python3's, and reading back with short, long and odd lists.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>
#include <fstream>
#include <limits>

#include "core/xml/JobTicketData.h"
#include "support/ToolTestSupport.h"

namespace {

using MXCore::MetadataType;

TEST(JobTicketDataTest, EmptyObjectIsFiveItems) {
    const QList<QVariant> values = JobTicketData().serialize();
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[0], QVariant(false));
    EXPECT_EQ(values[1], QVariant(QString("{}")));
    EXPECT_EQ(values[2], QVariant(qint64(0)));
    EXPECT_FALSE(values[3].isValid());
    EXPECT_FALSE(values[4].isValid());
}

TEST(JobTicketDataTest, RoundTripKeepsEveryValue) {
    JobTicketData data;
    data.modified = true;
    data.privateData[JobTicketData::cHierarchyPrivateDataTag] = QStringList{"a", "b"};
    data.privateData["n"] = 3;
    data.datasets["xmp"] = {MetadataType::XMP, "x.xmp"};
    data.datasets["cert"] = {MetadataType::Certification, "c.dat"};
    data.hostNumber = std::numeric_limits<quint64>::max();
    data.stateTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    QList<QVariant> values = data.serialize();
    ASSERT_EQ(values.size(), 5 + 3 * 2);
    values.append("surplus");
    values.append(7);

    JobTicketData read;
    ASSERT_TRUE(read.deserialize(values));
    EXPECT_EQ(values, (QList<QVariant>{"surplus", 7}));
    EXPECT_TRUE(read.modified);
    EXPECT_EQ(read.privateData, QJsonDocument::fromVariant(data.privateData).toVariant().toMap());
    ASSERT_EQ(read.datasets.size(), 2);
    EXPECT_EQ(read.datasets["cert"].model, MetadataType::Certification);
    EXPECT_EQ(read.datasets["xmp"].fileName, "x.xmp");
    EXPECT_EQ(read.hostNumber, std::numeric_limits<quint64>::max());
    EXPECT_EQ(read.stateTime, data.stateTime);
}

TEST(JobTicketDataTest, ReadingReplacesPrivateDataAndKeepsOtherDatasets) {
    JobTicketData target;
    target.privateData["old"] = 1;
    target.datasets["kept"] = {MetadataType::JSON, "k.json"};
    target.datasets["same"] = {MetadataType::XML, "old.xml"};
    target.hostNumber = 5;
    target.stateTime = QDateTime::currentDateTimeUtc();

    QList<QVariant> values = JobTicketData().serialize();
    ASSERT_TRUE(target.deserialize(values));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_TRUE(target.privateData.isEmpty());
    EXPECT_EQ(target.datasets.size(), 2);
    EXPECT_FALSE(target.hostNumber);
    EXPECT_FALSE(target.stateTime);

    QList<QVariant> one{false, "[1,2]", qint64(1), "same", 7, "new.xml", "not a number", QVariant()};
    ASSERT_TRUE(target.deserialize(one));
    EXPECT_EQ(target.datasets["same"].model, MetadataType::Opaque);
    EXPECT_EQ(target.datasets["same"].fileName, "new.xml");
    EXPECT_EQ(target.datasets["kept"].fileName, "k.json");
    EXPECT_FALSE(target.hostNumber);

    for (const char* text : {"[1]", "not json", "{}", "3"}) {
        QList<QVariant> list{false, text, 0, QVariant(), QVariant()};
        target.privateData["x"] = 1;
        ASSERT_TRUE(target.deserialize(list));
        EXPECT_TRUE(target.privateData.isEmpty()) << text;
    }
    QList<QVariant> negative{false, "{}", 1, "m", -1, "f", QVariant(), QVariant()};
    ASSERT_TRUE(target.deserialize(negative));
    EXPECT_EQ(target.datasets["m"].model, MetadataType::Opaque);
}

TEST(JobTicketDataTest, ShortListsChangeNothing) {
    JobTicketData target;
    target.modified = true;
    target.privateData["keep"] = "me";
    const QList<QList<QVariant>> shortLists = {
        {},
        {true, "{}", 0, QVariant()},
        {true, "{}", 2, "a", 1, "f", "b", 1, "g", QVariant()},
        {true, "{}", qint64(std::numeric_limits<quint32>::max()), QVariant(), QVariant()},
    };
    for (QList<QVariant> list : shortLists) {
        const QList<QVariant> before = list;
        EXPECT_FALSE(target.deserialize(list));
        EXPECT_EQ(list, before);
        EXPECT_TRUE(target.modified);
        EXPECT_EQ(target.privateData.value("keep"), "me");
    }
}

TEST(JobTicketDataTest, PrivateDataIsPythonsCompactSortedJson) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    JobTicketData data;
    data.privateData["zeta"] = QString::fromUtf8("Caf\xC3\xA9 \"q\" \\ / \n\t\x01");
    data.privateData["alpha"] = QVariantList{1, 2.5, true, QVariant(), "x"};
    data.privateData["Mid"] = QVariantMap{{"b", 1}, {"a", QVariantList{}}};
    data.privateData["n"] = qint64(9007199254740993LL);
    const QString json = data.serialize()[1].toString();

    QTemporaryDir dir;
    const std::string in = dir.filePath("in.json").toStdString();
    std::ofstream(in) << json.toStdString();
    std::ofstream(dir.filePath("p.py").toStdString())
        << "import json, sys\n"
           "v = json.load(open(sys.argv[1], encoding='utf-8'))\n"
           "sys.stdout.buffer.write(json.dumps(v, sort_keys=True, separators=(',', ':'), "
           "ensure_ascii=False).encode('utf-8'))\n";
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 " + dir.filePath("p.py").toStdString() + " " + in, out));
    EXPECT_EQ(json.toStdString(), out);
}

}  // namespace
