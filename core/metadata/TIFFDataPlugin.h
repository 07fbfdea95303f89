#pragma once

#include <QStringList>
#include <mutex>

#include "core/metadata/ImageDataPlugin.h"

namespace MXCore {

// Reads the first directory of a TIFF file through libtiff, with error and
// warning handlers of its own handle.
class VANDREL_EXPORT TIFFDataPlugin : public IImageDataPlugin {
public:
    class TIFFDataPluginException : public ImageDataPluginException {};

    // What the last open recorded of its file.
    struct Record {
        int pageCount = 0;
        int cellWidth = 0;
        int cellLength = 0;
        int blockWidth = 0;
        int blockHeight = 0;
        QStringList inkNames;
    };

    QString typeHint() const override;
    // False when libtiff cannot open the file or set its first directory;
    // throws TIFFDataPluginException for a libtiff error after the open.
    bool open(const QString& path, QMap<QString, QVariant>& data, bool fill) override;

    Record lastRecord() const;

    // The mode of a PhotometricInterpretation value: 0 bitmap, 1 grayscale,
    // 3 RGB, 2 indexed, 4 CMYK (separated), 9 for the three Lab kinds;
    // kNoColorMode otherwise.
    static int deduceColorMode(int photometric);

private:
    void setRecord(const Record& record);

    mutable std::mutex recordMutex;
    Record record;
};

}  // namespace MXCore
