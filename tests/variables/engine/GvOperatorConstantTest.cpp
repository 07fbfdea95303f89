/*
 * Takes a constant operator through its XML form in both directions, then through evaluation,
 * cloning and creation by id. WriteOf collects what WriteData emits in a memory buffer, and ReadOf
 * parses a string with libxml2 and hands its root element to ReadData. The first test chains the
 * two, so a string written from some settings must come out the same after being read. Later tests
 * give hand-written elements to the reader to pin down how it treats types, blanks, unknown
 * elements and data versions.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <string>

#include "GvTestSupport.h"
#include "variables/engine/GvOperatorConstant.h"

using namespace gvtest;

namespace {

// The OperatorData element a constant writes, without blanks, and its version.
struct Written {
    std::string xml;
    // Starts at 0, which no case expects, so a WriteData that left it alone would show up in the
    // comparison with 1 or 2.
    int32_t version = 0;
};

// WriteData emits only the children, so the enclosing element is opened and closed here, as its
// caller has to do.
Written WriteOf(GvOperatorConstant& op) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    Written out;
    xmlTextWriterStartElement(writer, BAD_CAST "OperatorData");
    op.WriteData(writer, out.version);
    xmlTextWriterEndElement(writer);
    // The writer may still hold output. Freeing it flushes that into the buffer, so this must come
    // before the content is read; the buffer itself is not freed with it.
    xmlFreeTextWriter(writer);
    // The content pointer belongs to the buffer, hence the copy into a string before the buffer
    // goes.
    out.xml.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return out;
}

// Owns the document for one scope. The node from Root() lives inside it and must not be used after
// the Parsed is gone.
struct Parsed {
    // Malformed text leaves doc null. Root() then gives null and xmlFreeDoc does nothing, so a
    // reader would simply receive a null element.
    explicit Parsed(const std::string& xml)
        : doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0)) {}
    ~Parsed() { xmlFreeDoc(doc); }
    xmlNodePtr Root() const { return xmlDocGetRootElement(doc); }
    xmlDocPtr doc;
};

// Reads into a default constant and reports the result of ReadData through ok if the caller wants
// it. The document is freed on return, so the constant handed back must not depend on its nodes.
GvOperatorConstant ReadOf(const std::string& xml, int32_t version, bool* ok = nullptr) {
    Parsed parsed(xml);
    GvOperatorConstant op;
    bool read = op.ReadData(parsed.Root(), version);
    if (ok) *ok = read;
    return op;
}

GvVariant V(const GvValue& value) { return value.GetVariant(); }

// One choice has a label and the other has none, which covers both forms of an Item: the Label
// element is left out when the label is empty.
GArray<GvPredefinedValue> TwoChoices() {
    GArray<GvPredefinedValue> choices;
    choices.Append(GvPredefinedValue(V(Text("Proof")), GString("First")));
    choices.Append(GvPredefinedValue(V(Int(2)), GString()));
    return choices;
}

class ConstantTest : public EngineTest {};

}  // namespace

// Settings at their defaults, typing allowed and picking not allowed, are left out of the element.
// The version follows from what is written: a value and its type alone give 1, while
// AllowKeyboardInput, AllowPredefined or Predefined raise it to 2.
TEST_F(ConstantTest, WritesTheElementsAndVersionOfItsSettings) {
    struct Case {
        const char* name;
        GvVariant value;
        bool keyboard;
        bool pick;
        bool choices;
        const char* xml;
        int32_t version;
    };
    // Empty text has no Value element but keeps its ValueType, which is what tells it from an
    // empty variant; that one writes neither element.
    const Case cases[] = {
        {"text default", V(Text("Proof")), true, false, false,
         "<OperatorData><Value>Proof</Value><ValueType>String</ValueType></OperatorData>", 1},
        {"empty text", V(Text("")), true, false, false,
         "<OperatorData><ValueType>String</ValueType></OperatorData>", 1},
        {"double", V(Dbl(2.5)), true, false, false,
         "<OperatorData><Value>2.5</Value><ValueType>Number</ValueType></OperatorData>", 1},
        {"bool", V(Bool(false)), true, false, false,
         "<OperatorData><Value>false</Value><ValueType>Boolean</ValueType></OperatorData>", 1},
        {"no typing", V(Int(7)), false, false, false,
         "<OperatorData><Value>7</Value><ValueType>Number</ValueType><AllowKeyboardInput>false</"
         "AllowKeyboardInput></OperatorData>",
         2},
        {"choices, no picking", GvVariant(), true, false, true,
         "<OperatorData><Predefined><Item><Value>Proof</Value><ValueType>String</ValueType><Label>First</"
         "Label></Item><Item><Value>2</Value><ValueType>Number</ValueType></Item></Predefined></"
         "OperatorData>",
         2},
        {"no typing, picking", V(Text("Proof")), false, true, true,
         "<OperatorData><Value>Proof</Value><ValueType>String</ValueType><AllowKeyboardInput>false</"
         "AllowKeyboardInput><AllowPredefined>true</AllowPredefined><Predefined><Item><Value>Proof</"
         "Value><ValueType>String</ValueType><Label>First</Label></Item><Item><Value>2</Value><ValueType>"
         "Number</ValueType></Item></Predefined></OperatorData>",
         2},
        {"picking without choices", GvVariant(), true, true, false,
         "<OperatorData><AllowPredefined>true</AllowPredefined></OperatorData>", 2},
    };
    for (const Case& c : cases) {
        GvOperatorConstant op(c.value, c.keyboard, c.pick,
                              c.choices ? TwoChoices() : GArray<GvPredefinedValue>());
        // The last row has neither a value nor choices and is still expected to validate.
        EXPECT_TRUE(op.Validate()) << c.name;
        Written w = WriteOf(op);
        EXPECT_EQ(w.xml, c.xml) << c.name;
        EXPECT_EQ(w.version, c.version) << c.name;

        // What is written reads back as the same settings.
        GvOperatorConstant back = ReadOf(w.xml, w.version);
        // Comparing the text covers value, type, choices and labels in one go. The flags are
        // checked through their getters as well, because a flag at its default leaves no trace in
        // the text.
        EXPECT_EQ(WriteOf(back).xml, c.xml) << c.name;
        EXPECT_EQ(back.GetAllowKeyboardInput(), c.keyboard) << c.name;
        EXPECT_EQ(back.GetAllowPredefined(), c.pick) << c.name;
    }
}

TEST_F(ConstantTest, DefaultConstantHasNothingToWrite) {
    GvOperatorConstant op;
    EXPECT_FALSE(op.Validate());
    EXPECT_FALSE(op.HasDataToWrite());
    GvOperatorConstant plainText(V(Text("a")), true, false, GArray<GvPredefinedValue>());
    EXPECT_TRUE(plainText.HasDataToWrite());
}

// With a ValueType the text is converted to that type; without one the kind is taken from the look
// of the text, so 1e3 becomes the integer 1000 while "12 kg" stays text. If Value occurs twice,
// the later one counts.
TEST_F(ConstantTest, ReadsValuesThroughTheirTypes) {
    struct Case {
        const char* xml;
        GvVariant::Kind kind;
        const char* text;
    };
    // Number picks the kind by value: 3.0 becomes the integer 3, 5000000000 is beyond 2147483647
    // and needs 64 bits, and text that is no number gives 0. Boolean ignores blanks and case and
    // takes "yes" as false. The type name itself may have blanks round it but its case counts, so
    // "string" gives an empty value.
    const Case cases[] = {
        {"<D><Value>2.5</Value><ValueType>Number</ValueType></D>", GvVariant::kDouble, "2.5"},
        {"<D><Value>3.0</Value><ValueType>Number</ValueType></D>", GvVariant::kInt, "3"},
        {"<D><Value>5000000000</Value><ValueType>Number</ValueType></D>", GvVariant::kInt64, "5000000000"},
        {"<D><Value>kg</Value><ValueType>Number</ValueType></D>", GvVariant::kInt, "0"},
        {"<D><Value>  TRUE </Value><ValueType>Boolean</ValueType></D>", GvVariant::kBool, "true"},
        {"<D><Value>yes</Value><ValueType>Boolean</ValueType></D>", GvVariant::kBool, "false"},
        {"<D><Value>  Lead</Value><ValueType>String</ValueType></D>", GvVariant::kText, "  Lead"},
        {"<D><Value>x</Value><ValueType> String </ValueType></D>", GvVariant::kText, "x"},
        {"<D><Value>x</Value><ValueType>string</ValueType></D>", GvVariant::kEmpty, ""},
        {"<D><Value>TRUE</Value></D>", GvVariant::kBool, "true"},
        {"<D><Value>12</Value></D>", GvVariant::kInt, "12"},
        {"<D><Value>1e3</Value></D>", GvVariant::kInt, "1000"},
        {"<D><Value>12 kg</Value></D>", GvVariant::kText, "12 kg"},
        {"<D><Value></Value></D>", GvVariant::kEmpty, ""},
        {"<D><ValueType>String</ValueType></D>", GvVariant::kText, ""},
        {"<D><Value>1</Value><Value>2</Value></D>", GvVariant::kInt, "2"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        GvOperatorConstant op = ReadOf(c.xml, 1, &ok);
        // Even the rows with an unusable value or type name count as read; they change the value,
        // not the result of ReadData.
        EXPECT_TRUE(ok) << c.xml;
        EXPECT_EQ(op.GetValue().GetKind(), c.kind) << c.xml;
        EXPECT_EQ(Utf8(op.GetValue().ToString()), c.text) << c.xml;
    }
}

// Blanks round "false" do not stop it from turning typing off, but "TRUE" in capitals does not
// turn picking on, although a Boolean value would accept it. A label keeps its blanks, and an
// element other than Item inside Predefined is passed over.
TEST_F(ConstantTest, ReadsSettingsOnlyFromTheirExactTexts) {
    GvOperatorConstant op = ReadOf(
        "<D><AllowKeyboardInput> false </AllowKeyboardInput><AllowPredefined>TRUE</AllowPredefined>"
        "<Predefined><Item><Value>a</Value><Label> L </Label></Item><Other/><Item><Value>3</Value>"
        "<ValueType>Number</ValueType></Item></Predefined></D>",
        2);
    EXPECT_FALSE(op.GetAllowKeyboardInput());
    EXPECT_FALSE(op.GetAllowPredefined());
    // Fatal on a mismatch, since the lines below index both choices.
    ASSERT_EQ(op.GetPredefined().GetCount(), 2);
    EXPECT_EQ(Utf8(op.GetPredefined()[0].GetValue().ToString()), "a");
    EXPECT_EQ(Utf8(op.GetPredefined()[0].GetLabel()), " L ");
    EXPECT_EQ(op.GetPredefined()[1].GetValue().GetKind(), GvVariant::kInt);
    EXPECT_TRUE(op.GetPredefined()[1].GetLabel().IsEmpty());
}

// Versions 1 and 2 are readable and 3 is refused. A null element with a readable version is no
// error: it puts the constant back to its defaults.
TEST_F(ConstantTest, DataVersions) {
    bool ok = true;
    ReadOf("<D><Value>1</Value></D>", 3, &ok);
    EXPECT_FALSE(ok);
    for (int32_t version : {1, 2}) {
        // Each setting starts away from its default, so a reset that missed one would be noticed.
        GvOperatorConstant op(V(Int(4)), false, true, TwoChoices());
        EXPECT_TRUE(op.ReadData(nullptr, version));
        EXPECT_TRUE(op.GetValue().IsEmpty());
        EXPECT_TRUE(op.GetAllowKeyboardInput());
        EXPECT_FALSE(op.GetAllowPredefined());
        EXPECT_TRUE(op.GetPredefined().IsEmpty());
    }
    GvOperatorConstant op;
    // The version is judged even when there is no element to read.
    EXPECT_FALSE(op.ReadData(nullptr, 3));
}

// Here the data sit directly in the Operator element, beside OperatorType. SetData reads them into
// the fields and keeps no copy, so writing produces fresh data in which OperatorType no longer
// appears.
TEST_F(ConstantTest, LegacyOperatorElementIsWrittenAnew) {
    Parsed parsed(
        "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><Value>12</Value>"
        "<ValueType>Number</ValueType></Operator>");
    GvOperatorConstant op;
    EXPECT_TRUE(op.SetData(parsed.Root(), 1));
    EXPECT_EQ(op.GetValue().GetKind(), GvVariant::kInt);
    EXPECT_FALSE(op.HasKeptData());
    Written w;
    // WriteOf calls WriteData directly. The writer is set up by hand here because WriteDataOrCopy,
    // which chooses between a kept copy and fresh data, is what has to run.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartElement(writer, BAD_CAST "OperatorData");
    op.WriteDataOrCopy(writer, w.version);
    xmlTextWriterEndElement(writer);
    xmlFreeTextWriter(writer);
    EXPECT_STREQ(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                 "<OperatorData><Value>12</Value><ValueType>Number</ValueType></OperatorData>");
    xmlBufferFree(buffer);
}

// Evaluation needs no arguments and returns the constant's own value. A clone takes over that
// value but not the input settings: typing is allowed again, picking is off and the two choices
// are gone.
TEST_F(ConstantTest, EvaluatesAndClonesToPlainConstant) {
    GvOperatorConstant op(V(Dbl(2.5)), false, true, TwoChoices());
    GvEnvironmentDefault environment;
    struct NoArguments : GvArguments {
        int32_t GetCount() const override { return 0; }
        GvValue GetValue(int32_t) override { return GvValue(); }
    } none;
    GvValue v = op.Evaluate(environment, none);
    EXPECT_EQ(v.GetKind(), GvVariant::kDouble);
    EXPECT_EQ(v.GetDimension(), 0);

    std::unique_ptr<GvOperator> clone = op.Clone();
    auto* copy = dynamic_cast<GvOperatorConstant*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetValue().Equals(op.GetValue()));
    EXPECT_TRUE(copy->GetAllowKeyboardInput());
    EXPECT_FALSE(copy->GetAllowPredefined());
    EXPECT_TRUE(copy->GetPredefined().IsEmpty());
}

TEST_F(ConstantTest, RegisteredUnderItsID) {
    GvOperatorPtr op = GvOperatorEngine::CreateSharedOperator(GName("com.orvanta.operator.constant"));
    // The cast matters because an id missing from the registry also yields an operator, a
    // placeholder of another type.
    EXPECT_NE(dynamic_cast<GvOperatorConstant*>(op.get()), nullptr);
}
