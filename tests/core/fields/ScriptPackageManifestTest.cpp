// Script package manifests, plain and enciphered with the stand-in key, and
// the functions over their documents.
#include <gtest/gtest.h>

#include <QFile>

#include "core/fields/ScriptPackageManifest.h"
#include "core/fields/StringCipher.h"
#include "support/FileTestSupport.h"
#include "support/SaveTargetSupport.h"
#include "support/ToolTestSupport.h"

namespace {

namespace M = MarloxSupportCommon;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

const char kManifest[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Manifest>
 <ScriptDeclarationFile>declaration.xml</ScriptDeclarationFile>
 <Nested><Deeper><ScriptIconFile>icon.png</ScriptIconFile></Deeper></Nested>
 <ScriptPackageType>Script</ScriptPackageType>
 <ScripterPassword>secret</ScripterPassword>
 <ScriptObfuscatorOptions>o</ScriptObfuscatorOptions>
 <ScriptProgramFiles>
  <ScriptProgramFile ScriptLanguage="JavaScript">main.js</ScriptProgramFile>
  <Group><ScriptProgramFile>lib.js</ScriptProgramFile></Group>
 </ScriptProgramFiles>
 <Other><LocalizationItems><LocalizationItem LocalizationCode="fr" Enabled="Yes">x</LocalizationItem></LocalizationItems></Other>
 <LocalizationItems>
  <LocalizationItem LocalizationCode="de" Enabled="Yes">Deutsch</LocalizationItem>
  <LocalizationItem LocalizationCode="pt_BR" Enabled="yes">Portugues</LocalizationItem>
  <LocalizationItem LocalizationCode="de" Enabled="No">Deutsch 2</LocalizationItem>
  <LocalizationItem>none</LocalizationItem>
 </LocalizationItems>
 <Sign ElementID="e1" SignerUserID="u1" SignerCompanyID="c1"/>
</Manifest>
)";

class ScriptPackageManifestTest : public ::testing::Test {
protected:
    void TearDown() override { StringCipher::ResetSecrets(); }
    QString Path(const char* name) const { return QString::fromStdString(tmp.Native(name)); }
    static QByteArray ManifestPhrase() {
        return StringCipher::DecipherValue(StringCipher::GetSecrets().manifestKey, StringCipher::kIterations)
            .toLatin1();
    }
    TempFolder tmp;
};

TEST_F(ScriptPackageManifestTest, PlainAndEncipheredRoundTrip) {
    WriteFile(tmp.Native("plain.xml"), kManifest);
    const M::ScriptPackageManifest plain(Path("plain.xml"), false);
    ASSERT_TRUE(plain.valid) << plain.error.toStdString();
    EXPECT_FALSE(plain.encoded);
    EXPECT_TRUE(plain.error.isEmpty());

    M::ScriptPackageManifest copy;
    copy.document = plain.document.cloneNode(true).toDocument();
    ASSERT_TRUE(copy.write(Path("enc.xml"), true));
    const std::string stored = ReadFile(tmp.Native("enc.xml"));
    EXPECT_EQ(stored.find("Manifest"), std::string::npos);

    for (const bool asked : {false, true}) {
        const M::ScriptPackageManifest back(Path("enc.xml"), asked);
        ASSERT_TRUE(back.valid) << back.error.toStdString();
        EXPECT_TRUE(back.encoded);
        EXPECT_EQ(M::GetElementTextByTagName(back.document, "ScriptIconFile"), "icon.png");
        EXPECT_EQ(M::GetScriptProgramFiles(back.document), M::GetScriptProgramFiles(plain.document));
    }
    // The stored bytes are the cipher's form of the manifest XML.
    bool ok = false;
    const QByteArray xml = StringCipher::DecryptWithPassPhrase(
        QByteArray::fromStdString(stored), ManifestPhrase(), StringCipher::kIterations, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(xml.contains("<ScriptPackageType>Script</ScriptPackageType>"));
}

TEST_F(ScriptPackageManifestTest, ReadErrors) {
    WriteFile(tmp.Native("empty.xml"), "");
    WriteFile(tmp.Native("plain.xml"), kManifest);
    WriteFile(tmp.Native("garbage.xml"), "<Manifest><unclosed>");
    bool ok = false;
    const QByteArray notXml =
        StringCipher::EncryptWithPassPhrase("no xml here", ManifestPhrase(), StringCipher::kIterations, &ok);
    ASSERT_TRUE(ok);
    WriteFile(tmp.Native("notxml.enc"), notXml.toStdString());
    const QByteArray nothing =
        StringCipher::EncryptWithPassPhrase(QByteArray(), ManifestPhrase(), StringCipher::kIterations, &ok);
    WriteFile(tmp.Native("nothing.enc"), nothing.toStdString());
    const QByteArray wrongKey =
        StringCipher::EncryptWithPassPhrase(kManifest, "another phrase", StringCipher::kIterations, &ok);
    WriteFile(tmp.Native("wrongkey.enc"), wrongKey.toStdString());

    struct Case {
        const char* file;
        bool asked;
        const char* error;
        bool encoded;
    };
    const Case cases[] = {
        {"missing.xml", false, "the script manifest file does not exist", false},
        {"empty.xml", false, "the script manifest file is empty", false},
        {"empty.xml", true, "the script manifest file is empty", false},
        {"garbage.xml", false, "cannot decrypt script manifest file", true},
        {"plain.xml", true, "cannot decrypt script manifest file", true},
        {"notxml.enc", false, "cannot parse the script manifest file", true},
        {"nothing.enc", false, "the script manifest is empty", true},
        {"wrongkey.enc", false, "cannot decrypt script manifest file", true},
    };
    for (const Case& c : cases) {
        const M::ScriptPackageManifest manifest(Path(c.file), c.asked);
        EXPECT_FALSE(manifest.valid) << c.file;
        EXPECT_EQ(manifest.error.toStdString(), c.error) << c.file;
        EXPECT_EQ(manifest.encoded, c.encoded) << c.file;
    }
}

TEST_F(ScriptPackageManifestTest, FunctionsOverTheDocument) {
    WriteFile(tmp.Native("plain.xml"), kManifest);
    M::ScriptPackageManifest manifest(Path("plain.xml"), false);
    ASSERT_TRUE(manifest.valid);
    QDomDocument& d = manifest.document;
    EXPECT_EQ(M::GetElementTextByTagName(d, "ScriptIconFile"), "icon.png");
    EXPECT_TRUE(M::GetElementTextByTagName(d, "MarloxVersion").isNull());
    EXPECT_EQ(M::GetScriptProgramFiles(d),
              (M::ScriptProgramFiles{{"JavaScript", "main.js"}, {QString(), "lib.js"}}));
    const M::LocalizationItems items = M::GetLocalizationItems(d);
    EXPECT_EQ(items.keys(), (QStringList{"", "de", "pt_BR"}));
    EXPECT_EQ(items.value("de"), (M::LocalizationItem{"Deutsch 2", false}));
    EXPECT_FALSE(items.value("pt_BR").enabled);
    EXPECT_EQ(M::GetSignElementId(d), "e1");
    EXPECT_EQ(M::GetSignerUserId(d), "u1");
    EXPECT_EQ(M::GetSignerCompanyId(d), "c1");

    M::RemovePrivateEntries(d);
    for (const char* tag : {"Sign", "ScriptObfuscatorOptions", "ScripterPassword"})
        EXPECT_TRUE(M::GetElementTextByTagName(d, tag).isNull()) << tag;
    EXPECT_TRUE(M::GetSignElementId(d).isEmpty());

    M::SetElementTextByTagName(d, "Nested", "flat");
    EXPECT_EQ(M::GetElementTextByTagName(d, "Nested"), "flat");
    EXPECT_TRUE(M::GetElementTextByTagName(d, "ScriptIconFile").isNull());
    M::SetElementTextByTagName(d, "MarloxVersion", "21.1");
    EXPECT_EQ(d.documentElement().lastChildElement().tagName(), "MarloxVersion");

    M::AddScriptProgramFile(d, {"Python", "tool.py"});
    EXPECT_EQ(M::GetScriptProgramFiles(d).last(), (QPair<QString, QString>("Python", "tool.py")));

    M::ScriptPackageManifest fresh;
    EXPECT_TRUE(fresh.valid);
    EXPECT_EQ(fresh.document.documentElement().tagName(), "Manifest");
    const M::LocalizationItems two{{"de", {"Deutsch", true}}, {"en", {"English", false}}};
    M::SetLocalizationItems(fresh.document, two);
    EXPECT_EQ(M::GetLocalizationItems(fresh.document), two);
    M::SetLocalizationItems(fresh.document, two);
    EXPECT_EQ(fresh.document.elementsByTagName("LocalizationItem").size(), 4);
    M::SetScriptProgramFile(fresh.document, "main.js");
    EXPECT_EQ(M::GetElementTextByTagName(fresh.document, "ScriptProgramFile"), "main.js");
}

// A manifest is replaced only by a whole new one: a write that cannot
// encipher leaves the old file as it was.
TEST_F(ScriptPackageManifestTest, FailedWriteKeepsTheOldFile) {
    WriteFile(tmp.Native("m.xml"), kManifest);
    StringCipher::Secrets secrets = StringCipher::GetSecrets();
    secrets.manifestKey.clear();
    StringCipher::SetSecrets(secrets);
    M::ScriptPackageManifest manifest;
    EXPECT_FALSE(manifest.write(Path("m.xml"), true));
    EXPECT_EQ(manifest.error, "cannot encrypt the script manifest file");
    EXPECT_EQ(ReadFile(tmp.Native("m.xml")), kManifest);
    EXPECT_FALSE(manifest.write(Path("no/such/folder/m.xml"), false));
    EXPECT_EQ(manifest.error,
              "cannot open the script manifest file for writing: stat: No such file or directory");
}

// A pipe, a device or a link is written through, never replaced.
TEST_F(ScriptPackageManifestTest, WritesWriteThroughPipesDevicesAndLinks) {
    M::ScriptPackageManifest manifest;
    M::SetElementTextByTagName(manifest.document, "ScriptPackageType", "Tool");
    for (const bool encode : {false, true}) {
        SCOPED_TRACE(encode ? "enciphered" : "plain");
        TempFolder folder;
        savetest::ExpectWritesThrough(
            folder.Native(),
            [&](const std::string& path) { return manifest.write(QString::fromStdString(path), encode); },
            !encode);
    }
}

TEST_F(ScriptPackageManifestTest, WrittenPlainManifestReadsInXmllint) {
    if (!tooltest::RequireTool("xmllint")) TOOLTEST_ORACLE_UNAVAILABLE("xmllint");
    M::ScriptPackageManifest manifest;
    M::SetElementTextByTagName(manifest.document, "ScriptPackageType", "Tool & more");
    M::AddScriptProgramFile(manifest.document, {"JavaScript", "main.js"});
    ASSERT_TRUE(manifest.write(Path("m.xml"), false));
    const std::string file = tmp.Native("m.xml");
    EXPECT_EQ(tooltest::RunCommand("xmllint --xpath 'string(/Manifest/ScriptPackageType)' " + file),
              "Tool & more");
    EXPECT_EQ(tooltest::RunCommand(
                  "xmllint --xpath 'string(//ScriptProgramFiles/ScriptProgramFile/@ScriptLanguage)' " + file),
              "JavaScript");
}

}  // namespace
