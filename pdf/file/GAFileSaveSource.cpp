#include "pdf/file/GAFileSaveSource.h"

#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

GAFileSaveSource::GAFileSaveSource(const GPathName& p)
    : GAFileSaveSource(std::make_unique<GANativePDFFile>(p)) {}

GAFileSaveSource::GAFileSaveSource(std::unique_ptr<GAPDFFile> opening)
    : path(opening->GetPathName()),
      file(std::move(opening)),
      opened(std::make_unique<GAOpenedCrossReference>(GAOpenCrossReference(*file))),
      loader(std::make_unique<GAObjectLoader>(*opened->xref, opened->scanner.get())) {
    nextNew = opened->xref->GetMaxObjectNumber() + 1;
}

GAFileSaveSource::~GAFileSaveSource() = default;

GAObjectID GAFileSaveSource::Put(const GAObjectID& id, const GASaveObject& object) {
    const GAObjectID key = id.IsNull() ? GAObjectID(nextNew++, 0) : GAObjectID(id.GetNumber(), id.generation);
    changed[key] = object;
    return key;
}

GADict GAFileSaveSource::GetTrailer() { return opened->xref->GetTrailer(); }

GASaveObject GAFileSaveSource::Load(const GAObjectID& id, bool withData) {
    const GAObjectID key(id.GetNumber(), id.generation);
    if (auto it = changed.find(key); it != changed.end()) return it->second;
    GASaveObject object;
    if (!opened->xref->IsInUse(key)) return object;
    object.value = loader->Load(key);
    const int64_t data = loader->GetStreamDataOffset(key);
    if (data < 0 || !object.value.IsValid()) return object;
    object.isStream = true;
    if (!withData) return object;
    // The stored bytes, Length long (an indirect Length is looked up).
    GAObject length = GADict(object.value).Get("Length");
    if (length.IsValid() && length.GetType() == kGAReferenceType)
        length = loader->Load(GAObjectID(static_cast<uint32_t>(length.GetObjectNumber()),
                                         static_cast<uint16_t>(length.GetGenerationNumber())));
    int64_t count = length.IsValid() && length.GetType() == kGANumberType ? GANumber(length).GetInt64() : 0;
    const int64_t size = file->GetSize();
    if (count < 0 || data > size) count = 0;
    if (count > size - data) count = size - data;
    if (count > 0x7FFFFFFF) throw GASimpleException(GAExceptionCode::kParserError);
    file->SetPosition(data);
    const int32_t read = file->Read(object.data, static_cast<int32_t>(count));
    if (read != count) throw GASimpleException(GAExceptionCode::kParserError);
    return object;
}

void GAFileSaveSource::GetVersion(int32_t& major, int32_t& minor) {
    major = 1;
    minor = 7;
    GBuffer head;
    file->SetPosition(file->GetHeaderOffset());
    file->Read(head, 16);
    const char* p = head.GetData();
    const int n = head.GetLength();
    if (n >= 8 && p[5] >= '0' && p[5] <= '9' && p[6] == '.' && p[7] >= '0' && p[7] <= '9') {
        major = p[5] - '0';
        minor = p[7] - '0';
    }
}

const GAXRefOriginal* GAFileSaveSource::GetXRef() { return opened->xref.get(); }

bool GAFileSaveSource::IsModified(const GAObjectID& id) {
    return changed.count(GAObjectID(id.GetNumber(), id.generation)) != 0;
}

void GAFileSaveSource::GetModifiedIds(std::vector<GAObjectID>& out) {
    for (const auto& entry : changed) out.push_back(entry.first);
}

int64_t GAFileSaveSource::GetLastXRefOffset() { return file->GetStartXRef(file->GetSize()); }

int64_t GAFileSaveSource::GetFileSize() { return file->GetSize(); }

void GAFileSaveSource::CopyFile(GOutStream& out) { DocumentSaver::CopyFileBytes(*file, out); }

bool GAFileSaveSource::IsRebuilt() { return opened->IsRebuilt(); }
