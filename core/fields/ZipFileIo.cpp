#include "core/fields/ZipFileIo.h"

#include <QFile>
#include <limits>

bool ZipFileIo::ReadAt(QFile& file, void* buffer, size_t size, uint64_t offset) {
    if (offset > uint64_t(std::numeric_limits<qint64>::max()) || !file.seek(qint64(offset))) return false;
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const qint64 n = file.read(out, qint64(size));
        if (n <= 0) return false;
        out += n;
        size -= size_t(n);
    }
    return true;
}
