/*
 * Encodes text and cleans file names; SanitizeFileName is ReplaceFileNameControls followed by
 * decomposition.
 */
#include "base/filehandler/FileNameText.h"

#include <QStringEncoder>

QByteArray EncodeText(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

QString ReplaceFileNameControls(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        char16_t u = c.unicode();
        // One unit replaces one unit, so the length stays: a, tab, b becomes a_b.
        if (u < 0x20 || u == 0x7F || u == 0xFFFD || u == 0xFFFC) c = QChar('_');
    }
    return out;
}

QString SanitizeFileName(const QString& name) {
    return ReplaceFileNameControls(name).normalized(QString::NormalizationForm_D);
}
