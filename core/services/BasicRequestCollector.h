#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class BasicRequest;

// Sends a client's requests to the server in batches on one timer (300 ms),
// polls their status on a second until they are answered, and aborts them
// on demand. The host's subclass is the transport. Requests handed over
// belong to the collector from then on; its maps are keyed by the whole
// request id.
class VANDREL_EXPORT BasicRequestCollector : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimerMilliseconds = 300;
    static constexpr qint64 kWaitTimeoutMilliseconds = 1500;

    BasicRequestCollector(int first, const QString& text, int third, int fourth);
    ~BasicRequestCollector() override;

    void addRequest(BasicRequest* request);
    void addRequests(const QList<BasicRequest*>& requests);
    void clearActiveMap();
    void clearScheduleMap();

    // The clock of the wait for watched requests, in milliseconds since
    // some start; tests set their own, null restores the real one.
    using Clock = qint64 (*)();
    static void SetClockForTesting(Clock clock);

protected slots:
    void checkStatus();
    void sendRequest();
    void abortRequest();

protected:
    virtual bool processStatusAnswer(const QString& answer, QString& error) = 0;
    virtual bool processSendAnswer(const QString& answer) = 0;
    virtual bool prepareRequestData(QString& data) = 0;
    virtual bool isReady() = 0;
    virtual bool sendRequestData(const QString& data, QString& answer) = 0;
    virtual bool requestStatus(const QList<uint64_t>& keys, QString& answer) = 0;
    virtual bool requestAbort(const QList<uint64_t>& keys, QString& answer) = 0;
    virtual void waitTimeout(bool flag) = 0;
    virtual void reportError(const QString& kind, const QString& text, bool flag) = 0;
    virtual void reportRequestMessage(BasicRequest* request, const QString& message, bool flag) = 0;
    virtual void waitFinished() = 0;

    QMap<uint64_t, BasicRequest*> m_ActiveMap;
    QMap<uint64_t, BasicRequest*> m_ScheduleMap;
    QMap<uint64_t, BasicRequest*> m_PendingMap;
    int mFirst;
    int mFourth;
    QString mText;
    int mThird;
    int m_WaitCount = 0;
    QTimer* m_SendTimer;
    QTimer* m_StatusTimer;

private:
    void restartWaitClock();
    qint64 waitElapsed() const;

    qint64 mWaitStart = 0;
};

}  // namespace MXCore
