#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "../runtime/services/TestHostServices.h"
#include "core/flow/Flow.h"
#include "core/jobs/IJT.h"
#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/xml/SDocument.h"

using MXCore::Flow;
using MXCore::IJT;
using MXCore::StaticFileManager;

namespace {

class StaticFileManagerFiles : public testing::Test {
protected:
    QString make(const QString& relative, const QByteArray& bytes = "x") {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

std::unique_ptr<IJT> Ticket(const QString& active, const QString& problemCopy = QString(),
                            bool master = true) {
    QDomDocument document;
    QDomElement root = document.createElement("IJT");
    document.appendChild(root);
    if (master) {
        QDomElement section = document.createElement("Master");
        root.appendChild(section);
        QDomElement name = document.createElement("ActiveFileName");
        name.appendChild(document.createTextNode(active));
        section.appendChild(name);
        if (!problemCopy.isNull()) {
            QDomElement details = document.createElement("ProblemJobDetails");
            details.setAttribute("PathInProblemJobFolder", problemCopy);
            details.setAttribute("ProblemModule", "Mod");
            QDomElement message = document.createElement("LogMessage");
            message.setAttribute("type", "error");
            message.setAttribute("operation", "Failed '%11' '%12'");
            message.setAttribute("argument", "a,b");
            details.appendChild(message);
            section.appendChild(details);
        }
    }
    auto ticket = std::make_unique<IJT>();
    QString error;
    EXPECT_TRUE(ticket->document().setContent(document.toByteArray(), error, false)) << error.toStdString();
    return ticket;
}

// A flow with an end folder, a recycle bin, an archive, and a folder that
// moves its jobs on to the end folder.
std::unique_ptr<Flow> TestFlow(const QString& base) {
    const QString xml = QString(R"(<Data Id="f">
  <Header><Fields/></Header>
  <Object Id="1" Class="object"><Fields><Type>Folder</Type><Path>%1/moving/</Path></Fields></Object>
  <Object Id="2" Class="object"><Fields><Type>Folder</Type><Path>%1/end</Path></Fields></Object>
  <Object Id="3" Class="object"><Fields><Type>RecycleBin</Type><Path AutomanagedPath="%1/bin">#automanaged#</Path></Fields></Object>
  <Object Id="4" Class="object"><Fields><Type>ArchiveHierarchy</Type><Path>%1/archive</Path></Fields></Object>
  <Object Id="5" Class="object"><Fields><Type>recyclebin</Type><Path>%1/lower</Path></Fields></Object>
  <Object Id="9" Class="connection"><Fields><Type>Move</Type><Sourceobject>1</Sourceobject><Destobject>2</Destobject></Fields></Object>
</Data>)")
                            .arg(base);
    // The recycle bin's folder is managed by the host.
    std::unique_ptr<Flow> flow(Flow::openFromString(xml));
    EXPECT_TRUE(flow);
    return flow;
}

TEST_F(StaticFileManagerFiles, JobStateFollowsTheTable) {
    const QString base = dir.path();
    const std::unique_ptr<Flow> flow = TestFlow(base);
    const QString problemCopy = make("problems/_AB12C_p.pdf");
    const struct {
        const char* where;  // the job file, made unless it starts with "!"
        bool problem;
        int state;
    } cases[] = {
        {"moving/_AB12C_a.pdf", false, 2},   // a folder with an outgoing connection
        {"end/_AB12C_a.pdf", false, 1},      // an ordinary end folder
        {"bin/_AB12C_a.pdf", false, 2},      // recycle bin, no connection
        {"archive/sub/_AB12C_a", false, 2},  // archive, deeper down
        {"lower/_AB12C_a.pdf", false, 1},    // the type compares with case
        {"elsewhere/_AB12C_a.pdf", false, 1},
        {"end/no-prefix.pdf", false, 0},
        {"!end/_AB12C_gone.pdf", false, 0},
        {"!end/_AB12C_gone.pdf", true, 2},  // only its problem copy is left
        {"end/_AB12C_b.pdf", true, 2},
    };
    for (const auto& c : cases) {
        QString where = QString::fromLatin1(c.where);
        const bool missing = where.startsWith('!');
        if (missing) where.remove(0, 1);
        const QString path = missing ? dir.filePath(where) : make(where);
        const auto ticket = Ticket(path, c.problem ? problemCopy : QString());
        EXPECT_EQ(StaticFileManager::getJobState(ticket.get(), flow.get()), c.state)
            << c.where << " " << c.problem;
    }
    const auto plain = Ticket(make("end/_AB12C_c.pdf"));
    EXPECT_EQ(StaticFileManager::getJobState(nullptr, flow.get()), 0);
    EXPECT_EQ(StaticFileManager::getJobState(plain.get(), nullptr), 0);
}

TEST_F(StaticFileManagerFiles, ProblemJobsAndAccessibility) {
    const QString copy = make("problems/_AB12C_p.pdf");
    const QString job = make("in/_AB12C_p.pdf");
    const auto problem = Ticket(job, copy);
    EXPECT_TRUE(StaticFileManager::isExistingProblemJob(problem.get()));
    EXPECT_TRUE(StaticFileManager::fileIsAccessible(problem.get()));
    MXCore::ProblemJobDetails details;
    ASSERT_TRUE(problem->getProblemJobDetails(details));
    EXPECT_EQ(details.problemModule, QStringLiteral("Mod"));
    EXPECT_EQ(details.logMessage.severity, MXCore::Severity::Error);
    EXPECT_EQ(details.logMessage.arguments, (QList<QString>{"a", "b"}));

    const auto stale = Ticket(job, dir.filePath("problems/missing"));
    EXPECT_FALSE(StaticFileManager::isExistingProblemJob(stale.get()));
    const auto none = Ticket(job);
    EXPECT_FALSE(StaticFileManager::isExistingProblemJob(none.get()));
    EXPECT_FALSE(StaticFileManager::isExistingProblemJob(nullptr));
    const auto unprefixed = Ticket(make("in/plain.pdf"));
    EXPECT_FALSE(StaticFileManager::fileIsAccessible(unprefixed.get()));

    testhost::TakeHostMessages();
    const auto broken = Ticket(job, QString(), false);
    EXPECT_FALSE(StaticFileManager::fileIsAccessible(broken.get()));
    const auto reports = testhost::TakeHostMessages();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].operation, QStringLiteral("Missing master section in IJT"));
    EXPECT_EQ(reports[0].arguments, QList<QString>{"getActiveFileName"});
}

}  // namespace
