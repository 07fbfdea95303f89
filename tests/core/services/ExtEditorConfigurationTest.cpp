#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/services/ExtEditorConfiguration.h"
#include "support/FileSizeLimit.h"
#include "support/SaveTargetSupport.h"
#include "support/ToolTestSupport.h"

namespace {

class ExtEditorConfigurationTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ExtEditorConfigurationTest, ReadsOnlyTheFirstPathsForExport) {
    struct Case {
        const char* text;
        bool valid;
        QStringList paths;
    };
    const Case cases[] = {
        {nullptr, false, {}},
        {"<MarloxExternalEditor><PathsForExport>", false, {}},
        {"<MarloxExternalEditor><Other/></MarloxExternalEditor>", false, {}},
        {"<MarloxExternalEditor><PathsForExport/></MarloxExternalEditor>", true, {}},
        {"<AnyRoot><PathsForExport><Path id=\"b\">/b</Path></PathsForExport></AnyRoot>", true, {"/b"}},
        {"<R><Path id=\"out\">/out</Path><PathsForExport><Group><Path id=\"n\">/nested</Path></Group>"
         "<Path id=\"a\">/a</Path></PathsForExport><PathsForExport><Path "
         "id=\"0\">/second</Path></PathsForExport></R>",
         true,
         {"/a", "/nested"}},
        // Ids sort exactly: empty first, "B" before "a"; of one id the last
        // read comes first.
        {"<R><PathsForExport><Path id=\"a\">/a</Path><Path id=\"x\">x</Path><Path id=\"B\">/B</Path>"
         "<Path>/none</Path><Path id=\"x\">y</Path></PathsForExport></R>",
         true,
         {"/none", "/B", "/a", "y", "x"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = c.text ? Write(QString::number(n++), c.text) : dir.filePath("missing");
        ExtEditorConfiguration configuration(path);
        EXPECT_EQ(configuration.IsValid(), c.valid) << (c.text ? c.text : "missing");
        EXPECT_EQ(configuration.GetPaths(), c.paths) << (c.text ? c.text : "missing");
    }
}

TEST_F(ExtEditorConfigurationTest, SavesWhatReadsBackAndKeepsTheOldFileOnFailure) {
    const QString source = Write("in.xml",
                                 "<MarloxExternalEditor><PathsForExport><Path id=\"x\">first &amp; x</Path>"
                                 "<Path id=\"x\">second</Path><Path id=\"a\">/a</Path></PathsForExport>"
                                 "</MarloxExternalEditor>");
    ExtEditorConfiguration configuration(source);
    ASSERT_TRUE(configuration.IsValid());
    configuration.GetPathsWithKeys().insert("m", "/added");
    EXPECT_EQ(configuration.GetPaths(), QStringList({"/a", "/added", "second", "first & x"}));

    const QString saved = dir.filePath("out.xml");
    ASSERT_TRUE(configuration.Save(saved));
    const QByteArray bytes = Read(saved);
    EXPECT_TRUE(bytes.startsWith("<MarloxExternalEditor>\n <PathsForExport>\n  <Path id=\"a\">/a</Path>"))
        << bytes.toStdString();

    // Read again, entries of one id come back reversed.
    ExtEditorConfiguration again(saved);
    EXPECT_EQ(again.GetPaths(), QStringList({"/a", "/added", "first & x", "second"}));

    if (tooltest::RequireTool("xmllint")) {
        EXPECT_EQ(
            tooltest::RunCommand("xmllint --xpath 'count(/MarloxExternalEditor/PathsForExport/Path)' '" +
                                 saved.toStdString() + "'"),
            "4");
    }

    EXPECT_TRUE(ExtEditorConfiguration(dir.filePath("missing")).Save(dir.filePath("empty.xml")));
    EXPECT_EQ(Read(dir.filePath("empty.xml")),
              "<MarloxExternalEditor>\n <PathsForExport/>\n</MarloxExternalEditor>\n");
    EXPECT_FALSE(configuration.Save(dir.filePath("no/such/folder/out.xml")));

    // A write cut short answers false and leaves the old file whole.
    for (int i = 0; i < 2000; ++i)
        configuration.GetPathsWithKeys().insert(QString::number(i), QString(64, u'p'));
    {
        filetest::FileSizeLimit limit(4096);
        EXPECT_FALSE(configuration.Save(saved));
    }
    EXPECT_EQ(Read(saved), bytes);
}

// A device, a pipe or a link is written through, never replaced.
TEST_F(ExtEditorConfigurationTest, SavesWriteThroughPipesDevicesAndLinks) {
    ExtEditorConfiguration configuration(dir.filePath("missing"));
    configuration.GetPathsWithKeys().insert("a", "/a");
    savetest::ExpectWritesThrough(dir.path().toStdString(), [&](const std::string& path) {
        return configuration.Save(QString::fromStdString(path));
    });
}

// The system's own full device, where the test may write /dev: the save
// answers false and the device stays.
TEST_F(ExtEditorConfigurationTest, SaveOntoDevFullFailsAndKeepsTheDevice) {
    if (::access("/dev", W_OK) != 0 || !savetest::IsCharDevice("/dev/full"))
        GTEST_SKIP() << "needs a writable /dev with /dev/full";
    ExtEditorConfiguration configuration(dir.filePath("missing"));
    EXPECT_FALSE(configuration.Save("/dev/full"));
    EXPECT_TRUE(savetest::IsCharDevice("/dev/full"));
}

}  // namespace
