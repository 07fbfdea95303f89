#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include "core/runtime/VandrelExport.h"

class SNode;

namespace MXCore {

// A handle on one Action element of a ticket's action list; reads and
// writes go straight into the ticket's document, which must outlive it.
class VANDREL_EXPORT IJTAction {
public:
    IJTAction();
    explicit IJTAction(const SNode& node);
    IJTAction(const IJTAction& other);
    IJTAction& operator=(const IJTAction& other);
    virtual ~IJTAction();

    bool isNull() const;
    QString getProperty(const QString& name) const;
    void setProperty(const QString& name, const QString& value);
    SNode getGroup(const QString& name);
    bool haveGroup(const QString& name);
    // The first child element of that name, made when missing.
    SNode createGroup(const QString& name);
    // The stored time-out; the first call stores the default.
    quint64 checkTimeOut(quint64 defaultTimeOut);

    const SNode& node() const { return *mNode; }

private:
    std::unique_ptr<SNode> mNode;
};

}  // namespace MXCore
