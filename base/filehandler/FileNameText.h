#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// The text given in encoding.
QByteArray EncodeText(const QString& text, QStringConverter::Encoding encoding);
// Every control character (U+0000 to U+001F, U+007F), U+FFFD and U+FFFC
// becomes "_"; the result is in decomposed form (NFD).
QString SanitizeFileName(const QString& name);
// The same replacements, composition left as it is: the form for names this
// system creates, since its file systems tell composed and decomposed names
// apart.
QString ReplaceFileNameControls(const QString& name);
