#include <gtest/gtest.h>

#include <QDomDocument>

#include "../services/TestHostServices.h"
#include "core/runtime/jobfiles/Flow.h"

using MXCore::Flow;

namespace {

TEST(FlowTest, ObjectsAndConnectionsById) {
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(R"(<Data>
  <Other Id="1" Class="object"/>
  <Object Id="1" Class="object"><Fields><Type>Folder</Type></Fields></Object>
  <Object Id="2" Class="object"><Fields><Type>Folder</Type></Fields></Object>
  <Object Id="3" Class="connection"><Fields><Sourceobject>1</Sourceobject><Destobject>2</Destobject></Fields></Object>
  <Object Id="4" Class="connection"><Fields><Sourceobject>2</Sourceobject><Destobject>1</Destobject></Fields></Object>
</Data>)")));
    const Flow flow(document);
    EXPECT_EQ(flow.getFlowObjects().size(), 2);
    EXPECT_EQ(flow.getFlowObject("3").getClass(), QStringLiteral("connection"));
    EXPECT_TRUE(flow.getFlowObject("9").isNull());
    EXPECT_TRUE(flow.getFlowObject("9").getFieldAsString("Type", {}).isEmpty());
    const auto out = flow.getOutgoingConnections("1");
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].getId(), QStringLiteral("3"));
    EXPECT_TRUE(flow.getOutgoingConnections("3").isEmpty());
    EXPECT_FALSE(flow.getFlowObject("1").hasField("Path"));
    EXPECT_TRUE(flow.getFlowObject("1").getFolderPath(false).isEmpty());
}

TEST(FlowTest, AutomanagedFolderWithoutItsPathIsReported) {
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        R"(<Data><Object Id="1" Class="object"><Fields><Path>#automanaged#</Path></Fields></Object></Data>)")));
    const Flow flow(document);
    testhost::TakeHostMessages();
    EXPECT_TRUE(flow.getFlowObject("1").getFolderPath(true).isEmpty());
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
    EXPECT_TRUE(flow.getFlowObject("1").getFolderPath(false).isEmpty());
    const auto reports = testhost::TakeHostMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].operation, QStringLiteral("Invalid folder path"));
    EXPECT_EQ(reports[0].arguments, QList<QString>{"getFolderPath"});
}

}  // namespace
