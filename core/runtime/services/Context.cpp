#include "core/runtime/services/Context.h"

namespace MXCore {

ConnectionData::ConnectionData(const QString& email, const QString& userName, const QString& fullUserName,
                               const QString& connectionKey)
    : email(email), userName(userName), fullUserName(fullUserName), connectionKey(connectionKey) {}

bool ConnectionData::operator==(const ConnectionData& other) const {
    return email == other.email && userName == other.userName && fullUserName == other.fullUserName &&
           connectionKey == other.connectionKey;
}

bool ConnectionData::isValid() const { return !userName.isEmpty() && !connectionKey.isEmpty(); }

Context::Context() : readOnly(true) {}

Context::Context(bool readOnlyMode) : readOnly(readOnlyMode) {}

bool Context::operator==(const Context& other) const {
    return connection == other.connection && readOnly == other.readOnly;
}

void Context::initDummyContext() {
    // example.invalid is reserved and belongs to nobody.
    connection = ConnectionData(QStringLiteral("nobody@example.invalid"), QStringLiteral("User name"),
                                QStringLiteral("Full user name"), QString());
    readOnly = true;
}

QList<QVariant> ParametersPackerContext::PackParams(const Context& context) {
    const ConnectionData& data = context.getConnectionData();
    return QList<QVariant>{QVariant(data.email), QVariant(data.userName), QVariant(data.fullUserName),
                           QVariant(data.connectionKey), QVariant(context.isReadOnlyMode())};
}

Context ParametersPackerContext::UnpackParams(const QList<QVariant>& params) {
    QString texts[4];
    for (qsizetype at = 0; at < 4 && at < params.size(); ++at) texts[at] = params[at].toString();
    bool readOnly = true;
    if (params.size() >= 5 && params[4].canConvert<bool>()) readOnly = params[4].toBool();
    Context context(readOnly);
    context.setConnectionData(ConnectionData(texts[0], texts[1], texts[2], texts[3]));
    return context;
}

}  // namespace MXCore
