#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "base/platform/PProcessTable.h"
#include "core/runtime/platform/PlatformUtilities.h"
#include "core/runtime/platform/ProcessHelper.h"
#include "core/runtime/platform/ProcessUniqueIds.h"

namespace {

struct CommandLineCase {
    const char* line;
    QList<QString> arguments;
};

TEST(ProcessHelperTest, SplitsCommandLines) {
    const CommandLineCase cases[] = {
        {"  one   two  ", {"one", "two"}},
        {"cmd \"with blanks inside\" last", {"cmd", "with blanks inside", "last"}},
        {"cmd \"\" last", {"cmd", "", "last"}},
        {"\"quoted at end\"", {"quoted at end"}},
        // A quoted part running on into a word keeps its quotes.
        {"cmd \"a b\"c", {"cmd", "\"a", "b\"c"}},
        {"\"ab\"c", {"\"ab\"c"}},
        // An opening quote without its closing one stays with its word.
        {"cmd \"open ended", {"cmd", "\"open", "ended"}},
        {"a\tb\nc", {"a", "b", "c"}},
        {"say it's", {"say", "it's"}},
        {"", {}},
        {"   \t ", {}},
    };
    for (const CommandLineCase& c : cases) {
        EXPECT_EQ(ProcessHelper::parseCommandLine(QString::fromUtf8(c.line)), c.arguments) << c.line;
    }
}

// The arguments go to the program as they are: no shell expands, chains or
// redirects anything in them.
TEST(ProcessHelperTest, ArgumentsRunWithoutAShell) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath("made-by-a-shell");
    const QList<QString> arguments = ProcessHelper::parseCommandLine(
        "/bin/echo \"a; touch " + marker + "\" $(touch " + marker + ") `id` > " + marker);
    ASSERT_EQ(arguments.size(), 7);
    QProcess process;
    process.start(arguments.first(), arguments.mid(1));
    // No bound of its own: ctest's guards against a hang.
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              "a; touch " + marker + " $(touch " + marker + ") `id` > " + marker + "\n");
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(ProcessHelperTest, CurrentProcessIdIsStableAndListed) {
    const QString mine = ProcessHelper::GetCurrentProcessUniqueId();
    static const QRegularExpression form(QStringLiteral("^[1-9][0-9]*_[1-9][0-9]*$"));
    ASSERT_TRUE(form.match(mine).hasMatch()) << mine.toStdString();
    EXPECT_TRUE(mine.endsWith("_" + QString::number(GetCurrentProcessId())));
    EXPECT_EQ(ProcessHelper::GetCurrentProcessUniqueId(), mine);

    const QList<QString> all = ProcessHelper::GetAllProcessesUniqueIds();
    EXPECT_TRUE(all.contains(mine));
    for (const QString& id : all) EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
}

// A child that is started later with the same process id would get another
// start time; the id of one that has ended is no longer listed.
TEST(ProcessHelperTest, EndedProcessIsNoLongerListed) {
    QProcess child;
    child.start("/bin/sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted(-1));
    PProcessRecord record;
    ASSERT_TRUE(PProcessTable::Read(static_cast<int32_t>(child.processId()), record));
    const QString id = ProcessUniqueId(record);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(ProcessHelper::GetAllProcessesUniqueIds().contains(id));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_FALSE(ProcessHelper::GetAllProcessesUniqueIds().contains(id));
}

TEST(ProcessHelperTest, RecordWithoutStartTimeIsSkipped) {
    std::vector<PProcessRecord> records(3);
    records[0].id = 10;
    records[0].startSeconds = 1734681600;
    records[1].id = 11;  // start time unknown
    records[2].id = 4711;
    records[2].startSeconds = 1734681601;
    EXPECT_EQ(ProcessUniqueIds(records), QList<QString>({"1734681600_10", "1734681601_4711"}));
    EXPECT_EQ(ProcessUniqueId(records[1]), QString());
}

}  // namespace
