// The script package wrapper over package files made by the zip tool and
// unpacked script folders: types, formats, programs, icon and translations.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <memory>

#include "core/fields/StringCipher.h"
#include "core/jobs/ScriptPackageWrapper.h"
#include "core/runtime/platform/ScriptPackageValue.h"
#include "support/EnvScope.h"
#include "support/ScriptPackageTestSupport.h"

namespace {

namespace M = MarloxSupportCommon;
using MXCore::ScriptPackageWrapper;
using packagetest::Q;

const std::string kCurrent = "<ScriptPasswordProtected>Yes</ScriptPasswordProtected>";

class ScriptPackageWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { SetScriptPackageValue(QStringLiteral("pk-9f3")); }
    void TearDown() override { SetScriptPackageValue(QString()); }

    // A package folder "src": the manifest (enciphered when asked), the
    // declaration, icon and program, and the extra files.
    void MakeSource(const std::string& manifestBody, bool encipher,
                    std::map<std::string, std::string> files = {}) {
        std::filesystem::remove_all(tmp.Native("src"));
        files.emplace("declaration.xml", packagetest::Declaration());
        files.emplace("icon.png", "PNG\x01");
        files.emplace("main.js", "// caf\xc3\xa9\nfunction jobArrived() {}\n");
        files.emplace("manifest.xml", packagetest::Manifest(manifestBody));
        packagetest::WriteTree(tmp.Native("src"), files);
        if (encipher) {
            M::ScriptPackageManifest manifest(Q(tmp.Native("src/manifest.xml")), false);
            ASSERT_TRUE(manifest.valid);
            ASSERT_TRUE(manifest.write(Q(tmp.Native("src/manifest.xml")), true));
        }
    }
    // The source zipped (with the package password when asked) as name.
    std::string Pack(const std::string& name, bool protect = false) {
        const std::string archive = tmp.Native(name);
        std::filesystem::remove(archive);
        EXPECT_TRUE(packagetest::Zip(tmp.Native("src"), archive, protect ? "pk-9f3" : ""));
        return archive;
    }
    filetest::TempFolder tmp;
};

TEST_F(ScriptPackageWrapperTest, TypesAgainstTheAcceptedOnes) {
    MakeSource(packagetest::PackageEntries("Tool") + kCurrent, true);
    const std::string package = Pack("tool.sscript", true);
    struct Case {
        int allowed;
        bool valid;
    };
    for (const Case c : {Case{3, false}, Case{8, true}, Case{15, true}}) {
        ScriptPackageWrapper wrapper(Q(package), c.allowed, QString());
        EXPECT_EQ(wrapper.isValid(), c.valid) << c.allowed << " " << wrapper.getErrorText().toStdString();
        if (!c.valid) {
            EXPECT_EQ(wrapper.getErrorText(), "unexpected script type");
        } else {
            EXPECT_EQ(wrapper.GetPackageVersion(), 1);
            EXPECT_EQ(wrapper.getTypeOfScript(), "Tool");
            EXPECT_FALSE(wrapper.isUnpacked());
        }
    }
    EXPECT_EQ(ScriptPackageWrapper(Q(package), 8, QString()).GetScriptPackageTypeEnum("tool"), 0);
}

TEST_F(ScriptPackageWrapperTest, FormatsAndVersions) {
    struct Case {
        bool current, encipher;
        const char* error;
        int version;
    };
    const Case cases[] = {
        {false, false, nullptr, 0},
        {false, true, nullptr, 1},
        {true, true, nullptr, 1},
        {true, false, "the script manifest is not encoded", 0},
    };
    for (const Case& c : cases) {
        MakeSource(packagetest::PackageEntries("Script") + (c.current ? kCurrent : ""), c.encipher);
        ScriptPackageWrapper wrapper(Q(Pack("p.sscript")), 1, QString());
        EXPECT_EQ(wrapper.isValid(), c.error == nullptr) << wrapper.getErrorText().toStdString();
        if (c.error) {
            EXPECT_EQ(wrapper.getErrorText(), c.error);
            continue;
        }
        EXPECT_EQ(wrapper.GetPackageVersion(), c.version);
        bool ok = false;
        MXCore::LegacyScriptLang language{};
        const QString code = wrapper.getLegacyScriptCode(&language, &ok);
        EXPECT_TRUE(ok);
        // Current packages are read as Latin-1, legacy ones as UTF-8.
        EXPECT_EQ(code.contains(QStringLiteral("caf\u00e9")), c.version == 0);
        EXPECT_EQ(code.contains(QStringLiteral("caf\u00c3\u00a9")), c.version == 1);
        EXPECT_EQ(wrapper.getMarloxVersion(), "20.1");
        EXPECT_EQ(wrapper.getIconByteArray(), QByteArray("PNG\x01"));
        EXPECT_TRUE(wrapper.GetManifestData().contains("<ScriptPackageType>Script</ScriptPackageType>"));
        const QStringList files = wrapper.getScriptCodeFiles();
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].endsWith("/main.js"));
        EXPECT_TRUE(QFileInfo(files[0]).isAbsolute());
    }
}

TEST_F(ScriptPackageWrapperTest, UnpackedScriptFolders) {
    packagetest::WriteTree(
        tmp.Native("Tool"),
        {{"manifest.xml", packagetest::Manifest(packagetest::PackageEntries("Script") + kCurrent)},
         {"declaration.xml", packagetest::Declaration()},
         {"icon.png", "PNG"},
         {"main.js", ""},
         {"Tool.sscript", ""},
         {"Other.sscript", ""}});
    const QString script = Q(tmp.Native("Tool/Tool.sscript"));
    ScriptPackageWrapper accepted(script, 1, QString());
    EXPECT_TRUE(accepted.isValid()) << accepted.getErrorText().toStdString();
    EXPECT_TRUE(accepted.isUnpacked());
    EXPECT_EQ(accepted.GetPackageVersion(), 1);
    EXPECT_EQ(accepted.getUnpackedScriptFolder(), Q(tmp.Native("Tool")));
    EXPECT_EQ(accepted.getScriptFilePath(), script);

    ScriptPackageWrapper refused(script, 3, QString());
    EXPECT_FALSE(refused.isValid());
    EXPECT_TRUE(refused.isUnpacked());
    EXPECT_EQ(refused.getErrorText(), "script folders are not allowed");

    ScriptPackageWrapper misnamed(Q(tmp.Native("Tool/Other.sscript")), 1, QString());
    EXPECT_EQ(misnamed.getErrorText(), "the script folder name does not match the script name");
    filetest::WriteFile(tmp.Native("lone.sscript"), "");
    EXPECT_EQ(ScriptPackageWrapper(Q(tmp.Native("lone.sscript")), 1, QString()).getErrorText(),
              "the manifest file does not exist");
    EXPECT_EQ(ScriptPackageWrapper(QString(), 1, QString()).getErrorText(), "script path is empty");
    EXPECT_EQ(ScriptPackageWrapper(Q(tmp.Native("none")), 1, QString()).getErrorText(),
              "script does not exist");

    // Legacy manifests and enciphered ones are refused in script folders.
    packagetest::WriteTree(tmp.Native("Tool"),
                           {{"manifest.xml", packagetest::Manifest(packagetest::PackageEntries("Script"))}});
    EXPECT_EQ(ScriptPackageWrapper(script, 1, QString()).getErrorText(),
              "script folders are not available for legacy scripting");
}

TEST_F(ScriptPackageWrapperTest, ProgramsMustBeNamedAndPresent) {
    MakeSource(
        "<ScriptDeclarationFile>declaration.xml</"
        "ScriptDeclarationFile><ScriptProgramFiles>"
        "<ScriptProgramFile "
        "ScriptLanguage=\"JavaScript\">main.js</ScriptProgramFile>"
        "<ScriptProgramFile>gone.js</ScriptProgramFile></ScriptProgramFiles>",
        false);
    EXPECT_EQ(ScriptPackageWrapper(Q(Pack("a.sscript")), 1, QString()).getErrorText(),
              "script program does not exist");
    MakeSource("<ScriptDeclarationFile>declaration.xml</ScriptDeclarationFile>", false);
    EXPECT_EQ(ScriptPackageWrapper(Q(Pack("b.sscript")), 1, QString()).getErrorText(),
              "script program is not defined");
    MakeSource(
        "<ScriptDeclarationFile>declaration.xml</"
        "ScriptDeclarationFile><ScriptProgramFiles>"
        "<ScriptProgramFile>../../etc/passwd</ScriptProgramFile></"
        "ScriptProgramFiles>",
        false);
    EXPECT_EQ(ScriptPackageWrapper(Q(Pack("c.sscript")), 1, QString()).getErrorText(),
              "the script manifest names a path outside the package folder");
}

TEST_F(ScriptPackageWrapperTest, DeclarationTexts) {
    MakeSource(packagetest::PackageEntries("Script"), false);
    ScriptPackageWrapper wrapper(Q(Pack("p.sscript")), 1, QString());
    ASSERT_TRUE(wrapper.isValid());
    bool ok = false;
    EXPECT_EQ(wrapper.getDeclarationConnectionText(&ok),
              "<ConnectionFields>\n<Route Type=\"string\">a</Route>\n</ConnectionFields>\n");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(wrapper.getDeclarationExtraPropertiesText(&ok).isEmpty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(wrapper.getDeclarationAsString(&ok).contains("<Declaration>"));
    const ScriptPackageWrapper invalid(QString(), 1, QString());
    EXPECT_TRUE(invalid.getDeclarationConnectionText(&ok).isNull());
    EXPECT_FALSE(ok);
}

// Real translator files, made by lrelease.
TEST_F(ScriptPackageWrapperTest, TranslationFiles) {
    if (!tooltest::RequireTool("/usr/lib/qt6/bin/lrelease")) TOOLTEST_ORACLE_UNAVAILABLE("lrelease");
    const char ts[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="%s"><context><name>Script</name>
<message><source>Hello</source><translation>%s</translation></message></context></TS>
)";
    for (const auto& [language, word, file] :
         {std::tuple{"de", "Hallo", "de.qm"}, {"pt_BR", "Ola", "MyScript_ptBR.qm"}}) {
        char text[512];
        std::snprintf(text, sizeof text, ts, language, word);
        filetest::WriteFile(tmp.Native("t.ts"), text);
        std::filesystem::create_directories(tmp.Native("qm"));
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("/usr/lib/qt6/bin/lrelease -silent '" + tmp.Native("t.ts") + "' -qm '" +
                                          tmp.Native("qm/") + file + "' 2>&1",
                                      out))
            << out;
    }
    MakeSource(packagetest::PackageEntries("Script") +
                   "<LocalizationItems><LocalizationItem LocalizationCode=\"de\" "
                   "Enabled=\"Yes\">Deutsch"
                   "</LocalizationItem><LocalizationItem "
                   "LocalizationCode=\"pt_BR\" Enabled=\"No\">Portugues"
                   "</LocalizationItem><LocalizationItem LocalizationCode=\"fr\" "
                   "Enabled=\"Yes\">none"
                   "</LocalizationItem><LocalizationItem "
                   "LocalizationCode=\"../qm/de\" Enabled=\"Yes\">out"
                   "</LocalizationItem></LocalizationItems>",
               false,
               {{"de.qm", filetest::ReadFile(tmp.Native("qm/de.qm"))},
                {"MyScript_ptBR.qm", filetest::ReadFile(tmp.Native("qm/MyScript_ptBR.qm"))}});
    ScriptPackageWrapper wrapper(Q(Pack("MyScript.zip")), 1, QString());
    ASSERT_TRUE(wrapper.isValid()) << wrapper.getErrorText().toStdString();
    EXPECT_EQ(wrapper.getQmFilePaths(true).keys(), (QStringList{"de", "ptBR"}));
    const QMap<QString, QString> paths = wrapper.getQmFilePaths(false);
    EXPECT_EQ(paths.keys(), (QStringList{"de", "pt_BR"}));
    EXPECT_TRUE(paths.value("pt_BR").endsWith("/MyScript_ptBR.qm"));
    const QMap<QString, QByteArray> files = wrapper.getQmFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.value("de"), QByteArray::fromStdString(filetest::ReadFile(tmp.Native("qm/de.qm"))));
    EXPECT_TRUE(files.value("pt_BR").startsWith(QByteArray::fromHex("3cb86418")));
}

// Folders the wrapper made go with it; a caller's unpack folder stays.
TEST_F(ScriptPackageWrapperTest, LeavesNoTemporaryFolder) {
    MakeSource(packagetest::PackageEntries("Script"), false);
    const std::string package = Pack("p.sscript");
    std::filesystem::create_directories(tmp.Native("tmp"));
    const testsupport::EnvScope tmpdir("TMPDIR", tmp.Native("tmp").c_str());
    QString unpacked;
    {
        ScriptPackageWrapper wrapper(Q(package), 1, QString());
        ASSERT_TRUE(wrapper.isValid()) << wrapper.getErrorText().toStdString();
        unpacked = wrapper.getUnpackedScriptFolder();
        EXPECT_TRUE(unpacked.startsWith(Q(tmp.Native("tmp/p_")))) << unpacked.toStdString();
        EXPECT_TRUE(QFileInfo(unpacked + "/manifest.xml").isFile());
    }
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Native("tmp")));

    std::filesystem::create_directories(tmp.Native("mine"));
    {
        ScriptPackageWrapper wrapper(Q(package), 1, Q(tmp.Native("mine")));
        ASSERT_TRUE(wrapper.isValid());
        EXPECT_TRUE(wrapper.getUnpackedScriptFolder().startsWith(Q(tmp.Native("mine/p.sscript_"))));
    }
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Native("mine")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Native("mine")));
    ScriptPackageWrapper nowhere(Q(package), 1, Q(tmp.Native("nowhere")));
    EXPECT_EQ(nowhere.getErrorText(), "result folder does not exist");
}

}  // namespace
