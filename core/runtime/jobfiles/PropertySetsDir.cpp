#include "core/runtime/jobfiles/PropertySetsDir.h"

PropertySetsDir::PropertySetsDir(QString path) : mPath(std::move(path)), mDir(mPath) {
    const QStringList names = mDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) mTaken.insert(name);
}

QString PropertySetsDir::CreateNew() {
    QString name;
    for (qint64 n = 0;; ++n) {
        name = QString::number(n);
        if (!mTaken.contains(name)) break;
    }
    if (!mDir.mkdir(name)) return QString();
    mTaken.insert(name);
    return mDir.absoluteFilePath(name);
}
