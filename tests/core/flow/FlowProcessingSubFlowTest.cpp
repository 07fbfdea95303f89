/*
 * Builds small flows from the built-in XML definitions and checks the reduced copy that
 * createProcessingSubFlow makes around one element. Fed() lays out the source flow, and two
 * helpers flatten an object into name lists so that a test can tell what was stripped from what
 * was kept. The copy holds the element, its direct neighbours and the connections between them,
 * each trimmed according to its role.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <thread>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "core/flow/Flow.h"

using MXCore::Flow;
using MXCore::FlowObject;

namespace {

// ASSERT macros only compile in functions returning void, hence EXPECT. A file that does not open
// therefore yields an empty string and the test goes on.
QString Definition(const char* path) {
    QFile file(QString(":/Designer/Resources/Flow/") + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

QStringList Tags(const FlowObject& object) {
    QStringList tags;
    for (const auto& field : object.getFields()) tags.append(field.GetTagName());
    return tags;
}

// Names from all fields land in one list, repeats included, so contains() tells whether any field
// still carries an attribute.
QStringList AttributesOf(const FlowObject& object) {
    QStringList names;
    for (const auto& field : object.getFields()) names += field.GetAttributeNames();
    return names;
}

// A submit point "1" feeds folder "2" through "3"; "2" leaves through "5"
// to folder "4". Every object starts from its built-in definition.
std::unique_ptr<Flow> Fed() {
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("src"));
    flow->setFlowName("Source");
    // The returned object is a handle into the flow, so writes to it change the document. The id
    // that createFromXml allocates is replaced by the fixed one the tests look up.
    const auto add = [&](const char* definition, const char* id) {
        FlowObject object = flow->createFromXml(Definition(definition));
        object.setProperty("Id", id);
        return object;
    };
    const auto join = [&](const char* id, const char* from, const char* to) {
        FlowObject connection = add("Basics/xml_ConnectionMoveDefaults.xml", id);
        connection.getField("Sourceobject").SetValue(from, false);
        connection.getField("Destobject").SetValue(to, false);
    };
    add("Communication/xml_SubmitPointDefaults.xml", "1");
    add("Basics/xml_FolderDefaults.xml", "2");
    join("3", "1", "2");
    add("Basics/xml_FolderDefaults.xml", "4");
    join("5", "2", "4");
    add("Basics/xml_FolderDefaults.xml", "6");
    return flow;
}

TEST(FlowProcessingSubFlowTest, ElementWithItsNeighboursStripped) {
    const std::unique_ptr<Flow> flow = Fed();
    const QString before = flow->toXmlString();
    const std::unique_ptr<Flow> sub(flow->createProcessingSubFlow("2"));
    EXPECT_EQ(flow->toXmlString(), before);
    EXPECT_EQ(sub->getId(), QStringLiteral("src"));
    EXPECT_EQ(sub->getFlowName(), QStringLiteral("Source"));
    EXPECT_TRUE(sub->getFileName().isEmpty());
    QStringList ids;
    for (const FlowObject& object : sub->getFlowObjects()) ids.append(object.getProperty("Id"));
    // The element comes first, then the incoming side (1 and 3), then the outgoing side (4 and 5).
    // The unconnected 6 is left out.
    EXPECT_EQ(ids, (QStringList{"2", "1", "3", "4", "5"}));

    EXPECT_EQ(Tags(sub->getHeader()), (QStringList{"Name", "Type", "Version"}));
    EXPECT_FALSE(AttributesOf(sub->getHeader()).contains("Tooltip"));

    const FlowObject element = sub->getFlowObject("2");
    for (const char* gone : {"Xpos", "Ypos", "ElementIcon", "Category", "ElementDescription"})
        EXPECT_FALSE(element.hasField(gone)) << gone;
    EXPECT_TRUE(element.hasField("ScanEvery"));
    for (const char* gone : {"Tooltip", "DetailedInfo", "SelectFromLibMes", "Default"})
        EXPECT_FALSE(AttributesOf(element).contains(gone)) << gone;

    // Both 4 and 2 come from the same folder definition, so differences stem from the role:
    // ScanEvery goes here but stays on the element, while Default stays here but goes there.
    const FlowObject neighbour = sub->getFlowObject("4");
    EXPECT_TRUE(neighbour.hasField("Path"));
    EXPECT_TRUE(neighbour.hasField("LeaveOriginals"));
    for (const char* gone : {"ScanEvery", "TimeOfDayWindow", "RelativeTo", "MiniStat", "Xpos"})
        EXPECT_FALSE(neighbour.hasField(gone)) << gone;
    EXPECT_FALSE(AttributesOf(neighbour).contains("Tooltip"));
    EXPECT_TRUE(AttributesOf(neighbour).contains("Default"));

    const FlowObject connection = sub->getFlowObject("5");
    for (const char* kept : {"Sourceobject", "Destobject", "Hold"})
        EXPECT_TRUE(connection.hasField(kept)) << kept;
    for (const char* gone : {"CorneringFactor", "ElementDescription"})
        EXPECT_FALSE(connection.hasField(gone)) << gone;
    EXPECT_FALSE(AttributesOf(connection).contains("Tooltip"));
}

TEST(FlowProcessingSubFlowTest, LoneUnknownAndSelfConnectedElements) {
    const std::unique_ptr<Flow> flow = Fed();
    const std::unique_ptr<Flow> lone(flow->createProcessingSubFlow("6"));
    EXPECT_EQ(lone->getFlowObjects().size(), 1);
    const std::unique_ptr<Flow> unknown(flow->createProcessingSubFlow("9"));
    EXPECT_TRUE(unknown->getFlowObjects().isEmpty());
    EXPECT_FALSE(unknown->getHeader().isNull());

    FlowObject loop = flow->createFromXml(Definition("Basics/xml_ConnectionMoveDefaults.xml"));
    loop.getField("Sourceobject").SetValue("6", false);
    loop.getField("Destobject").SetValue("6", false);
    testhost::TakeHostMessages();
    const std::unique_ptr<Flow> looped(flow->createProcessingSubFlow("6"));
    // With 6 at both ends, each side adds 6 and the connection again: 1 + 2 + 2 = 5 objects with
    // two distinct ids. That makes three repeats, matching the three messages.
    EXPECT_EQ(looped->getFlowObjects().size(), 5);
    EXPECT_EQ(testhost::TakeHostMessages().size(), 3u);
}

TEST(FlowProcessingSubFlowThreadTest, ConcurrentFirstCalls) {
    std::vector<std::unique_ptr<Flow>> flows;
    for (int i = 0; i < 4; ++i) flows.push_back(Fed());
    // Sized before the threads start, so each writes its own element and nothing reallocates. Each
    // thread also has its own Flow, which leaves only state shared between flows to collide.
    std::vector<int> sizes(flows.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < flows.size(); ++i)
        threads.emplace_back([&, i] {
            const std::unique_ptr<Flow> sub(flows[i]->createProcessingSubFlow("2"));
            sizes[i] = int(sub->getFlowObjects().size());
        });
    for (auto& thread : threads) thread.join();
    for (int size : sizes) EXPECT_EQ(size, 5);
}

}  // namespace
