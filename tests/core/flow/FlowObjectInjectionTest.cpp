// Properties of scripted elements and their connections taken from object
// descriptions and script package declarations.
#include <gtest/gtest.h>

#include <memory>

#include "FlowTestSupport.h"
#include "core/flow/Flow.h"
#include "core/jobs/ScriptPackageWrapper.h"
#include "support/ScriptPackageTestSupport.h"

using flowtest::Messages;
using MXCore::Flow;
using MXCore::FlowObject;
using MXCore::ScriptPackageWrapper;

namespace {

QStringList Tags(const FlowObject& object) {
    QStringList tags;
    for (const auto& field : object.getFields()) tags.append(field.GetTagName());
    return tags;
}

// The generic script element's description.
const char kScriptElement[] = R"(<Object><Fields>
<Name>Script element</Name><ElementDescription>generic</ElementDescription>
<LogDebugMessages>No</LogDebugMessages><SPSDebugMode>No</SPSDebugMode><SPSDebugPort>0</SPSDebugPort>
<SPSDebugEntryPoints>none</SPSDebugEntryPoints><AbortTimeoutMinutes>5</AbortTimeoutMinutes>
<ScriptPackagePath/><Xpos>0</Xpos><Ypos>0</Ypos><ElementIcon/>
<IdleAfterJob>0</IdleAfterJob><NumberOfSlots>1</NumberOfSlots>
<Description>d</Description><Keywords>k</Keywords><Tooltip>t</Tooltip><Generic>g</Generic>
</Fields></Object>)";

// Holds the temporary folder for the script packages of one test. Each call of Package writes to
// the same Pkg folder, so a later package replaces the declaration of an earlier one.
class FlowObjectInjectionTest : public ::testing::Test {
protected:
    // An unpacked script folder "Pkg" whose declaration holds these element
    // and connection parts.
    std::unique_ptr<ScriptPackageWrapper> Package(const std::string& element, const std::string& connection) {
        packagetest::WriteTree(
            tmp.Native("Pkg"),
            {{"manifest.xml",
              packagetest::Manifest(packagetest::PackageEntries("Script") +
                                    "<ScriptPasswordProtected>Yes</ScriptPasswordProtected>")},
             {"declaration.xml", "<Declaration>" + element + connection + "</Declaration>"},
             {"icon.png", "PNG"},
             {"main.js", ""},
             {"Pkg.sscript", ""}});
        auto package = std::make_unique<ScriptPackageWrapper>(packagetest::Q(tmp.Native("Pkg/Pkg.sscript")),
                                                              1, QString());
        // A package that fails to open is reported with its own error text, but is still returned,
        // since a function with a return value can only use EXPECT.
        EXPECT_TRUE(package->isValid()) << package->getErrorText().toStdString();
        return package;
    }
    // Being a member, the folder outlives the wrappers that a test body holds as local variables.
    filetest::TempFolder tmp;
};

// Fields are added one at a time and the first refusal ends the work without undoing it. A goes
// in, B is refused because the object already has one, and C is never reached, which leaves B and
// A.
TEST_F(FlowObjectInjectionTest, DescriptionsAddUntilARefusal) {
    std::unique_ptr<Flow> flow = flowtest::WithFields("<B>old</B>");
    FlowObject object = flow->getFlowObject("1");
    // Takes away whatever building the flow may have logged, so that the exact comparisons below
    // see only the messages of the calls under test.
    Messages();
    EXPECT_FALSE(object.injectPropertiesFromXML("<Object><Fields><A/><B/><C/></Fields></Object>"));
    EXPECT_EQ(Tags(object), (QStringList{"B", "A"}));
    EXPECT_EQ(Messages(), QStringList{"Flow object already has such a field: B|addField"});
    // The root element must be Object. Any other root is refused before its fields are looked at.
    EXPECT_FALSE(object.injectPropertiesFromXML("<Other><Fields><D/></Fields></Other>"));
    EXPECT_EQ(Messages(), QStringList{"The XML string does not represent flow "
                                      "object|injectPropertiesFromXML"});
    EXPECT_FALSE(object.injectPropertiesFromXML("<Object>"));
    const QStringList parse = Messages();
    ASSERT_EQ(parse.size(), 1);
    // Only the prefix is compared, because the rest of the text comes from the XML parser. The
    // ASSERT on the size above protects the index.
    EXPECT_TRUE(parse[0].startsWith("Parse error: ")) << parse[0].toStdString();
    // A description without fields is a success, not an error.
    EXPECT_TRUE(object.injectPropertiesFromXML("<Object><Fields/></Object>"));
}

// The fields are rebuilt from the description, then the identity of the element is put back at the
// end with its own values. Own is in neither group and disappears. An identity property that the
// element lacked, such as AbortTimeoutMinutes, comes from the description, here as 5.
TEST_F(FlowObjectInjectionTest, WithoutAPackageTheIdentityComesBackLast) {
    std::unique_ptr<Flow> flow = flowtest::WithFields(
        "<Xpos>10</Xpos><Name>Mine</Name><Ypos>20</Ypos><SPSDebugMode>Yes</"
        "SPSDebugMode>"
        "<LogDebugMessages>Yes</LogDebugMessages><Own>o</Own>");
    FlowObject object = flow->getFlowObject("1");
    // An empty path gives an invalid wrapper, which stands for an element without a package. The
    // injection accepts it and works from the description alone.
    const ScriptPackageWrapper none(QString(), 1, QString());
    ASSERT_FALSE(none.isValid());
    EXPECT_TRUE(object.injectScriptProperties(none, kScriptElement, false));
    // IdleAfterJob and NumberOfSlots are in the description but not in the result, since no
    // package asks for performance tuning. ElementDescription and ElementIcon are missing too, as
    // the element had none to put back.
    EXPECT_EQ(Tags(object), (QStringList{"ScriptPackagePath", "Description", "Keywords", "Tooltip", "Generic",
                                         "Name", "LogDebugMessages", "SPSDebugMode", "SPSDebugPort",
                                         "SPSDebugEntryPoints", "AbortTimeoutMinutes", "Xpos", "Ypos"}));
    EXPECT_EQ(object.getField("Name").GetValue(), "Mine");
    EXPECT_EQ(object.getField("LogDebugMessages").GetValue(), "Yes");
    // The port was missing: the whole debug group comes from the description.
    EXPECT_EQ(object.getField("SPSDebugMode").GetValue(), "No");
    EXPECT_EQ(object.getField("AbortTimeoutMinutes").GetValue(), "5");
    EXPECT_EQ(object.getField("Xpos").GetValue(), "10");
}

// With a valid package the result has three parts in this order: what is left of the generic
// description, the identity of the element, and the fields the package declares. Description,
// Keywords and Tooltip of the generic element do not get through.
TEST_F(FlowObjectInjectionTest, PackageDeclarationBuildsTheElement) {
    auto package = Package(
        "<ElementFields><Mode "
        "Type=\"string\">fast</Mode><DisplayName>Shown</"
        "DisplayName><Name>Plain</Name>"
        "<PerformanceTuning>yes</"
        "PerformanceTuning><ExecutionMode>concurrent</ExecutionMode>"
        "<IdleAfterJob>7</IdleAfterJob><NumberOfSlots>3</NumberOfSlots></"
        "ElementFields>",
        "");
    // This element has all three SPSDebug properties besides its mode's neighbours, so the group
    // is kept as a whole. The test above leaves out the port and loses its mode for that.
    std::unique_ptr<Flow> flow = flowtest::WithFields(
        "<Name>Mine</Name><ScriptPackagePath>/p/Pkg.sscript</"
        "ScriptPackagePath><Xpos>1</Xpos><Ypos>2</Ypos>"
        "<ElementIcon>ic</ElementIcon><ElementDescription>mine</"
        "ElementDescription><LogDebugMessages>Yes</LogDebugMessages>"
        "<SPSDebugMode>Yes</SPSDebugMode><SPSDebugPort>9</"
        "SPSDebugPort><SPSDebugEntryPoints>all</SPSDebugEntryPoints>"
        "<AbortTimeoutMinutes>2</AbortTimeoutMinutes>");
    FlowObject object = flow->getFlowObject("1");
    Messages();
    EXPECT_TRUE(object.injectScriptProperties(*package, kScriptElement, false));
    EXPECT_EQ(Tags(object),
              (QStringList{"IdleAfterJob", "NumberOfSlots", "Generic", "Name", "ElementDescription",
                           "LogDebugMessages", "SPSDebugMode", "SPSDebugPort", "SPSDebugEntryPoints",
                           "AbortTimeoutMinutes", "ScriptPackagePath", "Xpos", "Ypos", "ElementIcon", "Mode",
                           "PerformanceTuning", "ExecutionMode"}));
    // The declared DisplayName becomes the Name. Neither the declared Name, Plain, nor the
    // element's own Mine survives, and DisplayName does not appear as a field.
    EXPECT_EQ(object.getField("Name").GetValue(), "Shown");
    EXPECT_EQ(object.getField("SPSDebugPort").GetValue(), "9");
    EXPECT_EQ(object.getField("ScriptPackagePath").GetValue(), "/p/Pkg.sscript");
    // With tuning on and concurrent execution, the declared 7 and 3 replace the values 0 and 1 of
    // the description. They stay at the description's place at the front and are not appended a
    // second time.
    EXPECT_EQ(object.getField("IdleAfterJob").GetValue(), "7");
    EXPECT_EQ(object.getField("NumberOfSlots").GetValue(), "3");
    EXPECT_TRUE(Messages().isEmpty());

    // Without performance tuning both tuning properties go, and declared
    // ones are added like any other.
    auto plain = Package(
        "<ElementFields><PerformanceTuning>No</"
        "PerformanceTuning><IdleAfterJob>4</IdleAfterJob>"
        "</ElementFields>",
        "");
    // Works on the object as the first injection left it, so fields of the earlier package must go
    // as well as those of the description.
    EXPECT_TRUE(object.injectScriptProperties(*plain, kScriptElement, false));
    EXPECT_FALSE(object.hasField("NumberOfSlots"));
    EXPECT_EQ(object.getField("IdleAfterJob").GetValue(), "4");
    // This declaration has no DisplayName, so the object keeps the name it got from the first
    // package.
    EXPECT_EQ(object.getField("Name").GetValue(), "Shown");
}

// Passing true as the last argument keeps the values the user has set. Mode is a string before and
// after, so user stays; Count turns from integer to string, so its 5 gives way to the declared x.
// Name stays Mine despite the declared DisplayName, unlike in the test above, which passes false.
TEST_F(FlowObjectInjectionTest, KeptValuesSurviveUnlessTheTypeChanged) {
    std::unique_ptr<Flow> flow = flowtest::WithFields(
        "<Name>Mine</Name><Mode Type=\"string\">user</Mode><Count "
        "Type=\"integer\">5</Count>");
    FlowObject object = flow->getFlowObject("1");
    auto package = Package(
        "<ElementFields><Mode Type=\"string\">fast</Mode><Count "
        "Type=\"string\">x</Count>"
        "<DisplayName>Shown</DisplayName></ElementFields>",
        "");
    EXPECT_TRUE(object.injectScriptProperties(*package, kScriptElement, true));
    EXPECT_EQ(object.getField("Mode").GetValue(), "user");
    EXPECT_EQ(object.getField("Count").GetValue(), "x");
    EXPECT_EQ(object.getField("Name").GetValue(), "Mine");
}

TEST_F(FlowObjectInjectionTest, BrokenDeclarationsAreReported) {
    std::unique_ptr<Flow> flow = flowtest::WithFields("<Name>Mine</Name>");
    FlowObject object = flow->getFlowObject("1");
    auto package = Package("<ElementFields><A/></ElementFields>", "");
    // The package was opened with a good declaration and the file is broken only now. The failure
    // below therefore comes from reading the declaration at the time of the injection, not from
    // opening the package.
    packagetest::WriteTree(tmp.Native("Pkg"), {{"declaration.xml", "<Declaration>"}});
    Messages();
    EXPECT_FALSE(object.injectScriptProperties(*package, kScriptElement, false));
    EXPECT_EQ(Messages(), QStringList{"Error getting declaration from "
                                      "scriptpackage|injectScriptProperties"});
    // A declaration that cannot be read must leave the element as it was, so the failure has to
    // come before the old fields are removed.
    EXPECT_EQ(object.getField("Name").GetValue(), "Mine");
    FlowObject connection = flow->getFlowObject("1");
    EXPECT_FALSE(connection.injectScriptConnectProp(*package, nullptr));
    EXPECT_EQ(Messages(), QStringList{"Error getting declaration from "
                                      "scriptpackage|injectScriptConnectProp"});
}

TEST_F(FlowObjectInjectionTest, ConnectionPropertiesWithThePreviousValues) {
    auto package = Package("",
                           "<ConnectionFields><Route Type=\"string\">a</Route>"
                           "<Dataset Type=\"string\">d</Dataset></ConnectionFields>");
    std::unique_ptr<Flow> flow = flowtest::FlowOf(
        "<Object Id=\"1\" Class=\"connection\"><Fields/></Object>"
        "<Object Id=\"2\" Class=\"connection\"><Fields><Route "
        "Type=\"string\">b</Route></Fields></Object>");
    FlowObject connection = flow->getFlowObject("1");
    const FlowObject previous = flow->getFlowObject("2");
    // The previous connection supplies the value: its Route is b with the same type as declared,
    // so b wins over the declared a. Dataset has no earlier counterpart and is simply added.
    EXPECT_TRUE(connection.injectScriptConnectProp(*package, &previous));
    EXPECT_EQ(Tags(connection), (QStringList{"Route", "Dataset"}));
    EXPECT_EQ(connection.getField("Route").GetValue(), "b");

    FlowObject fresh = flow->getFlowObject("2");
    // This object and the previous one used above are both object 2 of the flow, so its fields may
    // be cleared only after that injection. Clearing them leaves no Route b, and without a
    // previous connection the declared a has to appear.
    fresh.removeAllFields();
    EXPECT_TRUE(fresh.injectScriptConnectProp(*package, nullptr));
    EXPECT_EQ(fresh.getField("Route").GetValue(), "a");

    const ScriptPackageWrapper none(QString(), 1, QString());
    Messages();
    // An invalid package is refused silently, while a valid package with a broken declaration logs
    // an error.
    EXPECT_FALSE(fresh.injectScriptConnectProp(none, nullptr));
    EXPECT_TRUE(Messages().isEmpty());
}

// Both flags ignore the case of the text, as YES and Concurrent show. Concurrent execution counts
// only together with tuning: the third part declares it but says No to tuning, and both flags stay
// false. A missing PerformanceTuning is the same as No.
TEST_F(FlowObjectInjectionTest, PerformanceTuningFlags) {
    std::unique_ptr<Flow> flow = flowtest::WithFields("");
    const FlowObject object = flow->getFlowObject("1");
    struct Case {
        const char* part;
        bool tuning, concurrent;
    };
    const Case cases[] = {
        {"<E><PerformanceTuning>YES</"
         "PerformanceTuning><ExecutionMode>Concurrent</ExecutionMode></E>",
         true, true},
        {"<E><PerformanceTuning>Yes</PerformanceTuning><ExecutionMode>Serial</"
         "ExecutionMode></E>",
         true, false},
        {"<E><PerformanceTuning>No</PerformanceTuning><ExecutionMode>Concurrent</"
         "ExecutionMode></E>",
         false, false},
        {"<E><ExecutionMode>Concurrent</ExecutionMode></E>", false, false},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        // Stops the test if a part of the table is not well-formed, as the document would then
        // have no root element to pass on.
        ASSERT_TRUE(document.setContent(QString::fromUtf8(c.part)));
        // Set anew for each part, so that a true from one row cannot carry over into the next.
        bool tuning = false, concurrent = false;
        object.checkPerformanceTuning(document.documentElement(), tuning, concurrent);
        EXPECT_EQ(tuning, c.tuning) << c.part;
        EXPECT_EQ(concurrent, c.concurrent) << c.part;
    }
}

}  // namespace
