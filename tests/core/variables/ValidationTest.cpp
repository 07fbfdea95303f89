#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <string>

#include "../../support/ToolTestSupport.h"
#include "core/fields/ValueDescriptionData.h"
#include "core/flow/FlowObjectField.h"
#include "core/variables/Validation.h"

namespace {

using MXCore::Validation;

PropertyDefinition Def(const QString& subtype, const QString& type, const QString& value,
                       const QString& editor = {}, const QString& name = QStringLiteral("Prop")) {
    PropertyDefinition definition;
    definition.name = name;
    definition.subtype = subtype;
    definition.type = type;
    definition.value = value;
    definition.editor = editor;
    return definition;
}

QString List(const QString& kind, const QStringList& values) {
    return MarloxSupportCommon::MakeValueListDescription(kind, values, {});
}

QString Authorized(bool authorized) {
    MarloxSupportCommon::OAuth2PropertyData data;
    data.clientId = QStringLiteral("id");
    data.authorized = authorized;
    return MarloxSupportCommon::MakeOAuth2Description(QStringLiteral("oauth"), data);
}

struct Row {
    const char* subtype;
    const char* type;
    QString value;
    bool passes;
};

TEST(ValidationTest, StoredValues) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("missing.pdf");
    const Row rows[] = {
        {"inline", "string", "", false},
        {"inline", "string", "x", true},
        {"inline", "password", "", false},
        {"inline", "password", "x", true},
        {"inline", "number", "12", true},
        {"inline", "number", "-9223372036854775808", true},
        {"inline", "number", "12.5", false},
        {"inline", "number", "abc", false},
        {"inline", "number", "9223372036854775808", false},
        {"inline", "number", "", false},
        {"inline", "rational", "9999999999999", true},
        {"inline", "rational", "-9999999999999", true},
        {"inline", "rational", "1.5", true},
        {"inline", "rational", "0.0123456789", true},
        {"inline", "rational", "1e3", true},
        {"inline", "rational", "10000000000000", false},
        {"inline", "rational", "-10000000000000", false},
        {"inline", "rational", "0.01234567891", false},
        {"inline", "rational", "1,5", false},
        {"inline", "rational", "", false},
        {"inline", "time", "23:59", true},
        {"inline", "time", "24:00", false},
        {"inline", "time", "12:60", false},
        {"inline", "time", "9:30", false},
        // The time validator takes no lone ":".
        {"inline", "time", ":", false},
        {"inline", "time", "", false},
        {"inline", "bool", "Yes", true},
        {"inline", "bool", "No", true},
        {"inline", "bool", "yes", false},
        {"inline", "bool", "true", false},
        {"inline", "enum:Left;Right", "Left", true},
        {"inline", "enum:Left;Right", "left", false},
        {"inline", "ENUM:Left;Right", "Right", true},
        {"inline", "enum:Left;;Right", "", false},
        {"inline", "somethingelse", "", true},
        {"nobool", "bool", "no", true},
        {"nobool", "bool", "Yes", false},
        {"automanaged", "string", "#AutoManaged#", true},
        {"automanaged", "string", "/in", false},
        {"choosefile", "string", "docs/a.pdf", false},
        {"choosefile", "string", "/", true},
        {"ChooseFileOrFolder", "string", "/tmp", true},
        {"choosefolder", "string", dir.path(), true},
        {"regexp", "string", "(", true},
        {"regexp", "string", "", false},
        {"filetype", "string", "tiff (*.tif;*.tiff)", true},
        {"filetype", "string", "Macromedia Freehand (*.fh;*.fh?)", true},
        {"filetype", "string", "Adobe Photoshop (*.psd)", true},
        {"filetype", "string", "TIFF", false},
        {"filetype", "string", "", false},
        {"askplugin", "string", "A", false},
        {"sltextwithvar", "string", "[Job.Name]", true},
        {"selectvarset", "string", "", false},
        {"patterns", "string", List("patterns", {"*.pdf", "a?.txt"}), true},
        {"filepatterns", "string", List("patterns", {"report.pdf"}), false},
        {"folderpatterns", "string", List("patterns", {}), false},
        {"patterns", "string", List("stringlist", {"*.pdf"}), false},
        {"types", "string", List("types", {"PNG (*.png)", "XML (*.xml)"}), true},
        {"types", "string", List("types", {"PNG (*.png)", "Bitmap (*.bmp)"}), false},
        {"types", "string", List("types", {}), false},
        {"types", "string", List("patterns", {"PNG (*.png)"}), false},
        {"stringlist", "string", List("stringlist", {"a", "b"}), true},
        {"stringlist", "string", List("stringlist", {"a", ""}), false},
        {"stringlist", "string", "not a description", false},
        {"oauth", "string", Authorized(true), true},
        {"oauth", "string", Authorized(false), false},
        {"xpathexp", "string", "", true},
        {"", "", "", true},
    };
    Validation validation(true, true);
    for (const Row& row : rows) {
        EXPECT_EQ(validation.isValid(Def(row.subtype, row.type, row.value), nullptr), row.passes)
            << row.subtype << " " << row.type << " '" << row.value.toStdString() << "'";
    }

    // A missing absolute path is kept until the next isValid.
    EXPECT_FALSE(validation.isValid(Def("choosefile", "string", missing), nullptr));
    EXPECT_EQ(validation.mMissingPath, missing);
    EXPECT_TRUE(validation.isStandard(Def("regexp", "string", "x")));
    EXPECT_EQ(validation.mMissingPath, missing) << "direct checks leave it";
    EXPECT_TRUE(validation.isValid(Def("regexp", "string", "x"), nullptr));
    EXPECT_FALSE(validation.mMissingPath);
    EXPECT_FALSE(validation.isValid(Def("choosefile", "string", "docs/a.pdf"), nullptr));
    EXPECT_FALSE(validation.mMissingPath) << "a relative path is not recorded";

    // Without the check, any text but the empty one is a path.
    Validation lenient(false, false);
    EXPECT_TRUE(lenient.isValid(Def("choosefile", "string", "docs/a.pdf"), nullptr));
    EXPECT_TRUE(lenient.isValid(Def("choosefolder", "string", missing), nullptr));
    EXPECT_FALSE(lenient.isValid(Def("choosefile", "string", ""), nullptr));
    EXPECT_FALSE(lenient.mMissingPath);
    // ... and without the file types nothing is one.
    EXPECT_FALSE(lenient.isValid(Def("filetype", "string", "TIFF (*.tif;*.tiff)"), nullptr));
    EXPECT_FALSE(lenient.isValid(Def("filetype", "string", "Macromedia Freehand (*.fh;*.fh?)"), nullptr));
}

TEST(ValidationTest, RunTimeValues) {
    struct RunRow {
        const char* editor;
        const char* type;
        const char* subtype;
        QString value;
        bool passes;
    };
    const RunRow rows[] = {
        {"", "string", "", "x", true},
        {"", "string", "", "", false},
        {"inline", "string", "inline", "anything", true},
        {"inline", "string", "inline", "", false},
        {"inline", "number", "inline", "42", true},
        {"inline", "number", "inline", "4.2", false},
        {"inline", "rational", "inline", "4.2", true},
        {"inline", "rational", "inline", "1e14", false},
        {"inline", "time", "inline", "07:30", true},
        {"inline", "time", "inline", "7:30", false},
        {"inline", "bool", "inline", "true", true},
        {"inline", "bool", "inline", "FALSE", true},
        {"inline", "bool", "inline", "Yes", true},
        {"inline", "bool", "inline", "No", true},
        {"inline", "bool", "inline", "yes", false},
        {"inline", "enum:Left;Right", "inline", "Right", true},
        {"inline", "enum:Left;Right", "inline", "right", false},
        {"inline;choosefile", "number", "inline", "42", true},
        {"inline;choosefile", "number", "inline", "/tmp", true},
        {"inline;choosefile", "number", "inline", "x", false},
        {"inline;choosefile", "number", "inline", "/no/such/path", false},
        {"nobool;inline", "bool", "nobool", "no", true},
        {"nobool", "bool", "inline", "whatever", true},
        {"nobool;inline", "number", "inline", "no", false},
        {"regexp", "string", "regexp", "(", true},
        {"filetype", "string", "filetype", "png (*.png)", true},
        {"filetype", "string", "filetype", "PNG", false},
        {"patterns", "string", "patterns", "TRUE", true},
        {"patterns", "string", "patterns", "*.pdf", true},
        {"patterns", "string", "patterns", "report.pdf", false},
        {"filepatterns", "string", "patterns", "in/*.pdf", false},
        {"types", "string", "types", "false", true},
        {"types", "string", "types", "JSON (*.json)", true},
        {"types", "string", "types", "*.json", false},
        {"oauth", "string", "oauth", Authorized(true), true},
        {"oauth", "string", "oauth", Authorized(false), false},
        {"sltextwithvar;stringlist", "string", "sltextwithvar", "x", true},
        {"askplugin", "string", "askplugin", "a", true},
        {"askplugin", "string", "askplugin", "C", false},
        {"askplugin2", "string", "askplugin2", "A;B", true},
        {"askplugin2", "string", "askplugin2", "A;;B", false},
        {"askplugin2", "string", "askplugin2", "A", true},
    };
    Validation validation(true, true);
    validation.mPluginValues.insert("Prop", {"A", "B"});
    for (const RunRow& row : rows) {
        const PropertyDefinition definition = Def(row.subtype, row.type, "stored", row.editor);
        EXPECT_EQ(validation.isValid(definition, &row.value), row.passes)
            << row.editor << " " << row.type << " '" << row.value.toStdString() << "'";
        EXPECT_FALSE(validation.mMissingPath) << "run-time checks record no path";
    }
}

TEST(ValidationTest, RationalValuesReadTheSameInEveryLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Validation validation(false, false);
    EXPECT_TRUE(validation.isValid(Def("inline", "rational", "1.5"), nullptr));
    EXPECT_FALSE(validation.isValid(Def("inline", "rational", "1,5"), nullptr));
    const QString runTime = QStringLiteral("-0.25");
    EXPECT_TRUE(validation.isValid(Def("inline", "rational", "", "inline"), &runTime));
    QLocale::setDefault(saved);
}

TEST(ValidationTest, PlugInValuesFollowEachDefinitionUnlessTheHostNamesOne) {
    Validation validation(false, false);
    validation.mPluginValues.insert("First", {"a"});
    validation.mPluginValues.insert("Second", {"b"});
    EXPECT_TRUE(validation.isValid(Def("askplugin", "string", "A", {}, "First"), nullptr));
    EXPECT_EQ(validation.mPropertyName, "First");
    EXPECT_TRUE(validation.isValid(Def("askplugin", "string", "b", {}, "Second"), nullptr));
    EXPECT_FALSE(validation.isValid(Def("askplugin", "string", "a", {}, "Second"), nullptr));
    const QString b = QStringLiteral("B");
    EXPECT_TRUE(validation.isValid(Def("", "string", "", "askplugin", "Second"), &b));

    // A name the host set stays, whatever the definition.
    validation.mPropertyName = "First";
    EXPECT_TRUE(validation.isValid(Def("askplugin", "string", "a", {}, "Second"), nullptr));
    EXPECT_FALSE(validation.isValid(Def("askplugin", "string", "b", {}, "Second"), nullptr));
    EXPECT_EQ(validation.mPropertyName, "First");

    Validation none(false, false);
    EXPECT_FALSE(none.isValid(Def("askplugin", "string", "a"), nullptr));
    EXPECT_FALSE(none.isValid(Def("askplugin2", "string", List("askplugin2", {"a"})), nullptr));
    none.mPluginValues.insert("Prop", {"a", "b"});
    EXPECT_TRUE(none.isValid(Def("askplugin2", "string", List("askplugin2", {"A", "b"})), nullptr));
    EXPECT_FALSE(none.isValid(Def("askplugin2", "string", List("askplugin2", {"a", "c"})), nullptr));
    EXPECT_FALSE(none.isValid(Def("askplugin2", "string", List("stringlist", {"a"})), nullptr));
}

TEST(ValidationTest, TheDefaultFileTypes) {
    Validation validation(true, false);
    ASSERT_EQ(validation.mFileTypes.size(), 57);
    EXPECT_EQ(validation.mFileTypes.first(), "Job Folder");
    EXPECT_EQ(validation.mFileTypes[8], "Adobe Photoshop (*.psd)");
    EXPECT_EQ(validation.mFileTypes[55], "EFI RemoteProof Container (*.rpc)");
    EXPECT_EQ(validation.mFileTypes.last(), "Macromedia Freehand (*.fh;*.fh?)");
    EXPECT_TRUE(Validation(false, false).mFileTypes.isEmpty());

    // The built-in document itself, through xmllint.
    QFile resource(":/xml/xml_DefaultFileTypes.xml");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray content = resource.readAll();
    const MarloxSupportCommon::ValueDescription visible(QString::fromUtf8(content), true);
    EXPECT_EQ(visible.type, "types");
    EXPECT_EQ(visible.values.size(), 54);
    if (!tooltest::RequireTool("xmllint")) return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile copy(dir.filePath("types.xml"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(content);
    copy.close();
    const std::string path = copy.fileName().toStdString();
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out;
    const auto xpath = [&](const std::string& expression) {
        std::string result;
        EXPECT_TRUE(tooltest::RunTool("xmllint --xpath '" + expression + "' '" + path + "' 2>&1", result))
            << result;
        while (!result.empty() && result.back() == '\n') result.pop_back();
        return result;
    };
    EXPECT_EQ(xpath("count(/ValueDescription/Value)"), "56");
    EXPECT_EQ(xpath("count(/ValueDescription/Value[@Visible=\"No\"])"), "2");
    EXPECT_EQ(xpath("string(/ValueDescription/@Type)"), "types");
    EXPECT_EQ(xpath("string(/ValueDescription/Value[@Visible=\"No\"][2])"), "Adobe InDesign (*.indd)");
}

}  // namespace
