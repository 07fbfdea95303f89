#pragma once

#include "core/metadata/ImageDataPlugin.h"

namespace MXCore {

// Reads the frame header and the ICC profile (APP2 chunks) of a JPEG file
// through libjpeg; no image data is decoded.
class VANDREL_EXPORT JPEGDataPlugin : public IImageDataPlugin {
public:
    class JPEGDataPluginException : public ImageDataPluginException {};

    QString typeHint() const override;
    // Throws JPEGDataPluginException when the file cannot be opened; false
    // for any libjpeg error.
    bool open(const QString& path, QMap<QString, QVariant>& data, bool fill) override;

    // 1 grayscale, 3 RGB, 4 CMYK; kNoColorMode for other component counts.
    static int deduceColorMode(int components);
};

}  // namespace MXCore
