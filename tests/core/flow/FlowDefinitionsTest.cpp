/*
 * Compares the XML definition documents compiled into the library as Qt resources with a
 * hand-written table of their expected contents. The table, built on first use, gives each
 * document's root, root attributes and ordered properties, and most tests loop over it, turning an
 * entry into a resource path and parsing that. Further tests check rules between attributes,
 * single values that matter, and the lookup of a path by role and kind. A fixture writes the
 * resources to a temporary folder so that xmllint and Python can read the same bytes. The table's
 * order counts, because it is compared by index with the library's list and fixes the order of the
 * Python counts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/flow/FlowDefinitions.h"
#include "support/ToolTestSupport.h"

using MXCore::FlowDefinitions;
using Role = MXCore::FlowDefinitions::Role;

namespace {

using Properties = std::vector<std::pair<const char*, const char*>>;  // name, initial value
using Attributes = std::map<QString, QString>;

// One row of the table. The path is either a full resource path starting with ":" or a bare file
// name that PathOf() completes. The strings are kept as plain pointers, so they must outlive the
// table, which string literals do. Root attributes are a map because their order has no meaning in
// XML, while properties are a vector because their order is checked.
struct Expected {
    const char* path;
    const char* root;
    Attributes rootAttributes;
    Properties properties;
};

// Both folders end in a slash because In() joins the two parts without adding one.
const char* const kBasics = ":/Designer/Resources/Flow/Basics/";
const char* const kCommunication = ":/Designer/Resources/Flow/Communication/";

QString In(const char* folder, const char* file) { return QString(folder) + file; }

// The label is the root's LocalizedTagName and is separate from the Name property: the submit
// point has "Submit Point" here but "Submit point" as its name.
Attributes ElementRoot(const char* label) {
    return {{"Id", ""}, {"Icon", ""}, {"Class", "object"}, {"LocalizedTagName", label}};
}
// The same for all four connections, whose kind appears only in their Type property.
Attributes ConnectionRoot() {
    return {{"Id", ""}, {"Class", "connection"}, {"Priority", ""}, {"LocalizedTagName", ""}};
}
// The kind must equal the Type of the element the document belongs to, and the base that element's
// ConnectionType. InjectedBaseIsTheElementsConnectionType checks this against the documents
// themselves.
Attributes InjectedRoot(const char* kind, const char* base) {
    return {{"Class", "injected"}, {"ObjectType", kind}, {"Base", base}};
}

// Nine properties that the flow header and the folder share in the same order. In the header they
// follow 12 others and so take indexes 12 to 20; in the folder they follow 8 and take 8 to 16.
const Properties& TimeWindows() {
    static const Properties windows{{"TimeOfDayWindow", "No"},
                                    {"AllowFromHour", "00:00"},
                                    {"AllowToHour", "00:00"},
                                    {"DayOfWeekWindow", "No"},
                                    {"AllowFromDay", "Monday"},
                                    {"AllowToDay", "Sunday"},
                                    {"DayOfMonthWindow", "No"},
                                    {"Day", "1"},
                                    {"RelativeTo", "Start of the month"}};
    return windows;
}

// Appends the parts in the order given and keeps duplicates, so the position of a part in the call
// decides where its properties are expected in the document. In the calls, the outermost braces
// hold the parts, the next ones a property list and the innermost a name and value.
Properties Joined(std::initializer_list<Properties> parts) {
    Properties all;
    for (const Properties& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Closes the property list of the four element documents. The header and the connections do not
// have these three.
const Properties kPosition{{"Xpos", "0"}, {"Ypos", "0"}, {"ElementIcon", ""}};

// Every connection starts with the same seven properties, and its own follow. Move adds only Hold
// and so has 8, Filter adds three and has 10, NoOp adds none and stays at 7. The kind is stored as
// a pointer, so pass a literal.
Properties Connection(const char* kind, const Properties& extra) {
    return Joined({{{"Type", kind},
                    {"Name", ""},
                    {"ElementDescription", ""},
                    {"CorneringFactor", "0"},
                    {"Sourceobject", ""},
                    {"Destobject", ""},
                    {"Color", "Gray"}},
                   extra});
}

// Every document, property by property, as the library ships it.
const std::vector<Expected>& Documents() {
    // Built once, on the first call from a test, when kPosition is already initialised. A new
    // document has to be entered at the same position as in the library's list, and the counts
    // expected from Python at the end must be extended with it.
    static const std::vector<Expected> documents{
        {":/xml/xml_FlowHeaderDefaults.xml",
         "Header",
         {},
         Joined({{{"Name", "NewFlow"},
                  {"Type", "Flow"},
                  {"Description", ""},
                  {"TimeStamp", ""},
                  {"FlowFolder", ""},
                  {"LastObjId", "0"},
                  {"Locked", "No"},
                  {"AutomanagedCounter", "0"},
                  {"ImagePath", ""},
                  {"HeaderImagePath", ""},
                  {"MarkerImage", ""},
                  {"AdvancedTuningEnabled", "No"}},
                 TimeWindows(),
                 {{"Version", "0"}}})},
        {"xml_FolderDefaults.xml", "Object", ElementRoot("Folder"),
         Joined({{{"Type", "Folder"},
                  {"Category", "folder"},
                  {"Name", "Folder"},
                  {"ElementDescription", ""},
                  {"Path", "#automanaged#"},
                  {"LeaveOriginals", "No"},
                  {"MinimumFileSize", ""},
                  {"ScanEvery", "Default"}},
                 TimeWindows(),
                 {{"Color", "Yellow"},
                  {"AttachHierarchyInfo", "No"},
                  {"IncludeFolderName", "No"},
                  {"AttachEmailAddresses", ""},
                  {"AttachEmailBodyText", ""},
                  {"JobState", ""},
                  {"FlowStage", ""},
                  {"SetJobPriority", ""},
                  {"SetJobPrivateData", ""},
                  {"SafeMove", "Yes"},
                  {"StripUnikName", "No"},
                  {"DuplicateLogic", "Overwrite"},
                  {"Separator", ""},
                  {"Width", "1"},
                  {"MiniStat", "No"},
                  {"SkipTheseFolders", "No Folders"},
                  {"InjectedPath", ""},
                  {"LeaveOriginalsListPathExported", ""},
                  {"LeaveOriginalsIgnoreUpdates", "No"}},
                 kPosition})},
        {"xml_ProblemJobsFolderDefaults.xml", "Object", ElementRoot("Problem jobs"),
         Joined({{{"Type", "ProblemFilesFolder"},
                  {"Category", "producer"},
                  {"ConnectionType", "Filter"},
                  {"OutgoingConnections", "One"},
                  {"Name", "Problem jobs"},
                  {"ElementDescription", ""},
                  {"ProblemFilesFolderScope", "This flow only"},
                  {"ProblemFilesFolderEmails", "Default"},
                  {"RetryCount", "10"},
                  {"RetryDelay", "10"}},
                 kPosition})},
        {"xml_ProblemJobsFolderInjected.xml", "Object", InjectedRoot("ProblemFilesFolder", "Filter"), {}},
        {"xml_CheckpointDefaults.xml", "Object", ElementRoot("Checkpoint"),
         Joined({{{"Type", "Checkpoint"},
                  {"Category", "processor"},
                  {"ConnectionType", "Move"},
                  {"IncomingConnections", "Yes"},
                  {"OutgoingConnections", "Unlimited"},
                  {"Name", "Checkpoint"},
                  {"ElementDescription", ""},
                  {"Path", "#automanaged#"},
                  {"FlowStage", ""},
                  {"MultipleOutputs", "No"},
                  {"EnableReportViewing", "No"},
                  {"ReportDatasetName", "Log"},
                  {"AllowReplacingJob", "No"},
                  {"Metadata", "No"},
                  {"MetadataFields", ""},
                  {"DatasetName", "Check"},
                  {"InvalidateCacheOnLogin", "Yes"},
                  {"UserEmailInfo", "No"},
                  {"UpdateUserInfo", "If empty"},
                  {"FailJobsAfterTimeout", "No"},
                  {"Unit", "Minutes"},
                  {"TimeoutDelay", "0"},
                  {"FailConnection", ""}},
                 kPosition})},
        {"xml_CheckpointInjected.xml", "Object", InjectedRoot("Checkpoint", "Move"), {}},
        {"xml_SubmitPointDefaults.xml", "Object", ElementRoot("Submit Point"),
         Joined({{{"Type", "SubmitPoint"},
                  {"Category", "producer"},
                  {"ConnectionType", "Filter"},
                  {"OutgoingConnections", "Unlimited"},
                  {"Name", "Submit point"},
                  {"ElementDescription", ""},
                  {"Path", "#automanaged#"},
                  {"DisplayName", "Default"},
                  {"DisplayDescription", ""},
                  {"DisplayThumbnail", ""},
                  {"FlowStage", ""},
                  {"AttachHierarchyInfo", "No"},
                  {"IncludeSubmitName", "No"},
                  {"IncludeUserName", "No"},
                  {"UserEmailInfo", "No"},
                  {"EmailInfo", ""},
                  {"Submit", "Job only"},
                  {"AcceptJobs", "Files and folders"},
                  {"FileTypes", ""},
                  {"MetadataFields", ""},
                  {"DatasetName", "Submit"},
                  {"InvalidateCacheOnLogin", "Yes"},
                  {"InvalidateCacheCondition", ""},
                  {"RequiresMarloxHelper", "No"}},
                 kPosition})},
        {"xml_SubmitPointInjected.xml", "Object", InjectedRoot("SubmitPoint", "Filter"), {}},
        {"xml_ConnectionMoveDefaults.xml", "Object", ConnectionRoot(), Connection("Move", {{"Hold", "No"}})},
        {"xml_ConnectionFilterDefaults.xml", "Object", ConnectionRoot(),
         Connection("Filter", {{"Hold", "No"}, {"IncludeMask", "All Files"}, {"ExcludeMask", "No Files"}})},
        {"xml_ConnectionTrafficLightDefaults.xml", "Object", ConnectionRoot(),
         Connection("TrafficLight", {{"TrafficType", "Data"}, {"DatasetName", "Log"}, {"Hold", "No"}})},
        {"xml_ConnectionNoOpDefaults.xml", "Object", ConnectionRoot(), Connection("NoOp", {})},
    };
    return documents;
}

// The resource path of an expected document: its folder follows from the
// kind, as in the library's table.
QString PathOf(const Expected& expected) {
    // For example, "xml_CheckpointInjected.xml" contains "Checkpoint" and goes to the
    // Communication folder, while "xml_ProblemJobsFolderDefaults.xml" matches neither word and
    // goes to Basics. A new document for Communication whose name has neither word needs a further
    // condition here.
    const QString file = expected.path;
    // The flow header lies outside both folders, so its full path is returned before any folder is
    // put in front.
    if (file.startsWith(u':')) return file;
    const bool communication = file.contains("Checkpoint") || file.contains("SubmitPoint");
    return In(communication ? kCommunication : kBasics, expected.path);
}

// A resource that cannot be opened gives an empty array, the same as an empty file. Parse() then
// reports it, since empty content is not a valid document.
QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The document as the flow reads a definition: without namespace processing.
QDomDocument Parse(const QString& path) {
    QDomDocument document;
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. After a failure the caller goes on with a document that has no root element, and
    // lookups in it yield null elements and empty strings instead of crashing.
    EXPECT_TRUE(document.setContent(ReadResource(path), false, &error))
        << path.toStdString() << ": " << error.toStdString();
    return document;
}

// Keeps elements only, so white space and XML comments between the properties do not shift the
// indexes. A null parent gives an empty list.
std::vector<QDomElement> ChildElements(const QDomElement& parent) {
    std::vector<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.push_back(child);
    return children;
}

// Records an attribute that is present but empty as an entry with an empty value. A comparison of
// two such maps therefore tells an empty attribute from a missing one.
Attributes AttributesOf(const QDomElement& element) {
    Attributes attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) attributes[map.item(i).nodeName()] = map.item(i).nodeValue();
    return attributes;
}

// Compares by index, so a document that was moved, dropped or added fails, not just a misspelt
// path.
TEST(FlowDefinitionsTest, TheLibraryListsEveryDocumentOnceUnderItsPath) {
    const auto all = FlowDefinitions::all();
    // Fatal, because the loop uses the same index in both lists.
    ASSERT_EQ(all.size(), Documents().size());
    QSet<QString> paths;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(QString(all[i].path), PathOf(Documents()[i])) << i;
        paths.insert(all[i].path);
    }
    // As many distinct paths as entries means that no document is listed twice. The set's size is
    // signed and the list's is not, hence the cast.
    EXPECT_EQ(paths.size(), qsizetype(all.size()));
    EXPECT_EQ(QString(all[0].path), QStringLiteral(":/xml/xml_FlowHeaderDefaults.xml"));
    EXPECT_EQ(all[0].role, Role::Header);
}

// Registered while the library is loaded: nothing needs to be called first.
TEST(FlowDefinitionsTest, DocumentsAreRegisteredAndDeclareUtf8) {
    for (const Expected& expected : Documents()) {
        const QString path = PathOf(expected);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        // The declaration has to be the very first bytes, so a byte order mark, a blank line or
        // other quotes in front of or within it would fail too.
        EXPECT_TRUE(ReadResource(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
            << path.toStdString();
    }
}

TEST(FlowDefinitionsTest, EachDocumentHoldsItsPropertiesInOrderWithTheirValues) {
    for (const Expected& expected : Documents()) {
        const QString path = PathOf(expected);
        // Adds the path to every failure in this round, since the checks below print only an index
        // or a property name.
        SCOPED_TRACE(path.toStdString());
        // The document returned by Parse() is a temporary. The element holds a reference of its
        // own, and everything after this goes only downwards from it.
        const QDomElement root = Parse(path).documentElement();
        EXPECT_EQ(root.tagName(), expected.root);
        // Compares the whole maps, so an unexpected extra attribute fails just like a missing or
        // changed one.
        EXPECT_EQ(AttributesOf(root), expected.rootAttributes);
        const std::vector<QDomElement> top = ChildElements(root);
        // Injected documents have no properties but still need their one, empty, Fields element.
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0].tagName(), QStringLiteral("Fields"));
        const std::vector<QDomElement> properties = ChildElements(top[0]);
        // Guards the indexing below. Being fatal, it ends the whole test, so documents after the
        // first one with a wrong count are not looked at in that run.
        ASSERT_EQ(properties.size(), expected.properties.size());
        QSet<QString> seen;
        for (size_t i = 0; i < properties.size(); ++i) {
            EXPECT_EQ(properties[i].tagName(), expected.properties[i].first) << i;
            EXPECT_EQ(properties[i].text(), expected.properties[i].second) << expected.properties[i].first;
            // Also catches a name that stands twice in both the table and the document, which the
            // comparison by index would accept.
            EXPECT_FALSE(seen.contains(properties[i].tagName())) << "twice: " << expected.properties[i].first;
            seen.insert(properties[i].tagName());
        }
    }
}

// What an editor and the flow model read of the attributes: every shown
// property explains itself, dependencies name a property of the same
// document, editors are ones the editors know, flags have their two texts.
TEST(FlowDefinitionsTest, AttributesAreConsistent) {
    // The editor names a definition may use. One that is new in a document has to be added here,
    // without the filter text that may follow it after a "|".
    const QSet<QString> editors{"inline",
                                "description",
                                "hide",
                                "none",
                                "default",
                                "automanaged",
                                "choosefolder",
                                "choosefile",
                                "choosecolor",
                                "sltextwithvar",
                                "mltextwithvar",
                                "scriptexp",
                                "allfiles",
                                "allotherfiles",
                                "nofiles",
                                "types",
                                "filepatterns",
                                "regexp",
                                "conditionwithvar",
                                "nofolders",
                                "folderpatterns",
                                "metadatafields",
                                "mapeinfoedit",
                                "stringlist",
                                "html"};
    // Every attribute name a property may carry, so a misspelt one fails instead of going
    // unnoticed.
    const QSet<QString> known{"Type",
                              "Editor",
                              "Subtype",
                              "Default",
                              "LocalizedTagName",
                              "Tooltip",
                              "Dependency",
                              "Dependencyvalue",
                              "DependencyCondition",
                              "Validation",
                              "Validate",
                              "Format",
                              "Opaque",
                              "ValueIsAutomanaged",
                              "UserManagedValue",
                              "RequireAtLeastOne",
                              "StringListMes",
                              "LockPassword"};
    int shown = 0;
    for (const Expected& expected : Documents()) {
        const QString path = PathOf(expected);
        const QDomElement fields = Parse(path).documentElement().firstChildElement("Fields");
        QSet<QString> names;
        // The names are collected in a pass of their own, because a dependency may point to a
        // property that comes later in the document.
        for (const QDomElement& property : ChildElements(fields)) names.insert(property.tagName());
        for (const QDomElement& property : ChildElements(fields)) {
            const std::string where = path.toStdString() + " " + property.tagName().toStdString();
            for (const auto& [name, value] : AttributesOf(property))
                EXPECT_TRUE(known.contains(name)) << where << " @" << name.toStdString();
            const QString editor = property.attribute("Editor");
            // Every property needs an editor, including the hidden ones, which say "hide". The
            // check for shown properties below relies on it: a missing editor would count as
            // shown.
            ASSERT_FALSE(editor.isEmpty()) << where;
            // An editor attribute can list several, separated by semicolons, each with an argument
            // after a "|". For "none;choosefile|Image files (*.png *.jpg)" the parts checked are
            // "none" and "choosefile".
            for (const QString& id : editor.split(u';'))
                EXPECT_TRUE(editors.contains(id.section(u'|', 0, 0))) << where;
            // Hidden only if the whole attribute is "hide". Such a property needs neither a
            // tooltip nor a label.
            if (editor != QStringLiteral("hide")) {
                ++shown;
                EXPECT_FALSE(property.attribute("Tooltip").trimmed().isEmpty()) << where;
                EXPECT_FALSE(property.attribute("LocalizedTagName").isEmpty()) << where;
            }
            // The dependency must name a property of this document, and the value it is compared
            // with must be present, though it may be empty.
            if (property.hasAttribute("Dependency")) {
                EXPECT_TRUE(names.contains(property.attribute("Dependency"))) << where;
                EXPECT_TRUE(property.hasAttribute("Dependencyvalue")) << where;
            }
            // Passes when the attribute is missing, since all of these are optional. One that is
            // present but empty fails, because no allowed set contains the empty string.
            const auto expectOneOf = [&](const char* attribute, const QSet<QString>& allowed) {
                if (property.hasAttribute(attribute)) {
                    EXPECT_TRUE(allowed.contains(property.attribute(attribute)))
                        << where << " @" << attribute;
                }
            };
            expectOneOf("DependencyCondition", {"Not-equals", "Does not match"});
            for (const char* flag :
                 {"Validate", "ValueIsAutomanaged", "UserManagedValue", "RequireAtLeastOne"})
                expectOneOf(flag, {"Yes", "No"});
            expectOneOf("Validation", {"Standard", "None"});
            expectOneOf("Opaque", {"true"});
            // A bool property holds its value as text, so its initial value must be one of the two
            // words, in this exact spelling.
            if (property.attribute("Type") == QStringLiteral("bool")) {
                EXPECT_TRUE(QSet<QString>({"Yes", "No"}).contains(property.text())) << where;
            }
        }
    }
    // Keeps the test from passing with nothing checked, for instance if no Fields element were
    // found. The table has 162 properties in all, and more than 100 of them must be shown.
    EXPECT_GT(shown, 100);
}

// The values that carry meaning elsewhere in the flow model.
TEST(FlowDefinitionsTest, MeaningfulAttributesAsTheFlowModelReadsThem) {
    // Each row names one attribute of one property and its exact text. For example, the Format of
    // RetryDelay has three alternatives, for 1 to 99, 100 to 119 and 120, so the initial value 10
    // from the table fits the first.
    const struct {
        const char* path;
        const char* property;
        const char* attribute;
        const char* value;
    } cases[] = {
        {":/xml/xml_FlowHeaderDefaults.xml", "Locked", "LockPassword", ""},
        {":/xml/xml_FlowHeaderDefaults.xml", "Day", "Format", "[1-9]|0[1-9]|[12][0-9]|3[01]"},
        {":/xml/xml_FlowHeaderDefaults.xml", "ImagePath", "Editor",
         "none;choosefile|Image files (*.png *.jpg)"},
        {":/xml/xml_FlowHeaderDefaults.xml", "TimeOfDayWindow", "Subtype", ""},
        {"xml_FolderDefaults.xml", "Path", "Subtype", "automanaged"},
        {"xml_FolderDefaults.xml", "ScanEvery", "DependencyCondition", "Not-equals"},
        {"xml_FolderDefaults.xml", "ScanEvery", "Dependencyvalue", "#automanaged#"},
        {"xml_FolderDefaults.xml", "AllowFromHour", "Dependency", "TimeOfDayWindow"},
        {"xml_FolderDefaults.xml", "DayOfMonthWindow", "Dependency", "Path"},
        {"xml_FolderDefaults.xml", "SkipTheseFolders", "Default", "No Folders"},
        {"xml_FolderDefaults.xml", "LeaveOriginalsListPathExported", "Opaque", "true"},
        {"xml_FolderDefaults.xml", "StripUnikName", "ValueIsAutomanaged", "Yes"},
        {"xml_FolderDefaults.xml", "SetJobPrivateData", "Default", "none"},
        {"xml_FolderDefaults.xml", "Width", "Format", "[0-9]|10"},
        {"xml_ProblemJobsFolderDefaults.xml", "RetryCount", "DependencyCondition", "Does not match"},
        {"xml_ProblemJobsFolderDefaults.xml", "RetryDelay", "Dependencyvalue", "^Default$|^$"},
        {"xml_ProblemJobsFolderDefaults.xml", "RetryDelay", "Format", "^[1-9][0-9]?$|^1[0-1][0-9]$|^120$"},
        {"xml_CheckpointDefaults.xml", "IncomingConnections", "RequireAtLeastOne", "Yes"},
        {"xml_CheckpointDefaults.xml", "Path", "Type", "path"},
        {"xml_SubmitPointDefaults.xml", "DisplayThumbnail", "Opaque", "true"},
        {"xml_SubmitPointDefaults.xml", "DisplayThumbnail", "Editor",
         "inline;none;choosefile|Images (*.png *.bmp *.jpg)"},
        {"xml_SubmitPointDefaults.xml", "FileTypes", "Type", ""},
        {"xml_SubmitPointDefaults.xml", "AcceptJobs", "Dependencyvalue", "Job and metadata;Job only"},
        {"xml_SubmitPointDefaults.xml", "FileTypes", "StringListMes",
         "Each line corresponds to the file type (extension) to allow. e.g. pdf, png etc. Leave empty to "
         "allow "
         "all file types."},
        {"xml_ConnectionFilterDefaults.xml", "IncludeMask", "Subtype", "allfiles"},
        {"xml_ConnectionFilterDefaults.xml", "ExcludeMask", "Default", "No Files"},
        {"xml_ConnectionTrafficLightDefaults.xml", "DatasetName", "Dependencyvalue", "Data with log"},
        {"xml_ConnectionNoOpDefaults.xml", "Color", "Type",
         "enum:Gray;Yellow;Green;Cyan;Blue;Magenta;Orange"},
    };
    for (const auto& c : cases) {
        // Only the path of this temporary entry matters; it is built to reuse the folder rule of
        // PathOf().
        const QString path = PathOf({c.path, "", {}, {}});
        const QDomElement property =
            Parse(path).documentElement().firstChildElement("Fields").firstChildElement(c.property);
        // Stops at a property that does not exist, as a null element would otherwise only show up
        // as a missing attribute.
        ASSERT_FALSE(property.isNull()) << c.path << " " << c.property;
        // Needed beside the comparison because attribute() returns an empty string for a missing
        // attribute. Rows expecting an empty value, such as LockPassword, would pass without it.
        EXPECT_TRUE(property.hasAttribute(c.attribute)) << c.path << " " << c.property << " @" << c.attribute;
        EXPECT_EQ(property.attribute(c.attribute), c.value)
            << c.path << " " << c.property << " @" << c.attribute;
    }
}

// An injected document serves the connections that leave its element.
TEST(FlowDefinitionsTest, InjectedBaseIsTheElementsConnectionType) {
    // The kinds that have an injected document. The folder has none, and no ConnectionType either.
    for (const char* kind : {"ProblemFilesFolder", "Checkpoint", "SubmitPoint"}) {
        const QString injected = FlowDefinitions::pathOf(Role::Injected, kind);
        const QString element = FlowDefinitions::pathOf(Role::Element, kind);
        ASSERT_FALSE(injected.isEmpty()) << kind;
        ASSERT_FALSE(element.isEmpty()) << kind;
        const QDomElement root = Parse(injected).documentElement();
        const QDomElement type =
            Parse(element).documentElement().firstChildElement("Fields").firstChildElement("Type");
        // The kind used for the lookup has to be the one the document states itself, or the lookup
        // would have returned another element's definition.
        EXPECT_EQ(type.text(), kind);
        EXPECT_EQ(root.attribute("ObjectType"), kind);
        // For the checkpoint both sides are "Move", for the other two "Filter". Two missing values
        // would compare equal here, but the table fixes the actual texts in the test of the
        // properties.
        EXPECT_EQ(root.attribute("Base"), Parse(element)
                                              .documentElement()
                                              .firstChildElement("Fields")
                                              .firstChildElement("ConnectionType")
                                              .text())
            << kind;
    }
}

// The kind is not always part of the file name: ProblemFilesFolder is found in
// xml_ProblemJobsFolderDefaults.xml. The header is found with an empty kind only. A role and kind
// that do not belong together give an empty path, and since Qt treats null and empty strings as
// equal, either passes.
TEST(FlowDefinitionsTest, PathOfFindsTheDefinitionOfAKind) {
    const struct {
        Role role;
        const char* kind;
        QString path;
    } cases[] = {
        {Role::Header, "", ":/xml/xml_FlowHeaderDefaults.xml"},
        {Role::Element, "Folder", In(kBasics, "xml_FolderDefaults.xml")},
        {Role::Element, "ProblemFilesFolder", In(kBasics, "xml_ProblemJobsFolderDefaults.xml")},
        {Role::Element, "Checkpoint", In(kCommunication, "xml_CheckpointDefaults.xml")},
        {Role::Element, "SubmitPoint", In(kCommunication, "xml_SubmitPointDefaults.xml")},
        {Role::Injected, "SubmitPoint", In(kCommunication, "xml_SubmitPointInjected.xml")},
        {Role::Connection, "Move", In(kBasics, "xml_ConnectionMoveDefaults.xml")},
        {Role::Connection, "TrafficLight", In(kBasics, "xml_ConnectionTrafficLightDefaults.xml")},
        {Role::Connection, "NoOp", In(kBasics, "xml_ConnectionNoOpDefaults.xml")},
        // Kinds compare with case; a kind has a definition only in its role.
        {Role::Element, "folder", ""},
        {Role::Element, "Move", ""},
        {Role::Connection, "Folder", ""},
        {Role::Injected, "Folder", ""},
        {Role::Element, "MailReceive", ""},
        {Role::Header, "Folder", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FlowDefinitions::pathOf(c.role, c.kind), c.path) << c.kind;
    // The constant and the lookup must agree, as callers may use either to reach the header.
    EXPECT_EQ(FlowDefinitions::pathOf(Role::Header, ""), QString(FlowDefinitions::HeaderPath));
}

// Gives each test its own temporary folder, filled again by SetUp() and deleted with the fixture.
// The list pairs every written file with its expected contents, in table order.
class FlowDefinitionsToolTest : public testing::Test {
protected:
    // The compiled-in bytes of every document, written out for the tools;
    // each file's name is its resource path with "/" as "_".
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so the tools are not
        // started on an incomplete set of files.
        ASSERT_TRUE(folder.isValid());
        for (const Expected& expected : Documents()) {
            const QString path = PathOf(expected);
            // Cuts off the leading ":/", so ":/xml/xml_FlowHeaderDefaults.xml" becomes
            // "xml_xml_FlowHeaderDefaults.xml". Keeping the folders in the name prevents equal
            // file names from different folders from overwriting each other.
            QString name = path.mid(2);
            name.replace(u'/', u'_');
            // Goes out of scope at the end of each round, which flushes and closes the file before
            // a tool reads it.
            QFile out(folder.filePath(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(ReadResource(path));
            files.emplace_back(folder.filePath(name).toStdString(), expected);
        }
    }

    QTemporaryDir folder;
    std::vector<std::pair<std::string, Expected>> files;
};

TEST_F(FlowDefinitionsToolTest, XmllintReadsEveryDocumentAndCountsItsProperties) {
    if (!tooltest::RequireTool("xmllint")) TOOLTEST_ORACLE_UNAVAILABLE("xmllint is not installed");
    for (const auto& [file, expected] : files) {
        std::string output;
        // With --noout a good document prints nothing, and error output is redirected into the
        // same string. The check for empty output below therefore also catches a warning that
        // leaves the exit status at success.
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + file + "' 2>&1", output)) << file << "\n"
                                                                                      << output;
        EXPECT_EQ(output, "") << file;
        const std::string count = "count(/" + std::string(expected.root) + "/Fields/*)";
        EXPECT_EQ(tooltest::RunCommand("xmllint --xpath '" + count + "' '" + file + "'"),
                  std::to_string(expected.properties.size()))
            << file;
        // Every shown property has its help text.
        EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'count(/*/Fields/*[@Editor!=\"hide\" and "
                                       "normalize-space(@Tooltip)=\"\"])' '" +
                                       file + "'"),
                  "0")
            << file;
    }
}

// Python's parser agrees: one "Fields" under the root, no property twice,
// and the counts of the flow header, the four elements and the four
// connections.
TEST_F(FlowDefinitionsToolTest, PythonReadsTheSameStructure) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is not installed");
    std::string arguments;
    // The paths are passed in table order, which is the order of the counts printed. Quotes keep
    // each path a single argument.
    for (const auto& entry : files) arguments += " '" + entry.first + "'";
    // A failed assertion ends the script with a traceback naming the file. As error output is
    // merged into the result, the comparison fails and shows it.
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "counts = []\n"
        "for path in sys.argv[1:]:\n"
        "    root = ET.parse(path).getroot()\n"
        "    assert len(root) == 1 and root[0].tag == 'Fields', path\n"
        "    tags = [p.tag for p in root[0]]\n"
        "    assert len(tags) == len(set(tags)), path\n"
        "    counts.append(str(len(tags)))\n"
        "print(' '.join(counts))\n";
    const QString program = folder.filePath("count.py");
    QFile out(program);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(script.c_str());
    // Closed explicitly, because this object is still in scope when Python starts and the script
    // might not have reached the disk yet.
    out.close();
    const std::string output =
        tooltest::RunCommand("python3 '" + program.toStdString() + "'" + arguments + " 2>&1");
    // One count per document in table order. The header has 12 + 9 + 1 = 22 and the folder 8 + 9 +
    // 19 + 3 = 39; each 0 is an injected document. The numbers are written out and not taken from
    // the table, so adding or removing a property means changing them here as well.
    EXPECT_EQ(output, "22 39 13 0 26 0 27 0 8 10 10 7");
}

}  // namespace
