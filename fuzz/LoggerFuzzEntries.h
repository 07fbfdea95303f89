#pragma once

// The body of the fuzz target of the logger's transfer forms, shared with
// the test that replays its seeds. The host carries the forms as QDataStream
// bytes; the bytes are read here with every count and length checked against
// what is left, since Qt's own reading trusts them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "SmallStack.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/services/MarloxLogger.h"

namespace vandrelfuzz {

// Big-endian QDataStream bytes (Qt 6 format) as the transfer forms use them:
// a list of variants of the kinds bool, int, uint, qlonglong, qulonglong,
// double, QString and QStringList. False on anything else or on bytes that
// run short.
class BoundedVariantReader {
public:
    BoundedVariantReader(const uint8_t* data, size_t size) : at(data), left(size) {}

    bool readList(QList<QVariant>& values) {
        quint32 count = 0;
        // A variant takes at least its type and its null flag.
        if (!read32(count) || count > left / 5) return false;
        values.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            QVariant value;
            if (!readVariant(value)) return false;
            values.append(value);
        }
        return true;
    }

    size_t remaining() const { return left; }

private:
    bool take(void* out, size_t bytes) {
        if (bytes > left) return false;
        if (bytes) std::memcpy(out, at, bytes);
        at += bytes;
        left -= bytes;
        return true;
    }
    bool read8(quint8& value) { return take(&value, 1); }
    bool read32(quint32& value) {
        uint8_t bytes[4];
        if (!take(bytes, 4)) return false;
        value = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
        return true;
    }
    bool read64(quint64& value) {
        quint32 high = 0, low = 0;
        if (!read32(high) || !read32(low)) return false;
        value = quint64(high) << 32 | low;
        return true;
    }
    bool readString(QString& text) {
        quint32 bytes = 0;
        if (!read32(bytes)) return false;
        if (bytes == 0xFFFFFFFFu) {
            text = QString();
            return true;
        }
        if (bytes % 2 != 0 || bytes > left) return false;
        text.resize(qsizetype(bytes / 2));
        for (qsizetype i = 0; i < text.size(); ++i) {
            text[i] = QChar(char16_t(at[0] << 8 | at[1]));
            at += 2;
        }
        left -= bytes;
        return true;
    }
    bool readVariant(QVariant& value) {
        quint32 type = 0;
        quint8 isNull = 0;
        if (!read32(type) || !read8(isNull) || isNull > 1) return false;
        switch (type) {
            case QMetaType::Bool: {
                quint8 flag = 0;
                if (!read8(flag)) return false;
                value = flag != 0;
                return true;
            }
            case QMetaType::Int:
            case QMetaType::UInt: {
                quint32 number = 0;
                if (!read32(number)) return false;
                value = type == QMetaType::Int ? QVariant(qint32(number)) : QVariant(number);
                return true;
            }
            case QMetaType::LongLong:
            case QMetaType::ULongLong: {
                quint64 number = 0;
                if (!read64(number)) return false;
                value = type == QMetaType::LongLong ? QVariant(qint64(number)) : QVariant(qulonglong(number));
                return true;
            }
            case QMetaType::Double: {
                quint64 bits = 0;
                if (!read64(bits)) return false;
                double number;
                std::memcpy(&number, &bits, sizeof number);
                value = number;
                return true;
            }
            case QMetaType::QString: {
                QString text;
                if (!readString(text)) return false;
                value = text;
                return true;
            }
            case QMetaType::QStringList: {
                quint32 count = 0;
                if (!read32(count) || count > left / 4) return false;
                QStringList texts;
                texts.reserve(count);
                for (quint32 i = 0; i < count; ++i) {
                    QString text;
                    if (!readString(text)) return false;
                    texts.append(text);
                }
                value = texts;
                return true;
            }
            default:
                return false;
        }
    }

    const uint8_t* at;
    size_t left;
};

inline bool LoggerFormsBody(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const uint8_t selector = data[0];
    QList<QVariant> values;
    BoundedVariantReader reader(data + 1, size - 1);
    if (!reader.readList(values)) return true;
    const qsizetype before = values.size();
    MXCore::SimpleLogManager manager;
    switch (selector % 4) {
        case 0:
        case 1: {
            // With and without a record of the receiver's own.
            MarloxLogger target(1, TaskDescription(), selector % 4 == 0 ? new ProblemJobInfo : nullptr,
                                &manager);
            const QList<QVariant> copy = values;
            if (!target.deserializeForServer(values)) return values == copy && before < 35;
            const qsizetype taken = before - values.size();
            const bool withRecord = copy.at(13).toBool() && target.getProblemJobInfo();
            if (taken != (withRecord ? 35 : 14)) return false;
            QList<QVariant> written = target.serialize(true);
            if (written.size() != 35) return false;
            MarloxLogger again(2, TaskDescription(), new ProblemJobInfo, &manager);
            QList<QVariant> rewritten = written;
            // Without a record in the form its block stays behind.
            if (!again.deserializeForServer(rewritten) ||
                rewritten.size() != (written.at(13).toBool() ? 0 : 21))
                return false;
            // The receiver's own record is kept when the form has none.
            if (written.at(13).toBool() && again.serialize(true) != written) return false;
            return MXCore::LogMessageToVariants(again.getLastMessage()) == written.mid(0, 12);
        }
        case 2: {
            const QList<QVariant> copy = values;
            std::unique_ptr<MarloxLogger> read(MarloxLogger::deserializeForScriptExecutor(values, &manager));
            if (!read) return values == copy;
            const qsizetype taken = before - values.size();
            if (taken != (copy.at(9).toBool() ? 31 : 10)) return false;
            QList<QVariant> written = read->serialize(false);
            if (written.size() != 31) return false;
            std::unique_ptr<MarloxLogger> again(
                MarloxLogger::deserializeForScriptExecutor(written, &manager));
            return again && written.size() == (read->getProblemJobInfo() ? 0 : 21) &&
                   again->serialize(false) == read->serialize(false);
        }
        default: {
            ProblemJobInfo record;
            const QList<QVariant> copy = values;
            if (!record.deserialize(values)) return values == copy && before < 21;
            if (before - values.size() != 21) return false;
            QList<QVariant> written = record.serialize();
            ProblemJobInfo again;
            return written.size() == 21 && again.deserialize(written) && written.isEmpty() &&
                   again.serialize() == record.serialize();
        }
    }
}

struct LoggerFormsRun {
    const uint8_t* data;
    size_t size;
    bool passed;
};

inline void* RunLoggerForms(void* argument) {
    auto* run = static_cast<LoggerFormsRun*>(argument);
    run->passed = LoggerFormsBody(run->data, run->size);
    return nullptr;
}

// The first byte picks the reader (server form with and without a record of
// the receiver's own, script-executor form, problem record); the rest is the
// stream. Each reader takes its whole form or nothing, and what it read
// writes and reads back the same.
inline bool FuzzLoggerForms(const uint8_t* data, size_t size) {
    LoggerFormsRun run{data, size, false};
    return RunOnSmallStack(RunLoggerForms, &run) && run.passed;
}

}  // namespace vandrelfuzz
