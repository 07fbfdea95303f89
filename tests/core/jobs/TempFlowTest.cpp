// Temporary flow files: one exclusive 0600 file per holder, named after the
// owner and the flow, gone with the holder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <thread>
#include <vector>

#include "../../support/EnvScope.h"
#include "../../support/FileSizeLimit.h"
#include "../../support/ToolTestSupport.h"
#include "../flow/FlowTestSupport.h"
#include "core/flow/Flow.h"
#include "core/jobs/TempFlow.h"

using flowtest::Messages;
using MXCore::Flow;
using MXCore::SavedTempFlow;

namespace {

// The system's temporary folder pointed at a private folder for the test.
class TempFlowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tmp = std::make_unique<testsupport::EnvScope>("TMPDIR", QFile::encodeName(dir.path()).constData());
        ASSERT_EQ(QDir::tempPath(), QDir(dir.path()).absolutePath());
        Messages();
    }

    QStringList Entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    std::unique_ptr<testsupport::EnvScope> tmp;
};

std::unique_ptr<Flow> FlowWithId(const QString& id) {
    std::unique_ptr<Flow> flow(Flow::createEmptyFlow(id));
    flow->setFlowName(QStringLiteral("Proofs & <checks>"));
    return flow;
}

class ClientTempFlow : public SavedTempFlow {
public:
    using SavedTempFlow::SavedTempFlow;
    QString getOwnerName() const override { return QStringLiteral("Client"); }
};

}  // namespace

TEST_F(TempFlowTest, WritesOnceAnOwnerOnlyFileThatGoesWithTheHolder) {
    std::unique_ptr<Flow> flow = FlowWithId("12");
    QString path;
    {
        SavedTempFlow holder(flow.get());
        EXPECT_TRUE(Entries().isEmpty());
        path = holder.getXmlFilePath();
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(QRegularExpression("^TempServerFlow_12_[0-9a-f]{5,}$").match(info.fileName()).hasMatch())
            << info.fileName().toStdString();

        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u);

        // The second call touches no file.
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_EQ(holder.getXmlFilePath(), path);
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_TRUE(flow->saveCopy(path));
        EXPECT_EQ(Entries(), QStringList{info.fileName()});

        std::unique_ptr<Flow> back(Flow::open(path));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getId(), "12");
        EXPECT_EQ(back->getFlowName(), flow->getFlowName());
        if (tooltest::RequireTool("xmllint")) {
            std::string out;
            EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out)) << out;
            EXPECT_TRUE(tooltest::RunTool(
                "xmllint --xpath 'string(/Data/@Id)' '" + path.toStdString() + "' 2>&1", out));
            EXPECT_EQ(QString::fromStdString(out).trimmed(), "12");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(Entries().isEmpty());
    // A borrowed flow outlives its holder.
    EXPECT_EQ(flow->getId(), "12");
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(TempFlowTest, NamesFollowTheOwnerAndTheId) {
    std::unique_ptr<Flow> flow = FlowWithId("12");
    SavedTempFlow first(flow.get());
    SavedTempFlow second(flow.get());
    EXPECT_NE(first.getXmlFilePath(), second.getXmlFilePath());
    EXPECT_TRUE(QFileInfo(second.getXmlFilePath()).fileName().startsWith("TempServerFlow_12_"));

    const struct {
        const char* id;
        const char* prefix;
    } cases[] = {
        {"", "TempServerFlow__"},
        // The id fills "%1" and the owner "%2" in one pass: a "%" of the id
        // stays as written.
        {"7%2", "TempServerFlow_7%2_"},
        {"%1x", "TempServerFlow_%1x_"},
        {"..", "TempServerFlow_.._"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Flow> other = FlowWithId(c.id);
        SavedTempFlow holder(other.get());
        const QString path = holder.getXmlFilePath();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath()) << c.id;
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(c.prefix)) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile()) << c.id;
    }

    ClientTempFlow client(flow.get());
    EXPECT_TRUE(QFileInfo(client.getXmlFilePath()).fileName().startsWith("TempClientFlow_12_"));
}

TEST_F(TempFlowTest, AnIdThatLeavesTheFolderGivesNoFile) {
    for (const QString& id :
         {QStringLiteral("../../escape"), QStringLiteral("a/b"), QString("n") + QChar(0)}) {
        std::unique_ptr<Flow> flow = FlowWithId(id);
        SavedTempFlow holder(flow.get());
        EXPECT_TRUE(holder.getXmlFilePath().isEmpty());
        const QStringList messages = Messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("The flow id cannot be part of a file name: "))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith("|getXmlFilePath"));
    }
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath("../escape")));
}

TEST_F(TempFlowTest, FlowsFromTextAreOwned) {
    QString path;
    {
        SavedTempFlow holder(QStringLiteral("<Data Id=\"5\"><Header><Fields/></Header></Data>"));
        ASSERT_NE(holder.getFlow(), nullptr);
        EXPECT_EQ(holder.getFlow()->getId(), "5");
        path = holder.getXmlFilePath();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("TempServerFlow_5_"));
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    for (const QString& text : {QString(), QStringLiteral("<Data"), QStringLiteral("not xml")}) {
        SavedTempFlow holder(text);
        EXPECT_EQ(holder.getFlow(), nullptr);
        EXPECT_TRUE(holder.getXmlFilePath().isEmpty());
    }
    SavedTempFlow none(static_cast<const Flow*>(nullptr));
    EXPECT_TRUE(none.getXmlFilePath().isEmpty());
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(TempFlowTest, AFailedWriteKeepsNoPathAndTheNextCallTriesAgain) {
    std::unique_ptr<Flow> flow = FlowWithId("3");
    const QString folder = QDir(dir.path()).absoluteFilePath("later");
    testsupport::EnvScope missing("TMPDIR", QFile::encodeName(folder).constData());
    SavedTempFlow holder(flow.get());
    EXPECT_TRUE(holder.getXmlFilePath().isEmpty());
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = holder.getXmlFilePath();
    EXPECT_TRUE(path.startsWith(folder + "/TempServerFlow_3_")) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile());

    // A write cut short leaves neither a path nor a partial file.
    SavedTempFlow cut(flow.get());
    {
        filetest::FileSizeLimit limit(16);
        EXPECT_TRUE(cut.getXmlFilePath().isEmpty());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(cut.getXmlFilePath().isEmpty());
}

TEST_F(TempFlowTest, AFileGoneBeforeTheHolderIsNotRemovedAgain) {
    std::unique_ptr<Flow> flow = FlowWithId("4");
    {
        SavedTempFlow holder(flow.get());
        ASSERT_TRUE(QFile::remove(holder.getXmlFilePath()));
        Messages();
    }
    EXPECT_TRUE(Messages().isEmpty());
    // A holder never asked for its path touches no file.
    ASSERT_TRUE(Flow::writeToFile(QDir(dir.path()).absoluteFilePath("other"), "kept"));
    { SavedTempFlow untouched(flow.get()); }
    EXPECT_EQ(Entries(), QStringList{"other"});
}

// The copy of a flow is made only where nothing stands: not over a file, not
// through a link, dangling or not.
TEST_F(TempFlowTest, CopiesAreNeverWrittenThroughALink) {
    std::unique_ptr<Flow> flow = FlowWithId("6");
    const QString target = QDir(dir.path()).absoluteFilePath("target");
    const QString link = QDir(dir.path()).absoluteFilePath("link");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(flow->saveCopy(link));
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_TRUE(Flow::writeToFile(target, "kept"));
    EXPECT_FALSE(flow->saveCopy(link));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));

    // A NUL byte would cut the name short.
    const QString cut = QDir(dir.path()).absoluteFilePath("cut");
    EXPECT_FALSE(flow->saveCopy(cut + QChar(0) + "tail"));
    EXPECT_FALSE(QFileInfo::exists(cut));

    // The owner-only mode holds whatever the umask.
    const mode_t old = ::umask(0);
    const QString open = QDir(dir.path()).absoluteFilePath("open");
    const bool saved = flow->saveCopy(open);
    ::umask(old);
    ASSERT_TRUE(saved);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(open).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(TempFlowTest, ConcurrentCallsShareOneFile) {
    std::unique_ptr<Flow> flow = FlowWithId("8");
    SavedTempFlow holder(flow.get());
    std::vector<QString> paths(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] { paths[i] = holder.getXmlFilePath(); });
    for (std::thread& thread : threads) thread.join();
    ASSERT_FALSE(paths[0].isEmpty());
    for (const QString& path : paths) EXPECT_EQ(path, paths[0]);
    EXPECT_EQ(Entries().size(), 1);
}
