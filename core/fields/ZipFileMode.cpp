#include "core/fields/ZipFileMode.h"

#include <QByteArray>
#include <QFile>

mode_t ZipFileMode::Umask() {
    // umask() itself sets a new mask, which races with other threads making
    // files; the kernel reports the mask in the process status.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(value & 0777);
        }
    }
    return 022;
}

std::optional<mode_t> ZipFileMode::ExtractedMode(int system, uint32_t externalAttributes) {
    if ((system == 0 || system == 10) && externalAttributes > 0x400000) system = 3;
    if (!IsUnixSystem(system)) return std::nullopt;
    const mode_t bits = mode_t((externalAttributes >> 16) & 0777);
    if (bits == 0) return std::nullopt;
    return bits & ~Umask();
}

mode_t ZipFileMode::AddedPermissions(uint32_t permissions) {
    return mode_t((permissions >> 16) & 0777) & ~Umask();
}
