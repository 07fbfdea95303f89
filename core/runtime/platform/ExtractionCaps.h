#pragma once

#include <QtGlobal>
#include <atomic>

// The process-wide caps of one archive extraction: the bytes it may write
// and the entries an archive may hold. Any thread may read or set them.
class ExtractionCaps {
public:
    constexpr ExtractionCaps(qint64 defaultBytes, qint64 defaultEntries)
        : defaultBytes(defaultBytes),
          defaultEntries(defaultEntries),
          bytes(defaultBytes),
          entries(defaultEntries) {}

    // A value of 0 or less restores its default; bytes stop at 2^62, so that
    // sums of two caps never wrap.
    void Set(qint64 maxBytes, qint64 maxEntries) {
        constexpr qint64 kCeiling = qint64(1) << 62;
        bytes = maxBytes > 0 ? (maxBytes < kCeiling ? maxBytes : kCeiling) : defaultBytes;
        entries = maxEntries > 0 ? maxEntries : defaultEntries;
    }
    qint64 Bytes() const { return bytes; }
    qint64 Entries() const { return entries; }

private:
    const qint64 defaultBytes;
    const qint64 defaultEntries;
    std::atomic<qint64> bytes;
    std::atomic<qint64> entries;
};
