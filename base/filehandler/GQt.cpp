/*
 * Converts text, paths, names, lists and dates between Qt and the base library, and wraps a few
 * file and string table calls in Qt types. Strings cross as UTF-16 units, while paths, names and
 * buffers cross as UTF-8 bytes. Text coming back to Qt passes through ToQString or
 * BufferToQString, where the cut at the first zero and the unified line ends are applied; the
 * list, path and name functions build on these. The functions keep no state of their own.
 */
#include "base/filehandler/GQt.h"

#include <QTimeZone>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"

namespace GQt {

namespace {

QString NormalizeLineEnds(QString text) {
    // Pairs go first; replacing lone CR first would turn each CR LF into two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

// The path as UTF-8 bytes: names reach the file system exactly as Qt holds
// them, never re-composed on the way.
GPathName PathFromUtf8(const QByteArray& bytes) {
    GPathName path;
    path.SetNativeBytes(GBuffer(bytes.constData(), static_cast<int>(bytes.size())));
    return path;
}

}  // namespace

GString ToGString(const QString& text, bool keep) {
    // The length is in bytes, two for each UTF-16 unit, so "abc" passes 6. Zeros inside the text
    // are passed along, unlike in ToGStringFromQString.
    return GString(text.utf16(), static_cast<int>(text.size() * 2), GEncoding::GetUnicode(), keep);
}

GString ToGStringFromQString(const QString& text, bool keep) {
    qsizetype end = text.indexOf(QChar(0));
    // head only points into text, which outlives the call. For a, b, U+0000, c it covers two
    // units, or 4 bytes.
    QStringView head = end < 0 ? QStringView(text) : QStringView(text).left(end);
    return GString(head.utf16(), static_cast<int>(head.size() * 2), GEncoding::GetUnicode(), keep);
}

// The second parameter has no effect. Zeros in path are kept here; ToGPathNameFromQString cuts at
// the first one.
GPathName ToGPathName(const QString& path, bool) { return PathFromUtf8(path.toUtf8()); }

GPathName ToGPathNameFromQString(const QString& path) {
    qsizetype end = path.indexOf(QChar(0));
    return PathFromUtf8((end < 0 ? path : path.left(end)).toUtf8());
}

QString ToQString(const GString& text) {
    GBuffer units;
    text.ConvertTo(units, GEncoding::GetUnicode());
    const auto* data = reinterpret_cast<const char16_t*>(units.GetData());
    // The scan is bounded by the length, so the buffer needs no terminating zero.
    qsizetype count = units.GetLength() / 2;
    qsizetype end = 0;
    while (end < count && data[end] != 0) ++end;
    // This QString constructor copies the characters, so the text does not depend on units after
    // the return.
    return NormalizeLineEnds(QString(reinterpret_cast<const QChar*>(data), end));
}

QString ToQStringFromGString(const GString& text) { return ToQString(text); }

QString CurrentExceptionCause() { return ToQString(GCurrentExceptionCause()); }

QString CurrentExceptionText() { return ToQString(GCurrentExceptionText()); }

QString PathToQString(const GPathName& path) {
    GBuffer bytes = path.GetNativeBytes();
    return BufferToQString(bytes);
}

GBuffer ToGBuffer(const QString& text) {
    QByteArray bytes = text.toUtf8();
    qsizetype end = bytes.indexOf('\0');
    if (end < 0) end = bytes.size();
    return GBuffer(bytes.constData(), static_cast<int>(end));
}

QString BufferToQString(const GBuffer& bytes) {
    QByteArray copy(bytes.GetData(), bytes.GetLength());
    qsizetype end = copy.indexOf('\0');
    if (end >= 0) copy.truncate(end);
    // Working on bytes before decoding is possible because UTF-8 builds its multi-byte characters
    // only from bytes of 0x80 and above; a zero, CR or LF byte is thus always that character.
    copy.replace("\r\n", "\n");
    copy.replace('\r', '\n');
    return QString::fromUtf8(copy);
}

QString ToQStringFromGBuffer(const GBuffer& bytes) { return BufferToQString(bytes); }

// Takes every byte, zeros included, so it suits binary data, where ToGBuffer would stop at the
// first zero.
GBuffer ByteArrayToGBuffer(const QByteArray& bytes) {
    return GBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

QByteArray ToQByteArray(const GBuffer& bytes) { return QByteArray(bytes.GetData(), bytes.GetLength()); }

GName ToGName(const QString& text) {
    GName name;
    // A null text gives an unassigned name, while an empty but non-null one is assigned.
    // NameToQString turns a null name back into a null text.
    if (text.isNull()) return name;
    name.Assign(ToGBuffer(text));
    return name;
}

QString NameToQString(const GName& name) {
    if (name.IsNull()) return QString();
    return BufferToQString(name.GetText());
}

GArray<GString> ToGStringArray(const QStringList& list) {
    GArray<GString> out;
    for (const QString& text : list) out.Append(ToGString(text, true));
    return out;
}

GPathNameArray ToGPathNameArray(const QStringList& list) {
    GPathNameArray out;
    for (const QString& path : list) out.Append(ToGPathName(path, true));
    return out;
}

QStringList ToQStringList(const GArray<GString>& list) {
    QStringList out;
    for (const GString& text : list) out.append(ToQString(text));
    return out;
}

QStringList PathsToQStringList(const GPathNameArray& list) {
    QStringList out;
    for (const GPathName& path : list) out.append(PathToQString(path));
    return out;
}

GDateValue DateToGDateValue(const QDate& date, bool isUTC) {
    GDateValue value;
    value.SetDate(date.day(), date.month(), date.year(), isUTC);
    return value;
}

GDateValue DateTimeToGDateValue(const QDateTime& dateTime) {
    QDate d = dateTime.date();
    QTime t = dateTime.time();
    GDateValue value;
    // The clock fields are passed as they read, without conversion; the last argument tells
    // whether they mean UTC.
    value.Set(d.day(), d.month(), d.year(), t.hour(), t.minute(), t.second(), dateTime.timeSpec() == Qt::UTC);
    return value;
}

GDateValue DateTimeToGDateValueByOffset(const QDateTime& dateTime) {
    try {
        QDate d = dateTime.date();
        QTime t = dateTime.time();
        GDateValue value;
        // The flag follows the offset, not the time spec. Local time in London in winter has
        // offset 0 and is marked UTC here, but local by DateTimeToGDateValue.
        value.Set(d.day(), d.month(), d.year(), t.hour(), t.minute(), t.second(),
                  dateTime.offsetFromUtc() == 0);
        return value;
    } catch (...) {
        return GDateValue(true);
    }
}

QDateTime ToQDateTime(const GDateValue& date, bool isUTC) {
    // The fields are taken as UTC whatever isUTC says; isUTC only decides whether the result stays
    // in UTC or is converted to local time.
    QDateTime utc(QDate(date.year, date.month, date.day), QTime(date.hour, date.minute, date.second),
                  Qt::UTC);
    return isUTC ? utc : utc.toLocalTime();
}

// The date is taken after the conversion, since the day can change: 23:30 UTC is 01:30 on the next
// day at two hours ahead.
QDate ToQDate(const GDateValue& date, bool isUTC) { return ToQDateTime(date, isUTC).date(); }

QTime ToQTime(const GDateValue& date, bool isUTC) { return ToQDateTime(date, isUTC).time(); }

void CopyModificationDate(const QString& source, const QString& target) {
    GDateValue date;
    GFileSystem::GetModificationDate(ToGPathName(source, true), date);
    GFileSystem::SetModificationDate(ToGPathName(target, true), date);
}

void CopyCreationDate(const QString& source, const QString& target) {
    GDateValue date;
    GFileSystem::GetCreationDate(ToGPathName(source, true), date);
    GFileSystem::SetCreationDate(ToGPathName(target, true), date);
}

void CopyFileDates(const QString& source, const QString& target) {
    GFileSystem::CopyDates(ToGPathName(source, true), ToGPathName(target, true));
}

void GetMacFileInfo(const QString& path, QString& type, QString& creator) {
    const GFileType* record = GFileSystem::GetMacFileInfo(ToGPathName(path, true));
    type = BufferToQString(record->GetTypeCode());
    creator = BufferToQString(record->GetCreatorCode());
}

void SetMacFileInfo(const QString& path, const QString& type, const QString& creator) {
    // The registry lookup takes the creator before the type, the reverse of this function's own
    // parameters.
    const GFileType* record =
        GFileTypeRegistry::FindByCreatorAndType(ToGBuffer(creator), ToGBuffer(type), GString::kEmpty);
    GPathName target = ToGPathName(path, true);
    GFileSystem::SetMacFileInfo(target, record, false);
}

QString LocalizedString(int32_t id) { return ToQString(GStringFileManager::GetString(id)); }

QStringList LocalizedStringList(int32_t firstId) {
    QStringList out;
    for (int32_t id = firstId;; ++id) {
        const GString& text = GStringFileManager::GetString(id);
        // An empty text is the only thing that ends the loop, so a list in the string table needs
        // an id without text after its last entry.
        if (text.IsEmpty()) break;
        out.append(ToQString(text));
    }
    return out;
}

QString LocalizedWrappedString(int32_t id) {
    QString text = LocalizedString(id).trimmed();
    // Splitting at LF is enough, as ToQString has already unified the line ends. Each line is
    // wrapped by itself, so existing breaks stay.
    QStringList lines = text.split(QChar('\n'));
    QStringList wrapped;
    constexpr qsizetype kWidth = 80;
    for (const QString& line : lines) {
        QString rest = line;
        while (rest.size() > kWidth) {
            // The backward search starts at index 80, just past the width, so a space there still
            // allows a full line of 80 characters.
            qsizetype cut = rest.lastIndexOf(QChar(' '), kWidth);
            // No space gives -1 and a leading one gives 0; both cut at 80 instead. A word of 200
            // letters becomes pieces of 80, 80 and 40.
            if (cut <= 0) cut = kWidth;
            wrapped.append(rest.left(cut));
            rest = rest.mid(cut).trimmed();
        }
        wrapped.append(rest);
    }
    return wrapped.join(QChar('\n'));
}

}  // namespace GQt
