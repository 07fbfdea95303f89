#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <optional>
#include <utility>

#include "base/core/VandrelExport.h"

namespace MarloxSupportCommon {

// One entry of an e-mail information value.
struct EmailInfoEntry {
    QString text;
    QString sendTo;
    QString subfolderName;
    bool useHtml = false;

    bool operator==(const EmailInfoEntry&) const = default;
};

// One field of a data-fields value; scope is the "scope" of a global data
// field or the "model" of a scripter metadata field.
struct DataFieldEntry {
    QString tag;
    QString scope;
    QString value;

    bool operator==(const DataFieldEntry&) const = default;
};

// The content of an "OAuth2" element. Absent differs from present and empty.
// The client secret is never logged or shown.
struct OAuth2PropertyData {
    std::optional<QString> clientId;
    std::optional<QString> clientSecret;
    std::optional<QList<quint16>> redirectPorts;
    std::optional<QString> authEndpoint;
    std::optional<QString> tokenEndpoint;
    std::optional<QStringList> scopes;
    bool authorized = false;

    bool operator==(const OAuth2PropertyData&) const = default;
};

// The parsed form of a structured property value (root "ValueDescription"),
// read by one streaming pass that understands every kind. Reading stops at
// the first XML error and keeps what it read; it never fails. A text beyond
// the bounds of outside XML reads as empty.
struct VANDREL_EXPORT ValueDescriptionData {
    ValueDescriptionData(const QString& text, bool skipHiddenValues);

    bool OnStartElement(const QString& name, const QXmlStreamAttributes& attributes);
    bool OnEndElement(const QString& name);
    bool OnCharacters(const QString& characters);

    // The "authorized" mark of the "OAuth2" element.
    bool oauthAuthorized() const { return oauth2.authorized; }

    QString type;
    QStringList values;  // the "Value" texts of every kind but e-mail information
    QString text;        // the element text being read; null once reading ends
    QList<EmailInfoEntry> emailInfos;
    EmailInfoEntry currentEmailInfo;
    QList<DataFieldEntry> dataFields;
    DataFieldEntry currentDataField;
    OAuth2PropertyData oauth2;
    bool skipHiddenValues = false;
    bool inHiddenValue = false;
};

// The name the validation and the flow model's later callers use.
using ValueDescription = ValueDescriptionData;

// Writers of value texts (indent one space, no XML declaration).
VANDREL_EXPORT QString MakeValueListDescription(const QString& kind, const QStringList& values,
                                                const QString& version);
VANDREL_EXPORT QString MakeEmailInfoDescription(const QString& kind, const QList<EmailInfoEntry>& entries);
// Only the three data-field kinds write entries; any other drops them.
VANDREL_EXPORT QString MakeDataFieldsDescription(const QString& kind, const QList<DataFieldEntry>& entries);
VANDREL_EXPORT QString MakeOAuth2Description(const QString& kind, const OAuth2PropertyData& data);

inline QString writeOAuth2ValueDescription(const QString& kind, const OAuth2PropertyData& data) {
    return MakeOAuth2Description(kind, data);
}

// The kind ("scriptexp" or "nodejs_scriptexp") and script of a
// script-expression value; nothing for any other text.
VANDREL_EXPORT std::optional<std::pair<QString, QString>> ParseScriptExpressionValue(const QString& text);
// The script of a script-expression value, or a null text with *ok false.
VANDREL_EXPORT QString GetScriptExpression(const QString& text, bool* ok);

}  // namespace MarloxSupportCommon
