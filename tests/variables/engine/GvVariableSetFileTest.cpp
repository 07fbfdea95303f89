#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

#include "GvTestSupport.h"
#include "presets/database/GxfXml.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvOperatorControl.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"

using namespace gvtest;

namespace {

GString U(const char* text) { return GString::FromUTF8(text); }

std::string Head() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<VariableSet xmlns=\"urn:test\"><Version>1</Version><Name xml:lang=\"en-US\">Jobs</Name>";
}

// A set file written by hand: shared and unknown operators, a legacy
// constant, duplicate names and GUIDs, a cycle, dangling children.
std::string HandWritten() {
    return Head() +
           "<Variables>"
           "<Variable><Name> Width </Name><ResultType>Length</ResultType><DefaultUnit>mm</DefaultUnit>"
           "<SourceType>com.orvanta.variabletype.inline</SourceType><SourceVersion>1</SourceVersion>"
           "<OperatorID>1</OperatorID></Variable>"
           "<Variable><Name>Sum</Name><ResultType>Number</ResultType>"
           "<SourceType>com.orvanta.variabletype.calculationbased</SourceType><SourceVersion>2</"
           "SourceVersion>"
           "<OperatorID>2</OperatorID></Variable>"
           "<Variable><Name>A</Name><ResultType>Variant</ResultType><SourceType>x</SourceType>"
           "<OperatorID>5</OperatorID></Variable>"
           "<Variable><Name>B</Name><ResultType>Variant</ResultType><SourceType>x</SourceType>"
           "<OperatorID>7</OperatorID></Variable>"
           "<Variable><Name>Sum</Name><ResultType>String</ResultType><OperatorID>1</OperatorID></Variable>"
           "<Variable><Name>  </Name><OperatorID>1</OperatorID></Variable>"
           "<Variable><Name>Odd</Name><ResultType>Variant</ResultType><SourceType>x</SourceType>"
           "<OperatorID>9</OperatorID></Variable>"
           "<Variable><Name>Loop</Name><ResultType>Variant</ResultType><SourceType>x</SourceType>"
           "<OperatorID>11</OperatorID></Variable>"
           "</Variables>"
           "<Operators>"
           // The legacy form: Value and ValueType beside OperatorType.
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>1</GUID>"
           "<Value>12 mm</Value><ValueType>String</ValueType></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.add</OperatorType><GUID>2</GUID>"
           "<Children><OperatorID>3</OperatorID><OperatorID>3</OperatorID><OperatorID>4</OperatorID>"
           "<Junk>1</Junk></Children></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>3</GUID>"
           "<OperatorData><Value>2</Value><ValueType>Number</ValueType></OperatorData>"
           "<OperatorVersion>1</OperatorVersion></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>4</GUID>"
           "<OperatorData><Value>1</Value><ValueType>Number</ValueType></OperatorData></Operator>"
           // A later operator of the same GUID wins.
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>4</GUID>"
           "<OperatorData><Value>5</Value><ValueType>Number</ValueType></OperatorData></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.variable</OperatorType><GUID>5</GUID>"
           "<Children><OperatorID>6</OperatorID></Children></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>6</GUID>"
           "<OperatorData><Value>B</Value><ValueType>String</ValueType></OperatorData></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.variable</OperatorType><GUID>7</GUID>"
           "<Children><OperatorID>8</OperatorID></Children></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>8</GUID>"
           "<OperatorData><Value>A</Value><ValueType>String</ValueType></OperatorData></Operator>"
           "<Operator><OperatorType>com.example.operator.future</OperatorType><GUID>9</GUID>"
           "<OperatorData><Setting mode=\"x\">keep <b>me</b></Setting><!-- note --></OperatorData>"
           "<OperatorVersion>7</OperatorVersion><Children><OperatorID>99</OperatorID><OperatorID>10</"
           "OperatorID>"
           "</Children></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>10</GUID></Operator>"
           // 11 -> 12 -> 11: the child closing the cycle is dropped.
           "<Operator><OperatorType>com.orvanta.operator.not</OperatorType><GUID>11</GUID>"
           "<Children><OperatorID>12</OperatorID></Children></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.not</OperatorType><GUID>12</GUID>"
           "<Children><OperatorID>11</OperatorID></Children></Operator>"
           "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>-4</GUID></Operator>"
           "</Operators><Unknown/></VariableSet>";
}

void Load(GvVariableSet& set, const std::string& xml) {
    GBuffer bytes(xml.data(), static_cast<int>(xml.size()));
    GxfXmlDocument document = GxfXmlReadMemory(bytes);
    set.ReadFromXml(document.get());
}

std::string Save(GvVariableSet& set) {
    GBuffer bytes = set.SaveToBuffer();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

std::vector<std::string> Names(const GvVariableSet& set) {
    GArray<GString> names;
    set.GetVariableNames(names);
    std::vector<std::string> out;
    for (const GString& name : names) out.push_back(Utf8(name));
    return out;
}

int32_t CodeOf(GvVariableEngine& engine, const char* name, std::string* text = nullptr) {
    try {
        engine.Evaluate(U(name));
    } catch (const GException& e) {
        if (text) *text = Utf8(e.GetFullMessage().GetText());
        return e.GetCode();
    }
    return 0;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class VariableSetFileTest : public EngineTest {};

}  // namespace

TEST_F(VariableSetFileTest, HandWrittenSetLoadsEvaluatesSavesAndReadsBackEqual) {
    GvVariableSet set;
    Load(set, HandWritten());
    ASSERT_TRUE(set.IsValid());
    EXPECT_FALSE(set.IsModified());
    EXPECT_EQ(Names(set), (std::vector<std::string>{"Width", "Sum", "A", "B", "Odd", "Loop"}));
    // The cycle was cut and reported.
    EXPECT_FALSE(set.IsComplete());

    const GvVariable& width = set.GetVariable(U("Width"));
    EXPECT_EQ(width.GetResultType(), GvVariableTypes::kLength);
    EXPECT_EQ(Utf8(width.GetDefaultUnit()), "mm");
    const GvVariable& sum = set.GetVariable(U("Sum"));
    EXPECT_EQ(sum.GetSourceType(), GvVariableTypeIds::kCalculationBased);
    EXPECT_EQ(sum.GetSourceVersion(), 2);
    EXPECT_EQ(sum.GetGraph()->GetChildren(sum.GetGraph()->GetRoot()).GetCount(), 3);

    GvVariableEngine engine(&set);
    EXPECT_NEAR(engine.Evaluate(U("Width")).ToNumber(), 34.01574803149607, 1e-9);
    EXPECT_EQ(engine.Evaluate(U("Sum")).ToInt(), 2 + 2 + 5);
    std::string text;
    EXPECT_EQ(CodeOf(engine, "A", &text), 4380111);
    EXPECT_EQ(text, "Infinite recursion while evaluating 'A'.");
    EXPECT_EQ(CodeOf(engine, "Odd"), 4380103);
    EXPECT_EQ(engine.Evaluate(U("Loop")).ToBool(), false);

    const std::string first = Save(set);
    // Shared operators once, referenced by GUID; the legacy constant in the
    // current form; the unknown operator's data as read.
    EXPECT_EQ(Count(first, "<Operator>"), 12u) << first;
    EXPECT_NE(
        first.find("<Children>\n        <OperatorID>3</OperatorID>\n        <OperatorID>3</OperatorID>\n"
                   "        <OperatorID>4</OperatorID>\n"),
        std::string::npos)
        << first;
    EXPECT_NE(
        first.find("<OperatorData>\n        <Value>12 mm</Value>\n        <ValueType>String</ValueType>\n"
                   "      </OperatorData>\n      <OperatorVersion>1</OperatorVersion>"),
        std::string::npos)
        << first;
    EXPECT_NE(
        first.find("<OperatorData><Setting mode=\"x\">keep <b>me</b></Setting><!-- note --></OperatorData>\n"
                   "      <OperatorVersion>7</OperatorVersion>"),
        std::string::npos)
        << first;
    EXPECT_NE(first.find("<DefaultUnit>mm</DefaultUnit>"), std::string::npos);
    EXPECT_EQ(Count(first, "<DefaultUnit>"), 1u);

    GvVariableSet back;
    Load(back, first);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(Names(back), Names(set));
    EXPECT_EQ(Save(back), first);
    GvVariableEngine again(&back);
    EXPECT_EQ(again.Evaluate(U("Sum")).ToInt(), 9);
}

TEST_F(VariableSetFileTest, GuidsAreNumberedDepthFirstPerVariable) {
    GvVariableSet set;
    GString a = U("A");
    GString b = U("B");
    GString empty = U("Empty");
    set.AddVariable(a, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    set.AddVariable(empty, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    set.AddVariable(b, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    auto graph = std::make_shared<GvOperatorGraph>();
    GvOperatorPtr add = GvOperatorEngine::CreateSharedOperator(GName("com.orvanta.operator.add"));
    auto one =
        std::make_shared<GvOperatorConstant>(Int(1).GetVariant(), true, false, GArray<GvPredefinedValue>());
    auto two =
        std::make_shared<GvOperatorConstant>(Int(2).GetVariant(), true, false, GArray<GvPredefinedValue>());
    graph->AddOperator(add);
    graph->AppendChild(add, one);
    graph->SetChild(add, 2, two);
    graph->AppendChild(add, one);
    set.SetGraph(a, graph);
    // B shares A's graph: its operators are written again under new GUIDs.
    set.SetGraph(b, std::make_shared<GvOperatorGraph>(*graph));
    const std::string xml = Save(set);
    EXPECT_EQ(Count(xml, "<Operator>"), 6u) << xml;
    EXPECT_NE(xml.find("<Name>A</Name>"), std::string::npos);
    EXPECT_NE(xml.find("<OperatorID>1</OperatorID>\n    </Variable>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<OperatorID>4</OperatorID>\n    </Variable>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<GUID>1</GUID>\n      <Children>\n        <OperatorID>2</OperatorID>\n        "
                       "<OperatorID>-1</OperatorID>\n        <OperatorID>3</OperatorID>\n        "
                       "<OperatorID>2</OperatorID>\n      </Children>"),
              std::string::npos)
        << xml;
    // The empty variable has no OperatorID.
    const size_t emptyAt = xml.find("<Name>Empty</Name>");
    ASSERT_NE(emptyAt, std::string::npos);
    EXPECT_EQ(xml.substr(emptyAt, xml.find("</Variable>", emptyAt) - emptyAt).find("OperatorID"),
              std::string::npos);

    GvVariableSet back;
    Load(back, xml);
    const GvOperatorGraph& read = *back.GetVariable(a).GetGraph();
    const GvOperatorList& children = read.GetChildren(read.GetRoot());
    ASSERT_EQ(children.GetCount(), 4);
    EXPECT_EQ(children[0], children[3]);
    EXPECT_EQ(children[1], nullptr);
    EXPECT_EQ(back.GetVariable(empty).GetGraph()->GetEntryCount(), 0);
    EXPECT_NE(back.GetVariable(b).GetGraph()->GetRoot(), read.GetRoot());
}

TEST_F(VariableSetFileTest, EmptySetWritesNoContentElements) {
    GvVariableSet set;
    set.SetName(U("Nothing"));
    const std::string xml = Save(set);
    EXPECT_EQ(xml.find("<Variables"), std::string::npos);
    EXPECT_EQ(xml.find("<Operators"), std::string::npos);
    EXPECT_NE(xml.find("<Version>1</Version>"), std::string::npos);
}

TEST_F(VariableSetFileTest, VersionsAndMalformedFiles) {
    struct Case {
        std::string xml;
        bool valid;
        bool complete;
    };
    const Case cases[] = {
        {Head() + "</VariableSet>", true, true},
        {"<VariableSet><Version>2.1</Version></VariableSet>", true, false},
        {"<VariableSet><Version>3</Version></VariableSet>", false, false},
        {"<VariableSet></VariableSet>", false, false},
        {"<Other><Version>1</Version></Other>", false, false},
        {"<VariableSet><Version>1</Version>", false, false},
        {"<VariableSet><Version>2</Version><Encrypted>00ff</Encrypted></VariableSet>", false, false},
    };
    for (const Case& c : cases) {
        GvVariableSet set;
        Load(set, c.xml);
        EXPECT_EQ(set.IsValid(), c.valid) << c.xml;
        if (c.valid) {
            EXPECT_EQ(set.IsComplete(), c.complete) << c.xml;
        }
    }
}

TEST_F(VariableSetFileTest, FieldsReadWithTheirDefaults) {
    GvVariableSet set;
    Load(
        set,
        Head() +
            "<Variables><Variable><Name>A</Name><ResultType>Bogus</ResultType><DefaultUnit></DefaultUnit>"
            "<OperatorID>x</OperatorID></Variable></Variables>"
            "<Operators><Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>zero</GUID>"
            "<OperatorData><Value>3</Value></OperatorData></Operator></Operators></VariableSet>");
    const GvVariable& a = set.GetVariable(U("A"));
    EXPECT_EQ(static_cast<int>(a.GetResultType()), -1);
    EXPECT_EQ(Utf8(a.GetDefaultUnit()), "pt");
    EXPECT_EQ(a.GetSourceVersion(), 1);
    EXPECT_EQ(a.GetSourceType(), GvVariableTypeIds::kInline);
    // "x" and "zero" both read as GUID 0.
    ASSERT_EQ(a.GetGraph()->GetEntryCount(), 1);
    const std::string xml = Save(set);
    EXPECT_NE(xml.find("<ResultType></ResultType>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<DefaultUnit>"), std::string::npos);
}

TEST_F(VariableSetFileTest, WrittenFilesPassXmllintAndPython) {
    GvVariableSet set;
    Load(set, HandWritten());
    GString name = U("Tricky <&> \xE2\x82\xAC");
    set.AddVariable(name, GvVariableTypeIds::kInline, GvVariableTypes::kString);
    set.SetValue(name, Text("control \x01 and \"quotes\"").GetVariant());
    set.SetUserReadableName(name, U("Readable"));
    filetest::TempFolder folder("/tmp", "varset");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Native("Set.xml");
    set.SaveToFile(filetest::P(path));

    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out;
    }
    if (tooltest::RequireTool("python3")) {
        // Reads the layout independently: names, result types, operator
        // GUIDs and that every referenced GUID exists.
        const std::string script =
            "import sys, xml.etree.ElementTree as E\n"
            "r = E.parse(sys.argv[1]).getroot()\n"
            "ns = r.tag[:r.tag.index('}') + 1] if r.tag.startswith('{') else ''\n"
            "assert r.tag == ns + 'VariableSet' and r.find(ns + 'Version').text == '1'\n"
            "ops = {int(o.find(ns + 'GUID').text): o for o in r.find(ns + 'Operators')}\n"
            "assert sorted(ops) == list(range(1, len(ops) + 1))\n"
            "out = []\n"
            "for v in r.find(ns + 'Variables'):\n"
            "    root = v.find(ns + 'OperatorID')\n"
            "    if root is not None: assert int(root.text) in ops\n"
            "    out.append(v.find(ns + 'Name').text + '=' + v.find(ns + 'ResultType').text)\n"
            "for o in ops.values():\n"
            "    c = o.find(ns + 'Children')\n"
            "    if c is not None:\n"
            "        for i in c: assert int(i.text) == -1 or int(i.text) in ops\n"
            "print('|'.join(out))\n";
        filetest::WriteFile(folder.Native("check.py"), script);
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("python3 '" + folder.Native("check.py") + "' '" + path + "' 2>&1", out))
            << out;
        EXPECT_EQ(out,
                  "Width=Length|Sum=Number|A=Variant|B=Variant|Odd=Variant|Loop=Variant|"
                  "Tricky <&> \xE2\x82\xAC=String\n");
    }

    GvVariableSet back;
    back.LoadFromFile(filetest::P(path));
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(Utf8(back.GetVariable(name).GetUserReadableName()), "Readable");
    GvVariableEngine engine(&back);
    EXPECT_EQ(Utf8(engine.Evaluate(name).ToString()), "control \xEF\xBF\xBD and \"quotes\"");
}

TEST_F(VariableSetFileTest, FailingEndReadMakesTheSetInvalid) {
    // A set whose reading ends by an exception is invalid, so that it is
    // never saved over its file.
    class Throwing : public GvVariableSet {
    protected:
        void EndRead() override {
            GvVariableSet::EndRead();
            throw GvException(GvMessage::kSaveError);
        }
    } set;
    Load(set, HandWritten());
    EXPECT_FALSE(set.IsValid());
}
