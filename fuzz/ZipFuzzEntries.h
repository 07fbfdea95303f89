#pragma once

// The body of the zip extraction's fuzz target, shared with the test that
// replays its seeds. It answers false when an invariant breaks.

#include <stdlib.h>

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "SmallStack.h"
#include "core/fields/ZipHelper.h"

namespace vandrelfuzz {

// What one input may write; a deflate bomb stops there.
constexpr qint64 kZipFuzzOutputLimit = 8 * 1024 * 1024;

// A folder of this process's own for the archive and its extraction,
// removed at exit. The text outlives every static, so the exit handler can
// still read it.
inline const std::string& ZipScratch() {
    static const std::string* folder = [] {
        const char* base = getenv("TMPDIR");
        auto* pattern = new std::string(std::string(base && *base ? base : "/tmp") + "/zipfuzz-XXXXXX");
        if (!mkdtemp(pattern->data())) {
            pattern->clear();
            return pattern;
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ZipScratch(), ignored);
        });
        return pattern;
    }();
    return *folder;
}

// Extracts the bytes as an archive (collapsed when the input's size is odd),
// with a password for encrypted entries: whatever the outcome, nothing lands
// beside the destination, and the destination holds only files and folders.
inline bool FuzzZipExtractBody(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string& scratch = ZipScratch();
    if (scratch.empty()) return false;
    const fs::path archive = fs::path(scratch) / "in.zip";
    const fs::path out = fs::path(scratch) / "out";
    std::error_code error;
    fs::remove_all(out, error);
    {
        QFile file(QString::fromStdString(archive.string()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (size > 0 && file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                            static_cast<qint64>(size))
            return false;
    }
    ZipHelper::ExtractFiles(QString::fromStdString(archive.string()), QString::fromStdString(out.string()),
                            QStringLiteral("fuzz"), (size & 1) != 0, 0755u << 16, kZipFuzzOutputLimit);
    bool sound = true;
    for (const auto& item : fs::directory_iterator(scratch, error))
        if (item.path() != archive && item.path() != out) sound = false;
    qint64 total = 0;
    for (fs::recursive_directory_iterator it(out, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_regular_file(status))
            total += static_cast<qint64>(it->file_size(error));
        else if (!fs::is_directory(status))
            sound = false;
    }
    fs::remove_all(out, error);
    return sound && total <= kZipFuzzOutputLimit;
}

struct ZipFuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* ZipExtractFuzzThread(void* argument) {
    auto* run = static_cast<ZipFuzzRun*>(argument);
    run->result = FuzzZipExtractBody(run->data, run->size);
    return nullptr;
}

inline bool FuzzZipExtract(const uint8_t* data, size_t size) {
    ZipFuzzRun run{data, size, false};
    return RunOnSmallStack(ZipExtractFuzzThread, &run) && run.result;
}

}  // namespace vandrelfuzz
