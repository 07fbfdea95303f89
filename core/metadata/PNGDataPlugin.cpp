#include "core/metadata/PNGDataPlugin.h"

#include <png.h>

#include <QFile>
#include <csetjmp>

#include "core/metadata/ICCProfile.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace MXCore {

namespace {

constexpr size_t kSignatureSize = 8;
// The largest decompressed chunk (an iCCP profile) libpng may allocate.
constexpr png_alloc_size_t kChunkLimit = 16 * 1024 * 1024;
// PNG's own bound on the dimensions; no row buffer is ever allocated here.
constexpr png_uint_32 kDimensionLimit = 0x7fffffff;

enum class Outcome { Read, LibraryError, EndOfFile };

struct Header {
    QFile* file = nullptr;
    bool endOfFile = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int channels = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    int intent = 4;
};

[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep bytes, size_t length) {
    auto* header = static_cast<Header*>(png_get_io_ptr(png));
    const qint64 n = header->file->read(reinterpret_cast<char*>(bytes), static_cast<qint64>(length));
    // A short or failed read is the end of the data: libpng needs every byte.
    if (n < 0 || static_cast<size_t>(n) != length) {
        header->endOfFile = true;
        png_error(png, "end of file");
    }
}

// Reads the chunks before the image data; libpng's errors jump back to the
// setjmp, so this holds no object with a destructor.
Outcome readHeader(png_structp png, png_infop info, Header& header) {
    if (setjmp(png_jmpbuf(png))) return header.endOfFile ? Outcome::EndOfFile : Outcome::LibraryError;
    png_set_read_fn(png, &header, pngRead);
    png_set_sig_bytes(png, static_cast<int>(kSignatureSize));
    png_set_user_limits(png, kDimensionLimit, kDimensionLimit);
    png_set_chunk_malloc_max(png, kChunkLimit);
    // Text chunks are of no use here; libpng skips them undecompressed.
    static const png_byte textChunks[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X',
                                          't', 0,   'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, textChunks, 3);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colorType, nullptr,
                 nullptr, nullptr);
    header.channels = png_get_channels(png, info);
    if (png_get_valid(png, info, PNG_INFO_iCCP)) {
        png_charp name = nullptr;
        int compression = 0;
        png_get_iCCP(png, info, &name, &compression, &header.profile, &header.profileLength);
    }
    int intent = 0;
    header.intent = png_get_sRGB(png, info, &intent) ? intent : 4;
    return Outcome::Read;
}

// Destroys the reading structures on every way out.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

}  // namespace

QString PNGDataPlugin::typeHint() const { return QStringLiteral("PNG"); }

int PNGDataPlugin::deduceColorMode(int colorType, int bitDepth) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return bitDepth == 1 ? 0 : 1;
        case PNG_COLOR_TYPE_RGB:
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 3;
        case PNG_COLOR_TYPE_PALETTE:
            return 2;
        default:
            return kNoColorMode;
    }
}

bool PNGDataPlugin::open(const QString& path, QMap<QString, QVariant>& data, bool fill) {
    QFile file;
    if (!BoundedFileRead::Open(path, FileBounds::kJobFile, file).isEmpty()) throw ImageDataPluginException();
    png_byte signature[kSignatureSize];
    if (file.read(reinterpret_cast<char*>(signature), kSignatureSize) !=
            static_cast<qint64>(kSignatureSize) ||
        png_sig_cmp(signature, 0, kSignatureSize) != 0)
        return false;

    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!structs.png) throw PNGDataPluginException();
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info) throw PNGDataPluginException();

    Header header;
    header.file = &file;
    switch (readHeader(structs.png, structs.info, header)) {
        case Outcome::EndOfFile:
            throw PNGDataPluginException();
        case Outcome::LibraryError:
            throw ImageDataPluginException();
        case Outcome::Read:
            break;
    }
    intent.store(header.intent);
    QString description;
    if (header.profile && header.profileLength)
        readICCProfileDescription(description, header.profile, header.profileLength);
    if (fill)
        fillImageData(data, static_cast<int>(header.width), static_cast<int>(header.height), header.channels,
                      deduceColorMode(header.colorType, header.bitDepth), description);
    return true;
}

}  // namespace MXCore
