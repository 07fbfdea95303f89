// Field descriptions and list-valued properties: parsing and its errors,
// field edits, merging, and the two list readers.
#include <gtest/gtest.h>

#include "core/fields/MarloxFields.h"
#include "support/SmallStack.h"

namespace {

using MarloxSupportCommon::MarloxFields;
using MarloxSupportCommon::XmlField;

QStringList Tags(const MarloxFields& fields) {
    QStringList tags;
    for (const XmlField& field : fields.GetFields()) tags.append(field.GetTagName());
    return tags;
}

TEST(MarloxFieldsTest, ParseErrors) {
    MarloxFields empty{QString()};
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.GetErrorText().startsWith("Parse error: ")) << empty.GetErrorText().toStdString();
    EXPECT_GT(empty.GetErrorText().size(), QString("Parse error: ").size());

    MarloxFields broken("<ValueDescription><A></ValueDescription>");
    EXPECT_FALSE(broken.IsValid());
    EXPECT_TRUE(broken.GetErrorText().startsWith("Parse error: "));

    MarloxFields other(R"(<Options Type="x"><A>1</A></Options>)");
    EXPECT_FALSE(other.IsValid());
    EXPECT_EQ(other.GetErrorText(), "There is non <ValueDescription> root tag");
    EXPECT_TRUE(other.GetFields().isEmpty());
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(other.GetType(), "");
    other.SetType("y");
    EXPECT_EQ(other.GetType(), "");
    XmlField detached = other.CreateField("B");
    EXPECT_FALSE(detached.IsNull());
    EXPECT_TRUE(other.GetFields().isEmpty());
    EXPECT_FALSE(other.AddField(detached));
}

TEST(MarloxFieldsTest, DefaultDescriptionIsValidAndEmpty) {
    MarloxFields fields;
    EXPECT_TRUE(fields.IsValid());
    EXPECT_TRUE(fields.IsEmpty());
    EXPECT_EQ(fields.GetErrorText(), "");
    EXPECT_EQ(fields.GetType(), "");
    fields.SetType("dbrequest");
    EXPECT_EQ(fields.GetType(), "dbrequest");
    fields.CreateField("Statement").SetValue("select 1", false);
    EXPECT_FALSE(fields.IsEmpty());
    EXPECT_TRUE(fields.HasField("Statement"));
    EXPECT_FALSE(fields.HasField("statement"));
    EXPECT_EQ(fields.GetField("Statement").GetValue(), "select 1");
    EXPECT_TRUE(fields.GetField("Missing").IsNull());
}

TEST(MarloxFieldsTest, OnlyElementChildrenAreFieldsAndNamesFindTheFirst) {
    MarloxFields fields(
        R"(<ValueDescription Type="t">text<!-- c --><A>1</A><B/><A>2</A></ValueDescription>)");
    ASSERT_TRUE(fields.IsValid());
    EXPECT_EQ(Tags(fields), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(fields.GetField("A").GetValue(), "1");
    EXPECT_EQ(fields.GetType(), "t");
}

TEST(MarloxFieldsTest, AddFieldCopiesUnlessTheTagExists) {
    MarloxFields source(R"(<ValueDescription><A x="1">a</A></ValueDescription>)");
    MarloxFields target(R"(<ValueDescription><B/></ValueDescription>)");
    EXPECT_TRUE(target.AddField(source.GetField("A")));
    EXPECT_EQ(Tags(target), (QStringList{"B", "A"}));
    target.GetField("A").SetValue("changed", false);
    EXPECT_EQ(source.GetField("A").GetValue(), "a");
    EXPECT_FALSE(target.AddField(source.GetField("A")));
    EXPECT_EQ(target.GetField("A").GetValue(), "changed");
    EXPECT_FALSE(target.AddField(XmlField()));
}

TEST(MarloxFieldsTest, RemoveFieldWithAndWithoutDependents) {
    const QString text = R"(<ValueDescription><Path/><LeaveOriginals Dependency="Path"/>)"
                         R"(<ScanEvery Dependency="LeaveOriginals"/><Path/></ValueDescription>)";
    MarloxFields fields(text);
    fields.RemoveField("Path", false);
    EXPECT_EQ(Tags(fields), QStringList{"ScanEvery"});

    MarloxFields kept(text);
    kept.RemoveField("Path", true);
    EXPECT_EQ(Tags(kept), (QStringList{"LeaveOriginals", "ScanEvery"}));
    kept.RemoveField(kept.GetField("ScanEvery"));
    EXPECT_EQ(Tags(kept), QStringList{"LeaveOriginals"});
    kept.RemoveFields();
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_TRUE(kept.IsValid());
}

TEST(MarloxFieldsTest, MergeReplacesAndAppends) {
    MarloxFields fields(R"(<ValueDescription><A>old</A><B Dependency="A"/></ValueDescription>)");
    const MarloxFields other(R"(<ValueDescription><A>first</A><C/><A>new</A></ValueDescription>)");
    EXPECT_EQ(&fields.Merge(other), &fields);
    EXPECT_EQ(Tags(fields), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(fields.GetField("A").GetValue(), "new");
    EXPECT_EQ(Tags(other), (QStringList{"A", "C", "A"}));
}

TEST(MarloxFieldsTest, ParseValueList) {
    struct Case {
        const char* text;
        QStringList values;
        bool ok;
        const char* type;  // what the type argument holds after the call
    } cases[] = {
        {R"(<ValueDescription Type="types"><Value patterns="*.tif;*.tiff">TIFF</Value></ValueDescription>)",
         {"*.tif", "*.tiff"},
         true,
         "types"},
        {R"(<ValueDescription Type="types"><Value patterns="*.a;;*.b"/><Value/><Other patterns="c"/>)"
         R"(</ValueDescription>)",
         {"*.a", "", "*.b", "c"},
         true,
         "types"},
        {R"(<ValueDescription Type="Types"><Value patterns="*.a">x</Value></ValueDescription>)",
         {"x"},
         true,
         "Types"},
        {R"(<ValueDescription Type="regexp"><Value>a</Value><Entry>b</Entry><Value/></ValueDescription>)",
         {"a", "b", ""},
         true,
         "regexp"},
        {R"(<ValueDescription Type="updatexmprules"><Value>a</Value></ValueDescription>)",
         {},
         false,
         "updatexmprules"},
        {R"(<ValueDescription><Value>a</Value></ValueDescription>)", {"a"}, true, ""},
        {"not xml", {}, false, "untouched"},
        {R"(<List Type="types"/>)", {}, false, "untouched"},
    };
    for (const Case& c : cases) {
        QString type = "untouched";
        bool ok = !c.ok;
        EXPECT_EQ(MarloxSupportCommon::ParseValueList(c.text, type, &ok), c.values) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
    }
}

TEST(MarloxFieldsTest, ParseValueTexts) {
    using MarloxSupportCommon::ParseValueTexts;
    EXPECT_EQ(ParseValueTexts(
                  R"(<ValueDescription Type="x"><Value>a</Value><Other>b</Other><Value>c<i>d</i></Value>)"
                  R"(</ValueDescription>)"),
              (QStringList{"a", "cd"}));
    EXPECT_TRUE(ParseValueTexts("").isEmpty());
    EXPECT_TRUE(ParseValueTexts("<ValueDescription><Value>a</Value>").isEmpty());
    EXPECT_TRUE(ParseValueTexts("<Other><Value>a</Value></Other>").isEmpty());
    EXPECT_EQ(MarloxSupportCommon::getValueDescriptionValues(
                  "<ValueDescription><Value>a</Value></ValueDescription>"),
              QStringList{"a"});
}

// A property value nested beyond any real description is refused before the
// DOM is built, within the small stack.
TEST(MarloxFieldsTest, DeepNestingIsAParseError) {
    testsupport::OnSmallStack([] {
        QString deep = "<ValueDescription>";
        for (int i = 0; i < 100000; ++i) deep += "<a>";
        MarloxFields fields(deep);
        EXPECT_FALSE(fields.IsValid());
        EXPECT_TRUE(fields.GetErrorText().startsWith("Parse error: "));
        EXPECT_TRUE(MarloxSupportCommon::ParseValueTexts(deep).isEmpty());

        QString nested = "<ValueDescription><Value>";
        for (int i = 0; i < 200; ++i) nested += "<a>";
        nested += "x";
        for (int i = 0; i < 200; ++i) nested += "</a>";
        nested += "</Value></ValueDescription>";
        EXPECT_EQ(MarloxSupportCommon::ParseValueTexts(nested), QStringList{"x"});
    });
}

}  // namespace
