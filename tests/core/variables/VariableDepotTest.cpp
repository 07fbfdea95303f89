// The built-in variable depot and its reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "VariableTestSupport.h"
#include "core/variables/VariableDepot.h"
#include "core/variables/VariableMessages.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

using MXCore::LibraryDefinitionMap;
using MXCore::VariableDefinition;
using variabletest::S;
namespace VM = MXCore::VariableMessages;
namespace VT = MXCore::VariableType;

namespace {

struct Depot {
    bool ok = false;
    QList<VariableDefinition> definitions;
    QMap<QString, QString> sections;
    LibraryDefinitionMap libraries;

    explicit Depot(const QString& path) {
        ok = MXCore::ReadVariableDepot(path, definitions, sections, libraries);
    }

    const VariableDefinition* find(const QString& name) const {
        for (const VariableDefinition& definition : definitions)
            if (definition.Name == name) return &definition;
        return nullptr;
    }
};

QString Written(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("depot.xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// The assert messages of ParseMarloxVariableDepot since the last call.
std::vector<std::string> Reports() {
    std::vector<std::string> reports;
    for (const MXCore::LogMessage& message : testhost::TakeHostMessages())
        if (message.severity == MXCore::Severity::Assert &&
            message.arguments.contains("ParseMarloxVariableDepot"))
            reports.push_back(S(message.operation));
    return reports;
}

TEST(VariableDepotTest, BuiltInDepotHoldsTwelveSectionsAndTheirEntries) {
    const Depot depot(MXCore::VARIABLE_DEPOT_RESOURCE);
    ASSERT_TRUE(depot.ok);
    EXPECT_EQ(depot.definitions.size(), 259);
    EXPECT_EQ(depot.sections.size(), 12);
    EXPECT_EQ(depot.libraries.size(), 12);

    const std::vector<std::pair<const char*, const char*>> sections = {
        {"Marlox", "Marlox variables"},
        {"Job", "Job variables"},
        {"Email", "Email variables"},
        {"Stats", "Statistic variables"},
        {"Metadata", "Metadata variables"},
        {"Database", "Database variables"},
        {"Connection", "Client connection variables"},
        {"Doc", "Doc variables"},
        {"Image", "Image variables"},
        {"Photo", "Photo variables"},
        {"IPTC", "IPTC variables"},
        {"Office", "Office documents metadata variables"},
    };
    for (const auto& [name, description] : sections)
        EXPECT_EQ(S(depot.sections.value(name, "<none>")), description) << name;
    // The section "IPTC" holds the group "Iptc", which has no description.
    EXPECT_FALSE(depot.sections.contains("Iptc"));

    // Entries come in document order, grouped as the sections list them.
    QStringList groups;
    int required = 0;
    QSet<QString> names;
    for (const VariableDefinition& definition : depot.definitions) {
        const QString group = definition.Name.section(u'.', 0, 0);
        if (groups.isEmpty() || groups.last() != group) groups.append(group);
        if (!definition.RequiredArguments.isEmpty()) ++required;
        names.insert(definition.Name);
        EXPECT_EQ(definition.Source, MXCore::Depot);
        EXPECT_FALSE(definition.VariableSet);
        EXPECT_FALSE(definition.Script.trimmed().isEmpty()) << S(definition.Name);
    }
    EXPECT_EQ(groups, QStringList({"Marlox", "Job", "Email", "Stats", "Metadata", "Database", "Connection",
                                   "Doc", "Image", "Photo", "Iptc", "Office"}));
    EXPECT_EQ(required, 15);
    EXPECT_EQ(names.size(), 259);
}

TEST(VariableDepotTest, BuiltInEntriesCarryTheirKindsAndArguments) {
    const Depot depot(MXCore::VARIABLE_DEPOT_RESOURCE);
    ASSERT_TRUE(depot.ok);
    struct Case {
        const char* name;
        int type;
        bool indexed;
        QStringList arguments;
        QStringList required;
        QStringList libraries;
    };
    const std::vector<Case> cases = {
        {"Marlox.Calculation", VT::Rational, false, {}, {"Expression"}, {}},
        {"Marlox.Counter", VT::Text, false, {"Width", "Id"}, {}, {"getCounter"}},
        {"Marlox.OutgoingName", VT::Text, true, {}, {}, {}},
        {"Marlox.Date", VT::Date, false, {}, {}, {}},
        {"Job.Size", VT::Text, false, {}, {}, {"formatSize"}},
        {"Job.PrivateData", VT::Text, false, {}, {"Key"}, {}},
        {"Job.NestedName", VT::Text, true, {"Indent"}, {}, {}},
        {"Job.IsFolder", VT::Boolean, false, {}, {}, {}},
        {"Email.MessageId", VT::Text, false, {}, {}, {"getEmailData"}},
        {"Stats.PageRotation", VT::Text, false, {}, {}, {}},
        {"Stats.TrimBoxHeight", VT::Rational, false, {"Type"}, {}, {"getPDFPageInfo"}},
        {"Stats.Fonts", VT::Text, true, {}, {}, {}},
        {"Metadata.TextIndexed", VT::Text, true, {"Dataset", "Model"}, {"Path"}, {"evaluateMetadataList"}},
        {"Metadata.Date", VT::Date, false, {"Dataset", "Model"}, {"Path"}, {"evaluateMetadata"}},
        {"Database.Integer", VT::Integer, false, {"Connection"}, {"SQL"}, {"selectFromDatabase"}},
        {"Connection.IP", VT::Text, false, {}, {}, {}},
        {"Doc.Title", VT::Text, false, {}, {}, {"getMetadataField"}},
        {"Doc.Keywords", VT::Text, true, {}, {}, {"getMetadataArray"}},
        {"Image.XResolution", VT::Rational, false, {}, {}, {"getMetadataField"}},
        {"Photo.FlashFired", VT::Boolean, false, {}, {}, {"getMetadataField"}},
        {"Iptc.Scene", VT::Text, true, {}, {}, {"getMetadataArray"}},
        {"Iptc.DateCreated", VT::Date, false, {}, {}, {"getMetadataField"}},
        {"Office.Custom", VT::Text, false, {"Path", "Set"}, {"Path"}, {"getOfficeMetadata"}},
        {"Office.HyperlinksChanged", VT::Boolean, false, {}, {}, {"getOfficeMetadata"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VariableDefinition* definition = depot.find(c.name);
        ASSERT_TRUE(definition);
        EXPECT_EQ(definition->Type, c.type);
        EXPECT_EQ(definition->Indexed, c.indexed);
        EXPECT_EQ(definition->Arguments, c.arguments);
        EXPECT_EQ(definition->RequiredArguments, c.required);
        EXPECT_EQ(definition->Libraries, c.libraries);
        EXPECT_FALSE(definition->Deprecated);
    }
    const VariableDefinition* latitude = depot.find("Photo.ISOLatitude");
    ASSERT_TRUE(latitude);
    EXPECT_TRUE(latitude->Deprecated);
    EXPECT_EQ(S(latitude->Script.trimmed()), "\"\";");

    // getCounter is there twice, the plain and the read-only form.
    ASSERT_TRUE(depot.libraries.contains({"getcounter", false}));
    ASSERT_TRUE(depot.libraries.contains({"getcounter", true}));
    EXPECT_EQ(S(depot.libraries.value({"getcounter", true}).Name), "getCounter");
    EXPECT_TRUE(depot.libraries.value({"getcounter", true}).ReadOnly);
    QStringList functions;
    for (const auto& library : depot.libraries) functions.append(library.Name);
    functions.removeDuplicates();
    EXPECT_EQ(functions.size(), 11);
    for (const VariableDefinition& definition : depot.definitions)
        for (const QString& library : definition.Libraries)
            EXPECT_TRUE(depot.libraries.contains({library.toLower(), false})) << S(definition.Name);
    // Every library script declares its own function.
    for (const auto& library : depot.libraries)
        EXPECT_TRUE(library.Script.contains("function " + library.Name + "(")) << S(library.Name);
    // The calculation never hands its text to eval.
    EXPECT_FALSE(depot.find("Marlox.Calculation")->Script.contains("eval("));
}

// xmllint, an independent reader, counts the same document.
TEST(VariableDepotTest, XmllintCountsTheDocument) {
    if (!tooltest::RequireTool("xmllint")) TOOLTEST_ORACLE_UNAVAILABLE("xmllint missing");
    const std::string path = std::string(testpaths::SourceDir()) + "/resources/xml/xml_VariableDepot.xml";
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out;
    const std::vector<std::pair<const char*, const char*>> counts = {
        {"count(/VariableDepot/VariableDefinitions/VariableSection/VariableEntry)", "259"},
        {"count(/VariableDepot/VariableDefinitions/VariableSection)", "12"},
        {"count(/VariableDepot/LibraryDefinitions/LibraryEntry)", "12"},
        {"count(//VariableEntry[@RequiredArguments])", "15"},
        {"count(//VariableEntry[not(@Arguments)])", "1"},
        {"count(//VariableEntry[@Deprecated='Yes'])", "1"},
        {"count(//VariableSection[@Name='IPTC']/VariableEntry[starts-with(@Name,'Iptc.')])", "30"},
        {"string(/VariableDepot/@Version)", "0.1"},
    };
    for (const auto& [xpath, expected] : counts) {
        ASSERT_TRUE(tooltest::RunTool("xmllint --xpath \"" + std::string(xpath) + "\" '" + path + "'", out))
            << xpath;
        EXPECT_EQ(out.substr(0, out.find_last_not_of('\n') + 1), expected) << xpath;
    }
    // The resource compiled in is the same document.
    QFile source(QString::fromStdString(path));
    QFile resource(MXCore::VARIABLE_DEPOT_RESOURCE);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), resource.readAll());
}

TEST(VariableDepotTest, ReaderTakesAttributesAsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = Written(dir, R"(<?xml version="1.0" encoding="UTF-8"?>
<VariableDepot>
  <LibraryDefinitions>
    <LibraryEntry Name="Twice" ReadOnly="yes"><![CDATA[first]]></LibraryEntry>
    <LibraryEntry Name="twice"><![CDATA[second]]></LibraryEntry>
    <LibraryEntry Name="TWICE" ReadOnly="Yes"><![CDATA[ third ]]></LibraryEntry>
    <Other Name="skipped"/>
  </LibraryDefinitions>
  <LibraryDefinitions><LibraryEntry Name="ignored"/></LibraryDefinitions>
  <VariableDefinitions>
    <VariableSection Name="S" Description="first">
      <VariableEntry Name="S.A.B" Description="d" Type="Alt Text" Indexed="YES" Deprecated="yes"
          Arguments="x;;y;" RequiredArguments=";" Libraries="Twice"><![CDATA[
        keep  ]]></VariableEntry>
      <Unknown/>
      <VariableEntry Name=" G.Plain" Type="boolean"/>
      <VariableEntry Name="G.Flags" Type="Date" Indexed="Yes" Deprecated="Yes"/>
    </VariableSection>
    <VariableSection Name="S" Description="later"/>
  </VariableDefinitions>
</VariableDepot>)");
    const Depot depot(path);
    ASSERT_TRUE(depot.ok);
    ASSERT_EQ(depot.definitions.size(), 3);
    const VariableDefinition& first = depot.definitions[0];
    EXPECT_EQ(S(first.Name), "S.A.B");
    EXPECT_EQ(first.Type, VT::Text);
    EXPECT_FALSE(first.Indexed);
    EXPECT_FALSE(first.Deprecated);
    EXPECT_EQ(first.Arguments, QStringList({"x", "y"}));
    EXPECT_TRUE(first.RequiredArguments.isEmpty());
    EXPECT_EQ(S(first.Script), "\n        keep  ");
    EXPECT_EQ(S(depot.definitions[1].Name), " G.Plain");
    EXPECT_EQ(depot.definitions[1].Type, VT::Text);
    EXPECT_TRUE(depot.definitions[1].Script.isEmpty());
    EXPECT_EQ(depot.definitions[2].Type, VT::Date);
    EXPECT_TRUE(depot.definitions[2].Indexed);
    EXPECT_TRUE(depot.definitions[2].Deprecated);

    EXPECT_EQ(depot.sections, (QMap<QString, QString>{{"S", "later"}}));
    ASSERT_EQ(depot.libraries.size(), 2);
    // "yes" is not "Yes": the first entry is the plain form, which the
    // second replaces.
    EXPECT_EQ(S(depot.libraries.value({"twice", false}).Script), "second");
    EXPECT_EQ(S(depot.libraries.value({"twice", false}).Name), "twice");
    EXPECT_EQ(S(depot.libraries.value({"twice", true}).Name), "TWICE");
    EXPECT_EQ(S(depot.libraries.value({"twice", true}).Script), " third ");
    EXPECT_EQ(depot.libraries.firstKey(), qMakePair(QString("twice"), false));
}

TEST(VariableDepotTest, FailuresAreReportedAndLeaveNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Reports();
    struct Case {
        QByteArray bytes;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"<Depot><VariableDefinitions/></Depot>", S(VM::DEPOT_NOT_A_DEPOT)},
        {"<VariableDepot><LibraryDefinitions>", "Parse error: "},
        {"", "Parse error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        Depot depot(Written(dir, c.bytes));
        EXPECT_FALSE(depot.ok);
        EXPECT_TRUE(depot.definitions.isEmpty());
        const auto reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].substr(0, c.report.size()), c.report);
    }
    EXPECT_EQ(S(VM::DEPOT_NOT_A_DEPOT), "The file is not a variable depot data file");

    // Outputs are cleared even when the read fails at once.
    QList<VariableDefinition> definitions{VariableDefinition()};
    QMap<QString, QString> sections{{"a", "b"}};
    LibraryDefinitionMap libraries{{{"x", false}, MXCore::LibraryDefinition()}};
    EXPECT_FALSE(MXCore::ReadVariableDepot(dir.filePath("missing.xml"), definitions, sections, libraries));
    EXPECT_TRUE(definitions.isEmpty() && sections.isEmpty() && libraries.isEmpty());
    EXPECT_EQ(Reports(), std::vector<std::string>({"Failed to open file"}));

    // A depot without its two lists is empty, not broken.
    const Depot empty(Written(dir, "<VariableDepot Version='9'/>"));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.definitions.isEmpty() && empty.sections.isEmpty() && empty.libraries.isEmpty());
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
