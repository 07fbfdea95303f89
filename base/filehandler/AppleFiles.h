#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The Mac-specific file operations under the file handler: copies and moves
// that keep dates, permissions and links, through the base library's
// file-system facade, and the application, package and fork lookups. Errors
// leave through the out error text; nothing is logged here.
class AppleFiles {
public:
    // What stands for a File Manager reference here: the native path of an
    // item that exists.
    struct FSRef {
        QByteArray nativePath;
    };

    // Copies a file, link or folder tree into folder under name, replacing
    // what is there.
    static bool copyFile(const QString& source, const QString& folder, const QString& name, QString& error);
    // Moves a file or folder into folder under name, also between volumes
    // (a copy, then the source is deleted); an item already at the target
    // is never replaced.
    static bool move(const QString& source, const QString& folder, const QString& name, QString& error);
    // A program named name on PATH, or the program of the desktop entry of
    // the bundle id or name (XDG data folders); empty when none exists.
    static QString findApplication(const QString& name, const QString& bundleId);
    static bool isPackage(const QString& path);
    // Data size plus the resource fork; 0 for anything but a regular file.
    static qint64 getSizeWithResourceFork(const QString& path);
    static bool getFSRef(const QString& path, FSRef& ref);
    // The path when it exists, else the nearest existing ancestor; empty when
    // none is found before the root.
    static QString getExistingAncestor(const QString& path);
    static QUrl createURL(const QString& path);
    static QString urlToPath(const QString& url);
    // Soft and hard limit of open files; 0, or the system error number.
    static int setFileDescriptorLimit(int limit);
    // Login items are not kept on this system: always false.
    static bool setLoginItem(const QString& path, bool add);
    // The companion "._" + name of an existing item when it exists, else a
    // null text.
    static QString getAppleDoublePath(const QString& path);
};
