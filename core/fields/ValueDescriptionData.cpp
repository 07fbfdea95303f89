#include "core/fields/ValueDescriptionData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"
#include "core/fields/ValueDocument.h"
#include "core/xml/BoundedXml.h"

namespace MarloxSupportCommon {

namespace Key = FieldKey;
namespace Values = FieldValues;

namespace {

bool IsEmailInfoKind(const QString& kind) {
    return kind == Values::EDITOR_EINFOEDIT || kind == Values::EDITOR_MAPEINFOEDIT;
}

bool IsDataFieldElement(const QString& name) {
    return name == Key::GLOBALDATAFIELD || name == Key::USERDATAFIELD || name == Key::SCRIPTERMETADATAFIELD;
}

// A new document with the root "ValueDescription" of that kind.
QDomElement NewValueDocument(QDomDocument& document, const QString& kind) {
    QDomElement root = document.createElement(Key::VALUEDESCRIPTION);
    root.setAttribute(Key::TYPE, kind);
    document.appendChild(root);
    return root;
}

QDomElement AppendTextElement(QDomElement& parent, const QString& name, const QString& text) {
    QDomDocument owner = parent.ownerDocument();
    QDomElement element = owner.createElement(name);
    element.appendChild(owner.createTextNode(text));
    parent.appendChild(element);
    return element;
}

QString Written(const QDomDocument& document) { return document.toString(1); }

}  // namespace

ValueDescriptionData::ValueDescriptionData(const QString& source, bool skipHidden)
    : skipHiddenValues(skipHidden) {
    // The reader builds no tree: any depth will do, but not any expansion.
    if (!BoundedXml::Check(source, XmlLimits{0}).isEmpty()) return;
    QXmlStreamReader reader(source);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError()) break;
        switch (token) {
            case QXmlStreamReader::StartElement:
                OnStartElement(reader.name().toString(), reader.attributes());
                break;
            case QXmlStreamReader::EndElement:
                OnEndElement(reader.name().toString());
                break;
            case QXmlStreamReader::Characters:
                if (!reader.isWhitespace()) OnCharacters(reader.text().toString());
                break;
            default:
                break;
        }
    }
    if (!text.isNull()) text = QString();
}

bool ValueDescriptionData::OnStartElement(const QString& name, const QXmlStreamAttributes& attributes) {
    if (name == Key::VALUEDESCRIPTION) {
        type = attributes.value(Key::TYPE).toString();
        emailInfos.clear();
    } else if (name == Key::VALUE) {
        if (attributes.value(Key::VISIBLE) == Values::BOOL_NO) inHiddenValue = true;
        if (IsEmailInfoKind(type)) {
            currentEmailInfo = EmailInfoEntry();
            currentEmailInfo.subfolderName = attributes.value(Key::SUBFOLDERNAME).toString();
            currentEmailInfo.sendTo = attributes.value(Key::SENDTO).toString();
            currentEmailInfo.useHtml = attributes.value(Key::USEHTML) == Values::BOOL_YES;
        }
        text.clear();
    } else if (IsDataFieldElement(name)) {
        currentDataField = DataFieldEntry();
        if (name == Key::GLOBALDATAFIELD)
            currentDataField.scope = attributes.value(Key::DATAFIELD_SCOPE).toString();
        else if (name == Key::SCRIPTERMETADATAFIELD)
            currentDataField.scope = attributes.value(Key::DATAFIELD_MODEL).toString();
        currentDataField.tag = attributes.value(Key::DATAFIELD_TAG).toString();
        text.clear();
    } else if (name == Key::OAUTH2) {
        // Member by member: GCC 12 takes a whole-record move of the optionals
        // for a read of uninitialised bytes under ThreadSanitizer.
        oauth2.clientId.reset();
        oauth2.clientSecret.reset();
        oauth2.redirectPorts.reset();
        oauth2.authEndpoint.reset();
        oauth2.tokenEndpoint.reset();
        oauth2.scopes.reset();
        oauth2.authorized = attributes.value(Key::AUTHORIZED) == Values::BOOL_TRUE;
    } else if (name == Key::CLIENTID || name == Key::CLIENTSECRET || name == Key::AUTHENDPOINT ||
               name == Key::TOKENENDPOINT || name == Key::SCOPE || name == Key::PORT) {
        text.clear();
    } else if (name == Key::SCOPES) {
        oauth2.scopes = QStringList();
    } else if (name == Key::REDIRPORTS) {
        oauth2.redirectPorts = QList<quint16>();
    }
    return true;
}

bool ValueDescriptionData::OnEndElement(const QString& name) {
    if (name == Key::VALUE) {
        if (!(skipHiddenValues && inHiddenValue)) {
            if (IsEmailInfoKind(type)) {
                currentEmailInfo.text = text;
                emailInfos.append(currentEmailInfo);
            } else {
                values.append(text);
            }
        }
        inHiddenValue = false;
    } else if (IsDataFieldElement(name)) {
        currentDataField.value = text;
        dataFields.append(currentDataField);
    } else if (name == Key::CLIENTID) {
        oauth2.clientId = text;
    } else if (name == Key::CLIENTSECRET) {
        oauth2.clientSecret = text;
    } else if (name == Key::AUTHENDPOINT) {
        oauth2.authEndpoint = text;
    } else if (name == Key::TOKENENDPOINT) {
        oauth2.tokenEndpoint = text;
    } else if (name == Key::SCOPE) {
        if (oauth2.scopes) oauth2.scopes->append(text);
    } else if (name == Key::PORT) {
        if (oauth2.redirectPorts) {
            bool ok = false;
            const quint16 port = text.toUShort(&ok, 10);
            oauth2.redirectPorts->append(ok ? port : quint16(0));
        }
    }
    return true;
}

bool ValueDescriptionData::OnCharacters(const QString& characters) {
    text.append(characters);
    return true;
}

QString MakeValueListDescription(const QString& kind, const QStringList& values, const QString& version) {
    QDomDocument document;
    QDomElement root = NewValueDocument(document, kind);
    if (!version.isEmpty()) root.setAttribute(Key::MARLOXVERSION, version);
    const bool types = kind == Values::EDITOR_TYPES;
    for (const QString& value : values) {
        QDomElement element = AppendTextElement(root, Key::VALUE, value);
        if (!types) continue;
        QString patterns = value;
        // "TIFF (*.tif;*.tiff)" lists its patterns in the last parentheses.
        if (value.contains(u')') && value.contains(u'(')) {
            const QStringList parts = value.split(u'(', Qt::SkipEmptyParts);
            patterns = parts.isEmpty() ? QString() : parts.last();
            patterns.remove(u')');
        }
        element.setAttribute(Values::EDITOR_PATTERNS, patterns);
    }
    return Written(document);
}

QString MakeEmailInfoDescription(const QString& kind, const QList<EmailInfoEntry>& entries) {
    QDomDocument document;
    QDomElement root = NewValueDocument(document, kind);
    for (const EmailInfoEntry& entry : entries) {
        QDomElement element = AppendTextElement(root, Key::VALUE, entry.text);
        element.setAttribute(Key::SUBFOLDERNAME, entry.subfolderName);
        element.setAttribute(Key::SENDTO, entry.sendTo);
        element.setAttribute(Key::USEHTML, entry.useHtml ? Values::BOOL_YES : Values::BOOL_NO);
    }
    return Written(document);
}

QString MakeDataFieldsDescription(const QString& kind, const QList<DataFieldEntry>& entries) {
    QDomDocument document;
    QDomElement root = NewValueDocument(document, kind);
    QString name;
    if (kind == Values::EDITOR_GLOBALDATAFIELDSEDIT)
        name = Key::GLOBALDATAFIELD;
    else if (kind == Values::EDITOR_USERDATAFIELDSEDIT)
        name = Key::USERDATAFIELD;
    else if (kind == Values::EDITOR_SCRIPTERMETADATAFIELDSEDIT)
        name = Key::SCRIPTERMETADATAFIELD;
    if (name.isEmpty()) return Written(document);
    for (const DataFieldEntry& entry : entries) {
        QDomElement element = AppendTextElement(root, name, entry.value);
        if (name == Key::GLOBALDATAFIELD) element.setAttribute(Key::DATAFIELD_SCOPE, entry.scope);
        if (name == Key::SCRIPTERMETADATAFIELD) element.setAttribute(Key::DATAFIELD_MODEL, entry.scope);
        element.setAttribute(Key::DATAFIELD_TAG, entry.tag);
        element.setAttribute(Key::DEFAULT, entry.value);
    }
    return Written(document);
}

QString MakeOAuth2Description(const QString& kind, const OAuth2PropertyData& data) {
    QDomDocument document;
    QDomElement root = NewValueDocument(document, kind);
    QDomElement oauth = document.createElement(Key::OAUTH2);
    root.appendChild(oauth);
    if (data.authorized) oauth.setAttribute(Key::AUTHORIZED, Values::BOOL_TRUE);
    const std::pair<const QString*, const std::optional<QString>*> texts[] = {
        {&Key::CLIENTID, &data.clientId},
        {&Key::CLIENTSECRET, &data.clientSecret},
        {&Key::AUTHENDPOINT, &data.authEndpoint},
        {&Key::TOKENENDPOINT, &data.tokenEndpoint}};
    for (const auto& [name, value] : texts)
        if (value->has_value()) AppendTextElement(oauth, *name, **value);
    if (data.scopes) {
        QDomElement scopes = document.createElement(Key::SCOPES);
        oauth.appendChild(scopes);
        for (const QString& scope : *data.scopes) AppendTextElement(scopes, Key::SCOPE, scope);
    }
    if (data.redirectPorts) {
        QDomElement ports = document.createElement(Key::REDIRPORTS);
        oauth.appendChild(ports);
        for (quint16 port : *data.redirectPorts) AppendTextElement(ports, Key::PORT, QString::number(port));
    }
    return Written(document);
}

std::optional<std::pair<QString, QString>> ParseScriptExpressionValue(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QDomDocument document;
    const QDomElement root = ParseValueDocument(text, document, nullptr);
    if (root.isNull()) return std::nullopt;
    const QString kind = root.attribute(Key::TYPE);
    if (kind != Values::SCRIPTTYPE_SCRIPTEXP && kind != Values::SCRIPTTYPE_NODEJSSCRIPTEXP)
        return std::nullopt;
    const QDomElement value = root.firstChildElement(Key::VALUE);
    if (value.isNull()) return std::nullopt;
    return std::make_pair(kind, value.text());
}

QString GetScriptExpression(const QString& text, bool* ok) {
    const auto expression = ParseScriptExpressionValue(text);
    if (ok) *ok = expression.has_value();
    return expression ? expression->second : QString();
}

}  // namespace MarloxSupportCommon
