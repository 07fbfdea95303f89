#include "core/metadata/TIFFDataPlugin.h"

#include <tiffio.h>

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "base/platform/PBoundedFile.h"
#include "core/metadata/ICCProfile.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace MXCore {

namespace {

// The largest single allocation libtiff may make for one file's tags.
constexpr tmsize_t kAllocationLimit = 64 * 1024 * 1024;

// Errors of one handle are noted here, never printed; the handler answers 1
// so that libtiff's process-wide handlers are not called.
struct Errors {
    bool failed = false;
};

int noteError(TIFF*, void* user, const char*, const char*, va_list) {
    static_cast<Errors*>(user)->failed = true;
    return 1;
}

int dropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Handle {
    TIFF* tif = nullptr;
    ~Handle() {
        if (tif) TIFFClose(tif);
    }
};

struct Options {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~Options() { TIFFOpenOptionsFree(options); }
};

int clampToInt(uint32_t value) { return value > uint32_t(INT_MAX) ? INT_MAX : static_cast<int>(value); }

}  // namespace

QString TIFFDataPlugin::typeHint() const { return QStringLiteral("TIFF"); }

int TIFFDataPlugin::deduceColorMode(int photometric) {
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
            return 0;
        case PHOTOMETRIC_MINISBLACK:
            return 1;
        case PHOTOMETRIC_RGB:
            return 3;
        case PHOTOMETRIC_PALETTE:
            return 2;
        case PHOTOMETRIC_SEPARATED:
            return 4;
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
        case PHOTOMETRIC_ITULAB:
            return 9;
        default:
            return kNoColorMode;
    }
}

TIFFDataPlugin::Record TIFFDataPlugin::lastRecord() const {
    std::lock_guard<std::mutex> lock(recordMutex);
    return record;
}

void TIFFDataPlugin::setRecord(const Record& value) {
    std::lock_guard<std::mutex> lock(recordMutex);
    record = value;
}

bool TIFFDataPlugin::open(const QString& path, QMap<QString, QVariant>& data, bool fill) {
    Record found;
    setRecord(found);
    if (path.isEmpty() || path.contains(QChar(0))) return false;

    Errors errors;
    Options options;
    if (!options.options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.options, noteError, &errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options.options, dropWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.options, kAllocationLimit);
    // Opened without waiting on a FIFO or a device; libtiff closes the
    // descriptor with the handle, the refusal here.
    const QByteArray native = QFile::encodeName(path);
    PBoundedFile file;
    if (file.Open(std::string_view(native.constData(), size_t(native.size())), FileBounds::kJobFile) !=
        PBoundedFile::Status::kOk)
        return false;
    Handle handle;
    handle.tif = TIFFFdOpenExt(file.GetDescriptor(), native.constData(), "r", options.options);
    if (handle.tif) file.Release();
    // The open reports nothing: a file libtiff cannot open gives no handle.
    errors.failed = false;
    TIFF* tif = handle.tif;
    if (!tif || !TIFFSetDirectory(tif, 0)) return false;
    if (errors.failed) throw TIFFDataPluginException();

    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, samples = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);

    uint16_t page = 0, pages = 0;
    if (TIFFGetField(tif, TIFFTAG_PAGENUMBER, &page, &pages))
        found.pageCount = std::max(page, pages);
    else
        found.pageCount = clampToInt(TIFFNumberOfDirectories(tif));
    uint16_t cell = 0;
    if (TIFFGetField(tif, TIFFTAG_CELLWIDTH, &cell)) found.cellWidth = static_cast<int16_t>(cell);
    cell = 0;
    if (TIFFGetField(tif, TIFFTAG_CELLLENGTH, &cell)) found.cellLength = static_cast<int16_t>(cell);
    uint32_t blockWidth = 0, blockHeight = 0;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &blockWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &blockHeight);
    } else {
        blockWidth = width;
        TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &blockHeight);
    }
    found.blockWidth = clampToInt(blockWidth);
    found.blockHeight = clampToInt(blockHeight);

    // libtiff keeps InkNames only when it holds NumberOfInks zero-ended
    // names, and makes NumberOfInks agree with it.
    char* inks = nullptr;
    uint16_t inkCount = 0;
    if (TIFFGetField(tif, TIFFTAG_INKNAMES, &inks) && inks &&
        TIFFGetField(tif, TIFFTAG_NUMBEROFINKS, &inkCount)) {
        const char* name = inks;
        for (uint16_t i = 0; i < inkCount; ++i) {
            const size_t length = std::strlen(name);
            found.inkNames.append(QString::fromUtf8(name, static_cast<qsizetype>(length)));
            name += length + 1;
        }
    }

    QString description;
    uint32_t profileLength = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileLength, &profile) && profileLength && profile)
        readICCProfileDescription(description, static_cast<const unsigned char*>(profile), profileLength);
    if (errors.failed) throw TIFFDataPluginException();
    setRecord(found);

    // The map's numbers are ints: a dimension beyond them is not read.
    if (width > uint32_t(INT_MAX) || height > uint32_t(INT_MAX)) return false;
    if (fill)
        fillImageData(data, static_cast<int>(width), static_cast<int>(height), samples,
                      deduceColorMode(photometric), description);
    return true;
}

}  // namespace MXCore
