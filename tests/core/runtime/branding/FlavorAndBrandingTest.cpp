#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "base/io/GStringFileManager.h"
#include "core/runtime/branding/FlavorAndBranding.h"
#include "core/runtime/branding/GQMMarloxBranding.h"
#include "core/runtime/branding/GQMMarloxFlavorData.h"
#include "core/runtime/platform/JsonVariantMap.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

QString Q(const GString& text) { return GQt::ToQStringFromGString(text); }
QString Q(const GBuffer& bytes) { return GQt::BufferToQString(bytes); }

QString Neutral(int32_t id) {
    GString text;
    if (!GStringFileManager::FindString(GString("Neutral"), id, text)) return "<none>";
    return Q(text);
}

QString VersionOf(int buildType, int preRelease) {
    GQMMarloxFlavorData flavor("App", "Product", "t3", "t4", "CODE", 13, 200, buildType, preRelease, 77,
                               "13.2");
    GString text;
    flavor.GetVersionString(text);
    return Q(text);
}

TEST(GQMMarloxFlavorData, VersionTextByBuildType) {
    struct Case {
        int buildType;
        int preRelease;
        const char* expected;
    } cases[] = {
        {1, 3, "13.2 Alpha 3"}, {2, 3, "13.2 Beta 3"}, {3, 1, "13.2 RC 1"},
        {4, 9, "13.2"},         {0, 7, "13.27"},       {5, 7, "13.27"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionOf(c.buildType, c.preRelease), c.expected) << c.buildType;
    }
}

TEST(FlavorAndBranding, RecordsAreInstalledAndRemoved) {
    initializeFlavorAndBranding("Vandrel Server", "Product", "Text 3", "Text 4", "VSRV", "About.png",
                                "Artwork/Splash.png", 13, 2, 4021, GflFlavorData::kBeta, 3, "Brand", "13.2");
    GflFlavorData* flavor = GflFlavorData::GetInstance();
    ASSERT_NE(flavor, nullptr);
    EXPECT_EQ(flavor->GetMajorVersion(), 13);
    EXPECT_EQ(flavor->GetMinorVersion(), 200);
    // Pre-release and build number arrive in their places.
    EXPECT_EQ(flavor->GetPreReleaseNumber(), 3);
    EXPECT_EQ(flavor->GetBuildNumber(), 4021);
    EXPECT_EQ(flavor->GetFlavorFlag(), 1);
    GString text;
    flavor->GetVersionString(text);
    EXPECT_EQ(Q(text), "13.2 Beta 3");
    flavor->GetVersionBuildString(text);
    EXPECT_EQ(Q(text), "13.2 Beta 3 Build 4021");
    EXPECT_EQ(Neutral(GflFlavorData::kVersionStringId), "13.2 Beta 3");
    EXPECT_EQ(Neutral(GflFlavorData::kApplicationNameId), "Vandrel Server");

    std::shared_ptr<GabBranding> branding = GabBranding::GetInstance();
    ASSERT_NE(branding, nullptr);
    EXPECT_EQ(Q(branding->GetAboutPicturePath()), "About.png");
    EXPECT_EQ(Q(branding->GetSplashScreenPath()), "Artwork/Splash.png");
    EXPECT_EQ(Q(branding->GetApplicationName()), "Vandrel Server");
    auto* own = dynamic_cast<GQMMarloxBranding*>(branding.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetBrandingName(), "Brand");

    finalizeFlavorAndBranding();
    EXPECT_EQ(GflFlavorData::GetInstance(), nullptr);
    EXPECT_EQ(GabBranding::GetInstance(), nullptr);
    // A holder keeps the record alive past its removal.
    EXPECT_EQ(Q(branding->GetAboutPicturePath()), "About.png");
}

TEST(GabBranding, DefaultsAndCredits) {
    GabBranding plain;
    EXPECT_EQ(Q(plain.GetAboutPicturePath()), "Artwork/About_Picture.png");
    EXPECT_EQ(Q(plain.GetSplashScreenPath()), "Artwork/About_SplashScreen.png");
    EXPECT_TRUE(Q(plain.GetCreditsText()).contains("libxml2"));
    EXPECT_FALSE(plain.GetBrandingFolder().IsEmpty());
}

TEST(GQMMarloxBranding, CreditsComeFromTheNoticesFileAboveTheExecutable) {
    GQMMarloxBranding branding("B", GBuffer("a"), GBuffer("s"));
    // The test program sits in build/tests: the notices go to build/Resources.
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QDir above(QFileInfo(exe).absolutePath() + "/..");
    QString file = above.absoluteFilePath("Resources/Licenses/TextInSoftware.txt");
    QFile::remove(file);
    EXPECT_EQ(branding.GetCreditsText().GetLength(), 0);
    ASSERT_TRUE(above.mkpath("Resources/Licenses"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QString("Notices \u00e9t\u00e9\n").toUtf8());
    }
    EXPECT_EQ(Q(branding.GetCreditsText()), QString("Notices \u00e9t\u00e9\n"));
    QFile::remove(file);
    above.rmpath("Resources/Licenses");
}

class DatedSplash : public ::testing::Test {
protected:
    filetest::TempFolder tmp{"/tmp", "splash"};
    QString Put(const QString& name) {
        QString path = QString::fromStdString(tmp.Native()) + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QString Find(const QDate& day) {
        return QFileInfo(
                   GabBranding::FindDatedVariant(QString::fromStdString(tmp.Native()) + "/Splash.png", day))
            .fileName();
    }
};

TEST_F(DatedSplash, MoreSpecificVariantsWin) {
    const QDate day(2026, 12, 24);
    Put("Splash.png");
    EXPECT_EQ(Find(day), "");
    Put("Splash_1201-1231.png");
    EXPECT_EQ(Find(day), "Splash_1201-1231.png");
    // The yearly range that starts later wins, then the one that ends earlier.
    Put("Splash_1215-1231.png");
    Put("Splash_1215-1226.png");
    EXPECT_EQ(Find(day), "Splash_1215-1226.png");
    Put("Splash_20261101-20270101.png");
    EXPECT_EQ(Find(day), "Splash_20261101-20270101.png");
    Put("Splash_1224.png");
    EXPECT_EQ(Find(day), "Splash_1224.png");
    Put("Splash_20261224.png");
    EXPECT_EQ(Find(day), "Splash_20261224.png");
    // Another day sees none of the single dates.
    EXPECT_EQ(Find(QDate(2026, 12, 2)), "Splash_20261101-20270101.png");
    EXPECT_EQ(Find(QDate(2027, 12, 2)), "Splash_1201-1231.png");
    EXPECT_EQ(Find(QDate(2027, 6, 2)), "");
}

TEST_F(DatedSplash, RangesOverTheNewYearAndMalformedParts) {
    Put("Splash_1220-0110.png");
    Put("Splash_1399.png");
    Put("Splash_20260230.png");
    Put("Splash_20270105-20261231.png");
    Put("Splash_x105.png");
    Put("Splash_0105.jpg");
    EXPECT_EQ(Find(QDate(2027, 1, 5)), "Splash_1220-0110.png");
    EXPECT_EQ(Find(QDate(2026, 12, 21)), "Splash_1220-0110.png");
    EXPECT_EQ(Find(QDate(2026, 12, 19)), "");
    // Of two ranges over the new year, the later start wins.
    Put("Splash_1230-0120.png");
    EXPECT_EQ(Find(QDate(2027, 1, 5)), "Splash_1230-0120.png");
    EXPECT_EQ(Find(QDate(2026, 12, 25)), "Splash_1220-0110.png");
}

TEST_F(DatedSplash, CurrentPathIsResolvedAndCached) {
    class Branding : public GabBranding {
    public:
        GBuffer splash;
        GBuffer GetSplashScreenPath() override { return splash; }
    };
    Branding none;
    none.splash = GBuffer("Artwork/Nothing.png");
    // Without a dated variant the path stays exactly as given.
    EXPECT_EQ(Q(none.GetCurrentSplashScreenPath()), "Artwork/Nothing.png");

    const QDate day = QDate::currentDate();
    QString today = Put("Splash_" + day.toString("yyyyMMdd") + ".png");
    Branding dated;
    dated.splash = GQt::ToGBuffer(QString::fromStdString(tmp.Native()) + "/Splash.png");
    const QString found = Q(dated.GetCurrentSplashScreenPath());
    QFile::remove(today);
    const QString foundRemoved = Q(dated.GetCurrentSplashScreenPath());
    if (QDate::currentDate() != day) GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(found, today);
    EXPECT_EQ(foundRemoved, today);
}

TEST(JsonVariantMap, RoundTripAndRefusals) {
    EXPECT_EQ(variantMapToJson(QVariantMap(), QJsonDocument::Compact), "{}");
    QVariantMap map{{"name", "Job \u00e9"}, {"count", 3}, {"list", QVariantList{1, "two"}}};
    QString json = variantMapToJson(map, QJsonDocument::Compact);
    EXPECT_EQ(json, "{\"count\":3,\"list\":[1,\"two\"],\"name\":\"Job \u00e9\"}");
    QVariantMap back = jsonToVariantMap(json);
    EXPECT_EQ(back.value("name").toString(), "Job \u00e9");
    EXPECT_EQ(back.value("count").toInt(), 3);
    EXPECT_EQ(back.value("list").toList().size(), 2);
    for (const char* bad : {"", "[1,2]", "{\"a\":", "42", "\"text\""}) {
        EXPECT_TRUE(jsonToVariantMap(bad).isEmpty()) << bad;
    }
}

// Python's json module reads what is written.
TEST(JsonVariantMap, PythonReadsTheCompactText) {
    QVariantMap map{
        {"name", "Caf\u00e9 \"quoted\""}, {"count", 12}, {"ratio", 0.5}, {"tags", QVariantList{"a", true}}};
    filetest::TempFolder tmp("/tmp", "json");
    const std::string file = tmp.Native("data.json");
    filetest::WriteFile(file, variantMapToJson(map, QJsonDocument::Compact).toStdString());
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool("python3 -c \"import json,sys; d=json.load(open(sys.argv[1], encoding='utf-8')); "
                          "print(d['name'], d['count'], d['ratio'], d['tags'])\" '" +
                              file + "' 2>&1",
                          out))
        << out;
    EXPECT_EQ(QString::fromUtf8(out.c_str()).trimmed(), "Caf\u00e9 \"quoted\" 12 0.5 ['a', True]");
}

}  // namespace
