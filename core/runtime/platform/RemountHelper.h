#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "core/runtime/VandrelExport.h"

// Brings back the network volumes the host's flows depend on, and the pieces
// around it: the XML forms of the host's two lists, splitting and joining
// addresses, addresses without user information, text for the log. No
// password or user name is ever written to the log.
class VANDREL_EXPORT RemountHelper {
public:
    struct VolumeInfo {
        QString fullUrl;  // may carry a user name (and, in records stored before, a password)
    };

    // Where the host keeps share passwords, out of the volume records.
    class CredentialStore {
    public:
        virtual ~CredentialStore() = default;
        // volume is the address without user information.
        virtual bool store(const QString& volume, const QString& user, const QString& password) = 0;
        virtual bool lookup(const QString& volume, QString& user, QString& password) = 0;
    };
    // The store stays the caller's; null removes it.
    static void setCredentialStore(CredentialStore* store);

    // Every "%" becomes "#".
    static QString convForLogs(const QString& text);
    // Empty (and logged) when the address cannot be read.
    static QString getUrlWithoutUserInfo(const QString& url);
    // The first record for the same volume (user information and letter case
    // aside), or -1.
    static int hasThisUrl(const QList<VolumeInfo>& records, const QString& url);
    // Mounts the volume; credentials come from the address or, when it has
    // no password, from the credential store, and travel apart from it.
    static bool mountUrl(const QString& url, QString& error);
    // Mounts every wanted volume that is not mounted, with the address of its
    // record where there is one; appends the wanted addresses mounted and
    // the failures with their texts. True when no mount failed.
    static bool remountFromUrlList(const QList<QString>& wanted, const QList<VolumeInfo>& records,
                                   QList<QString>& mounted, QMap<QString, QString>& failed);

    static QList<VolumeInfo> decodeVolumeInfoFromXML(const QString& xml);
    // Addresses are written without their passwords, which go to the
    // credential store (and nowhere when none is installed).
    static QString encodeVolumeInfoToXML(const QList<VolumeInfo>& records);
    static QString encodeUrlListToXML(const QList<QString>& urls);

    // The address without user information (display form), the user name and
    // the password (decoded); false when the address cannot be read.
    static bool splitUrl(const QString& url, QString& address, QString& user, QString& password);
    // Empty when the result is not a valid address.
    static QString joinUrl(const QString& url, const QString& user, const QString& password);
};
