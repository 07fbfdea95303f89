// The script package base: unpacking in two attempts, validation against
// the manifest, the declaration sections and the package helpers, over
// packages made by the zip tool.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "core/fields/BasicScriptPackageWrapper.h"
#include "core/fields/StringCipher.h"
#include "core/fields/ZipHelper.h"
#include "core/runtime/platform/ScriptPackageValue.h"
#include "support/ScriptPackageTestSupport.h"

namespace {

namespace M = MarloxSupportCommon;
using filetest::TempFolder;
using packagetest::Q;

// Opens the protected members for the checks.
class Package : public M::BasicScriptPackageWrapper {
public:
    const QString& folder() const { return packageFolder; }
    void setFolder(const QString& folder) { packageFolder = folder; }
    const M::ScriptPackageManifest& theManifest() const { return *manifest; }
};

class BasicScriptPackageWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { SetScriptPackageValue(QStringLiteral("pk-9f3")); }
    void TearDown() override { SetScriptPackageValue(QString()); }

    // A package folder "src" with the given manifest body and files.
    void MakeSource(const std::string& manifestBody, std::map<std::string, std::string> files = {}) {
        files.emplace("manifest.xml", packagetest::Manifest(manifestBody));
        files.emplace("declaration.xml", packagetest::Declaration());
        files.emplace("icon.png", "PNG");
        files.emplace("main.js", "function jobArrived() {}");
        packagetest::WriteTree(tmp.Native("src"), files);
    }
    std::string Out() {
        std::filesystem::create_directories(tmp.Native("out"));
        return tmp.Native("out");
    }
    TempFolder tmp;
};

TEST_F(BasicScriptPackageWrapperTest, PreconditionsOfExtraction) {
    MakeSource(packagetest::PackageEntries("Script"));
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("p.zip")));
    struct Case {
        std::string package, folder;
        const char* error;
    };
    const Case cases[] = {
        {"", Out(), "empty path to the script"},
        {tmp.Native("none.zip"), Out(), "script does not exist"},
        {tmp.Native("p.zip"), "", "empty path to the result folder"},
        {tmp.Native("p.zip"), tmp.Native("nowhere"), "result folder does not exist"},
    };
    for (const Case& c : cases) {
        Package package;
        EXPECT_FALSE(package.extractPackage(Q(c.package), Q(c.folder)));
        EXPECT_EQ(package.getErrorText().toStdString(), c.error);
        EXPECT_TRUE(package.folder().isEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.Native("nowhere")));
}

TEST_F(BasicScriptPackageWrapperTest, UnprotectedPackageUnpacksItsTopLevelOnly) {
    MakeSource(packagetest::PackageEntries("Script"), {{"lib/util.js", "x"}});
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("p.zip")));
    Package package;
    ASSERT_TRUE(package.extractPackage(Q(tmp.Native("p.zip")), Q(Out())));
    EXPECT_EQ(package.folder(), Q(tmp.Native("out")));
    EXPECT_TRUE(std::filesystem::is_regular_file(tmp.Native("out/manifest.xml")));
    EXPECT_FALSE(std::filesystem::exists(tmp.Native("out/lib/util.js")));
    EXPECT_TRUE(package.ValidatePackage()) << package.getErrorText().toStdString();
    EXPECT_TRUE(package.isValid());
}

TEST_F(BasicScriptPackageWrapperTest, ProtectedPackageUnpacksWithThePackagePassword) {
    MakeSource(packagetest::PackageEntries("Script"), {{"lib/util.js", "x"}});
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("p.zip"), "pk-9f3"));
    Package package;
    ASSERT_TRUE(package.extractPackage(Q(tmp.Native("p.zip")), Q(Out())));
    EXPECT_EQ(filetest::ReadFile(tmp.Native("out/lib/util.js")), "x");
    EXPECT_TRUE(package.ValidatePackage());

    SetScriptPackageValue(QStringLiteral("wrong"));
    Package locked;
    std::filesystem::create_directories(tmp.Native("out2"));
    EXPECT_FALSE(locked.extractPackage(Q(tmp.Native("p.zip")), Q(tmp.Native("out2"))));
    EXPECT_EQ(locked.getErrorText(), "cannot unpack the script package");
    EXPECT_EQ(locked.folder(), Q(tmp.Native("out2")));
}

TEST_F(BasicScriptPackageWrapperTest, ValidationErrors) {
    struct Case {
        std::string manifest;
        std::map<std::string, std::string> extra;
        bool removeManifest;
        const char* error;
    };
    const std::string declaration = "<ScriptDeclarationFile>declaration.xml</ScriptDeclarationFile>";
    const Case cases[] = {
        {declaration, {}, true, "the script manifest does not exist"},
        {"<ScriptIconFile>icon.png</ScriptIconFile>", {}, false, "The script declaration is not defined"},
        {"<ScriptDeclarationFile>missing.xml</ScriptDeclarationFile>",
         {},
         false,
         "the script declaration does not exist"},
        {declaration + "<ScriptIconFile>none.png</ScriptIconFile>",
         {},
         false,
         "the script icon does not exist"},
        {"<ScriptDeclarationFile>../declaration.xml</ScriptDeclarationFile>",
         {},
         false,
         "the script manifest names a path outside the package folder"},
        {"<ScriptDeclarationFile>/etc/hostname</ScriptDeclarationFile>",
         {},
         false,
         "the script manifest names a path outside the package folder"},
        {declaration + "<ScriptIconFile>sub/../../icon.png</ScriptIconFile>",
         {},
         false,
         "the script manifest names a path outside the package folder"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(tmp.Native("src"));
        MakeSource(c.manifest, c.extra);
        if (c.removeManifest) std::filesystem::remove(tmp.Native("src/manifest.xml"));
        Package package;
        package.setFolder(Q(tmp.Native("src")));
        EXPECT_FALSE(package.ValidatePackage()) << c.error;
        EXPECT_FALSE(package.isValid());
        EXPECT_EQ(package.getErrorText().toStdString(), c.error);
    }

    // A link that leads out of the folder is refused like a path.
    std::filesystem::remove_all(tmp.Native("src"));
    MakeSource(declaration + "<ScriptIconFile>icon-link.png</ScriptIconFile>");
    filetest::WriteFile(tmp.Native("outside.png"), "PNG");
    std::filesystem::create_symlink(tmp.Native("outside.png"), tmp.Native("src/icon-link.png"));
    Package linked;
    linked.setFolder(Q(tmp.Native("src")));
    EXPECT_FALSE(linked.ValidatePackage());
    EXPECT_EQ(linked.getErrorText(), "the script manifest names a path outside the package folder");

    Package fresh;
    EXPECT_TRUE(fresh.isValid());
    EXPECT_EQ(fresh.getErrorText(), "unknown error");
    EXPECT_FALSE(fresh.ValidatePackage());
    EXPECT_FALSE(fresh.isValid());
    EXPECT_EQ(fresh.getErrorText(), "the folder path is empty");
}

TEST_F(BasicScriptPackageWrapperTest, EmptyIconValidatesAndOldErrorStays) {
    MakeSource(
        "<ScriptDeclarationFile>declaration.xml</"
        "ScriptDeclarationFile><ScriptIconFile></ScriptIconFile>");
    Package package;
    EXPECT_FALSE(package.ValidatePackage());
    package.setFolder(Q(tmp.Native("src")));
    EXPECT_TRUE(package.ValidatePackage());
    EXPECT_EQ(package.getErrorText(), "the folder path is empty");
}

TEST_F(BasicScriptPackageWrapperTest, EncipheredManifestValidates) {
    MakeSource("");
    M::ScriptPackageManifest manifest;
    M::SetElementTextByTagName(manifest.document, "ScriptDeclarationFile", "declaration.xml");
    ASSERT_TRUE(manifest.write(Q(tmp.Native("src/manifest.xml")), true));
    Package package;
    package.setFolder(Q(tmp.Native("src")));
    EXPECT_TRUE(package.ValidatePackage()) << package.getErrorText().toStdString();
    EXPECT_TRUE(package.theManifest().encoded);
}

TEST_F(BasicScriptPackageWrapperTest, DeclarationSections) {
    MakeSource(packagetest::PackageEntries("Script"));
    Package package;
    package.setFolder(Q(tmp.Native("src")));
    ASSERT_TRUE(package.ValidatePackage());
    bool ok = false;
    // Qt's serialiser ends each element's line even without indentation.
    EXPECT_EQ(package.getDeclarationElementText(&ok),
              "<ElementFields>\n<Mode Type=\"string\">fast</Mode>\n</ElementFields>\n");
    EXPECT_TRUE(ok);
    const QString missing = package.getDeclarationPart("ExtraProperties", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_FALSE(missing.isNull());
    const QString whole = package.getDeclarationPart("WholeXml", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(whole.contains("<ConnectionFields>"));
    EXPECT_TRUE(whole.contains("\n    <ElementFields>"));

    filetest::WriteFile(tmp.Native("src/declaration.xml"), "<Declaration>");
    EXPECT_TRUE(package.getDeclarationPart("ElementFields", &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(package.getErrorText(), "cannot parse the declaration file");
    std::filesystem::remove(tmp.Native("src/declaration.xml"));
    EXPECT_TRUE(package.getDeclarationPart("WholeXml", &ok).isNull());
    EXPECT_EQ(package.getErrorText(), "the declaration file does not exist");

    // An invalid package answers null and keeps its error.
    Package invalid;
    invalid.ValidatePackage();
    ok = true;
    EXPECT_TRUE(invalid.getDeclarationElementText(&ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(invalid.getErrorText(), "the folder path is empty");
}

TEST_F(BasicScriptPackageWrapperTest, ScriptInPackageFolder) {
    packagetest::WriteTree(tmp.Native("Tool"),
                           {{"manifest.xml", "<Manifest/>"}, {"Tool.pkg", ""}, {"Full.pkg", "x"}});
    packagetest::WriteTree(tmp.Native("tool2"), {{"manifest.xml", "<Manifest/>"}, {"Tool2.pkg", ""}});
    packagetest::WriteTree(tmp.Native("Bare"), {{"Bare.pkg", ""}});
    EXPECT_TRUE(M::IsScriptInPackageFolder(Q(tmp.Native("Tool/Tool.pkg"))));
    EXPECT_FALSE(M::IsScriptInPackageFolder(Q(tmp.Native("Tool/Full.pkg"))));
    EXPECT_FALSE(M::IsScriptInPackageFolder(Q(tmp.Native("tool2/Tool2.pkg"))));
    EXPECT_FALSE(M::IsScriptInPackageFolder(Q(tmp.Native("Bare/Bare.pkg"))));
    EXPECT_FALSE(M::IsScriptInPackageFolder(QString()));
    EXPECT_FALSE(M::IsScriptInPackageFolder(Q(tmp.Native("Tool/None.pkg"))));
}

TEST_F(BasicScriptPackageWrapperTest, PackagePasswordFromTheSecrets) {
    M::InitScriptPackagePassword();
    const QString expected =
        StringCipher::DecipherValue(StringCipher::GetSecrets().packagePassword, StringCipher::kIterations);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(ScriptPackageValue(), expected);
}

TEST_F(BasicScriptPackageWrapperTest, ChangeTypeOfAPackedPackage) {
    MakeSource("", {{"lib/util.js", "x"}});
    M::ScriptPackageManifest manifest;
    M::SetElementTextByTagName(manifest.document, "ScriptPackageType", "Script");
    ASSERT_TRUE(manifest.write(Q(tmp.Native("src/manifest.xml")), true));
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("p.zip")));
    QString error;
    ASSERT_TRUE(M::ChangeScriptPackageType(Q(tmp.Native("p.zip")), "Tool", error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    std::string out;
    if (!tooltest::RequireTool("unzip")) TOOLTEST_ORACLE_UNAVAILABLE("unzip");
    EXPECT_TRUE(tooltest::RunTool("unzip -tq '" + tmp.Native("p.zip") + "'", out)) << out;
    if (!tooltest::RequireTool("7z")) TOOLTEST_ORACLE_UNAVAILABLE("7z");
    EXPECT_TRUE(tooltest::RunTool("7z t -bso0 -bsp0 '" + tmp.Native("p.zip") + "' 2>&1", out)) << out;
    ASSERT_TRUE(tooltest::RunTool("cd '" + Out() + "' && unzip -q '" + tmp.Native("p.zip") + "'", out))
        << out;
    const M::ScriptPackageManifest back(Q(tmp.Native("out/manifest.xml")), true);
    ASSERT_TRUE(back.valid) << back.error.toStdString();
    EXPECT_EQ(M::GetElementTextByTagName(back.document, "ScriptPackageType"), "Tool");
    EXPECT_EQ(filetest::ReadFile(tmp.Native("out/lib/util.js")), "x");

    // A plain manifest is refused, and the package stays as it was.
    std::filesystem::remove_all(tmp.Native("src"));
    MakeSource(packagetest::PackageEntries("Script"));
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("plain.zip")));
    const std::string before = filetest::ReadFile(tmp.Native("plain.zip"));
    EXPECT_FALSE(M::ChangeScriptPackageType(Q(tmp.Native("plain.zip")), "Tool", error));
    EXPECT_TRUE(error.startsWith("The script package manifest '")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(": cannot decrypt script manifest file")) << error.toStdString();
    EXPECT_EQ(filetest::ReadFile(tmp.Native("plain.zip")), before);
    EXPECT_FALSE(M::ChangeScriptPackageType(Q(tmp.Native("none.zip")), "Tool", error));
    EXPECT_TRUE(error.startsWith("Failed to extract the script package")) << error.toStdString();
}

// Packages unpack within the extraction caps: a package beyond them is
// refused, and nothing of it is written.
TEST_F(BasicScriptPackageWrapperTest, PackagesBeyondTheExtractionCapsAreRefused) {
    MakeSource(packagetest::PackageEntries("Script"), {{"big.js", std::string(20000, 'b')}});
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("p.zip")));
    struct Restore {
        ~Restore() { ZipHelper::SetLimits(0, 0); }
    } restore;
    ZipHelper::SetLimits(10000, 100);
    Package package;
    EXPECT_FALSE(package.extractPackage(Q(tmp.Native("p.zip")), Q(Out())));
    EXPECT_EQ(package.getErrorText(), "cannot unpack the script package");
    EXPECT_TRUE(filetest::Names(tmp.Native("out")).empty());
    const std::string before = filetest::ReadFile(tmp.Native("p.zip"));
    QString error;
    EXPECT_FALSE(M::ChangeScriptPackageType(Q(tmp.Native("p.zip")), "Tool", error));
    EXPECT_TRUE(error.startsWith("Failed to extract the script package")) << error.toStdString();
    EXPECT_EQ(filetest::ReadFile(tmp.Native("p.zip")), before);

    ZipHelper::SetLimits(0, 4);
    Package counted;
    EXPECT_FALSE(counted.extractPackage(Q(tmp.Native("p.zip")), Q(Out())));
    EXPECT_TRUE(filetest::Names(tmp.Native("out")).empty());
}

// A package that is a link stays one: the new archive replaces the file it
// leads to.
TEST_F(BasicScriptPackageWrapperTest, ChangeTypeOfALinkedPackageKeepsTheLink) {
    if (!tooltest::RequireTool("unzip")) TOOLTEST_ORACLE_UNAVAILABLE("unzip");
    MakeSource("");
    M::ScriptPackageManifest manifest;
    M::SetElementTextByTagName(manifest.document, "ScriptPackageType", "Script");
    ASSERT_TRUE(manifest.write(Q(tmp.Native("src/manifest.xml")), true));
    std::filesystem::create_directories(tmp.Native("store"));
    ASSERT_TRUE(packagetest::Zip(tmp.Native("src"), tmp.Native("store/p.zip")));
    filetest::MakeLink(tmp.Native("store/p.zip"), tmp.Native("p.zip"));
    QString error;
    ASSERT_TRUE(M::ChangeScriptPackageType(Q(tmp.Native("p.zip")), "Tool", error)) << error.toStdString();
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.Native("p.zip")));
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("cd '" + Out() + "' && unzip -q '" + tmp.Native("store/p.zip") + "'", out))
        << out;
    const M::ScriptPackageManifest back(Q(tmp.Native("out/manifest.xml")), true);
    ASSERT_TRUE(back.valid) << back.error.toStdString();
    EXPECT_EQ(M::GetElementTextByTagName(back.document, "ScriptPackageType"), "Tool");
    EXPECT_EQ(filetest::Names(tmp.Native("store")), std::vector<std::string>{"p.zip"});
}

}  // namespace
