/*
 * Checks how a flow object reads, converts, edits and merges its fields, and where it turns for a
 * value it does not have. Most tests parse a small flow from XML, take an object by its id and
 * compare values, XML and the exact messages logged on the way. Objects taken from a flow work on
 * that flow's own content, so a change made through one shows up in the flow's XML and in other
 * objects with the same id. A clone has no flow, and the tests use it to reach the paths that need
 * one.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "FlowTestSupport.h"
#include "core/flow/Flow.h"
#include "core/jobs/IJT.h"
#include "support/ToolTestSupport.h"

using flowtest::Messages;
using MXCore::FieldCalculationInfo;
using MXCore::Flow;
using MXCore::FlowObject;
using MXCore::FlowObjectField;

namespace {

// Default objects by kind ("Folder") and by source and connection kind
// ("Folder>Move"), kept in a flow of their own.
class FakeDefaults : public MXCore::BaseFlowStaticManager {
public:
    FakeDefaults()
        : flow(flowtest::FlowOf(R"(
<Object Id="d1" Class="object"><Fields><Name Type="string">Default name</Name><Hold>No</Hold></Fields></Object>
<Object Id="d2" Class="connection"><Fields><Name>After a folder</Name></Fields></Object>
<Object Id="d3" Class="connection"><Fields><Name>After a checkpoint</Name></Fields></Object>)")) {
        objects["Folder"] = flow->getFlowObject("d1");
        objects["Folder>Move"] = flow->getFlowObject("d2");
        objects["Checkpoint>Move"] = flow->getFlowObject("d3");
        // Registers this object as the host's source of defaults. The destructor takes it away
        // again, so later tests do not reach a destroyed object.
        testhost::SetHostFlowDefaults(this);
    }
    ~FakeDefaults() override { testhost::SetHostFlowDefaults(nullptr); }
    FlowObject* getDefaultFlowObject(const QString& type) override { return find(type); }
    FlowObject* getDefaultFlowObject(const QString& sourceType, const QString& type) override {
        return find(sourceType + u'>' + type);
    }

private:
    // Returns a pointer into the map, which stays valid because std::map does not move its
    // elements and nothing is added after construction. An unknown key gives null, meaning that
    // there is no default.
    FlowObject* find(const QString& key) {
        auto it = objects.find(key);
        return it == objects.end() ? nullptr : &it->second;
    }
    // Declared before the map and so destroyed after it: the objects in the map belong to this
    // flow.
    std::unique_ptr<Flow> flow;
    std::map<QString, FlowObject> objects;
};

// An element finds its default by its own type, a connection by the type of its source and its own
// type. Connections 3 and 4 are both Move, but 3 starts at a Folder and gets After a folder, while
// 4 starts at a Checkpoint. No default is found without a default object for the type (2), without
// a source (5), for another class (6) or without a type (7).
TEST(FlowObjectDefaultsTest, ElementsAndConnectionsByTheirSourcesKind) {
    FakeDefaults defaults;
    std::unique_ptr<Flow> flow = flowtest::FlowOf(R"(
<Object Id="1" Class="object"><Fields><Type>Folder</Type></Fields></Object>
<Object Id="2" Class="object"><Fields><Type>Checkpoint</Type></Fields></Object>
<Object Id="3" Class="connection"><Fields><Type>Move</Type><Sourceobject>1</Sourceobject></Fields></Object>
<Object Id="4" Class="connection"><Fields><Type>Move</Type><Sourceobject>2</Sourceobject></Fields></Object>
<Object Id="5" Class="connection"><Fields><Type>Move</Type></Fields></Object>
<Object Id="6" Class="other"><Fields><Type>Folder</Type></Fields></Object>
<Object Id="7" Class="object"><Fields/></Object>)");
    Messages();
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"1", "Default name"},
                 {"2", ""},
                 {"3", "After a folder"},
                 {"4", "After a checkpoint"},
                 {"5", ""},
                 {"6", ""},
                 {"7", ""}};
    for (const auto& c : cases) {
        const FlowObject object = flow->getFlowObject(c.id);
        EXPECT_EQ(object.getFieldAsString("Name", {}), QString(c.name)) << c.id;
        // The second argument switches defaults off. The null result shows that reading a default
        // does not write it into the object.
        EXPECT_TRUE(object.getField("Name", false).IsNull()) << c.id;
    }
    Messages();
    // Without a type: the inner lookup of the kind is stopped by the guard,
    // so one line for the outer lookup, one for the inner.
    EXPECT_TRUE(flow->getFlowObject("7").getFieldAsString("Type", {}).isEmpty());
    EXPECT_EQ(Messages(), QStringList{"Default value for field 'Type' was requested|getDefaultField"});
    // A connection outside a flow has no defaults.
    const FlowObject detached = flow->getFlowObject("3").clone2();
    EXPECT_EQ(detached.getFlow(), nullptr);
    EXPECT_TRUE(detached.getFieldAsString("Name", {}).isEmpty());
    EXPECT_TRUE(Messages().contains("Flow pointer is null|getDefaultFieldPrivate"));
    // The clone loses its flow but not its content, so both give the same XML.
    EXPECT_EQ(flowtest::Canonical(detached.toXmlString()),
              flowtest::Canonical(flow->getFlowObject("3").toXmlString()));
    EXPECT_EQ(flow->getFlowObject("3").getUniqueId(), QStringLiteral("F_3"));
    // The first part of the id comes from the flow, so an object without one gets a placeholder
    // there.
    EXPECT_EQ(detached.getUniqueId(), QStringLiteral("<unknown>_3"));
    // The hold of outgoing connections reads their defaults too.
    EXPECT_TRUE(flow->getFlowObject("1").hasNonHoldOutgoingConnection());
}

// Covers reads as text, truth value, number and list of values. Conversion of a bool to Yes or No
// takes place only when a ticket is passed, as in a running job.
TEST(FlowObjectReadsTest, TypedReads) {
    std::unique_ptr<Flow> flow = flowtest::FlowOf(R"(
<Object Id="1" Class="object"><Fields>
<B1 Type="bool">TRUE</B1><B2 Type="Bool">no</B2><B3 Type="string">true</B3>
<I1>2147483648</I1><I2>-12</I2><D1>2.5</D1>
<M Subtype="mltextwithvar">a

c</M><P>abc</P><L><![CDATA[<ValueDescription Type="list"><Value>x</Value><Value>y</Value></ValueDescription>]]></L>
</Fields></Object>)");
    const FlowObject object = flow->getFlowObject("1");
    const std::unique_ptr<MXCore::IJT> ticket(MXCore::IJT::createEmptyIJT());
    FieldCalculationInfo job;
    // The ticket stays owned by the unique pointer above, which must therefore live as long as the
    // reads that use job.
    job.ticket = ticket.get();
    EXPECT_EQ(object.getFieldAsString("B1", {}), QStringLiteral("TRUE"));
    // The stored TRUE becomes Yes because the type is bool, whose case does not matter (B2 has
    // Bool). B3 holds true as a string and stays unchanged.
    EXPECT_EQ(object.getFieldAsString("B1", job), QStringLiteral("Yes"));
    EXPECT_EQ(object.getFieldAsString("B2", job), QStringLiteral("No"));
    EXPECT_EQ(object.getFieldAsString("B3", job), QStringLiteral("true"));
    EXPECT_TRUE(object.getFieldAsString("B1", job).size() == 3);
    Messages();
    // With a ticket the read needs the flow, so the clone yields an empty text and a message
    // instead of the stored TRUE.
    EXPECT_TRUE(object.clone2().getFieldAsString("B1", job).isEmpty());
    EXPECT_EQ(Messages(), QStringList{"Flow pointer is null|getFieldAsString"});

    std::unique_ptr<Flow> bools = flowtest::FlowOf(R"(<Object Id="1" Class="object"><Fields>
<a>Yes</a><b>TRUE</b><c>1</c><d>on</d><e>2</e><f> yes</f><g/></Fields></Object>)");
    // Yes, TRUE and 1 are true. Everything else is false, including 2, an empty or missing field
    // and a yes with a leading space, which is not trimmed.
    for (const char* tag : {"a", "b", "c"})
        EXPECT_TRUE(bools->getFlowObject("1").getFieldAsBool(tag, {})) << tag;
    for (const char* tag : {"d", "e", "f", "g", "missing"})
        EXPECT_FALSE(bools->getFlowObject("1").getFieldAsBool(tag, {})) << tag;

    // Starts as true, so that the false after the first read must come from the call. I1 is
    // 2147483648, one more than a 32-bit int can hold, and gives 0 with ok set to false.
    bool ok = true;
    EXPECT_EQ(object.getFieldAsInt("I1", &ok, {}), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(object.getFieldAsInt("I2", &ok, {}), -12);
    EXPECT_TRUE(ok);
    EXPECT_EQ(object.getFieldAsDouble("D1", nullptr, {}), 2.5);

    QString type = "kept";
    // The subtype of M makes it a text with one value per line, and the empty middle line counts
    // as a value. Such text names no value type, so the variable keeps what it held.
    EXPECT_EQ(object.getFieldAsValues("M", type, &ok, {}, false), (QStringList{"a", "", "c"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(type, QStringLiteral("kept"));
    // P is neither a value description nor a multi-line text. With false as the last argument that
    // is a failure; with true the whole text becomes the only value.
    EXPECT_TRUE(object.getFieldAsValues("P", type, &ok, {}, false).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(object.getFieldAsValues("P", type, &ok, {}, true), QStringList{"abc"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(object.getFieldAsValuesOptionalIJT("L", type, &ok, {}), (QStringList{"x", "y"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(type, QStringLiteral("list"));
}

TEST(FlowObjectReadsTest, RegularExpressionValuesWarnWithThePropertyName) {
    std::unique_ptr<Flow> flow =
        flowtest::FlowOf(R"(<Object Id="1" Class="object"><Fields><R Editor="regexp"><![CDATA[
<ValueDescription Type="regexp"><Value>a{,3}</Value></ValueDescription>]]></R></Fields></Object>)");
    Messages();
    // The pattern is returned as it was stored. The doubt about its quantifier goes to the log
    // only, in one message that names the property.
    EXPECT_TRUE(flow->getFlowObject("1").getFieldAsString("R", {}).contains("a{,3}"));
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].operation.contains("(property 'R')")) << messages[0].operation.toStdString();

    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // A slash in front and /i at the end mean ignoring case, and the expression must cover the
    // whole text, so xABC fails. Without the i the slashes are part of the pattern: /abc/ matches
    // only itself. The short form /i is an empty pattern and matches just the empty text.
    for (const Case& c :
         {Case{"/abc/i", "ABC", true}, Case{"/abc/i", "xABC", false}, Case{"/abc/", "abc", false},
          Case{"/abc/", "/abc/", true}, Case{"/i", "", true}, Case{"/i", "i", false}}) {
        const QRegularExpression expression = MXCore::createPropertyRegularExpression(c.pattern, "P");
        EXPECT_EQ(expression.match(c.text).hasMatch(), c.matches) << c.pattern << " " << c.text;
    }
}

TEST(FlowObjectFieldsTest, EditingFields) {
    std::unique_ptr<Flow> flow = flowtest::FlowOf(
        R"(<Object Id="1" Class="object"><Fields><A/><!-- c --><B x="1" y="2"/><A/><A/></Fields></Object>)");
    FlowObject object = flow->getFlowObject("1");
    Messages();
    // The XML comment between the fields is skipped with a message, and the three A and one B
    // remain. Repeated tags are all returned.
    EXPECT_EQ(object.getFields().size(), 4);
    EXPECT_EQ(Messages(), QStringList{"Node should be an element|getFields"});
    // An empty name matches any field, so this is true as long as the object has one. That is also
    // why the null field below is refused as already present, and why the last check of this test
    // is false once all fields are gone.
    EXPECT_TRUE(object.hasField(""));
    EXPECT_FALSE(object.addField(FlowObjectField()));
    EXPECT_EQ(Messages(), QStringList{"Flow object already has such a field: |addField"});
    object.createField("A");
    EXPECT_EQ(Messages(), QStringList{"Flow object already contains such field: A|createField"});
    // Removes all three A, not just the first.
    object.removeField("A");
    EXPECT_FALSE(object.hasField("A"));
    // The second list names attributes to strip from the fields: x goes and y stays.
    object.cleanupIrrelevantData({}, {"x"});
    EXPECT_FALSE(object.getField("B").HasAttribute("x"));
    EXPECT_TRUE(object.getField("B").HasAttribute("y"));
    std::unique_ptr<Flow> other =
        flowtest::FlowOf(R"(<Object Id="2" Class="object"><Fields><C>v</C></Fields></Object>)");
    // The field comes from another flow, so its content has to be brought over into this one.
    EXPECT_TRUE(object.addField(other->getFlowObject("2").getField("C")));
    EXPECT_EQ(object.getFieldAsString("C", {}), QStringLiteral("v"));
    object.removeAllFields();
    EXPECT_FALSE(object.hasField(""));
}

TEST(FlowObjectFieldsTest, ElementIconRoundTripsAsBase64) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not installed");
    std::unique_ptr<Flow> flow = flowtest::FlowOf(R"(<Object Id="1" Class="object"><Fields/></Object>)");
    FlowObject object = flow->getFlowObject("1");
    EXPECT_TRUE(object.extractDefaultElementIcon().isEmpty());
    QByteArray icon;
    // Since 7 and 256 have no common factor, the first 256 steps produce each byte value once,
    // zero included. An icon handled as text anywhere on the way would not come back equal.
    for (int i = 0; i < 300; ++i) icon.append(char(i * 7));
    object.putDefaultElementIcon(icon);
    EXPECT_EQ(object.extractDefaultElementIcon(), icon);
    // Reads the icon through a newly parsed flow, so the comparison does not rest on the object
    // that wrote it.
    std::unique_ptr<Flow> reloaded(Flow::openFromString(flow->toXmlString()));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->getFlowObject("1").extractDefaultElementIcon(), icon);
    EXPECT_TRUE(flow->toXmlString().contains("<ElementIcon><![CDATA["));

    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    ASSERT_TRUE(Flow::writeToFile(path, flow->toXmlString()));
    std::string out;
    // Decodes the icon with Python as an independent check of the stored form. With validate=True
    // any character outside the base64 alphabet is an error, line breaks included, so the text
    // must be one unbroken run.
    ASSERT_TRUE(
        tooltest::RunTool("python3 -c \"import base64,sys,xml.etree.ElementTree as E; "
                          "sys.stdout.write(base64.b64decode(E.parse(sys.argv[1]).find('Object/Fields/"
                          "ElementIcon').text, validate=True).hex())\" '" +
                              path.toStdString() + "'",
                          out));
    EXPECT_EQ(out, icon.toHex().toStdString());
    // An empty icon does not remove the field but leaves it with an empty CDATA section.
    object.putDefaultElementIcon({});
    EXPECT_TRUE(object.extractDefaultElementIcon().isEmpty());
    EXPECT_TRUE(flow->toXmlString().contains("<ElementIcon><![CDATA[]]></ElementIcon>"));
}

// Clearing rebuilds the value from the client id, secret, endpoints, scopes and ports. The Value
// element, the authorized mark and the extra attribute are left behind, and the type becomes
// OAuth2. A is recognised by its subtype and B by the first entry of its editor list.
TEST(FlowObjectFieldsTest, ClearingTheOAuthAuthorisation) {
    const QString value = R"(<ValueDescription Type="x" Other="1"><Value>v</Value><OAuth2 authorized="true">
<ClientId>id</ClientId><ClientSecret>s</ClientSecret><AuthEndpoint>https://a</AuthEndpoint>
<TokenEndpoint>https://t</TokenEndpoint><Scopes><Scope>one</Scope><Scope>two</Scope></Scopes>
<RedirPorts><Port>8080</Port></RedirPorts></OAuth2></ValueDescription>)";
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow("F"));
    FlowObject object =
        flow->createFromXml(R"(<Object Class="object"><Fields><A Subtype="oauth"/><B Editor="oauth;x"/>
<C Subtype="OAuth"/><D Subtype="oauth"/></Fields></Object>)");
    for (const char* tag : {"A", "B", "C"}) object.getField(tag).SetValue(value, false);
    flow->ClearInstanceSpecificFields();
    // Compared character by character, so the indentation of one space per level and the final
    // line break are part of the expected result.
    const QString cleared = QStringLiteral(R"(<ValueDescription Type="OAuth2">
 <OAuth2>
  <ClientId>id</ClientId>
  <ClientSecret>s</ClientSecret>
  <AuthEndpoint>https://a</AuthEndpoint>
  <TokenEndpoint>https://t</TokenEndpoint>
  <Scopes>
   <Scope>one</Scope>
   <Scope>two</Scope>
  </Scopes>
  <RedirPorts>
   <Port>8080</Port>
  </RedirPorts>
 </OAuth2>
</ValueDescription>
)");
    EXPECT_EQ(object.getFieldAsString("A", {}), cleared);
    EXPECT_EQ(object.getFieldAsString("B", {}), cleared);
    // The subtype is compared with case, so OAuth is not recognised and the value stays whole.
    EXPECT_EQ(object.getFieldAsString("C", {}), value);
    // A recognised field without a value stays empty and does not receive an empty description.
    EXPECT_TRUE(object.getFieldAsString("D", {}).isEmpty());
    EXPECT_TRUE(flow->getHeader().hasField("Name"));
}

TEST(FlowObjectFieldsTest, HoldOfOutgoingConnectionsAndMailAccounts) {
    const auto connection = [](int id, const char* hold) {
        return QStringLiteral(
                   "<Object Id=\"%1\" Class=\"connection\"><Fields><Sourceobject>1</Sourceobject>"
                   "<Hold>%2</Hold></Fields></Object>")
            .arg(id)
            .arg(hold);
    };
    const QString element = R"(<Object Id="1" Class="object"><Fields><POP3Accounts><![CDATA[
<ValueDescription Type="list"><Value>a@x</Value><Value>b@x</Value></ValueDescription>]]></POP3Accounts></Fields></Object>)";
    std::unique_ptr<Flow> flow = flowtest::FlowOf(element);
    // Without any outgoing connection the answer is false, the same as when all of them are on
    // hold.
    EXPECT_FALSE(flow->getFlowObject("1").hasNonHoldOutgoingConnection());
    EXPECT_EQ(flow->getFlowObject("1").getPOP3Accounts(), (QStringList{"a@x", "b@x"}));
    // Yes, TRUE and 1 all count as hold, as with other truth values. One connection without hold
    // is enough to turn the answer, which the loop below shows with No and with an empty text.
    flow = flowtest::FlowOf(element + connection(2, "Yes") + connection(3, "TRUE") + connection(4, "1"));
    EXPECT_FALSE(flow->getFlowObject("1").hasNonHoldOutgoingConnection());
    for (const char* hold : {"No", ""}) {
        flow = flowtest::FlowOf(element + connection(2, "Yes") + connection(3, hold));
        EXPECT_TRUE(flow->getFlowObject("1").hasNonHoldOutgoingConnection()) << hold;
    }
    Messages();
    EXPECT_FALSE(flow->getFlowObject("1").clone2().hasNonHoldOutgoingConnection());
    // A clone cannot look for its connections, so it answers false and logs the reason.
    EXPECT_EQ(Messages(), QStringList{"Flow pointer is null|getOutgoingConnections"});
    EXPECT_TRUE(flowtest::WithFields("<POP3Accounts/>")->getFlowObject("1").getPOP3Accounts().isEmpty());
}

TEST(FlowObjectFieldsTest, PropertyRules) {
    std::unique_ptr<Flow> flow = flowtest::FlowOf(R"(<Object Id="1" Class="object"><Fields>
<S Subtype="scriptexp">1</S><T1 Subtype="sltextwithvar">plain</T1><T2 Subtype="sltextwithvar">[Job.Name]</T2>
<E Editor="dbrequest;x"/><U Subtype="DBRequest"/><O1 Opaque="TRUE"/><O2 Opaque="yes"/><N>text</N>
<F LocalizedTagName="L" Validation="V" Editor="inline;x" Type="string">val</F>
</Fields></Object>)");
    const FlowObject object = flow->getFlowObject("1");
    // A script expression is dynamic, while a text with variables is so only if it contains one:
    // plain is not, [Job.Name] is. E counts through its editor dbrequest, but U, with DBRequest as
    // subtype, does not. The map is keyed by pointers, which is enough because it is only walked
    // through.
    const std::map<const char*, bool> dynamic{{"S", true}, {"T1", false}, {"T2", true},
                                              {"E", true}, {"U", false},  {"N", false}};
    for (const auto& [tag, expected] : dynamic)
        EXPECT_EQ(MXCore::XmlFieldHelper::isDynamic(object.getField(tag, false)), expected) << tag;
    EXPECT_TRUE(object.getField("O1", false).isOpaque());
    // Opaque accepts true in any case but not yes, unlike the truth values of fields.
    EXPECT_FALSE(object.getField("O2", false).isOpaque());
    FlowObjectField plain = object.getField("N", false);
    EXPECT_FALSE(plain.isOpaque());
    plain.setOpaque();
    EXPECT_TRUE(plain.isOpaque());
    // The field shares its node with the object, so the attribute is taken off again before N is
    // read from the object below.
    plain.RemoveAttribute("Opaque");

    EXPECT_EQ(object.getField("N", false).ToPropertyDefinition(),
              (PropertyDefinition{"N", "", true, "", "", "", "", "text"}));
    // The definition carries the editor twice: its first entry, inline, and the whole list,
    // inline;x.
    EXPECT_EQ(object.getField("F", false).ToPropertyDefinition(),
              (PropertyDefinition{"F", "L", true, "V", "inline", "inline;x", "string", "val"}));
    // A dynamic property is reported as not static, in contrast to N and F.
    EXPECT_FALSE(object.getField("S", false).ToPropertyDefinition().isStatic);
}

// An earlier value is taken over when both types are equal and its subtype is one of the editors
// of the new property, or empty. An editor list with hide refuses even a matching subtype. If the
// value is refused, the new property stays entirely as it was.
TEST(FlowObjectFieldsTest, MergeTable) {
    struct Case {
        const char* fresh;  // attributes of the injected property
        const char* saved;  // attributes of the earlier one
        const char* text;
        const char* subtype;  // null: no attribute
    };
    const Case cases[] = {
        {R"(Editor="a;b" Type="t")", R"(Subtype="b" Type="t")", "old", "b"},    // taken over
        {R"(Editor="a" Type="t")", R"(Type="t")", "old", ""},                   // empty subtype taken over
        {R"(Editor="a" Type="t")", R"(Subtype="b" Type="t")", "new", nullptr},  // not an editor
        {R"(Editor="hide;a" Type="t")", R"(Subtype="a" Type="t")", "new", nullptr},
        {R"(Editor="a" Type="t")", R"(Type="u")", "new", nullptr},  // the type changed
        {R"(Editor="a")", "", "old", ""},                           // two missing types are equal
    };
    for (const Case& c : cases) {
        std::unique_ptr<Flow> flow = flowtest::FlowOf(QStringLiteral(R"(<Object Id="1" Class="object"><Fields>
<New %1><![CDATA[new]]></New><Old %2>old</Old></Fields></Object>)")
                                                          .arg(c.fresh, c.saved));
        FlowObjectField fresh = flow->getFlowObject("1").getField("New");
        fresh.Merge(flow->getFlowObject("1").getField("Old"));
        EXPECT_EQ(fresh.GetValue(), QString(c.text)) << c.fresh << " / " << c.saved;
        // Tells a missing subtype from an empty one: taking over a value sets the attribute even
        // when the earlier property had none, and a refusal does not add it.
        EXPECT_EQ(fresh.HasAttribute("Subtype"), c.subtype != nullptr) << c.fresh << " / " << c.saved;
        if (c.subtype) {
            EXPECT_EQ(fresh.GetAttribute("Subtype"), QString(c.subtype));
        }
    }
}

}  // namespace
