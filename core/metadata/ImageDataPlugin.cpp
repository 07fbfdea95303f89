/*
 * Chooses the reader for an image file and holds the helpers that shape its answer.
 * extractImageData goes through the one shared plug-in list until a reader accepts the file.
 * JPEGDataPlugin, for one, hands its header values to fillImageData, which turns them into keyed
 * properties, and imageDataNamespace maps the prefix of such a key to its URI.
 */
#include "core/metadata/ImageDataPlugin.h"

#include <memory>

#include "core/metadata/JPEGDataPlugin.h"
#include "core/metadata/PNGDataPlugin.h"
#include "core/metadata/TIFFDataPlugin.h"

namespace MXCore {

IImageDataPlugin::~IImageDataPlugin() = default;

namespace {

// The list points at its sibling members, so a copy would still point into the source object, and
// the pointers must not be deleted. The one instance is built in place, on the first call of
// imageDataPlugins.
struct PluginList {
    JPEGDataPlugin jpeg;
    PNGDataPlugin png;
    TIFFDataPlugin tiff;
    QList<IImageDataPlugin*> list{&jpeg, &png, &tiff};
};

}  // namespace

const QList<IImageDataPlugin*>& imageDataPlugins() {
    static const PluginList plugins;
    return plugins.list;
}

bool extractImageData(QMap<QString, QVariant>& data, const QString& path, const QString& hint) {
    data.clear();
    const QList<IImageDataPlugin*>& plugins = imageDataPlugins();
    try {
        if (!hint.isEmpty()) {
            for (IImageDataPlugin* plugin : plugins) {
                if (plugin->typeHint() != hint) continue;
                if (plugin->open(path, data, true)) return true;
                // The hinted reader refused the file, so the hint was wrong; the loop below tries
                // the others and skips this one.
                break;
            }
        }
        for (IImageDataPlugin* plugin : plugins) {
            if (!hint.isEmpty() && plugin->typeHint() == hint) continue;
            if (plugin->open(path, data, true)) return true;
        }
    } catch (const IImageDataPlugin::ImageDataPluginException&) {
        // A reader may have written keys before it threw; false must not come with half an answer.
        data.clear();
    }
    return false;
}

QString imageDataNamespace(const QString& key) {
    const qsizetype colon = key.indexOf(u':');
    const QString prefix = colon < 0 ? key : key.left(colon);
    if (prefix == QLatin1String("exif")) return QStringLiteral("http://ns.adobe.com/exif/1.0/");
    if (prefix == QLatin1String("exifEX")) return QStringLiteral("http://cipa.jp/exif/1.0/");
    if (prefix == QLatin1String("photoshop")) return QStringLiteral("http://ns.adobe.com/photoshop/1.0/");
    if (prefix == QLatin1String("tiff")) return QStringLiteral("http://ns.adobe.com/tiff/1.0/");
    return QString();
}

void fillImageData(QMap<QString, QVariant>& data, int width, int height, int samples, int colorMode,
                   const QString& profileName) {
    data.insert(QStringLiteral("exif:PixelXDimension"), width);
    data.insert(QStringLiteral("exif:PixelYDimension"), height);
    data.insert(QStringLiteral("tiff:SamplesPerPixel"), samples);
    if (colorMode != kNoColorMode) data.insert(QStringLiteral("photoshop:ColorMode"), colorMode);
    if (!profileName.isEmpty()) data.insert(QStringLiteral("photoshop:ICCProfile"), profileName);
    // The profile name alone is not enough: "sRGB IEC61966-2.1" gives 1 with colour mode 3, but
    // 65535 with colour mode 1.
    const bool srgb = colorMode == 3 && profileName.contains(QLatin1String("sRGB"), Qt::CaseInsensitive);
    data.insert(QStringLiteral("exif:ColorSpace"), srgb ? 1 : 65535);
}

bool startImageDataPlugins() { return true; }

void stopImageDataPlugins() {}

}  // namespace MXCore
