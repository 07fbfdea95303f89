#pragma once

// The bodies of the fuzz targets of the file handler layer, shared with the
// test that replays their seeds. Each answers false when an invariant breaks.

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/filehandler/AppleDouble.h"
#include "base/platform/PMacForkImp.h"

namespace vandrelfuzz {

// Reads an AppleDouble companion from memory: whatever the entry table
// claims, nothing read may exceed the input, a bad header must fail, and a
// second read of the same bytes must agree with the first.
inline bool FuzzAppleDouble(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AppleDouble::MacFileInfo first;
    PMacResourceFork fork;
    fork.OpenDetached();
    bool wroteFork = false;
    bool ok;
    {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        ok = AppleDouble::readCompanion(device, &first, &fork, &wroteFork);
    }
    bool goodHeader = size >= 26 && std::memcmp(data, "\x00\x05\x16\x07\x00\x02\x00\x00", 8) == 0;
    if (ok && !goodHeader) return false;
    if (first.finderInfo.size() > static_cast<qsizetype>(size)) return false;
    if (fork.Size() > static_cast<int64_t>(size)) return false;
    if (!first.finderInfo.isEmpty() && (first.type.size() > 4 || first.creator.size() > 4)) return false;

    AppleDouble::MacFileInfo second;
    QBuffer again(&bytes);
    again.open(QIODevice::ReadOnly);
    if (AppleDouble::readCompanion(again, &second, nullptr, nullptr) != ok) return false;
    return second.finderInfo == first.finderInfo && second.type == first.type &&
           second.creator == first.creator;
}

}  // namespace vandrelfuzz
