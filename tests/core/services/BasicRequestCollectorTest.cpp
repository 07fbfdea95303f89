#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "base/filehandler/GBQTree.h"
#include "core/services/BasicRequest.h"
#include "core/services/BasicRequestCollector.h"

namespace MXCore {
namespace {

qint64 gNow = 0;
qint64 FakeClock() { return gNow; }

int gDeleted = 0;

class Request : public BasicRequest {
public:
    explicit Request(bool watched = true) : BasicRequest(RequestType(7), nullptr) { setWatched(watched); }
    ~Request() override { ++gDeleted; }
    void fillRequestData(Orvanta::GBQTree*) override {}
    void processResults(const Orvanta::GBQTree*) override {}
    void onAbort() override { ++aborted; }
    int aborted = 0;
};

// A transport whose answers the test sets, recording each call.
class ScriptedCollector : public BasicRequestCollector {
public:
    ScriptedCollector() : BasicRequestCollector(1, "x", 3, 4) {}

    bool ready = true, prepared = true, sent = true, accepted = true, status = true, usable = true,
         abort = true;
    QStringList calls;

    using BasicRequestCollector::abortRequest;
    using BasicRequestCollector::checkStatus;
    using BasicRequestCollector::sendRequest;
    QTimer* sendTimer() { return m_SendTimer; }
    QTimer* statusTimer() { return m_StatusTimer; }
    int waitCount() const { return m_WaitCount; }
    int active() const { return int(m_ActiveMap.size()); }
    int pending() const { return int(m_PendingMap.size()); }

protected:
    bool isReady() override { return ready; }
    bool prepareRequestData(QString& data) override {
        calls << "prepare";
        if (!prepared) return false;
        m_ScheduleMap.insert(m_PendingMap);
        m_PendingMap.clear();
        data = "data";
        return true;
    }
    bool sendRequestData(const QString& data, QString& answer) override {
        calls << "send:" + data;
        answer = "ok";
        return sent;
    }
    bool processSendAnswer(const QString&) override { return accepted; }
    bool requestStatus(const QList<uint64_t>& keys, QString& answer) override {
        calls << QStringLiteral("status:%1").arg(keys.size());
        answer = "answer";
        return status;
    }
    bool processStatusAnswer(const QString&, QString& error) override {
        error = "unusable";
        return usable;
    }
    bool requestAbort(const QList<uint64_t>& keys, QString&) override {
        calls << QStringLiteral("abort:%1").arg(keys.size());
        return abort;
    }
    void waitTimeout(bool flag) override { calls << QStringLiteral("timeout:%1").arg(flag); }
    void reportError(const QString& kind, const QString& text, bool flag) override {
        calls << QStringLiteral("error:%1:%2:%3").arg(kind, text).arg(flag);
    }
    void reportRequestMessage(BasicRequest*, const QString& message, bool flag) override {
        calls << QStringLiteral("message:%1:%2").arg(message).arg(flag);
    }
    void waitFinished() override { calls << "finished"; }
};

class BasicRequestCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        gNow = 1000;
        BasicRequestCollector::SetClockForTesting(FakeClock);
    }
    void TearDown() override { BasicRequestCollector::SetClockForTesting(nullptr); }
    std::unique_ptr<QCoreApplication> application;
};

TEST_F(BasicRequestCollectorTest, SendsBatchesAndStartsBothTimersAt300) {
    ScriptedCollector collector;
    EXPECT_FALSE(collector.sendTimer()->isActive());
    collector.addRequest(new Request);
    collector.addRequests({new Request, new Request(false)});
    EXPECT_TRUE(collector.sendTimer()->isActive());
    EXPECT_EQ(collector.sendTimer()->interval(), 300);

    collector.ready = false;
    collector.sendRequest();
    EXPECT_TRUE(collector.calls.isEmpty());
    collector.ready = true;
    collector.sendRequest();
    EXPECT_EQ(collector.calls, QStringList({"prepare", "send:data"}));
    EXPECT_EQ(collector.active(), 3);
    EXPECT_EQ(collector.waitCount(), 2);
    EXPECT_TRUE(collector.statusTimer()->isActive());
    EXPECT_EQ(collector.statusTimer()->interval(), 300);

    // Nothing pending: the send timer stops.
    collector.sendRequest();
    EXPECT_FALSE(collector.sendTimer()->isActive());
}

TEST_F(BasicRequestCollectorTest, FailedSendsDeleteTheBatch) {
    ScriptedCollector collector;
    collector.prepared = false;
    collector.addRequest(new Request);
    collector.sendRequest();
    EXPECT_TRUE(collector.statusTimer()->isActive());
    EXPECT_EQ(collector.pending(), 1);

    gDeleted = 0;
    collector.prepared = true;
    collector.accepted = false;
    collector.sendRequest();
    EXPECT_EQ(gDeleted, 1);
    EXPECT_TRUE(collector.sendTimer()->isActive());

    collector.addRequest(new Request);
    collector.sent = false;
    collector.sendRequest();
    EXPECT_EQ(gDeleted, 2);
    EXPECT_FALSE(collector.sendTimer()->isActive());
    EXPECT_EQ(collector.active(), 0);
}

TEST_F(BasicRequestCollectorTest, WaitTimeoutFromFifteenHundredMilliseconds) {
    ScriptedCollector collector;
    collector.addRequest(new Request);
    collector.sendRequest();
    collector.calls.clear();
    gNow += 1499;
    collector.checkStatus();
    EXPECT_EQ(collector.calls, QStringList({"status:1"}));
    collector.calls.clear();
    gNow += 1;
    collector.checkStatus();
    EXPECT_EQ(collector.calls, QStringList({"timeout:1", "status:1"}));

    // An unusable answer: one error, every active request deleted.
    collector.calls.clear();
    collector.usable = false;
    gDeleted = 0;
    collector.checkStatus();
    EXPECT_EQ(collector.calls, QStringList({"timeout:1", "status:1", "error:error:unusable:1"}));
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(collector.active(), 0);
    EXPECT_EQ(collector.waitCount(), 0);
    collector.calls.clear();
    collector.checkStatus();
    EXPECT_EQ(collector.calls, QStringList({"finished"}));
    EXPECT_FALSE(collector.statusTimer()->isActive());
}

TEST_F(BasicRequestCollectorTest, UnwatchedRequestsAreAskedForWithoutWaiting) {
    ScriptedCollector collector;
    collector.addRequest(new Request(false));
    collector.sendRequest();
    collector.calls.clear();
    gNow += 5000;
    collector.checkStatus();
    EXPECT_EQ(collector.calls, QStringList({"finished", "status:1"}));
    collector.status = false;
    collector.checkStatus();
    EXPECT_FALSE(collector.statusTimer()->isActive());
}

TEST_F(BasicRequestCollectorTest, AbortsTheActiveRequests) {
    ScriptedCollector collector;
    collector.abortRequest();
    EXPECT_TRUE(collector.calls.isEmpty());

    auto* first = new Request;
    collector.addRequests({first, new Request});
    collector.sendRequest();
    collector.calls.clear();
    collector.abort = false;
    collector.abortRequest();
    EXPECT_EQ(collector.calls, QStringList({"message:aborting request:0", "abort:2"}));
    EXPECT_EQ(first->aborted, 1);
    EXPECT_FALSE(collector.statusTimer()->isActive());
    EXPECT_EQ(collector.active(), 2);
}

TEST_F(BasicRequestCollectorTest, DestructionDeletesEveryRequestItHolds) {
    gDeleted = 0;
    {
        ScriptedCollector collector;
        collector.addRequest(new Request);
        collector.sendRequest();
        collector.addRequest(new Request);
    }
    EXPECT_EQ(gDeleted, 2);
}

}  // namespace
}  // namespace MXCore
