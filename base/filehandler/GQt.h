#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>

class GBuffer;
class GDateValue;
class GName;
class GPathName;
class GString;
template <class T>
class GArray;
using GPathNameArray = GArray<GPathName>;

// Conversions between Qt values and the base library's values. Text is
// UTF-16 on the string side and UTF-8 on the byte side; conversions towards
// Qt end at the first zero and turn CR LF and lone CR into LF.
namespace GQt {

GString ToGString(const QString& text, bool keep);
// Ends at the first U+0000.
GString ToGStringFromQString(const QString& text, bool keep = false);
GPathName ToGPathName(const QString& path, bool keep);
GPathName ToGPathNameFromQString(const QString& path);
QString ToQString(const GString& text);
QString ToQStringFromGString(const GString& text);
QString PathToQString(const GPathName& path);
// UTF-8 bytes up to the first zero byte.
GBuffer ToGBuffer(const QString& text);
QString BufferToQString(const GBuffer& bytes);
QString ToQStringFromGBuffer(const GBuffer& bytes);
GBuffer ByteArrayToGBuffer(const QByteArray& bytes);
QByteArray ToQByteArray(const GBuffer& bytes);
GName ToGName(const QString& text);
QString NameToQString(const GName& name);
// Only inside a catch block: GCurrentExceptionCause as a Qt text.
QString CurrentExceptionCause();
// Only inside a catch block: GCurrentExceptionText as a Qt text.
QString CurrentExceptionText();

GArray<GString> ToGStringArray(const QStringList& list);
GPathNameArray ToGPathNameArray(const QStringList& list);
QStringList ToQStringList(const GArray<GString>& list);
QStringList PathsToQStringList(const GPathNameArray& list);

GDateValue DateToGDateValue(const QDate& date, bool isUTC);
// UTC for Qt::UTC, local time for every other spec.
GDateValue DateTimeToGDateValue(const QDateTime& dateTime);
// UTC when the offset from UTC is 0, local time otherwise; the current time
// when anything fails.
GDateValue DateTimeToGDateValueByOffset(const QDateTime& dateTime);
QDateTime ToQDateTime(const GDateValue& date, bool isUTC);
QDate ToQDate(const GDateValue& date, bool isUTC);
QTime ToQTime(const GDateValue& date, bool isUTC);

// File operations on Qt paths; the base library's exceptions pass through.
void CopyModificationDate(const QString& source, const QString& target);
void CopyCreationDate(const QString& source, const QString& target);
void CopyFileDates(const QString& source, const QString& target);
void GetMacFileInfo(const QString& path, QString& type, QString& creator);
void SetMacFileInfo(const QString& path, const QString& type, const QString& creator);

QString LocalizedString(int32_t id);
// The texts of id, id + 1, ... up to the first id without one.
QStringList LocalizedStringList(int32_t firstId);
// Trimmed, one kind of line end, lines wrapped at 80 characters.
QString LocalizedWrappedString(int32_t id);

}  // namespace GQt
