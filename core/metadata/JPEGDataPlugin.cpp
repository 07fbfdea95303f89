/*
 * Reads size, component count and ICC profile name from a JPEG header through libjpeg, without
 * decoding the picture. open lets readHeader set up the decompressor with a source that pulls
 * blocks from a QFile, then assembleProfile joins the profile chunks libjpeg saved, and the result
 * goes to fillImageData. libjpeg reports fatal errors through a callback that must not return, so
 * errorExit jumps back into readHeader. The saved markers and the source live in libjpeg's memory,
 * so they must be used before the decompressor is destroyed.
 */
#include "core/metadata/JPEGDataPlugin.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "core/metadata/ICCProfile.h"
#include "core/runtime/platform/BoundedFileRead.h"

namespace MXCore {

namespace {

constexpr size_t kBlockSize = 4096;
constexpr int kICCMarker = JPEG_APP0 + 2;
// "ICC_PROFILE", a zero byte, the sequence number and the chunk count.
constexpr unsigned kICCHeaderSize = 14;

// pub must stay the first member: libjpeg hands back only a pointer to it, and errorExit casts
// that to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// pub comes first here too, since the callbacks cast cinfo->src back to Source. The file is
// borrowed from open and must outlive the header read.
struct Source {
    jpeg_source_mgr pub;
    QFile* file;
    JOCTET* buffer;
    bool startOfFile;
};

// libjpeg's fatal errors never return: back into readHeader, which cleans up.
[[noreturn]] void errorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Replaces libjpeg's default, which prints messages to stderr.
void silentOutput(j_common_ptr) {}

void initSource(j_decompress_ptr cinfo) { reinterpret_cast<Source*>(cinfo->src)->startOfFile = true; }

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    const qint64 n = src->file->read(reinterpret_cast<char*>(src->buffer), kBlockSize);
    // A failed read is no data, never the end of the file.
    if (n < 0) ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        // An empty file is a fatal error, so readHeader answers false.
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // The data ran out midway: a made-up end-of-image marker lets the parser stop instead of
        // asking for more. If no image has started by then, jpeg_read_header still fails, because
        // it is told to require one.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    src->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    size_t left = static_cast<size_t>(count);
    // With 1000 bytes buffered and 5000 to skip, 4000 remain after the first round; a full refill
    // of 4096 then leaves 96 bytes to read.
    while (left > src->bytes_in_buffer) {
        left -= src->bytes_in_buffer;
        src->fill_input_buffer(cinfo);
    }
    src->next_input_byte += left;
    src->bytes_in_buffer -= left;
}

void termSource(j_decompress_ptr) {}

// Reads the header into cinfo, which is left for the caller to destroy;
// false after a libjpeg error, with cinfo destroyed. Holds no object with a
// destructor, since a fatal error jumps back to the setjmp.
bool readHeader(jpeg_decompress_struct& cinfo, ErrorManager& errors, QFile& file) {
    // Zeroed first so that the cleanup after setjmp can run even if creating the decompressor
    // fails early.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.output_message = silentOutput;
    // The jump target must be set before the first libjpeg call that can fail. A jump arrives here
    // with a nonzero value.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Permanent pool memory is freed by jpeg_destroy_decompress, so neither the source nor its
    // buffer leaks when an error jumps out.
    auto* src = static_cast<Source*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(Source)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, kBlockSize));
    src->file = &file;
    src->startOfFile = true;
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInputBuffer;
    src->pub.skip_input_data = skipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    // An empty buffer makes libjpeg call fillInputBuffer for the first byte.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo.src = &src->pub;
    // Must come before the header is read, since markers are dropped unless saving was requested.
    // The limit of 0xFFFF keeps a marker of any length whole.
    jpeg_save_markers(&cinfo, kICCMarker, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    return true;
}

// The profile reassembled from the APP2 markers in sequence order; empty
// when the chunks are inconsistent or incomplete.
std::vector<unsigned char> assembleProfile(const jpeg_decompress_struct& cinfo) {
    const jpeg_saved_marker_ptr none = nullptr;
    // The sequence number is one byte, so 256 slots cover every value; numbers start at 1 and slot
    // 0 stays empty.
    jpeg_saved_marker_ptr chunks[256] = {};
    int count = 0;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        // The length test comes first, so that the signature and bytes 12 and 13 are there to
        // read. Comparing 12 bytes includes the zero after the name.
        if (m->marker != kICCMarker || m->data_length < kICCHeaderSize ||
            std::memcmp(m->data, "ICC_PROFILE", 12) != 0)
            continue;
        const int sequence = m->data[12];
        const int total = m->data[13];
        // The first chunk sets the total that the others must repeat. Repeated or out-of-range
        // numbers discard the whole profile; a total of 0 fails on its first chunk.
        if (count == 0) count = total;
        if (total != count || sequence == 0 || sequence > count || chunks[sequence] != none) return {};
        chunks[sequence] = m;
    }
    if (count == 0) return {};
    size_t size = 0;
    for (int i = 1; i <= count; ++i) {
        if (!chunks[i]) return {};
        // Two chunks of 1014 and 514 bytes give a profile of 1000 + 500 = 1500 bytes.
        size += chunks[i]->data_length - kICCHeaderSize;
    }
    if (size == 0) return {};
    std::vector<unsigned char> profile;
    profile.reserve(size);
    for (int i = 1; i <= count; ++i)
        profile.insert(profile.end(), chunks[i]->data + kICCHeaderSize,
                       chunks[i]->data + chunks[i]->data_length);
    return profile;
}

}  // namespace

QString JPEGDataPlugin::typeHint() const { return QStringLiteral("JPEG"); }

// Goes by the component count alone, whatever colour transform the file uses. For other counts,
// fillImageData leaves the colour mode key out.
int JPEGDataPlugin::deduceColorMode(int components) {
    switch (components) {
        case 1:
            return 1;
        case 3:
            return 3;
        case 4:
            return 4;
        default:
            return kNoColorMode;
    }
}

bool JPEGDataPlugin::open(const QString& path, QMap<QString, QVariant>& data, bool fill) {
    QFile file;
    // A file that cannot be opened throws, which ends the search in extractImageData; a file
    // libjpeg rejects answers false, so the next reader gets its turn.
    if (!BoundedFileRead::Open(path, FileBounds::kJobFile, file).isEmpty()) throw JPEGDataPluginException();
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    if (!readHeader(cinfo, errors, file)) return false;
    const int width = static_cast<int>(cinfo.image_width);
    const int height = static_cast<int>(cinfo.image_height);
    const int components = cinfo.num_components;
    QString description;
    const std::vector<unsigned char> profile = assembleProfile(cinfo);
    // The result can be ignored: on failure the description stays empty and the profile key is
    // left out, while the image still counts as read.
    if (!profile.empty()) readICCProfileDescription(description, profile.data(), profile.size());
    jpeg_destroy_decompress(&cinfo);
    if (fill) fillImageData(data, width, height, components, deduceColorMode(components), description);
    return true;
}

}  // namespace MXCore
