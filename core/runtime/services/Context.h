#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// Who a client says it is. A claim the client makes, not a proof: rights
// come from the server's own session.
struct VANDREL_EXPORT ConnectionData {
    QString email;
    QString userName;
    QString fullUserName;
    QString connectionKey;  // the host's; a usable connection carries one

    ConnectionData() = default;
    ConnectionData(const QString& email, const QString& userName, const QString& fullUserName,
                   const QString& connectionKey);

    bool operator==(const ConnectionData& other) const;
    // The user name and the connection key are both non-empty.
    bool isValid() const;
};

// The client context of a request or an evaluation. A context that is
// missing, or that does not say otherwise, is read-only.
class VANDREL_EXPORT Context {
public:
    Context();  // read-only
    explicit Context(bool readOnlyMode);

    bool operator==(const Context& other) const;
    const ConnectionData& getConnectionData() const { return connection; }
    void setConnectionData(const ConnectionData& data) { connection = data; }
    bool isReadOnlyMode() const { return readOnly; }
    bool isValid() const { return connection.isValid(); }
    // Placeholder texts, no connection key (so not valid), read-only.
    void initDummyContext();

private:
    ConnectionData connection;
    bool readOnly;
};

// The form in which a context travels between processes: the four texts,
// then the read-only mode.
class VANDREL_EXPORT ParametersPackerContext {
public:
    static QList<QVariant> PackParams(const Context& context);
    // Read by position; extra entries are ignored. A list that does not
    // carry a readable mode at position five gives a read-only context.
    static Context UnpackParams(const QList<QVariant>& params);
};

}  // namespace MXCore
