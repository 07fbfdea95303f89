// Option sets: the type test with its message, and the rule tags that fill
// gaps without ever repeating.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/jobs/OptionSets.h"

using MarloxSupportCommon::XmlField;

namespace {

QStringList Tags(const Options& options) {
    QStringList tags;
    for (const XmlField& field : options.GetFields()) tags << field.GetTagName();
    return tags;
}

QString Rules(const QString& type, const QString& children) {
    return QStringLiteral("<ValueDescription Type=\"%1\">%2</ValueDescription>").arg(type, children);
}

QString TypeMessage(const QString& actual) {
    return "Invalid option properties description; actual type '" + actual +
           "', expected type 'updatexmprules'";
}

// An option set of another type, which draws its tags alike.
class OtherOptions : public Options {
public:
    using Options::Options;
    XmlField createOption(const QString& name) override { return CreateField(GenerateTagKey(name)); }
};

}  // namespace

TEST(OptionSetsTest, NewRulesAreMadeInOrder) {
    UpdateXMPRules rules;
    EXPECT_TRUE(rules.IsValid());
    EXPECT_TRUE(rules.IsEmpty());
    EXPECT_EQ(rules.GetType(), "updatexmprules");
    EXPECT_TRUE(rules.GetErrorText().isEmpty());

    XmlField first = rules.createOption("Title");
    rules.createOption("Author");
    // Two rules may share a name; only their tags differ.
    rules.createOption("Title");
    EXPECT_EQ(Tags(rules), (QStringList{"UpdateXMPRule_1", "UpdateXMPRule_2", "UpdateXMPRule_3"}));
    const QStringList names{"Title", "Author", "Title"};
    const QList<XmlField> fields = rules.GetFields();
    for (int i = 0; i < fields.size(); ++i) {
        QStringList attributes = fields[i].GetAttributeNames();
        attributes.sort();
        EXPECT_EQ(attributes, (QStringList{"Name", "Subtype"}));
        EXPECT_EQ(fields[i].GetAttribute("Name"), names[i]);
        EXPECT_EQ(fields[i].GetAttribute("Subtype"), "inline");
    }
    // The field is the element in the description.
    first.SetValue("dc:title", false);
    first.SetAttribute("Action", "Replace");
    EXPECT_EQ(rules.GetField("UpdateXMPRule_1").GetValue(), "dc:title");
    EXPECT_EQ(rules.GetField("UpdateXMPRule_1").GetAttribute("Action"), "Replace");
    EXPECT_TRUE(rules.IsValid());
}

TEST(OptionSetsTest, TagsFillGapsAndAreNeverHandedOutTwice) {
    const struct {
        const char* children;
        QStringList drawn;
    } cases[] = {
        {"<UpdateXMPRule_1/><UpdateXMPRule_2/><UpdateXMPRule_3/>", {"UpdateXMPRule_4", "UpdateXMPRule_5"}},
        {"<UpdateXMPRule_1/><UpdateXMPRule_3/>", {"UpdateXMPRule_2", "UpdateXMPRule_4"}},
        {"<UpdateXMPRule_2 Name=\"x\"/><Other/>", {"UpdateXMPRule_1", "UpdateXMPRule_3"}},
        // Tags are compared with case.
        {"<updatexmprule_1/>", {"UpdateXMPRule_1", "UpdateXMPRule_2"}},
    };
    for (const auto& c : cases) {
        UpdateXMPRules rules(Rules("updatexmprules", c.children));
        ASSERT_TRUE(rules.IsValid()) << c.children;
        QStringList drawn;
        for (int i = 0; i < c.drawn.size(); ++i) drawn << rules.createOption("r").GetTagName();
        EXPECT_EQ(drawn, c.drawn) << c.children;
    }

    UpdateXMPRules rules;
    rules.createOption("a");
    rules.createOption("b");
    rules.RemoveField("UpdateXMPRule_1", true);
    EXPECT_EQ(rules.GenerateTagKey("ignored"), "UpdateXMPRule_3");
    EXPECT_EQ(rules.createOption("c").GetTagName(), "UpdateXMPRule_4");
    EXPECT_EQ(Tags(rules), (QStringList{"UpdateXMPRule_2", "UpdateXMPRule_4"}));

    // Every kind of option set draws the same tags.
    OtherOptions other("othertype");
    EXPECT_TRUE(other.IsValid());
    EXPECT_EQ(other.GetType(), "othertype");
    EXPECT_EQ(other.createOption("x").GetTagName(), "UpdateXMPRule_1");
}

TEST(OptionSetsTest, AnotherTypeIsNamedInTheError) {
    const struct {
        QString text;
        QString actual;
    } cases[] = {
        {Rules("UpdateXMPRules", "<UpdateXMPRule_1/>"), "UpdateXMPRules"},
        {Rules("other", ""), "other"},
        {"<ValueDescription/>", ""},
        // Neither a parse failure nor another root keeps its own message
        // while the expected type is not empty.
        {"<ValueDescription Type=\"updatexmprules\">", ""},
        {"not xml", ""},
        {"", ""},
        {"<Rules Type=\"updatexmprules\"/>", ""},
        // "%" in the type stays as written.
        {Rules("%1 %2", ""), "%1 %2"},
    };
    for (const auto& c : cases) {
        UpdateXMPRules rules(c.text);
        EXPECT_FALSE(rules.IsValid()) << c.text.toStdString();
        EXPECT_EQ(rules.GetErrorText(), TypeMessage(c.actual)) << c.text.toStdString();
    }
    // A description of the wrong type stays loaded.
    UpdateXMPRules wrong(Rules("UpdateXMPRules", "<UpdateXMPRule_1 Name=\"kept\"/>"));
    EXPECT_EQ(wrong.GetField("UpdateXMPRule_1").GetAttribute("Name"), "kept");
    EXPECT_EQ(wrong.createOption("n").GetTagName(), "UpdateXMPRule_2");

    // Without an expected type, the reader's own message stays.
    OtherOptions untyped("not xml", QString());
    EXPECT_FALSE(untyped.IsValid());
    EXPECT_TRUE(untyped.GetErrorText().startsWith("Parse error: ")) << untyped.GetErrorText().toStdString();
    OtherOptions rooted("<Rules/>", QString());
    EXPECT_EQ(rooted.GetErrorText(), "There is non <ValueDescription> root tag");
    OtherOptions matching(Rules("kind", ""), "kind");
    EXPECT_TRUE(matching.IsValid());
    EXPECT_TRUE(matching.GetErrorText().isEmpty());
}
