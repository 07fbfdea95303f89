#include "pdf/file/GAPDFFile.h"

#include <algorithm>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/objects/GAErrorCodes.h"

namespace {

const GBuffer& StartXRefWord() {
    static const GBuffer word("startxref");
    return word;
}

const GBuffer& TrailerWord() {
    static const GBuffer word("trailer");
    return word;
}

constexpr int32_t kTrailerChunk = 128;

}  // namespace

GAPDFFile::GAPDFFile() = default;

GAPDFFile::~GAPDFFile() = default;

int32_t GAPDFFile::GetHeaderOffset() {
    if (headerOffset != -1) return headerOffset;
    GBuffer head;
    SetPosition(0);
    Read(head, kHeaderSearch);
    int32_t at = head.Find(GBuffer("%PDF-"));
    if (at < 0) {
        // A PostScript wrapper names the PDF version on its first line.
        at = head.Find(GBuffer("%!PS-Adobe-"));
        if (at < 0) GAThrowFileError(GAExceptionCode::kNoHeader);
        int32_t version = head.Find(GBuffer(" PDF-"), at);
        int32_t comment = head.FindChar('%', at + 1);
        if (version < 0 || (comment >= 0 && comment < version)) GAThrowFileError(GAExceptionCode::kNoHeader);
    }
    // Only a header that passed the checks is kept.
    headerOffset = at;
    return headerOffset;
}

bool GAPDFFile::FindHeaderOrStart() {
    if (headerOffset != -1) return !headerless;
    try {
        GetHeaderOffset();
        return true;
    } catch (const GException& e) {
        if (e.GetCode() != GAExceptionCode::kNoHeader) throw;
    }
    headerOffset = 0;
    headerless = true;
    return false;
}

int64_t GAPDFFile::FindLastStartXRef(int64_t end) {
    int64_t begin = end <= kStartXRefSearch ? 0 : end - kStartXRefSearch;
    GBuffer tail;
    SetPosition(begin);
    Read(tail, static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(end, 0), kStartXRefSearch)));
    int32_t last = -1;
    for (int32_t at = tail.Find(StartXRefWord()); at >= 0; at = tail.Find(StartXRefWord(), at + 1)) last = at;
    if (last < 0) GAThrowFileError(GAExceptionCode::kNoTrailer);
    return begin + last;
}

int64_t GAPDFFile::GetStartXRef(int64_t end) {
    int64_t at = FindLastStartXRef(end);
    GBuffer digits;
    SetPosition(at + 10);
    int64_t value = Read(digits, 15) > 0 ? digits.ToInteger() : 0;
    if (value <= 0) GAThrowFileError(GAExceptionCode::kNoTrailer);
    return value;
}

int64_t GAPDFFile::FindTrailer(int64_t end) {
    int64_t position = GetStartXRef(end) + GetHeaderOffset();
    const int64_t size = GetSize();
    GBuffer block;
    while (position < size) {
        SetPosition(position);
        if (Read(block, kTrailerChunk) <= 0) return 0;
        int32_t t = block.FindChar('t');
        if (t < 0) {
            position += block.GetLength();
            continue;
        }
        position += t;
        const int32_t length = TrailerWord().GetLength();
        if (block.GetLength() - t < length) {
            // The word may run past this block: read it where it starts.
            SetPosition(position);
            Read(block, length);
            t = 0;
        }
        if (block.Mid(t, length) == TrailerWord()) return position + length;
        ++position;
    }
    return 0;
}
