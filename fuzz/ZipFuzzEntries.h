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

#include "FuzzScratch.h"
#include "SmallStack.h"
#include "core/fields/ZipHelper.h"

namespace vandrelfuzz {

// What one input may write; a deflate bomb stops there.
constexpr qint64 kZipFuzzOutputLimit = 8 * 1024 * 1024;

// Extracts the bytes as an archive (collapsed when the input's size is odd),
// with a password for encrypted entries: whatever the outcome, nothing lands
// beside the destination, and the destination holds only files and folders.
inline bool FuzzZipExtractBody(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fs::path archive;
    fs::path out;
    if (!WriteScratchInput("in.zip", data, size, archive, out)) return false;
    const std::string& scratch = FuzzScratch();
    std::error_code error;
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
