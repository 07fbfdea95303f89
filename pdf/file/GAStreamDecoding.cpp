#include "pdf/file/GAStreamDecoding.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"

namespace {

struct Keys {
    GName length{"Length"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

constexpr std::string_view kEndStream = "endstream";
constexpr std::string_view kEndObj = "endobj";
// Bytes read at a time; the tail of one piece is kept for a keyword that
// spans two, and the two bytes of an end of line before it.
constexpr int32_t kPiece = 65536;
constexpr int32_t kFirstPiece = 256;
constexpr size_t kKept = kEndStream.size() + 2;

bool IsPdfSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

}  // namespace

int64_t GANumberOr(const GADict& dict, const GName& key, int64_t fallback) {
    GAObject value = dict.Get(key);
    return value.IsValid() && value.GetType() == kGANumberType ? GANumber(value).GetInt64() : fallback;
}

std::unique_ptr<GInStream> GAOpenDecodedStream(GAPDFFile& file, const GADict& dict, int64_t dataOffset) {
    // The decoders stop at the end of their data anyway.
    int64_t length = GANumberOr(dict, K().length, -1);
    std::unique_ptr<GInStream> raw =
        std::make_unique<GPartialInStream>(file.OpenInStream(dataOffset), 0, length >= 0 ? length : -1);
    GArray<GAFilter> filters;
    GADocFactory::GetInstance().ReadFilters(dict, filters);
    return GADocFactory::ChainDecodeFilters(std::move(raw), filters);
}

int64_t GAFindShortStreamEnd(GInStream& data, int64_t length, int64_t bound) {
    if (length < 0 || bound <= length) return -1;
    if (data.Skip(length) != length) return -1;
    std::string window;
    // The offset in the data of window's first byte; the bytes before
    // scanned are the kept tail, looked at already.
    int64_t base = length;
    size_t scanned = 0;
    bool onlySpace = true;
    GBuffer piece;
    while (base + static_cast<int64_t>(window.size()) < bound) {
        const int64_t left = bound - base - static_cast<int64_t>(window.size());
        // Mostly "endstream" follows at once: a small first read.
        const int32_t want = window.empty() ? kFirstPiece : kPiece;
        const int32_t got = data.Read(piece, static_cast<int32_t>(std::min<int64_t>(left, want)));
        if (got <= 0) return -1;
        window.append(piece.GetData(), static_cast<size_t>(got));
        const std::string_view view(window);
        const size_t from = scanned < kKept ? 0 : scanned - kKept;
        const size_t stream = view.find(kEndStream, from);
        const size_t object = view.find(kEndObj, from);
        const size_t hit = std::min(stream, object);
        const size_t upTo = hit == std::string_view::npos ? view.size() : hit;
        for (size_t i = scanned; i < upTo && onlySpace; ++i) onlySpace = IsPdfSpace(view[i]);
        if (hit != std::string_view::npos) {
            if (hit != stream || onlySpace) return -1;
            size_t end = hit;
            if (end > 0 && view[end - 1] == '\n') --end;
            if (end > 0 && view[end - 1] == '\r') --end;
            return base + static_cast<int64_t>(end);
        }
        // Keep the tail: a keyword may go on in the next piece.
        scanned = view.size();
        if (window.size() > kKept) {
            const size_t drop = window.size() - kKept;
            window.erase(0, drop);
            base += static_cast<int64_t>(drop);
            scanned -= drop;
        }
    }
    return -1;
}

bool GAEndStreamFollows(GInStream& data) {
    GBuffer piece;
    const int32_t got = data.Read(piece, kFirstPiece);
    if (got <= 0) return false;
    const std::string_view view(piece.GetData(), static_cast<size_t>(got));
    size_t at = 0;
    while (at < view.size() && IsPdfSpace(view[at])) ++at;
    return view.substr(at).starts_with(kEndStream);
}
