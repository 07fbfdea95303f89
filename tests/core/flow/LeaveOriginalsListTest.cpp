/*
 * Checks the list of original files left in a folder: its rows, the XML file behind it, and the
 * messages logged when something goes wrong. The tests work in a temporary directory, change a
 * list through its methods, and then open the file again or query it with xmllint, so that they
 * see what was written and not just what is in memory. Changes are written as they are made, and a
 * change whose write failed stays in memory for the next one. Logged() empties the shared message
 * log, so each comparison covers the time since the previous call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <string>

#include "../../support/FileSizeLimit.h"
#include "../../support/ToolTestSupport.h"
#include "../runtime/services/TestHostServices.h"
#include "core/flow/LeaveOriginalsList.h"

namespace {

using MXCore::LeaveOriginalInfo;
using MXCore::LeaveOriginalsList;
using MXCore::Severity;

// The messages since the last call as "level message|operation", the level
// being "debug" or "assert".
QStringList Logged() {
    QStringList texts;
    for (const auto& m : testhost::TakeHostMessages()) {
        // Folding the remaining severities into "other" keeps an unexpected message visible, so it
        // fails the comparison instead of vanishing.
        const QString level = m.severity == Severity::Debug    ? QStringLiteral("debug")
                              : m.severity == Severity::Assert ? QStringLiteral("assert")
                                                               : QStringLiteral("other");
        texts.append(level + u' ' + m.operation + u'|' + m.arguments.value(0));
    }
    return texts;
}

class LeaveOriginalsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a directory that wasn't created.
        ASSERT_TRUE(dir.isValid());
        Logged();
    }

    QString PathOf(const QString& name) const { return dir.filePath(name); }
    // Returns the full path, ready for open(). The file is closed when the local object goes out
    // of scope, so the content is on disk by the time the caller uses it.
    QString Write(const QString& name, const QByteArray& content) const {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // The marker tells a file that can't be opened from an empty one, which would otherwise both
    // read as no bytes.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The expression stands in single quotes on the command line, so it must use double quotes for
    // its own strings. Error output is merged into the result and appears in the failure text.
    static std::string XPath(const QString& path, const std::string& expression) {
        std::string out;
        EXPECT_TRUE(
            tooltest::RunTool("xmllint --xpath '" + expression + "' '" + path.toStdString() + "' 2>&1", out))
            << expression << ": " << out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Removed with its contents when the fixture is destroyed, so files don't carry over between
    // tests.
    QTemporaryDir dir;
};

TEST_F(LeaveOriginalsListTest, CreateNeedsBothPaths) {
    EXPECT_EQ(LeaveOriginalsList::create(QString(), "/in"), nullptr);
    EXPECT_EQ(LeaveOriginalsList::create(PathOf("l.xml"), QString()), nullptr);
    std::unique_ptr<LeaveOriginalsList> list(LeaveOriginalsList::create(PathOf("l.xml"), "/in"));
    ASSERT_TRUE(list);
    // A new list starts out synchronized, whereas one loaded from a file doesn't until
    // setSynchronized() is called, as the second half shows.
    EXPECT_TRUE(list->isSynchronized());
    EXPECT_TRUE(list->getStoredFilesPath().isEmpty());
    EXPECT_EQ(list->getBackingFolderPath(), "/in");
    EXPECT_FALSE(QFile::exists(PathOf("l.xml"))) << "nothing is written before a change";
    // Destroying the list is what writes the file here: it didn't exist a line earlier, and open()
    // finds it afterwards.
    list.reset();
    // The last write leaves an empty list behind, which loads again.
    std::unique_ptr<LeaveOriginalsList> back(LeaveOriginalsList::open(PathOf("l.xml")));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isSynchronized());
    back->setSynchronized();
    EXPECT_TRUE(back->isSynchronized());
    EXPECT_TRUE(back->getStoredFilesPath().isEmpty());
    EXPECT_TRUE(Logged().isEmpty());
}

TEST_F(LeaveOriginalsListTest, TheFileHasTheListsLayoutAndReloads) {
    const QString path = PathOf("list.xml");
    // The three dates cover the forms a time can be written in: UTC, a fixed offset of minus three
    // and a half hours, and local time. Two of them carry milliseconds to show that these are
    // dropped.
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 59, 58, 765), Qt::UTC);
    const QDateTime offset(QDate(2023, 7, 1), QTime(8, 5, 0), QTimeZone(-(3 * 3600 + 30 * 60)));
    const QDateTime local(QDate(2022, 1, 2), QTime(3, 4, 5, 6));
    {
        // The inner scope destroys the list before the file is read, so the checks below see its
        // final state.
        std::unique_ptr<LeaveOriginalsList> list(LeaveOriginalsList::create(path, "/hot <&> folder"));
        ASSERT_TRUE(list);
        // The size needs more than 32 bits, and the next row has a negative one; both have to
        // survive the round trip.
        EXPECT_TRUE(list->addRow("/in/b.pdf", utc, 123456789012345));
        EXPECT_TRUE(list->addRow("/in/B.pdf", offset, -7));
        EXPECT_TRUE(list->addRow("/in/a \"q\" & <x>.pdf", local, 0));
        EXPECT_TRUE(list->addRow("/in/none.pdf", QDateTime(), 5));
        // Rows come back sorted by character code and not in the order they were added: "B" (66)
        // sorts before "a" (97), and that before "b" (98).
        EXPECT_EQ(list->getStoredFilesPath(),
                  (QStringList{"/in/B.pdf", "/in/a \"q\" & <x>.pdf", "/in/b.pdf", "/in/none.pdf"}));
    }
    // Indented by one space, as the file handler writes documents (with its
    // XML declaration).
    QByteArray written = Read(path);
    // Cuts the declaration line, if there is one, so that the layout check can start at the root
    // element.
    if (written.startsWith("<?xml")) written = written.mid(written.indexOf('\n') + 1);
    EXPECT_TRUE(written.startsWith("<LeaveOriginals>\n <BackingFolderPath>")) << written.toStdString();
    EXPECT_TRUE(written.contains("\n  <File ")) << written.toStdString();

    // The queries need an external tool; the reload checks after this block run without it.
    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out)) << out;
        EXPECT_EQ(
            XPath(path, "concat(name(/*), \",\", count(/*/*), \",\", name(/*/*[1]), \",\", name(/*/*[2]))"),
            "LeaveOriginals,2,BackingFolderPath,Files");
        EXPECT_EQ(XPath(path, "string(/LeaveOriginals/BackingFolderPath)"), "/hot <&> folder");
        // Comparing the two counts proves that the children are File elements with exactly three
        // attributes, so a row without a date still writes an empty FileDate.
        EXPECT_EQ(
            XPath(path, "count(/LeaveOriginals/Files/*) = count(/LeaveOriginals/Files/File[count(@*) = 3])"),
            "true");
        EXPECT_EQ(XPath(path, "count(/LeaveOriginals/Files/File)"), "4");
        // The suffix shows the kind of time: an offset, none for local time, or Z for UTC.
        const char* rows[][3] = {{"/in/B.pdf", "-7", "2023-07-01T08:05:00-03:30"},
                                 {"/in/a \"q\" & <x>.pdf", "0", "2022-01-02T03:04:05"},
                                 {"/in/b.pdf", "123456789012345", "2024-02-29T23:59:58Z"},
                                 {"/in/none.pdf", "5", ""}};
        for (int i = 0; i < 4; ++i) {
            // XPath counts from 1, so rows[0] is compared with File[1].
            const std::string file = "/LeaveOriginals/Files/File[" + std::to_string(i + 1) + "]";
            EXPECT_EQ(XPath(path, "concat(" + file + "/@FilePath, \"|\", " + file + "/@FileSize, \"|\", " +
                                      file + "/@FileDate)"),
                      std::string(rows[i][0]) + "|" + rows[i][1] + "|" + rows[i][2]);
        }
    }

    std::unique_ptr<LeaveOriginalsList> back(LeaveOriginalsList::open(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getBackingFolderPath(), "/hot <&> folder");
    EXPECT_EQ(back->getStoredFilesPath(),
              (QStringList{"/in/B.pdf", "/in/a \"q\" & <x>.pdf", "/in/b.pdf", "/in/none.pdf"}));
    LeaveOriginalInfo info;
    ASSERT_TRUE(back->contains("/in/b.pdf", &info));
    EXPECT_EQ(info.filePath, "/in/b.pdf");
    EXPECT_EQ(info.fileSize, 123456789012345);
    // Dates come back to the second.
    EXPECT_EQ(info.fileDate, utc.addMSecs(-765));
    ASSERT_TRUE(back->contains("/in/B.pdf", &info));
    EXPECT_EQ(info.fileDate, offset);
    EXPECT_EQ(info.fileSize, -7);
    ASSERT_TRUE(back->contains("/in/a \"q\" & <x>.pdf", &info));
    // The local time had 6 milliseconds, which the file doesn't keep.
    EXPECT_EQ(info.fileDate, local.addMSecs(-6));
    ASSERT_TRUE(back->contains("/in/none.pdf", &info));
    EXPECT_FALSE(info.fileDate.isValid());
    // Paths are compared with case, so B.PDF isn't found although B.pdf is.
    EXPECT_FALSE(back->contains("/in/B.PDF", nullptr));
    EXPECT_TRUE(back->contains("/in/B.pdf", nullptr));
    EXPECT_TRUE(Logged().isEmpty());
}

TEST_F(LeaveOriginalsListTest, ChangesAreWrittenAndUnknownPathsLogged) {
    const QString path = PathOf("list.xml");
    const QDateTime date(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    std::unique_ptr<LeaveOriginalsList> list(LeaveOriginalsList::create(path, "/in"));
    ASSERT_TRUE(list->addRow("/in/a", date, 1));
    ASSERT_TRUE(list->addRow("/in/b", date, 2));
    // Adding a path that is already there replaces its row: the size goes from 1 to 10 and the
    // date moves on by a minute.
    ASSERT_TRUE(list->addRow("/in/a", date.addSecs(60), 10));
    // Opens the file anew on each call, so the checks see what was written and not the rows held
    // by list.
    auto reloaded = [&] { return std::unique_ptr<LeaveOriginalsList>(LeaveOriginalsList::open(path)); };
    LeaveOriginalInfo info;
    ASSERT_TRUE(reloaded()->contains("/in/a", &info));
    EXPECT_EQ(info.fileSize, 10);
    EXPECT_EQ(info.fileDate, date.addSecs(60));

    // Updating an unknown path doesn't add it; it just logs a debug message.
    list->updateRow("/in/c", date, 3);
    EXPECT_FALSE(list->contains("/in/c"));
    list->updateRow("/in/b", date, 20);
    ASSERT_TRUE(reloaded()->contains("/in/b", &info));
    EXPECT_EQ(info.fileSize, 20);
    list->removeRow("/in/c");
    EXPECT_EQ(Logged(), (QStringList{"debug List doesn't contain the file path: /in/c|updateRow",
                                     "debug List doesn't contain the file path: /in/c|removeRow"}));

    // Removing writes once, and only when something went.
    const QByteArray before = Read(path);
    // With the file gone, any write would bring it back, so its absence after removeRows proves
    // that nothing was written.
    ASSERT_TRUE(QFile::remove(path));
    list->removeRows({"/in/x", "/in/y"});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Logged(), QStringList{"debug List doesn't contain 2 paths|removeRows"});
    list->removeRows({});
    EXPECT_TRUE(Logged().isEmpty());
    // The first "/in/a" removes the row and the second finds nothing, so one path is reported as
    // unknown while the change is still written.
    list->removeRows({"/in/a", "/in/a"});
    EXPECT_EQ(Logged(), QStringList{"debug List doesn't contain 1 paths|removeRows"});
    EXPECT_EQ(reloaded()->getStoredFilesPath(), QStringList{"/in/b"});
    EXPECT_NE(Read(path), before);
    // Removing the last row leaves a file that loads as an empty list.
    list->removeRow("/in/b");
    EXPECT_TRUE(reloaded()->getStoredFilesPath().isEmpty());
    EXPECT_TRUE(Logged().isEmpty());
}

TEST_F(LeaveOriginalsListTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    const QString path = PathOf("list.xml");
    std::unique_ptr<LeaveOriginalsList> list(LeaveOriginalsList::create(path, "/in"));
    ASSERT_TRUE(list->addRow("/in/a", QDateTime(), 1));
    const QByteArray before = Read(path);
    Logged();
    {
        // Eight bytes more than the present file leaves room for the old content but not for a row
        // with a path of over 200 characters. The limit ends with the scope, so the later save can
        // succeed.
        filetest::FileSizeLimit limit(before.size() + 8);
        EXPECT_FALSE(list->addRow("/in/" + QString(200, u'x'), QDateTime(), 2));
        EXPECT_FALSE(list->save());
    }
    EXPECT_EQ(Read(path), before);
    // Hidden files are listed too, so a temporary file left by the failed write would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.xml"});
    const QStringList logged = Logged();
    // Both addRow and save failed under the limit, so the log is searched for the message instead
    // of being compared as a whole.
    EXPECT_TRUE(logged.contains("assert Failed save file: " + path + " (write: File too large)|save"))
        << logged.join('\n').toStdString();
    // The change stayed in memory and goes out with the next write.
    EXPECT_TRUE(list->save());
    EXPECT_EQ(
        std::unique_ptr<LeaveOriginalsList>(LeaveOriginalsList::open(path))->getStoredFilesPath().size(), 2);

    // The directory doesn't exist, so the write fails; the row is in the list nevertheless.
    std::unique_ptr<LeaveOriginalsList> lost(LeaveOriginalsList::create(PathOf("no/such/list.xml"), "/in"));
    EXPECT_FALSE(lost->addRow("/in/a", QDateTime(), 1));
    EXPECT_TRUE(lost->contains("/in/a"));
    Logged();
}

TEST_F(LeaveOriginalsListTest, LoadingReportsWhatIsWrong) {
    const QString head = QStringLiteral("<LeaveOriginals>");
    struct Case {
        const char* name;
        QByteArray content;
        QString message;  // "" for a list that loads
    };
    // A message ending in a colon and a space is compared by its start, because the parser's own
    // text follows. In the others %1 stands for the path. The last case puts Files first and
    // splits the folder over an element and a CDATA section, which are joined.
    const Case cases[] = {
        {"garbage", "<LeaveOriginals><Files>", "assert Parse error: "},
        {"empty", "", "assert Parse error: "},
        {"root", "<Other><BackingFolderPath>/in</BackingFolderPath><Files/></Other>",
         "assert The file is not a LeaveOriginalsList file: %1|open"},
        {"prefixed",
         "<x:LeaveOriginals "
         "xmlns:x=\"u\"><BackingFolderPath>/in</BackingFolderPath><Files/></x:LeaveOriginals>",
         "assert The file is not a LeaveOriginalsList file: %1|open"},
        {"nofolder", "<LeaveOriginals><Files/></LeaveOriginals>",
         "assert Missing backing folder path in file|open"},
        {"emptyfolder", "<LeaveOriginals><BackingFolderPath>  </BackingFolderPath><Files/></LeaveOriginals>",
         "assert Missing backing folder path in file|open"},
        {"nofiles", "<LeaveOriginals><BackingFolderPath>/in</BackingFolderPath></LeaveOriginals>",
         "assert Missing filelist in file|open"},
        {"nested",
         "<LeaveOriginals><Files/><BackingFolderPath> <b>/i</b><![CDATA[n "
         "]]></BackingFolderPath></LeaveOriginals>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.content);
        std::unique_ptr<LeaveOriginalsList> list(LeaveOriginalsList::open(path));
        const QStringList logged = Logged();
        if (c.message.isEmpty()) {
            ASSERT_TRUE(list);
            // The space at the end of the CDATA section is kept, so the path isn't trimmed,
            // although a folder of nothing but blanks counts as missing in the case above.
            EXPECT_EQ(list->getBackingFolderPath(), "/in ");
            EXPECT_TRUE(logged.isEmpty());
            continue;
        }
        EXPECT_FALSE(list);
        // Stops here on any other count, since the checks below index the first message.
        ASSERT_EQ(logged.size(), 1);
        if (c.message.endsWith(": "))
            EXPECT_TRUE(logged[0].startsWith(c.message) && logged[0].endsWith("|open"))
                << logged[0].toStdString();
        else
            EXPECT_EQ(logged[0], QString(c.message).replace("%1", path));
    }

    // An empty path gives null without a message, a file that doesn't exist a debug note, and a
    // path that exists but can't be opened as a file an assertion.
    EXPECT_EQ(LeaveOriginalsList::open(QString()), nullptr);
    EXPECT_TRUE(Logged().isEmpty());
    EXPECT_EQ(LeaveOriginalsList::open(PathOf("missing.xml")), nullptr);
    EXPECT_EQ(Logged(), QStringList{"debug LeaveOriginalsList file does not exist: " + PathOf("missing.xml") +
                                    "|open"});
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
    EXPECT_EQ(LeaveOriginalsList::open(PathOf("folder.xml")), nullptr);
    EXPECT_EQ(Logged(), QStringList{"assert Failed open file: " + PathOf("folder.xml") + "|open"});
}

TEST_F(LeaveOriginalsListTest, EntriesAreReadFromAnyChildOfFiles) {
    const QString path = Write("list.xml", R"(<LeaveOriginals>
 <BackingFolderPath>/in</BackingFolderPath>
 <Files>
  <File FilePath="/in/a" FileSize="1" FileDate="2024-01-01T00:00:00Z"/>
  <Other FilePath="/in/b" FileSize="12x" FileDate="yesterday"><Deeper FilePath="/in/ignored"/></Other>
  <File FilePath="/in/a" FileSize="2" FileDate="2024-01-02T00:00:00Z"/>
  <File FileSize="99999999999999999999"/>
 </Files>
 <Files><File FilePath="/in/second-list"/></Files>
</LeaveOriginals>)");
    std::unique_ptr<LeaveOriginalsList> list(LeaveOriginalsList::open(path));
    ASSERT_TRUE(list);
    // The second /in/a replaces the first, the entry without a FilePath is stored under an empty
    // path, and neither the nested Deeper element nor the second Files list is read.
    EXPECT_EQ(list->getStoredFilesPath(), (QStringList{"", "/in/a", "/in/b"}));
    LeaveOriginalInfo info;
    ASSERT_TRUE(list->contains("/in/a", &info));
    EXPECT_EQ(info.fileSize, 2);
    EXPECT_EQ(info.fileDate, QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC));
    ASSERT_TRUE(list->contains("/in/b", &info));
    // "12x" isn't a number and gives 0, as does the size of twenty nines further down, which is
    // too large for 64 bits. Neither logs a message.
    EXPECT_EQ(info.fileSize, 0);
    EXPECT_FALSE(info.fileDate.isValid());
    ASSERT_TRUE(list->contains("", &info));
    EXPECT_EQ(info.fileSize, 0);
    EXPECT_TRUE(Logged().isEmpty());
}

}  // namespace
