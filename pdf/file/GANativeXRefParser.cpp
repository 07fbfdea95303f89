#include "pdf/file/GANativeXRefParser.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAStreamDecoding.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANumber.h"

namespace {

struct Keys {
    GName size{"Size"}, w{"W"}, index{"Index"}, prev{"Prev"}, xrefStm{"XRefStm"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

// An offset entry: 0 when absent; one that is not a non-negative number
// makes the chain unreadable (the table is then rebuilt by scanning), never
// its end.
int64_t OffsetEntry(const GADict& dict, const GName& key) {
    GAObject value = dict.Get(key);
    if (!value.IsValid() || value.GetType() == kGANullType) return 0;
    if (value.GetType() != kGANumberType || GANumber(value).GetValue() < 0)
        GAThrowFileError(GAExceptionCode::kCorruptXRef);
    return GANumber(value).GetInt64();
}

}  // namespace

GANativeXRefParser::GANativeXRefParser(GAXRefOriginal& xref) : GAXRefParser(xref) {}

GANativeXRefParser::~GANativeXRefParser() = default;

int64_t GANativeXRefParser::ReadXRefStream(int64_t offset) {
    std::unique_ptr<GInStream> input(file.OpenInStream(offset + headerOffset));
    GAInlineObjectBuilder builder;
    GAObject object = GAParseInlineObject(input.get(), builder);
    if (!object.IsValid() || !builder.IsStream()) GAThrowFileError(GAExceptionCode::kNoXRefKeyword);
    GADict dict(object);
    const int64_t size = dict.GetNumber(K().size).GetInt();
    table.KeepTrailer(dict);
    GAArray w = dict.GetArray(K().w);
    GArray<int32_t> widths;
    for (int32_t i = 0; i < 3; ++i) widths.Append(w.GetNumber(i).GetInt());
    GArray<int64_t> index;
    GAObject indexObject = dict.Get(K().index);
    if (indexObject.IsValid() && indexObject.GetType() == kGAArrayType) {
        GAArray pairs(indexObject);
        for (int32_t i = 0; i < pairs.GetCount(); ++i) index.Append(pairs.GetNumber(i).GetInt64());
    }
    std::unique_ptr<GInStream> data(
        GAOpenDecodedStream(file, dict, offset + headerOffset + builder.GetStreamStart()));
    ReadStreamEntries(*data, widths, index, size);
    AddXRefStreamObject(builder.GetNumber(), builder.GetGeneration(), offset);
    return OffsetEntry(dict, K().prev);
}

bool GANativeXRefParser::ReadTrailer(int64_t offset, int64_t& xrefStm, int64_t& prev) {
    xrefStm = 0;
    prev = 0;
    std::unique_ptr<GInStream> input(file.OpenInStream(offset + headerOffset));
    GAInlineObjectBuilder builder;
    GAObject object = GAParseInlineObject(input.get(), builder);
    if (!object.IsValid() || object.GetType() != kGADictType || builder.IsStream()) return false;
    GADict dict(object);
    table.KeepTrailer(dict);
    xrefStm = OffsetEntry(dict, K().xrefStm);
    prev = OffsetEntry(dict, K().prev);
    return true;
}
