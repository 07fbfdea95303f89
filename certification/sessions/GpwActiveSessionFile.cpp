#include "certification/sessions/GpwActiveSessionFile.h"

#include <string>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileSystem.h"
#include "base/platform/PItemStatus.h"
#include "certification/sessions/GpwRemovedSignatures.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

std::string Native(const GPathName& path) {
    const GBuffer bytes = path.GetNativeBytes();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GAName Name(const GADoc& doc, const char* text) { return GAName(doc, GBuffer(text), kGADirect); }

}  // namespace

GpwActiveSessionFile::GpwActiveSessionFile(const GPathName& folder) {
    GPathName made;
    try {
        GFileSystem::CreateUniqueFile(GPathName(folder, GPathName("ActSes_XXXXX.pdf")), made);
        path = made;
        OpenDescriptor();
    } catch (const GException&) {
        path = GPathName();
    }
    OpenDocument(false);
}

GpwActiveSessionFile::~GpwActiveSessionFile() {
    try {
        if (document.IsValid()) document.CloseFile();
    } catch (const GException&) {
    }
    // A file that is no longer ours by identity stays where it is.
    file.RemoveIfAt(Native(path).c_str());
}

void GpwActiveSessionFile::OpenDescriptor() {
    if (!file.Hold(Native(path).c_str())) throw GSimpleException(kCannotWrite);
}

bool GpwActiveSessionFile::IsVeryFile(const GPathName& other) const {
    return file.IsAt(Native(other).c_str());
}

void GpwActiveSessionFile::OpenDocument(bool fromFile) {
    if (fromFile) {
        document = GADoc(path, GBuffer(""), false);
        return;
    }
    document = GADoc();
    document.Open();
    // One empty page of 500 by 500 points.
    GADict root = document.GetRoot();
    GADict pages(document, kGAIndirect);
    GADict page(document, kGAIndirect);
    GAArray box(document, kGADirect);
    for (double value : {0.0, 0.0, 500.0, 500.0}) box.Append(GANumber(document, kGADirect, value));
    page.Put(GName("Type"), Name(document, "Page"));
    page.Put(GName("Parent"), pages);
    page.Put(GName("MediaBox"), box);
    GAArray kids(document, kGADirect);
    kids.Append(page);
    pages.Put(GName("Type"), Name(document, "Pages"));
    pages.Put(GName("Kids"), kids);
    pages.Put(GName("Count"), GANumber(document, kGADirect, 1));
    root.Put(GName("Pages"), pages);
}

GAStream GpwActiveSessionFile::Embed(const GADoc& target, const GArray<GAFilter>& filters) {
    if (!file.IsHeld()) throw GSimpleException(kCannotWrite);
    // Something else at our name is removed, never written through.
    if (PItemStatus::Of(Native(path).c_str(), false).Exists() && !IsVeryFile(path)) GFileSystem::Delete(path);
    document.Save(GADocSaveParams(0, path, 0, 0));
    document.CloseFile();
    // The save may have put a new file in place: hold that one now.
    OpenDescriptor();
    GFileInStream source(path);
    GAStream stream(target, GADict(target, kGADirect), source, filters, false);
    OpenDocument(true);
    return stream;
}

void GpwActiveSessionFile::FinishStream(const GAStream& stream, const GBuffer& stamp,
                                        GpwRemovedSignatures& removed) {
    const GADoc target = stream.GetDoc();
    GADict dict = stream.GetDict();
    dict.Put(GName("Version"), GANumber(target, kGADirect, 1));
    GAString value(target, stamp, kGADirect);
    value.SetHex(true);
    dict.Put(GName("Stamp"), value);
    const GAObject length = dict.Get(GName("Length"));
    if (length.IsValid() && length.GetType() == kGANumberType && length.IsIndirect())
        dict.Put(GName("Length"), GANumber(target, kGADirect, GANumber(length).GetValue()));
    removed.Write(dict);
}

GADict GpwActiveSessionFile::GetSessionDict() {
    GADict root = document.GetRoot();
    const GAObject value = root.Get(GName("ProvenateWF"));
    if (value.IsValid() && value.GetType() == kGADictType) return GADict(value);
    GADict made(document, kGAIndirect);
    root.Put(GName("ProvenateWF"), made);
    return made;
}

GADict GpwActiveSessionFile::GetZorvikDict() {
    const GAObject value = GetSessionDict().Get(GName("Zorvik"));
    return value.IsValid() && value.GetType() == kGADictType ? GADict(value) : GADict();
}

GADict GpwActiveSessionFile::GetOrCreateZorvikDict() {
    GADict found = GetZorvikDict();
    if (found.IsValid()) return found;
    GADict made(document, kGAIndirect);
    GetSessionDict().Put(GName("Zorvik"), made);
    return made;
}

void GpwActiveSessionFile::SetDatabase(const GName& key, int32_t version, const GBuffer* bytes) {
    GADict session = GetSessionDict();
    if (bytes == nullptr) {
        session.Put(key, Name(document, "Deleted"));
        return;
    }
    GADict dict(document, kGADirect);
    dict.Put(GName("Version"), GANumber(document, kGADirect, version));
    GArray<GAFilter> filters;
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    session.Put(key, GAStream(document, dict, *bytes, filters, false));
}
