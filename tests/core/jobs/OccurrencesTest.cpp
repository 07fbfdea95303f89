// Occurrences: the attributes of each type, reading them back, the
// 16-value form and the ticket's list operations.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "../../support/ToolTestSupport.h"
#include "TicketTestSupport.h"
#include "core/flow/FlowObject.h"
#include "core/jobs/IJT.h"
#include "core/xml/SDocument.h"

using flowtest::Messages;
using MXCore::IJT;
using MXCore::OccurrenceCommonInfo;
using MXCore::OccurrenceFullInfo;
using tickettest::Ticket;
using tickettest::WithoutSection;

namespace {

OccurrenceFullInfo Filled(const QString& type) {
    OccurrenceFullInfo o;
    o.type = type;
    o.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    o.module = "m";
    o.flowName = "f";
    o.elementName = "en";
    o.elementId = "ei";
    o.operation = "op";
    o.argument = "arg";
    o.folder = "fo";
    o.outFolder = "ofo";
    o.outFile = "ofi";
    o.user = "u";
    o.origin = "or";
    o.outElement = "oe";
    o.connectionType = "ct";
    o.successLevel = 5;
    return o;
}

QStringList AttributeNames(const SNode& element) {
    QStringList names;
    for (const SAttribute& attribute : element.toElement().attributes()) names << attribute.localName();
    return names;
}

SNode LastOccurrence(IJT& ticket) {
    return ticket.document()
        .documentElement()
        .firstChildElement("OccurrenceList")
        .lastChildElement("Occurrence");
}

SElement AddRaw(IJT& ticket, const QString& type, const QString& time) {
    SElement list = ticket.document().documentElement().firstChildElement("OccurrenceList").toElement();
    SElement element = ticket.document().createElement("Occurrence", nullptr);
    element.setAttribute("Type", type);
    element.setAttribute("Time", time);
    list.appendChild(element);
    return element;
}

}  // namespace

TEST(OccurrencesTest, EachTypeWritesOnlyItsAttributes) {
    const QStringList common{"Type", "Time", "Module", "Flow", "Element", "ElementId"};
    const struct {
        const char* type;
        int successLevel;
        QStringList extra;
    } cases[] = {
        {"Detected", 5, {}},
        {"Duplicated", 5, {}},
        {"produced", 5, {}},
        {"Produced", 5, {"Origin", "OutElement", "ConnectionType"}},
        {"Moved", 5, {"OutElement", "ConnectionType", "SuccessLevel"}},
        {"Moved", 0, {"OutElement", "ConnectionType"}},
        {"Processed", 2, {"OutElement", "ConnectionType", "SuccessLevel"}},
        {"Processed", 0, {"OutElement", "ConnectionType"}},
        {"Failed", 5, {"Operation", "Argument", "Folder", "OutFolder", "OutFile", "User"}},
    };
    for (const auto& c : cases) {
        auto ticket = Ticket();
        OccurrenceFullInfo o = Filled(c.type);
        o.successLevel = c.successLevel;
        ticket->addOccurrence(o);
        const SNode element = LastOccurrence(*ticket);
        EXPECT_EQ(AttributeNames(element), common + c.extra) << c.type << c.successLevel;
        EXPECT_EQ(element.attribute("Time"), "04.03.2026 05:06:07.089");
        const OccurrenceFullInfo back = ticket->getFirstOccurrence();
        EXPECT_EQ(back.time, o.time);
        EXPECT_EQ(back.elementId, "ei");
        EXPECT_EQ(back.successLevel, c.extra.contains("SuccessLevel") ? c.successLevel : 0) << c.type;
        EXPECT_EQ(back.user, QString(c.type) == "Failed" ? "u" : "");
        EXPECT_EQ(back.origin, QString(c.type) == "Produced" ? "or" : "");
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(OccurrencesTest, ReadingTakesOnlyTheTypesAttributes) {
    auto ticket = Ticket();
    SElement moved = AddRaw(*ticket, "Moved", "bad time");
    moved.setAttribute("SuccessLevel", "7");
    moved.setAttribute("Origin", "o");
    moved.setAttribute("User", "u");
    SElement lower = AddRaw(*ticket, "produced", "01.01.2026 00:00:00.000");
    lower.setAttribute("Origin", "o");
    lower.setAttribute("OutElement", "x");
    SElement processed = AddRaw(*ticket, "Processed", "");
    processed.setAttribute("SuccessLevel", "2.5");
    const QList<OccurrenceFullInfo> all = ticket->getOccurrenceList({});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].successLevel, 7);
    EXPECT_FALSE(all[0].time.isValid());
    EXPECT_TRUE(all[0].origin.isEmpty());
    EXPECT_TRUE(all[0].user.isEmpty());
    EXPECT_TRUE(all[1].origin.isEmpty());
    EXPECT_TRUE(all[1].outElement.isEmpty());
    EXPECT_TRUE(all[1].time.isValid());
    EXPECT_EQ(all[2].successLevel, 0);
    EXPECT_TRUE(ticket->getOccurrenceList("Produced").isEmpty());
    EXPECT_EQ(ticket->getOccurrenceList("Moved").size(), 1);
}

TEST(OccurrencesTest, SixteenValuesRoundTripAndLeaveTheRest) {
    const OccurrenceFullInfo o = Filled("Failed");
    QVariantList values = o.serialize();
    ASSERT_EQ(values.size(), 16);
    EXPECT_EQ(values[0].toString(), "Failed");
    EXPECT_EQ(values[2].toString(), "m");
    EXPECT_EQ(values[14].toString(), "ct");
    EXPECT_EQ(values[15].toInt(), 5);
    values << QString("next") << 9;
    OccurrenceFullInfo back;
    ASSERT_TRUE(back.deserialize(values));
    EXPECT_EQ(values, (QVariantList{QString("next"), 9}));
    EXPECT_EQ(back.serialize(), o.serialize());

    QVariantList shortList = o.serialize().mid(0, 15);
    OccurrenceFullInfo untouched;
    untouched.type = "keep";
    EXPECT_FALSE(untouched.deserialize(shortList));
    EXPECT_EQ(untouched.type, "keep");
    EXPECT_EQ(shortList.size(), 15);
}

TEST(OccurrencesTest, FirstTakeLastAndMostRecent) {
    auto ticket = Ticket();
    OccurrenceFullInfo none = ticket->takeLastOccurrence();
    EXPECT_FALSE(none.time.isValid());
    EXPECT_TRUE(none.type.isEmpty());
    EXPECT_FALSE(ticket->getMostRecentOccurrence("Moved").time.isValid());

    AddRaw(*ticket, "Detected", "01.01.2026 10:00:00.000").setAttribute("Module", "a");
    AddRaw(*ticket, "Moved", "01.01.2026 12:00:00.000").setAttribute("Module", "b");
    AddRaw(*ticket, "Moved", "01.01.2026 12:00:00.000").setAttribute("Module", "c");
    AddRaw(*ticket, "Moved", "01.01.2026 11:00:00.000").setAttribute("Module", "d");
    EXPECT_EQ(ticket->getMostRecentOccurrence({}).module, "c");
    EXPECT_EQ(ticket->getMostRecentOccurrence("Detected").module, "a");
    EXPECT_EQ(ticket->getFirstOccurrence().module, "a");
    EXPECT_EQ(ticket->takeLastOccurrence().module, "d");
    EXPECT_EQ(ticket->takeLastOccurrence().module, "c");
    EXPECT_EQ(ticket->getOccurrenceList({}).size(), 2);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(OccurrencesTest, MissingSectionIsReportedByEachOperation) {
    auto ticket = Ticket();
    SElement root = ticket->document().documentElement();
    SNode section = root.firstChildElement("OccurrenceList");
    root.removeAndDeleteChild(section);
    ticket->addOccurrence(Filled("Moved"));
    ticket->getOccurrenceList({});
    ticket->getFirstOccurrence();
    ticket->takeLastOccurrence();
    ticket->getMostRecentOccurrence({});
    const QString m = "Missing occurrence list section in IJT|";
    EXPECT_EQ(Messages(), (QStringList{m + "addOccurrence", m + "getOccurrenceList", m + "getFirstOccurrence",
                                       m + "takeLastOccurrence", m + "getOccurrenceList"}));
    EXPECT_TRUE(root.firstChildElement("OccurrenceList").isNull());
}

TEST(OccurrencesTest, CommonPartComesFromTheActionBeforeTheObject) {
    const auto flow = flowtest::FlowOf(
        "<Object Id=\"7\" Class=\"object\"><Fields><Name>Seven</Name></Fields></Object>"
        "<Object Id=\"8\" Class=\"object\"><Fields><Name>Eight</Name></Fields></Object>",
        "<Name>Proof</Name>");
    auto ticket = Ticket();
    MXCore::IJTAction action = ticket->addAction("", "7", "", "", "");
    const MXCore::FlowObject eight = flow->getFlowObject("8");
    OccurrenceCommonInfo byAction("Moved", flow.get(), "mod", &action, &eight);
    EXPECT_EQ(byAction.flowName, "Proof");
    EXPECT_EQ(byAction.elementId, "7");
    EXPECT_EQ(byAction.elementName, "Seven");
    EXPECT_EQ(byAction.module, "mod");
    EXPECT_TRUE(byAction.time.isValid());
    MXCore::IJTAction empty = ticket->addAction("", "", "", "", "");
    OccurrenceCommonInfo byObject("Moved", flow.get(), "mod", &empty, &eight);
    EXPECT_EQ(byObject.elementId, "8");
    EXPECT_EQ(byObject.elementName, "Eight");
    OccurrenceCommonInfo noFlow("Detected", nullptr, "mod", nullptr, nullptr);
    EXPECT_TRUE(noFlow.flowName.isEmpty());
    EXPECT_TRUE(noFlow.elementId.isEmpty());
}

TEST(OccurrencesTest, SavedTicketPassesXmllintAndReadsBackTheSame) {
    QTemporaryDir dir;
    IJT::setDir(dir.filePath("tickets"));
    auto ticket = Ticket();
    ticket->setActiveFileName(dir.filePath("_K3Q7P_a.pdf"));
    for (const char* type : {"Detected", "Produced", "Moved", "Processed", "Failed"}) {
        OccurrenceFullInfo o = Filled(type);
        o.module = "a<b & \"c\" 'd'";
        o.user = "\xc3\xa9t\xc3\xa9\t";
        ticket->addOccurrence(o);
    }
    ASSERT_TRUE(ticket->save());
    const QString path = ticket->getFileName();
    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out)) << out;
        EXPECT_EQ(
            tooltest::RunCommand("xmllint --xpath 'count(/IJT/OccurrenceList/Occurrence[@SuccessLevel])' '" +
                                 path.toStdString() + "'"),
            "2");
    }
    std::unique_ptr<IJT> reopened(IJT::open(path, true, false));
    ASSERT_TRUE(reopened);
    const QList<OccurrenceFullInfo> before = ticket->getOccurrenceList({});
    const QList<OccurrenceFullInfo> after = reopened->getOccurrenceList({});
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].serialize(), before[i].serialize()) << i;
    IJT::setDir(QString());
    Messages();
}
