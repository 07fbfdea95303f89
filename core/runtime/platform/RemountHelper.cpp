#include "core/runtime/platform/RemountHelper.h"

#include <QDomDocument>
#include <QDomElement>
#include <QUrl>
#include <atomic>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "base/platform/PNetworkMounts.h"
#include "core/runtime/logging/CoreDiagnostics.h"

namespace {

std::atomic<RemountHelper::CredentialStore*> credentialStore{nullptr};

void LogDebug(const QString& message, const char* operation) {
    _log_debug(message, QLatin1String(operation));
}

void LogAssert(const QString& message, const char* operation) {
    _log_assert(message, QLatin1String(operation));
}

// The address as the log shows it: no user information, "%" as "#".
QString ForLog(const QUrl& url) {
    return RemountHelper::convForLogs(
        QString::fromUtf8(url.toEncoded(QUrl::RemoveUserInfo | QUrl::FullyEncoded)));
}

QString ForLog(const QString& url) { return ForLog(QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode)); }

bool SameVolume(const QString& a, const QString& b) {
    return RemountHelper::getUrlWithoutUserInfo(a).toLower() ==
           RemountHelper::getUrlWithoutUserInfo(b).toLower();
}

}  // namespace

void RemountHelper::setCredentialStore(CredentialStore* store) { credentialStore.store(store); }

QString RemountHelper::convForLogs(const QString& text) {
    QString out = text;
    return out.replace(u'%', u'#');
}

QString RemountHelper::getUrlWithoutUserInfo(const QString& url) {
    const QUrl parsed = QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode);
    if (!url.isEmpty() && parsed.isValid()) {
        return QString::fromUtf8(parsed.toEncoded(QUrl::RemoveUserInfo | QUrl::FullyEncoded));
    }
    // An unreadable address may hold user information anywhere: it stays out.
    LogDebug(QStringLiteral("Failed to remove user info from url: "), "getUrlWithoutUserInfo");
    return QString();
}

int RemountHelper::hasThisUrl(const QList<VolumeInfo>& records, const QString& url) {
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (SameVolume(records[i].fullUrl, url)) return static_cast<int>(i);
    }
    return -1;
}

bool RemountHelper::mountUrl(const QString& url, QString& error) {
    // Addresses are ASCII with anything else percent-encoded.
    const QUrl parsed(QString::fromUtf8(url.toLatin1()), QUrl::StrictMode);
    if (!parsed.isValid()) {
        error = QStringLiteral("Cannot mount invalid url: ");
        LogDebug(error, "mountUrl");
        return false;
    }
    if (parsed.path(QUrl::FullyDecoded).isEmpty()) {
        error = QStringLiteral("Cannot mount empty path for url: ") + ForLog(parsed);
        LogDebug(error, "mountUrl");
        return false;
    }
    const QString volume = QString::fromUtf8(parsed.toEncoded(QUrl::RemoveUserInfo | QUrl::FullyEncoded));
    QString user = parsed.userName(QUrl::FullyDecoded);
    QString password = parsed.password(QUrl::FullyDecoded);
    if (CredentialStore* store = credentialStore.load(); store && password.isEmpty()) {
        QString storedUser;
        QString storedPassword;
        if (store->lookup(volume, storedUser, storedPassword) && (user.isEmpty() || user == storedUser)) {
            user = storedUser;
            password = storedPassword;
        }
    }
    GString errorText;
    const int32_t code = PNetworkMounts::Get().Mount(GQt::ToGString(volume, true), GQt::ToGString(user, true),
                                                     GQt::ToGString(password, true), errorText);
    if (code == 0) return true;
    error = GQt::ToQString(errorText);
    if (error.isEmpty()) error = QStringLiteral("Error code = %1").arg(code);
    LogDebug(QStringLiteral("NetFSMountURLSync failed (code = %1) for url %2: %3")
                 .arg(code)
                 .arg(ForLog(parsed), error),
             "mountUrl");
    return false;
}

bool RemountHelper::remountFromUrlList(const QList<QString>& wanted, const QList<VolumeInfo>& records,
                                       QList<QString>& mounted, QMap<QString, QString>& failed) {
    QStringList present;
    try {
        GArray<GString> urls;
        PNetworkMounts::Get().GetRemountURLs(urls);
        present = GQt::ToQStringList(urls);
    } catch (const GException&) {
        // As if nothing were mounted: every wanted volume is tried.
    }
    bool result = true;
    for (const QString& url : wanted) {
        bool isMounted = false;
        for (const QString& mountedUrl : present) {
            if (SameVolume(mountedUrl, url)) {
                isMounted = true;
                break;
            }
        }
        if (isMounted) continue;
        const int record = hasThisUrl(records, url);
        const QString address = record >= 0 ? records[record].fullUrl : url;
        QString error;
        if (mountUrl(address, error)) {
            mounted.append(url);
            continue;
        }
        LogDebug(QStringLiteral("Failed to mount url '%1'").arg(ForLog(url)), "remountFromUrlList");
        failed.insert(url, error);
        result = false;
    }
    return result;
}

QList<RemountHelper::VolumeInfo> RemountHelper::decodeVolumeInfoFromXML(const QString& xml) {
    QList<VolumeInfo> records;
    if (xml.isEmpty()) return records;
    QDomDocument document;
    QString message;
    if (!document.setContent(xml, true, &message)) {
        LogAssert(QStringLiteral("Parse error: ") + message, "decodeVolumeInfoFromXML");
        return records;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("ValueDescription")) {
        LogAssert(QStringLiteral("The XML string does not represent volume info: ") + root.tagName(),
                  "decodeVolumeInfoFromXML");
        return records;
    }
    for (QDomElement value = root.firstChildElement(QStringLiteral("Value")); !value.isNull();
         value = value.nextSiblingElement(QStringLiteral("Value"))) {
        records.append({value.attribute(QStringLiteral("FullUrl"))});
    }
    return records;
}

QString RemountHelper::encodeVolumeInfoToXML(const QList<VolumeInfo>& records) {
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ValueDescription"));
    document.appendChild(root);
    CredentialStore* store = credentialStore.load();
    for (const VolumeInfo& record : records) {
        // Stored records never carry a password: it goes to the host's
        // credential store. Records stored before that hold theirs in the
        // address as written, and still read and mount as they are.
        QString url = record.fullUrl;
        const QUrl parsed = QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode);
        if (parsed.isValid() && !parsed.password().isEmpty()) {
            const QString volume =
                QString::fromUtf8(parsed.toEncoded(QUrl::RemoveUserInfo | QUrl::FullyEncoded));
            if (!store || !store->store(volume, parsed.userName(QUrl::FullyDecoded),
                                        parsed.password(QUrl::FullyDecoded))) {
                LogDebug(QStringLiteral("The password for url '%1' is not stored").arg(convForLogs(volume)),
                         "encodeVolumeInfoToXML");
            }
            QUrl withoutPassword = parsed;
            withoutPassword.setPassword(QString());
            url = QString::fromUtf8(withoutPassword.toEncoded(QUrl::FullyEncoded));
        }
        QDomElement value = document.createElement(QStringLiteral("Value"));
        value.setAttribute(QStringLiteral("FullUrl"), url);
        root.appendChild(value);
    }
    return document.toString(1);
}

QString RemountHelper::encodeUrlListToXML(const QList<QString>& urls) {
    QList<VolumeInfo> records;
    records.reserve(urls.size());
    for (const QString& url : urls) records.append({url});
    return encodeVolumeInfoToXML(records);
}

bool RemountHelper::splitUrl(const QString& url, QString& address, QString& user, QString& password) {
    address.clear();
    user.clear();
    password.clear();
    if (url.isEmpty()) return true;
    const QUrl parsed = QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode);
    if (!parsed.isValid()) return false;
    user = parsed.userName(QUrl::FullyDecoded);
    password = parsed.password(QUrl::FullyDecoded);
    address = parsed.toDisplayString(QUrl::RemoveUserInfo);
    return true;
}

QString RemountHelper::joinUrl(const QString& url, const QString& user, const QString& password) {
    QUrl joined;
    if (!url.isEmpty()) joined.setUrl(url, QUrl::TolerantMode);
    if (!user.isEmpty()) joined.setUserName(user, QUrl::DecodedMode);
    if (!password.isEmpty()) joined.setPassword(password, QUrl::DecodedMode);
    return joined.isValid() ? QString::fromUtf8(joined.toEncoded(QUrl::FullyEncoded)) : QString();
}
