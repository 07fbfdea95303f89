#pragma once

// The body of the fuzz target over the image data readers: the first byte
// picks the JPEG, PNG or TIFF reader, the search over all three, or the ICC
// profile parser alone; the rest is the file. Shared with the test that
// replays its seeds. Answers false when an invariant breaks.

#include <QMap>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "core/metadata/ICCProfile.h"
#include "core/metadata/ImageDataPlugin.h"
#include "core/metadata/JPEGDataPlugin.h"
#include "core/metadata/PNGDataPlugin.h"
#include "core/metadata/TIFFDataPlugin.h"

namespace vandrelfuzz {

struct ImageDataRun {
    int selector = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    QString path;
    bool ok = true;
};

// Only the six keys, with the colour space 1 or 65535.
inline bool ImageDataKeysValid(const QMap<QString, QVariant>& data) {
    static const char* const keys[] = {"exif:PixelXDimension", "exif:PixelYDimension", "tiff:SamplesPerPixel",
                                       "photoshop:ColorMode",  "photoshop:ICCProfile", "exif:ColorSpace"};
    for (auto it = data.begin(); it != data.end(); ++it) {
        bool known = false;
        for (const char* key : keys) known = known || it.key() == QLatin1String(key);
        if (!known) return false;
    }
    if (data.isEmpty()) return true;
    const int space = data.value(QStringLiteral("exif:ColorSpace")).toInt();
    return data.contains(QStringLiteral("exif:PixelXDimension")) && (space == 1 || space == 65535);
}

inline void* UseImageData(void* argument) {
    auto* run = static_cast<ImageDataRun*>(argument);
    QMap<QString, QVariant> data;
    if (run->selector == 4) {
        QString description;
        if (!MXCore::readICCProfileDescription(description, run->data, run->size))
            run->ok = description.isEmpty();
        return nullptr;
    }
    if (run->selector == 3) {
        const bool read = MXCore::extractImageData(data, run->path, QString());
        run->ok = ImageDataKeysValid(data) && read != data.isEmpty();
        return nullptr;
    }
    MXCore::JPEGDataPlugin jpeg;
    MXCore::PNGDataPlugin png;
    MXCore::TIFFDataPlugin tiff;
    MXCore::IImageDataPlugin* plugins[] = {&jpeg, &png, &tiff};
    try {
        const bool read = plugins[run->selector]->open(run->path, data, true);
        run->ok = ImageDataKeysValid(data) && read != data.isEmpty();
    } catch (const MXCore::IImageDataPlugin::ImageDataPluginException&) {
        run->ok = data.isEmpty();
    }
    return nullptr;
}

inline bool FuzzImageData(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    ImageDataRun run;
    run.selector = data[0] % 5;
    run.data = data + 1;
    run.size = size - 1;
    FuzzInputFile input("imagedata", data + 1, size - 1);
    if (input.Path().empty()) return true;
    run.path = QString::fromStdString(input.Path());
    if (!RunOnSmallStack(UseImageData, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
