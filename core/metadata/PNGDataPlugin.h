#pragma once

#include <atomic>

#include "core/metadata/ImageDataPlugin.h"

namespace MXCore {

// Reads the chunks of a PNG file before its image data through libpng.
class VANDREL_EXPORT PNGDataPlugin : public IImageDataPlugin {
public:
    class PNGDataPluginException : public ImageDataPluginException {};

    QString typeHint() const override;
    // False for a file of fewer than 8 bytes or without the PNG signature;
    // throws ImageDataPluginException when the file cannot be opened or
    // libpng finds an error, PNGDataPluginException when the file ends
    // within the header chunks or libpng cannot start.
    bool open(const QString& path, QMap<QString, QVariant>& data, bool fill) override;

    // The sRGB rendering intent of the last file read: 0 to 3, or 4 when it
    // had no sRGB chunk.
    int renderingIntent() const { return intent.load(); }

    // Grey is bitmap at bit depth 1 and grayscale otherwise, RGB with or
    // without alpha is RGB, palette is indexed; kNoColorMode otherwise.
    static int deduceColorMode(int colorType, int bitDepth);

private:
    std::atomic<int> intent{4};
};

}  // namespace MXCore
