#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>

#include "core/runtime/VandrelExport.h"

namespace Orvanta {
class GBQTree;
}

// The kinds of server requests; 30 is a group, the others are the host's.
enum RequestType : int32_t { kRequestGroupType = 30 };

namespace MXCore {

// One unit of work a client asks of the server. A request writes itself,
// its data and its children into a request tree, and reads its state, status
// text and its children's answers back from the answer tree, matched by
// position. States 4 and 5 complete a request, once.
class VANDREL_EXPORT BasicRequest : public QObject {
    Q_OBJECT

public:
    BasicRequest(RequestType type, BasicRequest* parent);
    ~BasicRequest() override;

    // The next number of the process-wide request counter.
    static uint64_t generateId();

    virtual void fillRequestData(Orvanta::GBQTree* node) = 0;
    virtual void processResults(const Orvanta::GBQTree* answer) = 0;
    virtual void readChildStatus(const Orvanta::GBQTree* answer);
    virtual void readTotalStatus(const Orvanta::GBQTree* answer);
    virtual void readOwnStatus(const Orvanta::GBQTree* answer);
    virtual void onAbort();
    virtual bool isPerform() const;
    virtual bool isComplete() const;
    virtual void createRequestElem(Orvanta::GBQTree& parent);
    virtual QString getStatus() const;

    bool canBeAborted() const;
    int getChildCount(RequestType type) const;

    uint64_t getId() const { return m_Id; }
    RequestType getType() const { return m_Type; }
    int32_t getState() const { return m_State; }
    BasicRequest* getParentRequest() const { return m_Parent; }
    const QList<BasicRequest*>& getChildren() const { return m_Children; }
    bool isProcessed() const { return m_Processed; }
    bool isWatched() const { return m_Watched; }
    void setWatched(bool watched) { m_Watched = watched; }
    bool isAbortable() const { return m_Abortable; }
    void setAbortable(bool abortable) { m_Abortable = abortable; }

signals:
    void requestCompleted();

protected:
    BasicRequest* m_Parent;
    QList<BasicRequest*> m_Children;
    uint64_t m_Id;
    RequestType m_Type;
    int32_t m_State = 0;
    QString m_Status;
    bool m_Processed = false;
    bool m_Watched = true;
    bool m_Abortable = true;

private:
    // Atomic, so that requests made on two threads never share a number.
    static std::atomic<uint64_t> m_Counter;
};

// A request that only carries its children.
class VANDREL_EXPORT RequestGroup : public BasicRequest {
    Q_OBJECT

public:
    explicit RequestGroup(BasicRequest* parent = nullptr);
    ~RequestGroup() override;

    // False when that very request is already a child.
    bool appendRequest(BasicRequest* request);
    void fillRequestData(Orvanta::GBQTree* node) override;
    void processResults(const Orvanta::GBQTree* answer) override;

private:
    QString mText;
};

}  // namespace MXCore
