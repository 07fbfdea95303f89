#include "core/services/BasicRequestCollector.h"

#include <QCoreApplication>
#include <atomic>

#include "core/services/BasicRequest.h"

namespace MXCore {

namespace {

std::atomic<BasicRequestCollector::Clock> gClock{nullptr};

qint64 RealClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

qint64 Now() {
    const BasicRequestCollector::Clock clock = gClock.load();
    return clock ? clock() : RealClock();
}

void DeleteAll(QMap<uint64_t, BasicRequest*>& map) {
    for (BasicRequest* request : map) delete request;
    map.clear();
}

void StartUnlessRunning(QTimer* timer) {
    if (!timer->isActive()) timer->start(BasicRequestCollector::kTimerMilliseconds);
}

}  // namespace

BasicRequestCollector::BasicRequestCollector(int first, const QString& text, int third, int fourth)
    : QObject(nullptr),
      mFirst(first),
      mFourth(fourth),
      mText(text),
      mThird(third),
      m_SendTimer(new QTimer(this)),
      m_StatusTimer(new QTimer(this)) {
    connect(m_SendTimer, &QTimer::timeout, this, &BasicRequestCollector::sendRequest);
    connect(m_StatusTimer, &QTimer::timeout, this, &BasicRequestCollector::checkStatus);
}

BasicRequestCollector::~BasicRequestCollector() {
    m_SendTimer->stop();
    m_StatusTimer->stop();
    DeleteAll(m_PendingMap);
    DeleteAll(m_ActiveMap);
    // What a failed preparation left scheduled is ours too.
    DeleteAll(m_ScheduleMap);
}

void BasicRequestCollector::SetClockForTesting(Clock clock) { gClock.store(clock); }

void BasicRequestCollector::restartWaitClock() { mWaitStart = Now(); }

qint64 BasicRequestCollector::waitElapsed() const { return Now() - mWaitStart; }

void BasicRequestCollector::addRequest(BasicRequest* request) { addRequests({request}); }

void BasicRequestCollector::addRequests(const QList<BasicRequest*>& requests) {
    for (BasicRequest* request : requests) {
        if (!request) continue;
        BasicRequest*& slot = m_PendingMap[request->getId()];
        if (slot && slot != request) delete slot;
        slot = request;
    }
    StartUnlessRunning(m_SendTimer);
}

void BasicRequestCollector::clearActiveMap() {
    DeleteAll(m_ActiveMap);
    m_WaitCount = 0;
}

void BasicRequestCollector::clearScheduleMap() { DeleteAll(m_ScheduleMap); }

void BasicRequestCollector::sendRequest() {
    if (!isReady()) return;
    if (m_PendingMap.isEmpty()) {
        m_SendTimer->stop();
        return;
    }
    QString data;
    if (prepareRequestData(data)) {
        QString answer;
        if (!sendRequestData(data, answer)) {
            m_SendTimer->stop();
            clearScheduleMap();
        } else if (!processSendAnswer(answer)) {
            clearScheduleMap();
        } else {
            for (auto it = m_ScheduleMap.cbegin(); it != m_ScheduleMap.cend(); ++it) {
                m_ActiveMap.insert(it.key(), it.value());
                if (it.value()->isWatched()) {
                    ++m_WaitCount;
                    restartWaitClock();
                }
            }
            m_ScheduleMap.clear();
        }
    }
    StartUnlessRunning(m_StatusTimer);
}

void BasicRequestCollector::checkStatus() {
    if (!isReady()) return;
    if (m_ActiveMap.isEmpty()) {
        m_StatusTimer->stop();
        waitFinished();
        return;
    }
    if (m_WaitCount == 0)
        waitFinished();
    else if (waitElapsed() >= kWaitTimeoutMilliseconds)
        waitTimeout(true);
    QString answer;
    if (!requestStatus(m_ActiveMap.keys(), answer)) {
        m_StatusTimer->stop();
        return;
    }
    QString error;
    if (!processStatusAnswer(answer, error)) {
        reportError(QStringLiteral("error"), error, true);
        clearActiveMap();
    }
}

void BasicRequestCollector::abortRequest() {
    if (!isReady() || m_ActiveMap.isEmpty()) return;
    BasicRequest* first = m_ActiveMap.first();
    reportRequestMessage(
        first, QCoreApplication::translate("MXCore::BasicRequestCollector", "aborting request"), false);
    QString answer;
    if (!requestAbort(m_ActiveMap.keys(), answer)) m_StatusTimer->stop();
    first->onAbort();
}

}  // namespace MXCore
