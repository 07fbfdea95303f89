#pragma once

// The body of the fuzz target over embedded XMP: the first byte picks the
// format (JPEG, PNG or TIFF by the file's extension) and, with its high bit,
// a writable load that changes the XMP and writes it back; the rest is the
// file. Shared with the test that replays its seeds. Answers false when an
// invariant breaks.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "FuzzScratch.h"
#include "QuietXmpToolkit.h"
#include "SmallStack.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/EmbeddedXMPMetadata.h"

namespace vandrelfuzz {

struct EmbeddedXMPRun {
    QString path;
    bool writable = false;
    bool ok = true;
};

inline void* UseEmbeddedXMP(void* argument) {
    auto* run = static_cast<EmbeddedXMPRun*>(argument);
    {
        MXCore::EmbeddedXMPMetadata model(run->path, run->writable);
        // A file that exists always gives a dataset, if an empty one.
        run->ok = model.isValid();
        std::unique_ptr<MXCore::PrefixMap> map(model.createDefaultMap());
        run->ok = run->ok && map != nullptr;
        QString error;
        model.getDatasetAsByteArray(error);
        model.getString(QStringLiteral("dc:format"), nullptr);
        model.getConcatArray(QStringLiteral("dc:creator"), QStringLiteral(", "));
        model.getNumber(QStringLiteral("exif:PixelXDimension"), nullptr);
        if (model.isWritable()) {
            model.setOrderedArray(QStringLiteral("dc:creator"), nullptr);
            model.setString(QStringLiteral("dc:creator[2]"), nullptr, QStringLiteral("fuzz"));
            model.removeProperty(QStringLiteral("xmp:Label"), nullptr);
            model.finishWriting(false);
            run->ok = run->ok && !model.isWritable() && model.isValid();
        }
    }
    if (run->writable) {
        MXCore::EmbeddedXMPMetadata again(run->path, false);
        run->ok = run->ok && again.isValid() && !again.isWritable();
    }
    return nullptr;
}

inline bool FuzzEmbeddedXMP(const uint8_t* data, size_t size) {
    SilenceXmpToolkit();
    static GXmpToolkitScope toolkit;
    if (size == 0) return true;
    static const char* const names[] = {"input.jpg", "input.png", "input.tif"};
    std::filesystem::path input;
    std::filesystem::path out;
    if (!WriteScratchInput(names[(data[0] & 0x7F) % 3], data + 1, size - 1, input, out)) return true;
    EmbeddedXMPRun run;
    run.path = QString::fromStdString(input.string());
    run.writable = (data[0] & 0x80) != 0;
    const bool finished = RunOnSmallStack(UseEmbeddedXMP, &run);
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
    return finished && run.ok;
}

}  // namespace vandrelfuzz
