#pragma once

// The body of the RAR extraction's fuzz target, shared with the test that
// replays its seeds. It answers false when an invariant breaks.

#include <stdlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "FuzzScratch.h"
#include "core/runtime/platform/RarHelper.h"

namespace vandrelfuzz {

// Whether every item under root is a plain file, a folder or a link whose
// target stays under root, and no work folder is left.
inline bool ExtractedTreeIsSound(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(root, error);
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".~#~rar_", 0) == 0) return false;
        if (it->is_symlink(error)) {
            const fs::path target = fs::read_symlink(it->path(), error);
            if (error || target.is_absolute()) return false;
            // Resolved on disk, through every other link on the way.
            const fs::path resolved = fs::weakly_canonical(it->path(), error);
            if (error) return false;
            const auto rel = resolved.lexically_relative(base);
            if (rel.empty() || *rel.begin() == "..") return false;
        }
    }
    return !error && !base.empty();
}

// Extracts the bytes as an archive: a refusal leaves nothing beside the
// archive, a success leaves a sound tree under the destination only.
inline bool FuzzRarExtract(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fs::path archive;
    fs::path out;
    if (!WriteScratchInput("in.rar", data, size, archive, out)) return false;
    const std::string& scratch = FuzzScratch();
    std::error_code error;
    const bool ok = RarHelper::extractFiles(QString::fromStdString(archive.string()),
                                            QString::fromStdString(out.string()), QString());
    bool sound = true;
    size_t beside = 0;
    for (const auto& item : fs::directory_iterator(scratch, error)) {
        if (item.path() != archive && item.path() != out) sound = false;
        ++beside;
    }
    if (ok) {
        sound = sound && fs::is_directory(fs::symlink_status(out)) && ExtractedTreeIsSound(out);
    } else {
        sound = sound && !fs::exists(fs::symlink_status(out)) && beside == 1;
    }
    fs::remove_all(out, error);
    return sound;
}

}  // namespace vandrelfuzz
