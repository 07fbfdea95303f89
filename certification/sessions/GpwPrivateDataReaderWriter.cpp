#include "certification/sessions/GpwPrivateDataReaderWriter.h"

#include <sstream>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"

namespace {

const GName& KP2Key() {
    static const GName name("KP2");
    return name;
}
const GName& PrivateDataKey() {
    static const GName name("PrivateData");
    return name;
}
const GName& PrivateDataFilterKey() {
    static const GName name("PrivateDataFilter");
    return name;
}
const GName& FilterKey() {
    static const GName name("Filter");
    return name;
}

GName NameOf(const std::string& key) {
    GName name;
    name.Assign(GBuffer(key.data(), static_cast<int>(key.size())));
    return name;
}

bool IsDict(const GAObject& object) { return object.IsValid() && object.GetType() == kGADictType; }

// The standard stream as the PDF stream layer pulls it; it cannot be
// rewound.
class GStdStreamDecorator : public GInStream {
public:
    explicit GStdStreamDecorator(std::istream& source) : source(source) {}
    std::unique_ptr<GInStream> Clone() const override {
        return std::make_unique<GStdStreamDecorator>(source);
    }
    int32_t Read(GBuffer& out, int32_t max) override {
        out.SetLength(0);
        if (max <= 0 || source.eof() || !source.good()) return 0;
        out.SetLength(max);
        source.read(out.GetWritableData(), max);
        const int32_t got = static_cast<int32_t>(source.gcount());
        out.SetLength(got);
        return got;
    }
    void Reset() override {}

private:
    std::istream& source;
};

}  // namespace

GpwPrivateDataReaderWriter::GpwPrivateDataReaderWriter(const GADoc& doc) : doc(doc), filter(GANull()) {
    GADict kp2 = GetKP2Dict(false);
    SetFilter(kp2.IsValid() ? kp2.Get(PrivateDataFilterKey()) : GAObject(GANull()));
}

void GpwPrivateDataReaderWriter::SetFilter(const GAObject& value) {
    GAObject copy = value.IsValid() ? value : GAObject(GANull());
    // An in-memory copy of the document's own: the shared scratch document
    // is no place for what one thread keeps.
    GAImportInto(copy, doc, true);
    filter = copy;
}

GADict GpwPrivateDataReaderWriter::GetKP2Dict(bool create) {
    GADict root = doc.GetRoot();
    if (!root.IsValid()) return GADict();
    GAObject kp2 = create ? GAObject(GAGetOrCreateDict(root, KP2Key(), kGAIndirect)) : root.Get(KP2Key());
    return IsDict(kp2) ? GADict(kp2) : GADict();
}

GADict GpwPrivateDataReaderWriter::GetPrivateDataDict(bool create) {
    GADict kp2 = GetKP2Dict(create);
    if (!kp2.IsValid()) return GADict();
    GAObject data =
        create ? GAObject(GAGetOrCreateDict(kp2, PrivateDataKey(), kGAIndirect)) : kp2.Get(PrivateDataKey());
    return IsDict(data) ? GADict(data) : GADict();
}

void GpwPrivateDataReaderWriter::Read(const std::string& key, std::string& data) {
    data.clear();
    GADict store = GetPrivateDataDict(false);
    if (!store.IsValid()) return;
    GAObject value = store.Get(NameOf(key));
    if (!value.IsValid() || value.GetType() != kGAStreamType) return;
    // One cap for each value and one for their sum: a file's streams may
    // each be small and expand to a bomb together.
    const int64_t left = kMaxValueBytes - bytesRead;
    if (left <= 0) throw GASimpleException(GExceptionCode::kBufferTooLong);
    GBuffer bytes;
    GAStream(value).GetData(bytes, static_cast<int32_t>(left));
    bytesRead += bytes.GetLength();
    data.assign(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

void GpwPrivateDataReaderWriter::Write(const std::string& key, const std::string& data) {
    std::istringstream in(data);
    Write(key, static_cast<std::istream&>(in));
}

GAObject GpwPrivateDataReaderWriter::MakeFilters(GArray<GAFilter>& filters) const {
    GAObject chain = filter;
    if (chain.GetType() != kGANullType) {
        GAImportInto(chain, doc, false);
        if (chain.GetType() != kGAArrayType) {
            GAArray array(doc, kGAIndirect);
            array.Append(chain);
            chain = array;
        }
        GADict scratch(doc, kGADirect);
        scratch.Put(FilterKey(), chain);
        GADocFactory::GetInstance().ReadFilters(scratch, filters, GADocFactory::DictKind::kStream);
        scratch.Remove(FilterKey());
    }
    return chain;
}

void GpwPrivateDataReaderWriter::Write(const std::string& key, std::istream& data) {
    GArray<GAFilter> filters;
    GAObject chain = MakeFilters(filters);
    // The whole input first: the stream layer may read its source later.
    GStdStreamDecorator source(data);
    GBuffer bytes;
    GBuffer chunk;
    while (source.Read(chunk, 65536) > 0) bytes += chunk;
    GAStream stream(doc, GADict(doc, kGADirect), bytes, filters, false);
    GetPrivateDataDict(true).Put(NameOf(key), stream);
    GetKP2Dict(true).Put(PrivateDataFilterKey(), chain);
}

void GpwPrivateDataReaderWriter::Remove(const std::string& key) {
    GADict store = GetPrivateDataDict(false);
    if (!store.IsValid()) return;
    store.Remove(NameOf(key));
    RemoveEmptyDicts();
}

void GpwPrivateDataReaderWriter::RemoveEmptyDicts() {
    GADict root = doc.GetRoot();
    if (!root.IsValid()) return;
    GAObject kp2Object = root.Get(KP2Key());
    if (!IsDict(kp2Object)) return;
    // Bookkeeping: the removal of an empty dictionary is no user change.
    doc.BeginKeepModified();
    try {
        GADict kp2(kp2Object);
        GAObject data = kp2.Get(PrivateDataKey());
        if (IsDict(data) && GADict(data).GetCount() == 0) kp2.Remove(PrivateDataKey());
        if (kp2.GetCount() == 0) root.Remove(KP2Key());
    } catch (...) {
        doc.EndKeepModified();
        throw;
    }
    doc.EndKeepModified();
}

std::set<std::string> GpwPrivateDataReaderWriter::GetKeys() {
    std::set<std::string> keys;
    GADict store = GetPrivateDataDict(false);
    if (!store.IsValid()) return keys;
    GADictIterator entries(store);
    GName name;
    while (entries.NextKey(name)) {
        const GBuffer& text = name.GetText();
        keys.emplace(text.GetData(), static_cast<size_t>(text.GetLength()));
    }
    return keys;
}
