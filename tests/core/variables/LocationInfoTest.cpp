// Dataset locations to and from "Metadata" variables.
#include <gtest/gtest.h>

#include "core/variables/LocationInfo.h"

using MXCore::LocationInfo;

namespace {

LocationInfo Location(const QString& dataset, const QString& model, const QString& path,
                      const QString& name) {
    LocationInfo location;
    location.dataset = dataset;
    location.model = model;
    location.path = path;
    location.variableName = name;
    return location;
}

TEST(LocationInfoTest, WritesDatasetModelPathWithAutomaticEmpty) {
    const LocationInfo read(
        QStringLiteral("[Metadata.Text:Path=\"/a/b\",Model=\"Automatic\",dataset=\"Job\"]"));
    // Arguments are found by name, in any order and whatever their letter case: "dataset" comes
    // last here and in lower case.
    EXPECT_EQ(read.dataset, "Job");
    EXPECT_EQ(read.model, "Automatic");
    EXPECT_EQ(read.path, "/a/b");
    EXPECT_EQ(read.variableName, "Text");
    // Writing uses a fixed order and turns the model "Automatic" into an empty one, so the text
    // differs from the one that was read.
    EXPECT_EQ(read.ToString(), "[Metadata.Text:Dataset=\"Job\",Model=\"\",Path=\"/a/b\"]");
    EXPECT_FALSE(read.IsEmpty());
    // With a dataset named, "Automatic" is not accepted as a model, though the location is not
    // empty.
    EXPECT_FALSE(read.IsValidInfo());

    // Every argument is written, also when empty; the text reads back.
    const LocationInfo bare = Location("", "", "", "Name");
    EXPECT_EQ(bare.ToString(), "[Metadata.Name:Dataset=\"\",Model=\"\",Path=\"\"]");
    // The quotes in the path must be escaped on writing and restored on reading, or the argument
    // would end at [@a=.
    const LocationInfo again(Location("D", "XML", "/x[@a=\"1\"]", "T").ToString());
    EXPECT_EQ(again.path, "/x[@a=\"1\"]");
    EXPECT_EQ(again.model, "XML");
}

TEST(LocationInfoTest, ReadsTheFirstVariableOfAText) {
    const LocationInfo first(QStringLiteral("a [Metadata.One:Dataset=\"1\"] b [Metadata.Two:Dataset=\"2\"]"));
    EXPECT_EQ(first.variableName, "One");
    EXPECT_EQ(first.dataset, "1");
    // The second section of the name, whatever the group.
    const LocationInfo other(QStringLiteral("[Job.Name.Extra:Dataset=\"d\"]"));
    EXPECT_EQ(other.variableName, "Name");
    const LocationInfo none(QStringLiteral("[Metadata.Broken"));
    // A text that does not parse leaves the location empty without a variable name, just like a
    // text without variables.
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.variableName.isEmpty());
    EXPECT_TRUE(LocationInfo(QStringLiteral("plain text")).variableName.isEmpty());
}

TEST(LocationInfoTest, EmptyAndValid) {
    struct Case {
        LocationInfo location;
        bool empty;
        bool valid;
    };
    // Empty means no dataset, no path, and a model that is empty or exactly "Automatic"; the
    // variable name plays no part. With a dataset, "xml" and "json" are valid, but "Automatic",
    // "Opaque" and an empty model are not. Without one, the model must be empty, "Automatic" or
    // "XMP" in exactly that spelling: "xmp" and "automatic" fail. The last row has no variable
    // name, which alone makes it invalid.
    const Case cases[] = {
        {Location("D", "Automatic", "/p", "T"), false, false},
        {Location("D", "xml", "/p", "T"), false, true},
        {Location("D", "json", "", "T"), false, true},
        {Location("D", "Opaque", "", ""), false, false},
        {Location("D", "", "", "T"), false, false},
        {Location("", "xml", "", "T"), false, false},
        {Location("", "XMP", "", "T"), false, true},
        {Location("", "xmp", "", "T"), false, false},
        {Location("", "Automatic", "", "T"), true, true},
        {Location("", "automatic", "", "T"), false, false},
        {Location("", "", "", "T"), true, true},
        {Location("", "", "/p", "T"), false, true},
        {Location("", "", "", ""), true, false},
    };
    for (const Case& c : cases) {
        // Labels a failing row. "Automatic" is written as empty, so the rows that differ only in
        // that share a label.
        const std::string what = c.location.ToString().toStdString();
        EXPECT_EQ(c.location.IsEmpty(), c.empty) << what;
        EXPECT_EQ(c.location.IsValidInfo(), c.valid) << what;
    }
    LocationInfo cleared = Location("D", "XML", "/p", "T");
    cleared.Clear();
    // Clearing also drops the variable name, which IsEmpty does not look at, hence the separate
    // check.
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_TRUE(cleared.variableName.isEmpty());
}

}  // namespace
