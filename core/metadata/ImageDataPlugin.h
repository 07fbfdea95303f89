#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// A reader of the header of one image format that answers a few facts of
// the image as XMP property values ("exif:PixelXDimension" and so on).
class VANDREL_EXPORT IImageDataPlugin {
public:
    // Thrown when a file cannot be read at all; it carries nothing.
    class ImageDataPluginException {};

    virtual ~IImageDataPlugin();

    // The format name: "JPEG", "PNG" or "TIFF".
    virtual QString typeHint() const = 0;
    // Reads the file; on success and with fill set, writes the image keys
    // into data (other entries stay). False when the file is not of this
    // format; may throw ImageDataPluginException or a class derived from it.
    virtual bool open(const QString& path, QMap<QString, QVariant>& data, bool fill) = 0;
};

// The colour mode that marks "no colour mode"; never written to a map.
constexpr int kNoColorMode = 10;

// Empties data and lets the plug-ins read the file: the one whose type hint
// equals hint (exact case) first, then the others in the order JPEG, PNG,
// TIFF. True when one read it; data then holds its keys. No plug-in
// exception leaves it: the first one ends the search with false.
VANDREL_EXPORT bool extractImageData(QMap<QString, QVariant>& data, const QString& path, const QString& hint);

// The namespace URI of the prefix of a data key (the text before its first
// ":"), for "exif", "exifEX", "photoshop" and "tiff"; empty for any other.
VANDREL_EXPORT QString imageDataNamespace(const QString& key);

// Writes the image keys: the dimensions and samples always, the colour mode
// unless it is kNoColorMode, the profile name unless it is empty, and the
// colour space: 1 for RGB with "sRGB" in the profile name, else 65535.
VANDREL_EXPORT void fillImageData(QMap<QString, QVariant>& data, int width, int height, int samples,
                                  int colorMode, const QString& profileName);

// The plug-ins' start and stop, steps of the PDF engine's start and stop.
// The plug-ins hold nothing between files: the start always succeeds and
// neither does anything.
VANDREL_EXPORT bool startImageDataPlugins();
VANDREL_EXPORT void stopImageDataPlugins();

// The process-wide plug-ins, JPEG, PNG and TIFF in that order; the list owns
// them.
VANDREL_EXPORT const QList<IImageDataPlugin*>& imageDataPlugins();

}  // namespace MXCore
