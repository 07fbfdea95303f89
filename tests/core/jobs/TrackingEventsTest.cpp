// Usage events: two keys per event, texts only in the parameters, times in
// UTC with milliseconds.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <ctime>
#include <memory>
#include <sstream>

#include "../../support/EnvScope.h"
#include "../../support/ToolTestSupport.h"
#include "core/jobs/TrackingEvents.h"

using namespace MXCore;

namespace {

QStringList Keys(const QVariantMap& map) { return map.keys(); }

// Tests read an event through this helper, so each use also checks the shape of the map: exactly
// the keys params and type, in sorted order because a QVariantMap sorts its keys, and each
// parameter held as a QString, numbers and times included. A mismatch is recorded and the
// parameters are still returned.
QVariantMap Params(const TrackingEvent& event) {
    const QVariantMap map = event.ToQVariantMap();
    EXPECT_EQ(Keys(map), (QStringList{"params", "type"}));
    EXPECT_EQ(map.value("type").typeId(), QMetaType::QString);
    EXPECT_EQ(map.value("params").typeId(), QMetaType::QVariantMap);
    const QVariantMap params = map.value("params").toMap();
    for (auto it = params.begin(); it != params.end(); ++it)
        EXPECT_EQ(it.value().typeId(), QMetaType::QString) << it.key().toStdString();
    return params;
}

// Adds nothing but a type text, so the parameters that come back are what the base class supplies
// by itself: a map that is present but empty.
class Bare : public TrackingEvent {
public:
    Bare() : TrackingEvent(nullptr) {}
    QString GetEventType() const override { return "BARE"; }
};

// Central European time, as a rule of its own.
class TrackingEventsTest : public testing::Test {
protected:
    // The zone member is built before SetUp runs, so TZ already holds the rule when tzset makes
    // the C library read it.
    void SetUp() override { ::tzset(); }
    void TearDown() override {
        // The scope has to end before the tzset below, which takes TZ as it finds it; called
        // first, it would only read this fixture's rule again.
        zone.reset();
        ::tzset();
    }
    // The rule means UTC+1, and UTC+2 from the last Sunday of March to the last Sunday of October,
    // so 10:00 on 1 July is 08:00 UTC.
    std::unique_ptr<testsupport::EnvScope> zone =
        std::make_unique<testsupport::EnvScope>("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
};

}  // namespace

TEST_F(TrackingEventsTest, EachKindCarriesItsTypeAndParameters) {
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::UTC);
    // The event takes an end time but reports only the distance from the start, here 1500 ms.
    const SlotTrackingEvent slot("Proof", "Preflight", 3, start, start.addMSecs(1500));
    EXPECT_EQ(slot.ToQVariantMap().value("type").toString(), "MARLOX_SLOT");
    EXPECT_EQ(Params(slot), (QVariantMap{{"category", "Proof"},
                                         {"taskType", "Preflight"},
                                         {"slots", "3"},
                                         {"startTime", "2024-03-05T14:07:09.123Z"},
                                         {"duration", "1500"}}));

    const FeatureTrackingEvent feature("Imposition", start);
    EXPECT_EQ(feature.GetEventType(), "MARLOX_FEATURE");
    EXPECT_EQ(Params(feature),
              (QVariantMap{{"feature", "Imposition"}, {"usageTime", "2024-03-05T14:07:09.123Z"}}));

    // Empty texts keep their keys here, unlike the scripting type of a dynamic property below.
    const ScriptedElementTrackingEvent scripted("", "", "");
    EXPECT_EQ(scripted.GetEventType(), "MARLOX_SCRIPTED_ELEMENT");
    EXPECT_EQ(Params(scripted), (QVariantMap{{"elementType", ""}, {"scriptType", ""}, {"codeType", ""}}));

    // Only an empty scripting type drops its key: this event has four parameters, with the empty
    // elementId among them, and the one with "javascript" has five.
    const DynamicPropertyTrackingEvent plain("Width", "number", "", "folder", "");
    EXPECT_EQ(plain.GetEventType(), "MARLOX_DYNAMIC_PROPERTY");
    EXPECT_EQ(
        Params(plain),
        (QVariantMap{{"name", "Width"}, {"type", "number"}, {"elementId", ""}, {"elementType", "folder"}}));
    const DynamicPropertyTrackingEvent scriptedProperty("Width", "number", "7", "folder", "javascript");
    EXPECT_EQ(Params(scriptedProperty).size(), 5);
    EXPECT_EQ(Params(scriptedProperty).value("scriptingType").toString(), "javascript");

    const Bare bare;
    EXPECT_TRUE(Params(bare).isEmpty());
}

TEST_F(TrackingEventsTest, SlotTimesAreUtcAndDurationsSigned) {
    const QDateTime local(QDate(2024, 7, 1), QTime(10, 0, 0, 5), Qt::LocalTime);
    // In the third case 00:00 at UTC+1 is 23:00 UTC on the day before, and the end at 22:59:59.750
    // UTC lies 250 ms earlier, hence -250. Forty days are 40 * 86400000 = 3456000000 ms, which a
    // signed 32-bit number can't hold.
    const struct {
        QDateTime start;
        QDateTime end;
        const char* startTime;
        const char* duration;
    } cases[] = {
        {local, local.addMSecs(1500), "2024-07-01T08:00:00.005Z", "1500"},
        // The same instant in two zones.
        {local, local.toTimeZone(QTimeZone(-5 * 3600)), "2024-07-01T08:00:00.005Z", "0"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone(3600)),
         QDateTime(QDate(2023, 12, 31), QTime(22, 59, 59, 750), Qt::UTC), "2023-12-31T23:00:00.000Z", "-250"},
        {local, local.addDays(40), "2024-07-01T08:00:00.005Z", "3456000000"},
    };
    for (const auto& c : cases) {
        const QVariantMap params = Params(SlotTrackingEvent("c", "t", -2, c.start, c.end));
        EXPECT_EQ(params.value("startTime").toString(), c.startTime);
        EXPECT_EQ(params.value("duration").toString(), c.duration);
        EXPECT_EQ(params.value("slots").toString(), "-2");
    }
    EXPECT_EQ(Params(FeatureTrackingEvent("f", local)).value("usageTime").toString(),
              "2024-07-01T08:00:00.005Z");
}

// python reads every time back as the instant it names, in UTC, to the
// millisecond.
TEST_F(TrackingEventsTest, TimesReadBackInPython) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is missing");
    // Two of these change their date in UTC: 00:30 on 1 July in summer time is 22:30 on 30 June,
    // and 23:59:59 at UTC-9:30 is 09:29:59 on 1 January 2026.
    const QList<QDateTime> times{
        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::UTC),
        QDateTime(QDate(2024, 7, 1), QTime(0, 30, 0, 999), Qt::LocalTime),
        QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 0), QTimeZone(-9 * 3600 - 1800)),
        QDateTime(QDate(1999, 2, 28), QTime(1, 2, 3, 40), Qt::LocalTime),
    };
    std::string arguments;
    // Each time adds two arguments, the slot's and then the feature's; the inner loop over kind at
    // the end reads the output back in that order.
    for (const QDateTime& time : times) {
        arguments +=
            " " +
            Params(SlotTrackingEvent("c", "t", 1, time, time)).value("startTime").toString().toStdString();
        arguments +=
            " " + Params(FeatureTrackingEvent("f", time)).value("usageTime").toString().toStdString();
    }
    std::string out;
    // Dividing whole timedeltas keeps the milliseconds exact, with no rounding through a float.
    // Error output is merged in, so a Python failure shows up in the text of the assertion.
    ASSERT_TRUE(tooltest::RunTool(
        "python3 -c 'import sys\nfrom datetime import datetime, timedelta, timezone\n"
        "epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)\n"
        "for a in sys.argv[1:]:\n"
        "    d = datetime.fromisoformat(a)\n"
        "    print((d - epoch) // timedelta(milliseconds=1), d.utcoffset() == timedelta(0))'" +
            arguments + " 2>&1",
        out))
        << out;
    std::istringstream lines(out);
    for (const QDateTime& time : times) {
        for (int kind = 0; kind < 2; ++kind) {
            long long ms = 0;
            std::string utc;
            ASSERT_TRUE(lines >> ms >> utc) << out;
            EXPECT_EQ(ms, time.toMSecsSinceEpoch()) << out;
            EXPECT_EQ(utc, "True");
        }
    }
}
