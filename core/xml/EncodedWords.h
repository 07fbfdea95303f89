#pragma once

#include <QByteArray>
#include <QString>

#include "core/runtime/VandrelExport.h"

// The encoded words of mail headers (RFC 2047): "=?charset?Q?text?=" and
// "=?charset?B?text?=". None of these throws or logs.

// The text of a raw header value. Without "=?" the bytes are read as UTF-8,
// or in the local 8-bit encoding when asked. Blank-only runs between words
// are dropped; any malformed word gives back the whole input read as UTF-8.
VANDREL_EXPORT QString DecodeEncodedWords(const QByteArray& bytes, bool local8Bit);

// A text that may hold encoded words (a charset may carry a "*" language
// tag): each word decoded, the text between them kept unless it is blanks
// only.
VANDREL_EXPORT QString DecodeEncodedWordsInText(const QString& text);

// The text as Base64 words of at most 40 bytes each, never splitting a
// character, joined by CR LF and a blank. An unknown charset gives words
// with empty text.
VANDREL_EXPORT QByteArray EncodeWords(const QString& text, const QByteArray& charset);
