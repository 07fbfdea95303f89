#pragma once

// The body of the occurrence record's fuzz target, shared with the test that
// replays its seeds: a list of variants read from QDataStream bytes, handed
// to the 16-value reader. Answers false when an invariant breaks.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QVariant>
#include <QVariantList>
#include <cstddef>
#include <cstdint>

#include "core/jobs/Occurrence.h"

namespace vandrelfuzz {

constexpr QDataStream::Version kOccurrenceStreamVersion = QDataStream::Qt_6_0;

// A big-endian number at the offset of the bytes; false past their end.
template <typename T>
inline bool PeekNumber(const QByteArray& bytes, qint64 at, T& value) {
    if (at < 0 || at > qint64(bytes.size()) - qint64(sizeof(T))) return false;
    quint64 v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | quint8(bytes[qsizetype(at + qint64(i))]);
    value = T(v);
    return true;
}

// The size of the variant's value that starts at the offset, for the kinds
// that the reader takes: scalars, texts, byte arrays, dates and times (no
// time zone, which would load a zone by its name). Texts and byte arrays
// are checked against the bytes left before anything is read; -1 when the
// value is not one of these or does not fit.
inline qint64 PlainValueSize(const QByteArray& bytes, qint64 at, quint32 type) {
    const qint64 left = qint64(bytes.size()) - at;
    qint64 need = -1;
    switch (type) {
        case QMetaType::UnknownType:
            need = 0;
            break;
        case QMetaType::Bool:
            need = 1;
            break;
        case QMetaType::QChar:
            need = 2;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            need = 4;
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QDate:
            need = 8;
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            quint32 length = 0;
            if (!PeekNumber(bytes, at, length)) return -1;
            // All ones: the null text.
            need = 4 + (length == 0xFFFFFFFFu ? 0 : qint64(length));
            if (type == QMetaType::QString && length != 0xFFFFFFFFu && length % 2 != 0) return -1;
            break;
        }
        case QMetaType::QDateTime: {
            qint8 spec = 0;
            if (!PeekNumber(bytes, at + 12, spec)) return -1;
            if (spec == Qt::LocalTime || spec == Qt::UTC)
                need = 13;
            else if (spec == Qt::OffsetFromUTC)
                need = 17;
            else
                return -1;
            break;
        }
        default:
            return -1;
    }
    return need <= left ? need : -1;
}

// The variants of a list in the stream form of QVariantList, read by Qt one
// at a time once its size is known to fit in the bytes left. Ends at the
// first value of another kind or that does not fit; what was read before
// stays.
inline QVariantList ReadVariants(const QByteArray& bytes) {
    QVariantList values;
    QDataStream in(bytes);
    in.setVersion(kOccurrenceStreamVersion);
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok) return values;
    // Each value takes at least its kind and null flag.
    const qint64 left = qint64(bytes.size()) - in.device()->pos();
    if (qint64(count) > left / 5) return values;
    values.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = in.device()->pos();
        quint32 type = 0;
        if (!PeekNumber(bytes, at, type) || PlainValueSize(bytes, at + 5, type) < 0) break;
        QVariant value;
        in >> value;
        if (in.status() != QDataStream::Ok) break;
        values.append(value);
    }
    return values;
}

inline bool SameTime(const QDateTime& a, const QDateTime& b) {
    if (a.isValid() != b.isValid()) return false;
    return !a.isValid() || (a.date() == b.date() && a.time() == b.time() && a.timeSpec() == b.timeSpec());
}

// The reader takes exactly 16 values or nothing; what it read writes to a
// stream that reads back to the same record.
inline bool FuzzOccurrenceStream(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QVariantList values = ReadVariants(bytes);
    const qsizetype before = values.size();
    MXCore::OccurrenceFullInfo record;
    const QVariantList untouched = record.serialize();
    const bool read = record.deserialize(values);
    if (read != (before >= 16)) return false;
    if (!read) return values.size() == before && record.serialize() == untouched;
    if (values.size() != before - 16) return false;

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(kOccurrenceStreamVersion);
        out << record.serialize();
    }
    QVariantList back = ReadVariants(written);
    MXCore::OccurrenceFullInfo again;
    if (back.size() != 16 || !again.deserialize(back) || !back.isEmpty()) return false;
    const QVariantList first = record.serialize();
    const QVariantList second = again.serialize();
    for (qsizetype i = 0; i < first.size(); ++i)
        if (i != 1 && first[i] != second[i]) return false;
    return SameTime(record.time, again.time);
}

}  // namespace vandrelfuzz
