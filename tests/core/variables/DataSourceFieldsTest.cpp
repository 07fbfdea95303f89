// The description of the database data sources and its field tags.
#include <gtest/gtest.h>

#include "core/variables/DataSourceFields.h"

namespace {

TEST(DataSourceFieldsTest, TagsFillGapsAndMoveOn) {
    DataSourceFields sources(
        QString("<ValueDescription Type=\"dbconnections\"><DataSource_1 Name=\"a\"/>"
                "<DataSource_3 Name=\"c\"/></ValueDescription>"));
    ASSERT_TRUE(sources.IsValid());
    // Tags 1 and 3 are taken, so the first free one is 2. The second call moves on although no
    // field was added for 2, skips the existing 3 and gives 4.
    EXPECT_EQ(sources.GenerateTagKey("x"), "DataSource_2");
    EXPECT_EQ(sources.GenerateTagKey("x"), "DataSource_4");

    DataSourceFields fresh;
    EXPECT_TRUE(fresh.IsValid());
    EXPECT_EQ(fresh.GetType(), "dbconnections");
    // The argument becomes the Name attribute, while the tag is generated; both codecs start as
    // "None".
    const MarloxSupportCommon::XmlField first = fresh.createDataSourceField("Jobs");
    EXPECT_EQ(first.GetTagName(), "DataSource_1");
    EXPECT_EQ(first.GetAttribute("Name"), "Jobs");
    EXPECT_EQ(first.GetAttribute("QueryCodec"), "None");
    EXPECT_EQ(first.GetAttribute("DataCodec"), "None");
    fresh.RemoveFields();
    // The counter is not reset by the removal.
    EXPECT_EQ(fresh.createDataSourceField("Again").GetTagName(), "DataSource_2");
    // Only the new field is left, so its tag number says nothing about how many fields there are.
    EXPECT_EQ(fresh.GetFields().size(), 1);
}

TEST(DataSourceFieldsTest, OtherTypesAreNotValid) {
    const DataSourceFields request(QString("<ValueDescription Type=\"dbrequest\"/>"));
    EXPECT_FALSE(request.IsValid());
    EXPECT_EQ(request.GetErrorText(),
              "Invalid database properties description; expected 'dbconnections' type");
    const DataSourceFields broken(QString("<ValueDescription"));
    // A description cut off in the middle is reported with the same error as one of another type.
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(broken.GetErrorText(),
              "Invalid database properties description; expected 'dbconnections' type");
}

}  // namespace
