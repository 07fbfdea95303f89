#include "core/services/BasicRequest.h"

#include <limits>

#include "base/filehandler/GBQTree.h"
#include "core/vocabulary/XMLKey.h"

namespace MXCore {

std::atomic<uint64_t> BasicRequest::m_Counter{0};

BasicRequest::BasicRequest(RequestType type, BasicRequest* parent)
    : QObject(parent),
      m_Parent(parent),
      m_Id(generateId()),
      m_Type(type),
      m_Status(QStringLiteral("initiate")) {}

BasicRequest::~BasicRequest() {
    // Children appended under another parent are still ours; those that
    // were made with this parent go with QObject's own clean-up.
    for (BasicRequest* child : m_Children)
        if (child->parent() != this) delete child;
}

uint64_t BasicRequest::generateId() { return ++m_Counter; }

void BasicRequest::readChildStatus(const Orvanta::GBQTree* answer) {
    const QList<Orvanta::GBQTree*> answers = answer->findChildren(XMLKey::RK_REQUEST);
    qsizetype i = 0;
    for (BasicRequest* child : m_Children) {
        if (i >= answers.size()) break;
        child->readTotalStatus(answers[i++]);
    }
}

void BasicRequest::readTotalStatus(const Orvanta::GBQTree* answer) {
    if (!answer) return;
    readChildStatus(answer);
    if (!m_Processed) readOwnStatus(answer);
}

void BasicRequest::readOwnStatus(const Orvanta::GBQTree* answer) {
    const Orvanta::GBQTree* status = answer->findChild(XMLKey::RK_REQUEST_STATUS);
    if (!status) return;
    bool ok = false;
    const qlonglong state = status->getAttribute(XMLKey::RK_REQUEST_STATE).toLongLong(&ok);
    m_State =
        ok && state >= std::numeric_limits<int32_t>::min() && state <= std::numeric_limits<int32_t>::max()
            ? static_cast<int32_t>(state)
            : 0;
    m_Status = status->getValue();
    if (m_State == 4 || m_State == 5) {
        emit requestCompleted();
        processResults(answer);
        m_Processed = true;
    }
}

void BasicRequest::onAbort() {}

bool BasicRequest::isPerform() const {
    for (const BasicRequest* child : m_Children)
        if (child->isPerform()) return true;
    return m_State == 3;
}

bool BasicRequest::isComplete() const {
    for (const BasicRequest* child : m_Children)
        if (!child->isComplete()) return false;
    return m_State == 4 || m_State == 5;
}

void BasicRequest::createRequestElem(Orvanta::GBQTree& parent) {
    Orvanta::GBQTree* node = parent.addChild(XMLKey::RK_REQUEST, QString());
    node->setAttribute(XMLKey::RK_REQUEST_TYPE, QString::number(static_cast<int32_t>(m_Type)));
    node->setAttribute(XMLKey::RK_REQUEST_ID, QString::number(m_Id));
    fillRequestData(node);
    for (BasicRequest* child : m_Children) child->createRequestElem(*node);
}

QString BasicRequest::getStatus() const {
    for (const BasicRequest* child : m_Children)
        if (!child->isComplete()) return child->getStatus();
    return m_Status;
}

bool BasicRequest::canBeAborted() const {
    for (const BasicRequest* child : m_Children)
        if (!child->canBeAborted()) return false;
    return m_Abortable;
}

int BasicRequest::getChildCount(RequestType type) const {
    int count = 0;
    for (const BasicRequest* child : m_Children)
        if (child->m_Type == type) ++count;
    return count;
}

RequestGroup::RequestGroup(BasicRequest* parent) : BasicRequest(kRequestGroupType, parent) {}

RequestGroup::~RequestGroup() = default;

bool RequestGroup::appendRequest(BasicRequest* request) {
    if (!request || m_Children.contains(request)) return false;
    m_Children.append(request);
    return true;
}

void RequestGroup::fillRequestData(Orvanta::GBQTree* node) {
    node->addChild(XMLKey::RK_REQUEST_DATA, QString());
}

void RequestGroup::processResults(const Orvanta::GBQTree*) {}

}  // namespace MXCore
