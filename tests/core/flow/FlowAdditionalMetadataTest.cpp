/*
 * Checks how flow layouts are read from XML text into a tree of items, how groups get their ids,
 * and how items are written back to XML. Each test builds its layout from a string or from items
 * and compares the resulting tree. Group ids come from one static counter that every test here may
 * advance, so expected ids are offsets from a freshly drawn one and not fixed numbers. The writing
 * test also hands its output to xmllint as a second reader.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "core/flow/FlowAdditionalMetadata.h"
#include "support/ToolTestSupport.h"

namespace MXCore {
namespace {

using Item = FlowAdditionalMetadataItem;

// Lists one level only. Children of a group are left out, so nested levels are checked by calling
// this again on group.children.
QStringList Keys(const QList<Item>& items) {
    QStringList keys;
    for (const Item& item : items) keys << item.key;
    return keys;
}

// The %1 is replaced by a numeric group id, while the inner group has a non-numeric one. The XML
// comment, the Other element and the lower-case "yes" are there to be ignored by the reader.
const char* const kNested =
    "<FlowsPaneLayout>"
    "<Flow Selected=\"Yes\" Marker=\"red\">A</Flow>"
    "<Group Id=\"%1\" Name=\"Jobs\" Expanded=\"Yes\" Selected=\"No\" Description=\"all jobs\">"
    "<Flow>B</Flow><!-- note --><Other>x</Other>"
    "<Group Id=\"abc\" Name=\"Inner\"><Flow Selected=\"yes\">C</Flow></Group>"
    "</Group>"
    "<Flow>D</Flow>"
    "</FlowsPaneLayout>";

TEST(FlowAdditionalMetadataTest, ReadsNestedAndFlatLayouts) {
    // Drawing an id first shows where the shared counter stands, so the group id below can be set
    // exactly 17 above it.
    const int base = FlowAdditionalMetadata::GenerateGroupID();
    const QString text = QString::fromLatin1(kNested).arg(base + 17);

    FlowAdditionalMetadata nested(text, false);
    const QList<Item> items = nested.GetItems();
    ASSERT_EQ(Keys(items), QStringList({"A", QString::number(base + 17), "D"}));
    EXPECT_TRUE(items[0].selected);
    EXPECT_EQ(items[0].marker, "red");
    EXPECT_FALSE(items[0].isGroup);
    const Item& group = items[1];
    EXPECT_TRUE(group.isGroup);
    EXPECT_EQ(group.name, "Jobs");
    EXPECT_EQ(group.description, "all jobs");
    EXPECT_TRUE(group.expanded);
    EXPECT_FALSE(group.selected);
    // Two children are left of four nodes: the XML comment and the Other element produce no item.
    ASSERT_EQ(Keys(group.children), QStringList({"B", "abc"}));
    // "yes" is not "Yes".
    ASSERT_EQ(group.children[1].children.size(), 1);
    EXPECT_FALSE(group.children[1].children[0].selected);
    // The id 17 above the counter raised it; "abc" left it alone.
    EXPECT_EQ(FlowAdditionalMetadata::GenerateGroupID(), base + 18);

    // C sits two groups deep, so the lookup has to descend. It matches flows only: "abc" is the
    // key of a group and yields a default item.
    EXPECT_EQ(nested.GetFlowMetadata("C").key, "C");
    EXPECT_EQ(nested.GetFlowMetadata("D").key, "D");
    const Item none = nested.GetFlowMetadata("abc");
    EXPECT_TRUE(none.key.isEmpty());
    EXPECT_FALSE(none.isGroup);

    FlowAdditionalMetadata flat(text, true);
    // Flat reading drops both groups but keeps their flows in document order.
    EXPECT_EQ(Keys(flat.GetItems()), QStringList({"A", "B", "C", "D"}));

    // A second load appends.
    EXPECT_TRUE(flat.LoadItems());
    // The constructor loaded 4 flows and the explicit call adds the same 4 again, without removing
    // duplicates.
    EXPECT_EQ(flat.GetItems().size(), 8);

    FlowAdditionalMetadata broken("<FlowsPaneLayout><Flow>", false);
    EXPECT_TRUE(broken.GetItems().isEmpty());
    // The constructor reports no failure itself, so the load is repeated to see its result.
    EXPECT_FALSE(broken.LoadItems());
}

TEST(FlowAdditionalMetadataTest, GroupsWithoutIdTakeTheNextIds) {
    const int base = FlowAdditionalMetadata::GenerateGroupID();
    FlowAdditionalMetadata layout("<FlowsPaneLayout><Group/><Group><Group/></Group></FlowsPaneLayout>",
                                  false);
    const QList<Item> items = layout.GetItems();
    ASSERT_EQ(items.size(), 2);
    // Ids are handed out in document order, a parent before its children: the two outer groups get
    // base + 1 and base + 2, the inner one base + 3.
    EXPECT_EQ(items[0].key, QString::number(base + 1));
    EXPECT_EQ(items[1].key, QString::number(base + 2));
    ASSERT_EQ(items[1].children.size(), 1);
    EXPECT_EQ(items[1].children[0].key, QString::number(base + 3));
}

TEST(FlowAdditionalMetadataTest, ConcurrentGroupsGetDistinctIds) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    // Sized before the threads start, so each thread appends to its own inner vector and the outer
    // one is never reallocated.
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) {
                // Odd rounds draw an id directly and even rounds through a layout, so both ways
                // compete for the counter.
                if (i % 2) {
                    ids[t].push_back(FlowAdditionalMetadata::GenerateGroupID());
                } else {
                    FlowAdditionalMetadata layout("<FlowsPaneLayout><Group/></FlowsPaneLayout>", false);
                    ids[t].push_back(layout.GetItems().value(0).key.toInt());
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    QSet<int> seen;
    for (const auto& list : ids)
        for (int id : list) seen.insert(id);
    // 8 threads with 200 ids each must give 1600 distinct values. A layout without items would
    // yield 0 through value(0), and repeated zeros would shrink the set.
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

TEST(FlowAdditionalMetadataTest, WritesWhatReadsBackAndXmllintAccepts) {
    Item flow;
    flow.key = "Proof & <Print>";
    flow.selected = true;
    flow.marker = "blue";
    // Name, description and expanded are set on a flow, not a group, to show that writing drops
    // them.
    flow.name = "lost";
    flow.description = "lost too";
    flow.expanded = true;
    Item plain;
    plain.key = "Plain";
    Item group;
    group.isGroup = true;
    group.key = "5";
    group.name = "Group \"one\"";
    group.expanded = true;
    group.children = {flow, plain};

    const QString text = FlowAdditionalMetadata(QList<Item>{group, plain}).SaveItemsToString();
    EXPECT_FALSE(text.startsWith("<?xml"));
    EXPECT_TRUE(text.contains("\n <Group")) << text.toStdString();
    // An empty marker is left out, whereas an empty group description is still written.
    EXPECT_FALSE(text.contains("Marker=\"\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Description=\"\"")) << text.toStdString();

    const QList<Item> back = FlowAdditionalMetadata(text, false).GetItems();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].key, "5");
    EXPECT_EQ(back[0].name, group.name);
    EXPECT_TRUE(back[0].expanded);
    ASSERT_EQ(back[0].children.size(), 2);
    const Item& read = back[0].children[0];
    EXPECT_EQ(read.key, flow.key);
    EXPECT_TRUE(read.selected);
    EXPECT_EQ(read.marker, "blue");
    EXPECT_TRUE(read.name.isEmpty());
    EXPECT_TRUE(read.description.isEmpty());
    EXPECT_FALSE(read.expanded);

    // The checks that need no tool come first, so they run even where xmllint is missing.
    if (!tooltest::RequireTool("xmllint")) TOOLTEST_ORACLE_UNAVAILABLE("xmllint is not installed");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("layout.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing flushes the buffered text, which xmllint could otherwise find incomplete.
    file.close();
    const std::string path = file.fileName().toStdString();
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out;
    // Two flows inside the group and one beside it make 3.
    EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'count(//Flow)' '" + path + "'"), "3");
    EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'string(/FlowsPaneLayout/Group/Flow[1])' '" + path + "'"),
              "Proof & <Print>");
}

TEST(FlowAdditionalMetadataTest, RefusesLayoutsNestedTooDeeply) {
    QString deep = "<FlowsPaneLayout>";
    for (int i = 0; i < 20000; ++i) deep += "<Group Id=\"1\">";
    FlowAdditionalMetadata layout(deep, false);
    // The outcome is an empty list, not a tree cut off at some depth.
    EXPECT_TRUE(layout.GetItems().isEmpty());
}

}  // namespace
}  // namespace MXCore
