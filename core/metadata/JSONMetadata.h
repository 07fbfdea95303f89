#pragma once

#include <QJsonDocument>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/metadata/Metadata.h"

namespace MXCore {

// A JSON file, parsed when the object is made and read with JSON pointers.
class VANDREL_EXPORT JSONMetadata : public Metadata {
public:
    explicit JSONMetadata(const QString& path);
    ~JSONMetadata() override;

    MetadataType getType() const override;
    // The file as it is now, read again.
    QByteArray getDatasetAsByteArray(QString& errorText) override;
    PrefixMap* createDefaultMap() override;
    bool isValid() override;

    // The value at the pointer; invalid when it does not resolve. Array
    // indexes are plain decimal numbers without leading zeros.
    QVariant evaluate(const QString& pointer);
    // The pointer's reference tokens, "~1" and "~0" decoded; no value when
    // it neither is empty nor starts with "/".
    static std::optional<QStringList> getTokens(const QString& pointer);
    static std::optional<QByteArray> readFromFile(const QString& path, QString& errorText);

private:
    void loadJsonDocument();

    QJsonDocument mJsonDocument;
};

// A file the workflow only carries along.
class VANDREL_EXPORT OpaqueMetadata : public Metadata {
public:
    using Metadata::Metadata;
    MetadataType getType() const override;
    // Always empty.
    QByteArray getDatasetAsByteArray(QString& errorText) override;
    PrefixMap* createDefaultMap() override;
    // The file exists and opens for reading.
    bool isValid() override;
};

}  // namespace MXCore
