// Property element handles: values, attributes, subtypes, copies and the
// null field.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <thread>
#include <vector>

#include "core/fields/XmlField.h"

namespace {

using MarloxSupportCommon::XmlField;

QDomElement Parse(QDomDocument& document, const QString& text) {
    EXPECT_TRUE(document.setContent(text));
    return document.documentElement();
}

TEST(XmlFieldTest, ValueIsAllTextBelowTheElement) {
    QDomDocument document;
    XmlField field(Parse(document, "<Path>a<![CDATA[<b>]]><Inner>c</Inner></Path>"));
    EXPECT_EQ(field.GetTagName(), "Path");
    EXPECT_EQ(field.GetValue(), "a<b>c");
}

TEST(XmlFieldTest, SetValueReplacesOnlyTheFirstChild) {
    QDomDocument document;
    XmlField field(Parse(document, "<P>old</P>"));
    field.SetValue("new", false);
    EXPECT_EQ(field.GetValue(), "new");
    EXPECT_EQ(document.toString(-1), "<P>new</P>");

    QDomDocument cdata;
    XmlField empty(Parse(cdata, "<P/>"));
    empty.SetValue("x", true);
    EXPECT_TRUE(cdata.documentElement().firstChild().isCDATASection());
    EXPECT_EQ(empty.GetValue(), "x");
    empty.SetValue("", false);
    EXPECT_TRUE(cdata.documentElement().firstChild().isText());
    EXPECT_EQ(cdata.documentElement().childNodes().count(), 1);

    QDomDocument several;
    XmlField mixed(Parse(several, "<P>a<B>b</B></P>"));
    mixed.SetValue("c", false);
    EXPECT_EQ(several.toString(-1), "<P><B>b</B>c</P>");
}

TEST(XmlFieldTest, Subtype) {
    struct Case {
        const char* element;
        const char* subtype;
    } cases[] = {
        {R"(<F Subtype="choosefile" Editor="automanaged"/>)", "choosefile"},
        {R"(<F Subtype="" Editor="automanaged;choosefolder;inline"/>)", "automanaged"},
        {R"(<F Editor=";;inline"/>)", "inline"},
        {R"(<F Editor=";;"/>)", ""},
        {R"(<F/>)", ""},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        EXPECT_EQ(XmlField(Parse(document, c.element)).GetSubtype(), c.subtype) << c.element;
    }
}

TEST(XmlFieldTest, Attributes) {
    QDomDocument document;
    XmlField field(Parse(document, R"(<F Type="string" Editor="inline"/>)"));
    EXPECT_TRUE(field.HasAttribute("Type"));
    EXPECT_FALSE(field.HasAttribute("type"));
    EXPECT_EQ(field.GetAttribute("Missing"), "");
    field.SetAttribute("Type", "");
    EXPECT_TRUE(field.HasAttribute("Type"));
    EXPECT_EQ(field.GetAttribute("Type"), "");
    QStringList names = field.GetAttributeNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Editor", "Type"}));
    field.RemoveAttribute("Editor");
    EXPECT_FALSE(field.HasAttribute("Editor"));
    field.SetAttribute("A", "1");
    field.RemoveAttributes();
    EXPECT_TRUE(field.GetAttributeNames().isEmpty());
    field.SetTagName("G");
    EXPECT_EQ(document.documentElement().tagName(), "G");
}

TEST(XmlFieldTest, CopiesShareTheElement) {
    QDomDocument document;
    XmlField field(Parse(document, "<P>a</P>"));
    XmlField copy(field);
    copy.SetValue("b", false);
    EXPECT_EQ(field.GetValue(), "b");
    XmlField assigned;
    EXPECT_TRUE(assigned.IsNull());
    assigned = field;
    const XmlField& same = assigned;
    assigned = same;  // self-assignment keeps the handle
    EXPECT_FALSE(assigned.IsNull());
    assigned.SetAttribute("K", "v");
    EXPECT_EQ(field.GetAttribute("K"), "v");
}

TEST(XmlFieldTest, CloneIsDetachedAndDeep) {
    QDomDocument document;
    Parse(document, R"(<Fields><P A="1">x<B>y</B></P></Fields>)");
    XmlField field(document.documentElement().firstChildElement());
    QDomNode clone = field.CloneElement();
    EXPECT_TRUE(clone.parentNode().isNull());
    EXPECT_EQ(clone.toElement().attribute("A"), "1");
    EXPECT_EQ(clone.toElement().text(), "xy");
    clone.toElement().setAttribute("A", "2");
    EXPECT_EQ(field.GetAttribute("A"), "1");
    EXPECT_EQ(clone.ownerDocument(), document);
}

TEST(XmlFieldTest, RemoveFromOnlyItsParent) {
    QDomDocument document;
    Parse(document, "<R><A><P/></A><B/></R>");
    const QDomElement root = document.documentElement();
    XmlField field(root.firstChildElement("A").firstChildElement("P"));
    QDomNode other = root.firstChildElement("B");
    field.RemoveFrom(other);
    EXPECT_FALSE(root.firstChildElement("A").firstChildElement("P").isNull());
    QDomNode parent = root.firstChildElement("A");
    field.RemoveFrom(parent);
    EXPECT_TRUE(root.firstChildElement("A").firstChildElement("P").isNull());
    EXPECT_EQ(field.GetTagName(), "P");
}

TEST(XmlFieldTest, NullFieldAnswersEmptyAndIgnoresEdits) {
    XmlField field;
    EXPECT_TRUE(field.IsNull());
    field.SetValue("x", false);
    field.SetAttribute("A", "1");
    field.SetTagName("T");
    field.RemoveAttributes();
    EXPECT_EQ(field.GetValue(), "");
    EXPECT_EQ(field.GetTagName(), "");
    EXPECT_FALSE(field.HasAttribute("A"));
    EXPECT_TRUE(field.GetAttributeNames().isEmpty());
    EXPECT_EQ(field.GetSubtype(), "");
    EXPECT_TRUE(field.CloneElement().isNull());
}

// Threads that share one field object take turns on its element.
TEST(XmlFieldTest, ConcurrentAccessThroughOneField) {
    QDomDocument document;
    XmlField field(Parse(document, "<P>v</P>"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&field, t] {
            const QString name = QStringLiteral("A%1").arg(t);
            for (int i = 0; i < 200; ++i) {
                field.SetAttribute(name, QString::number(i));
                EXPECT_EQ(field.GetAttribute(name), QString::number(i));
                EXPECT_EQ(field.GetValue(), "v");
                field.GetSubtype();
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(field.GetAttributeNames().size(), 8);
}

}  // namespace
