#include "pdf/document/GOSignatureFieldImp.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GInStreamConnector.h"
#include "base/io/GPartialInStream.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GPKCS7.h"
#include "base/pki/GTrustStore.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kV("V");
const GName kContents("Contents");
const GName kByteRange("ByteRange");

// Beyond 2^53 a double no longer holds every integer.
constexpr double kLargestExact = 9007199254740992.0;
// How far a revision's recorded end may lie from the bytes that close it.
constexpr int64_t kEndSlack = 6;

// A ByteRange element: a whole, non-negative number held exactly.
bool ReadOffset(const GAObject& element, int64_t& out) {
    const double value = GANumber(element).GetValue();
    if (!(value >= 0 && value <= kLargestExact) || std::floor(value) != value) return false;
    out = static_cast<int64_t>(value);
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file's bytes [at, at + count) hold "<", the hexadecimal digits of
// contents, ">" and nothing else.
bool GapIsContents(GAPDFFile& file, int64_t at, int64_t count, const GBuffer& contents) {
    const int64_t digits = 2 * static_cast<int64_t>(contents.GetLength());
    if (count != digits + 2 || count > GBuffer::kMaxLength) return false;
    GBuffer gap;
    file.SetPosition(at);
    if (file.Read(gap, static_cast<int32_t>(count)) != count) return false;
    const char* bytes = gap.GetData();
    if (bytes[0] != '<' || bytes[count - 1] != '>') return false;
    const auto* expected = reinterpret_cast<const unsigned char*>(contents.GetData());
    for (int64_t i = 0; i < contents.GetLength(); ++i) {
        const int high = HexValue(bytes[1 + 2 * i]);
        const int low = HexValue(bytes[2 + 2 * i]);
        if (high < 0 || low < 0 || ((high << 4) | low) != expected[i]) return false;
    }
    return true;
}

}  // namespace

GOSignatureFieldImp::~GOSignatureFieldImp() = default;

bool GOVerifySignatureField(const GADoc& doc, const GADict& fieldDict, GOSignatureCheck& check,
                            const GTrustStore* trust) {
    check = GOSignatureCheck();
    const GAObject v = fieldDict.Get(kV);
    if (!v.IsValid() || v.GetType() != kGADictType) return false;
    const GADict value(v);
    const GAObject contentsValue = value.Get(kContents);
    const GAObject rangeValue = value.Get(kByteRange);
    if (!contentsValue.IsValid() || contentsValue.GetType() != kGAStringType) return false;
    if (!rangeValue.IsValid() || rangeValue.GetType() != kGAArrayType) return false;
    const GAArray range(rangeValue);
    if (range.GetCount() != 4) return false;
    int64_t r[4] = {};
    bool whole = true;
    for (int32_t i = 0; i < 4; ++i) whole = ReadOffset(range.Get(i), r[i]) && whole;
    GAPDFFile* file = doc.GetFile();
    if (!file) return false;
    check.readable = true;
    check.fileSize = file->GetSize();
    if (!whole) return false;
    check.signedEnd = r[2] + r[3];
    GArray<int64_t> ends;
    doc.GetXRefOffsets(ends);
    // A revision's end may leave out the line end after its "%%EOF".
    for (const int64_t end : ends)
        if (end > check.signedEnd + kEndSlack) ++check.laterSections;
    const GBuffer contents = GAString(contentsValue).GetBytes();
    // The signature value lies before the gap that holds its Contents.
    const int64_t valueAt = doc.GetObjectOffset(v);
    check.shapeSound = r[0] == 0 && r[1] > 0 && r[2] > r[1] && check.signedEnd <= check.fileSize &&
                       (valueAt == 0 || valueAt < r[1]) && GapIsContents(*file, r[1], r[2] - r[1], contents);
    if (!check.shapeSound) return false;
    std::vector<std::unique_ptr<GInStream>> parts;
    parts.push_back(std::make_unique<GPartialInStream>(file->OpenInStream(0), r[0], r[1]));
    parts.push_back(std::make_unique<GPartialInStream>(file->OpenInStream(0), r[2], r[3]));
    GInStreamConnector data(parts);
    static const GTrustStore nobody;
    try {
        const GPKCS7 signature(data, contents);
        const GPKCS7Verification answer = signature.Verify(trust ? *trust : nobody);
        check.intact = answer.intact;
        check.trusted = answer.intact && answer.trusted;
    } catch (const GCryptException&) {
        // Contents that hold no signature verify nothing.
        check.intact = false;
    }
    return check.intact;
}
