// The node wrappers: navigation, names, values, attributes with prefixes,
// pending namespace declarations and tree edits with their warnings.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/runtime/services/TestHostServices.h"
#include "core/xml/SDocument.h"
#include "core/xml/SNode.h"

namespace {

using MXCore::Severity;

// A document parsed with blank text kept, as the file constructor without
// blank removal does.
struct KeptBlanks {
    explicit KeptBlanks(const char* xml)
        : doc(xmlReadMemory(xml, int(strlen(xml)), nullptr, nullptr, 0)), document(doc, true) {}
    xmlDoc* doc;
    SDocument document;
};

std::unique_ptr<SDocument> Parse(const QByteArray& xml) {
    auto document = std::make_unique<SDocument>();
    QString error;
    EXPECT_TRUE(document->setContent(xml, error, false)) << error.toStdString();
    return document;
}

std::vector<std::pair<Severity, QString>> Messages() {
    std::vector<std::pair<Severity, QString>> list;
    for (const MXCore::LogMessage& m : testhost::TakeHostMessages())
        if (m.severity != Severity::Assert) list.emplace_back(m.severity, m.operation);
    return list;
}

TEST(XmlModelTest, TagsCompareWithoutCaseAndWalksSeeBlankText) {
    KeptBlanks kept("<a> <b/> <c/> </a>");
    SElement root = kept.document.documentElement();
    EXPECT_EQ(root.firstChildElement("C").nodeName(), "c");
    EXPECT_EQ(root.firstChildElement("c").nodeName(), "c");
    EXPECT_EQ(root.lastChild().getNodeType(), "Text");  // the trailing blank
    EXPECT_EQ(root.lastChildElement("b").nodeName(), "b");
    // The very next sibling, blank text included.
    SNode b = root.firstChildElement("b");
    EXPECT_EQ(b.nextSiblingElement().getNodeType(), "Text");
    EXPECT_EQ(b.nextSiblingElement("c").nodeName(), "c");
    EXPECT_TRUE(root.firstChildElement("").isNull());
    EXPECT_EQ(root.childNodes().size(), 2);  // blank text is not listed
    EXPECT_TRUE(root.hasChildNodes());

    auto doc = Parse("<IJT><Master><Name>x</Name></Master></IJT>");
    EXPECT_EQ(doc->documentElement().firstChildElement("master").firstChildElement("NAME").value(), "x");
}

TEST(XmlModelTest, ListsAndKinds) {
    KeptBlanks kept("<r><e/>  <?pi x?><!--c--><x><x/></x><![CDATA[cd]]></r>");
    SElement root = kept.document.documentElement();
    QStringList kinds;
    for (const SNode& n : root.childNodes()) kinds << n.getNodeType() + ":" + n.nodeName();
    EXPECT_EQ(kinds.join(","), "Element:e,Comment:comment,Element:x");
    // Direct children only.
    EXPECT_EQ(root.elementsByTagName("X").size(), 1);

    xmlNode* cdata = root.node->last;
    ASSERT_EQ(cdata->type, XML_CDATA_SECTION_NODE);
    EXPECT_TRUE(root.createNewNode(cdata).isNull());
    KeptBlanks withCdata("<r><![CDATA[a<b]]></r>");
    EXPECT_EQ(withCdata.document.documentElement().nodeValue(), "a<b");

    EXPECT_EQ(root.getNodeType(), "Element");
    EXPECT_TRUE(root.isElement());
    EXPECT_EQ(kept.document.getNodeType(), "Document");
    EXPECT_EQ(SNode().getNodeType(), "Unknown");
    EXPECT_EQ(SNode().nodeName(), "");
    EXPECT_EQ(SNode().lineNumber(), -1);
    EXPECT_TRUE(SNode().childNodes().isEmpty());
    EXPECT_EQ(root.nodePath(), "/r");
    EXPECT_EQ(root.lineNumber(), 1);
}

TEST(XmlModelTest, AncestryAndParents) {
    auto doc = Parse("<root><child><grand/></child></root>");
    SNode grand = doc->documentElement().firstChildElement("child").firstChildElement("grand");
    QStringList names;
    for (const SNode& n : grand.nodeAncestry()) names << n.nodeName();
    EXPECT_EQ(names.join("/"), "root/child/grand");
    EXPECT_EQ(grand.parentNode().nodeName(), "child");
    EXPECT_TRUE(SNode().nodeAncestry().isEmpty());
    EXPECT_EQ(doc->documentElement().parentNode().getNodeType(), "Document");
}

TEST(XmlModelTest, AttributesPlainAndPrefixed) {
    auto doc = Parse("<r xmlns:p='urn:p' p:x='px' y='plain'/>");
    SElement root = doc->documentElement();
    // Without a map a prefixed name has no namespace handling.
    EXPECT_TRUE(root.attribute("p:x").isNull());
    EXPECT_EQ(root.attribute("x"), "px");
    EXPECT_TRUE(root.attribute("missing").isNull());
    SMap map;
    map.put("p", "urn:p");
    EXPECT_EQ(root.getAttributeValue("p:x", &map), "px");
    EXPECT_TRUE(root.getAttributeValue("q:x", &map).isNull());
    EXPECT_TRUE(root.getAttributeValue("a:b:c", &map).isNull());

    root.setAttribute("n", -5);
    EXPECT_EQ(root.attribute("n"), "-5");
    root.setAttribute("t", QString("a&b<\"c\""));
    EXPECT_EQ(root.attribute("t"), "a&b<\"c\"");

    root.removeAttribute("p:x", &map);
    EXPECT_TRUE(root.getAttributeValue("p:x", &map).isNull());
    root.removeAttribute("y");
    EXPECT_TRUE(root.attribute("y").isNull());

    QStringList names;
    for (const SAttribute& a : root.attributes()) names << a.getQualifiedName() + "=" + a.value();
    EXPECT_EQ(names.join(","), "n=-5,t=a&b<\"c\"");
}

TEST(XmlModelTest, PendingNamespacesAreDeclaredOnlyWhenAppended) {
    auto doc = Parse("<r xmlns:p='urn:p'><same/></r>");
    SMap map;
    map.put("p", "urn:p");
    SElement loose = doc->createElement("e", nullptr);
    loose.addAttribute("p:x", &map, "1");
    EXPECT_EQ(loose.pendingNamespaces.value("p"), "urn:p");
    EXPECT_EQ(loose.node->nsDef, nullptr);

    SElement root = doc->documentElement();
    root.appendChild(loose);
    EXPECT_EQ(loose.node->nsDef, nullptr);  // the parent declares p already

    SMap other;
    other.put("p", "urn:other");
    SElement second = doc->createElement("f", nullptr);
    second.addAttribute("p:y", &other, "2");
    root.appendChild(second);
    ASSERT_NE(second.node->nsDef, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(second.node->nsDef->href), "urn:other");
    // The attribute keeps its plain name until the text is read again.
    auto again = Parse(doc->getContent());
    EXPECT_EQ(again->documentElement().lastChildElement("f").toElement().getAttributeValue("p:y", &other),
              "2");

    // With a parent the declaration goes on the element at once.
    SElement same = root.firstChildElement("same").toElement();
    SMap q;
    q.put("q", "urn:q");
    same.addAttribute("q:z", &q, "3");
    EXPECT_TRUE(same.pendingNamespaces.isEmpty());
    EXPECT_EQ(same.getAttributeValue("q:z", &q), "3");
    EXPECT_TRUE(doc->getContent().contains("xmlns:q=\"urn:q\""));
}

TEST(XmlModelTest, AttributeWrappers) {
    auto doc = Parse("<r xmlns:p='urn:p' p:a='1' b='2'/>");
    SElement root = doc->documentElement();
    QList<SAttribute> list = root.attributes();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].getQualifiedName(), "p:a");
    EXPECT_EQ(list[0].namespaceURI(), "urn:p");
    EXPECT_EQ(list[0].prefix(), "p");
    EXPECT_EQ(list[0].localName(), "a");
    EXPECT_EQ(list[0].parentNode().nodeName(), "r");
    list[1].setValue("two");
    EXPECT_EQ(root.attribute("b"), "two");
    EXPECT_EQ(list[1].value(), "two");

    // Assignment takes the attribute only: the node stays, and with it the
    // namespace when the new attribute has none.
    SAttribute fromNode(root.node);
    EXPECT_EQ(fromNode.attr, nullptr);
    fromNode = list[1];
    EXPECT_EQ(fromNode.node, root.node);
    EXPECT_EQ(fromNode.localName(), "b");
    EXPECT_EQ(fromNode.namespaceURI(), "");
    EXPECT_TRUE(SAttribute().isNull());
    EXPECT_FALSE(list[0].isNull());

    // Copied to another element: its name and value.
    auto other = Parse("<o/>");
    SElement target = other->documentElement();
    target.addAttribute(&list[1]);
    EXPECT_EQ(target.attribute("b"), "two");
    target.addAttribute(&list[0]);
    SMap map;
    map.put("p", "urn:p");
    EXPECT_EQ(target.getAttributeValue("p:a", &map), "1");
    EXPECT_TRUE(other->getContent().contains("xmlns:p=\"urn:p\""));
}

TEST(XmlModelTest, ValuesAndData) {
    auto doc = Parse("<r><t>text</t><!--note--></r>");
    SElement root = doc->documentElement();
    SNode t = root.firstChildElement("t");
    EXPECT_EQ(t.value(), "text");
    EXPECT_EQ(SText(t.node->children).value(), "text");
    EXPECT_EQ(SComment(t.node->children).value(), "");
    EXPECT_EQ(SComment(root.node->last).value(), "note");
    EXPECT_TRUE(SText(t.node->children).isText());
    EXPECT_FALSE(t.isText());
    t.setData("a & b < c");
    EXPECT_EQ(t.value(), "a & b < c");
    EXPECT_TRUE(doc->getContent().contains("<t>a &amp; b &lt; c</t>"));
    t.setData("");
    EXPECT_FALSE(t.hasChildNodes());
}

TEST(XmlModelTest, EditsAcrossDocumentsWarnAndCopy) {
    testhost::TakeHostMessages();
    auto first = Parse("<a><x/></a>");
    auto second = Parse("<b><y/><z/></b>");
    SElement a = first->documentElement();
    SNode y = second->documentElement().firstChildElement("y");

    // Appending a node of another document appends a copy of it alone.
    a.appendChild(y);
    EXPECT_EQ(a.childNodes().size(), 2);
    EXPECT_EQ(a.lastChildElement("y").nodeName(), "y");
    EXPECT_TRUE(a.lastChildElement("z").isNull());
    EXPECT_EQ(second->documentElement().childNodes().size(), 2);

    SNode x = a.firstChildElement("x");
    SNode old = a.replaceChild(x, y);  // y belongs to the other document
    EXPECT_EQ(old, y);
    EXPECT_EQ(a.firstChildElement("x"), x);
    EXPECT_EQ(
        Messages(),
        (std::vector<std::pair<Severity, QString>>{
            {Severity::Warning, "Cannot replace the child node: the old node has a wrong parent document"}}));

    SNode removed = a.removeChild(y);
    EXPECT_EQ(removed, y);
    EXPECT_EQ(second->documentElement().childNodes().size(), 1);
    EXPECT_EQ(
        Messages(),
        (std::vector<std::pair<Severity, QString>>{
            {Severity::Warning, "Cannot remove the child node: the node has a wrong parent document"}}));
    SNode z = second->documentElement().firstChildElement("z");
    a.removeAndDeleteChild(z);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_FALSE(second->documentElement().hasChildNodes());
    y.free();

    // A node never becomes its own descendant.
    SNode inner = a.firstChildElement("x");
    inner.appendChild(a);
    EXPECT_FALSE(inner.hasChildNodes());
    a.appendChild(a);
    EXPECT_EQ(first->getContent(), Parse(first->getContent())->getContent());
}

TEST(XmlModelTest, InsertAndReplaceInOneDocument) {
    auto doc = Parse("<r><b/></r>");
    SElement root = doc->documentElement();
    SNode b = root.firstChildElement("b");
    SElement a = doc->createElement("a", nullptr);
    root.insertBefore(a, b);
    SElement c = doc->createElement("c", nullptr);
    SNode old = root.replaceChild(c, b);
    EXPECT_EQ(old, b);
    QStringList names;
    for (const SNode& n : root.childNodes()) names << n.nodeName();
    EXPECT_EQ(names.join(","), "a,c");
    old.free();
    // Moving a node inside its tree does not leave it twice.
    root.appendChild(a);
    names.clear();
    for (const SNode& n : root.childNodes()) names << n.nodeName();
    EXPECT_EQ(names.join(","), "c,a");
}

TEST(XmlModelTest, NullNodesDoNothing) {
    SNode none;
    auto doc = Parse("<r><c/></r>");
    SNode other = doc->documentElement().firstChildElement("c");
    none.appendChild(other);
    none.setData("x");
    none.setAttribute("a", "b");
    EXPECT_TRUE(none.attribute("a").isNull());
    EXPECT_TRUE(none.removeChild(other).isNull());
    none.removeAndDeleteChild(other);
    EXPECT_TRUE(none.replaceChild(other, other).isNull());
    // The child stays where it was.
    EXPECT_EQ(doc->documentElement().firstChildElement("c"), other);
    EXPECT_TRUE(none.firstChild().isNull());
    EXPECT_TRUE(SElement().attributes().isEmpty());
    EXPECT_TRUE(none.parentNode().isNull());
}

TEST(XmlModelTest, PrefixMap) {
    SMap map;
    map.put("a", "1");
    map.change("a", "2");
    EXPECT_EQ(map.get("a"), "2");
    EXPECT_TRUE(map.get("A").isNull());
    EXPECT_FALSE(map.contains("A"));
}

}  // namespace
