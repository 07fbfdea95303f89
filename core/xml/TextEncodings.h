#pragma once

#include <QByteArray>
#include <QString>

// SanitizeFileName (control characters, U+FFFD and U+FFFC to "_", then form
// D) and EncodeText for a named encoding come from there.
#include "base/filehandler/FileNameText.h"

// Texts to bytes and back outside the XML parser, and the names under which
// paths reach a file system or a C library. None of these throws or logs.

// The UTF-8 bytes of the text, after EF BB BF when asked for.
QByteArray EncodeText(const QString& text, bool writeByteOrderMark = false);
// The UTF-16 units of the text in this machine's byte order, without a mark.
QByteArray EncodeUtf16(const QString& text);

bool HasUtf16Bom(const QByteArray& bytes);
bool HasUtf8Bom(const QByteArray& bytes);

// False for an encoding the converters do not know; else whether the bytes
// decode in it without an invalid sequence.
bool IsValidEncoding(const QByteArray& encoding, const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);

// Whether the bytes read better as Mac OS Roman than as Latin-1, by the
// plausibility of their characters above 127.
bool LooksLikeMacRoman(const QByteArray& bytes);

// UTF-16 or UTF-8 by their byte-order mark, else UTF-8 when valid, else Mac
// OS Roman when it looks like it, else Latin-1. A negative length reads up to
// the first zero byte.
QString DecodeDetected(const QByteArray& bytes);
QString DecodeDetected(const char* bytes, qsizetype length);
// UTF-16 after a UTF-16 mark, else UTF-8 (without a leading EF BB BF).
QString DecodeUtf16OrUtf8(const QByteArray& bytes);
QString DecodeUtf16OrUtf8(const char* bytes, qsizetype length);

// The legacy encodings "Apple Roman" (Mac OS Roman) and "Shift-JIS".
QString DecodeAppleRoman(const QByteArray& bytes);
QString DecodeAppleRoman(const char* bytes, int length);
QString DecodeShiftJis(const QByteArray& bytes);
QString DecodeShiftJis(const char* bytes, int length);
QByteArray EncodeAppleRoman(const QString& text);
QByteArray EncodeShiftJis(const QString& text);

// By encoding name, with a fresh converter each call; invalid input gives
// U+FFFD (decoding) or the encoding's substitute (encoding). An unknown name
// gives a null text or empty bytes.
QString DecodeWithEncoding(const QByteArray& encoding, const char* bytes, int length);
QByteArray EncodeWithEncoding(const QByteArray& encoding, const QString& text);

// U+0000 to U+001F and U+007F become "_".
void ReplaceControlCharacters(QString& text);
// The byte form in which a path goes to a C library: the UTF-8 bytes of the
// text with control characters, U+FFFD and U+FFFC turned into "_", not
// normalised, since Linux file systems tell composed and decomposed names
// apart.
QByteArray ToFileSystemName(const QString& text);
// As SanitizeFileName, with ":" and "/" replaced too.
QString SanitizePathComponent(const QString& text);
// As SanitizeFileName, with the characters Windows forbids in names replaced
// (":", "/" and the backslash kept).
QString SanitizeWindowsPath(const QString& text);
// As SanitizeWindowsPath, with ":", "/" and the backslash replaced too.
QString SanitizeWindowsPathComponent(const QString& text);
// "*", '"', "<", ">", "|" and every "?" but that of a leading "\\?\" become
// "_".
void ReplaceWindowsReservedCharacters(QString& text);
// The first character of every "/"-separated component that begins with "."
// becomes "_".
QString ReplaceLeadingDots(const QString& path);
