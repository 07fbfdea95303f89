#include "core/runtime/platform/JsonVariantMap.h"

#include <QJsonObject>
#include <QJsonParseError>

QString variantMapToJson(const QVariantMap& map, QJsonDocument::JsonFormat format) {
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariant(map)).toJson(format));
}

QVariantMap jsonToVariantMap(const QString& text) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return QVariantMap();
    return document.object().toVariantMap();
}
