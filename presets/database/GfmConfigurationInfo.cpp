#include "presets/database/GfmConfigurationInfo.h"

#include <string>
#include <vector>

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GText2BinStream.h"
#include "base/platform/PBoundedFile.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmPaths.h"

namespace GfmConfigurationInfo {

const char* const kVersion = "5";

namespace {

const char* const kInfoType = "ConfigurationInfo";
const char* const kCurrent = "<CURRENT>";
// A configuration-info file larger than this is not read.
constexpr int32_t kMaxFileSize = 256 << 20;

std::string Utf8(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GString FromUtf8(const std::string& bytes) {
    return GString(bytes.data(), static_cast<int>(bytes.size()), GEncoding::GetUTF8(), true);
}

// folder joined with a relative path, "." and ".." resolved by name; false
// when the result leaves root.
bool Confined(const GPathName& folder, const std::string& relative, const GPathName& root, GPathName& out) {
    std::vector<std::string> parts;
    const std::string base = Utf8(folder.GetPathString());
    size_t at = 0;
    for (const std::string& text : {base, relative}) {
        at = 0;
        while (at <= text.size()) {
            size_t slash = text.find('/', at);
            if (slash == std::string::npos) slash = text.size();
            const std::string part = text.substr(at, slash - at);
            at = slash + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else {
                parts.push_back(part);
            }
        }
    }
    std::string joined;
    for (const std::string& part : parts) joined += "/" + part;
    out = GPathName(FromUtf8(joined.empty() ? "/" : joined));
    return GfmPaths::IsInside(out, root);
}

}  // namespace

GPathName GetSortingInfoPath(const GPathName& configurationInfo) {
    if (configurationInfo.IsEmpty()) return GPathName();
    GPathName path(configurationInfo);
    GString name = configurationInfo.GetNameWithoutExtension();
    name += GString("_SortingInfo");
    path.SetNameKeepExtension(name);
    return path;
}

void ReadBytes(const GBuffer& bytes, const GPathName& folder, const GPathName& root, GFileType* type,
               EntryMap& entries, UnknownMap& unknownFiles) {
    entries.clear();
    unknownFiles.clear();
    bool outdated = false;
    try {
        GMemoryInStream memory(bytes);
        GBufferedInStreamDecorator buffered(memory, GBufferedInStreamDecorator::kTextChunk);
        GBin2TextStream in(buffered, nullptr);
        while (!outdated) {
            in.SkipWhiteSpace(true);
            in.SetMark();
            GString probe;
            const bool atEnd = in.ReadChars(1, probe) < 0;
            in.GotoMark();
            if (atEnd) break;
            GfmInfoDict record;
            // A block that breaks off leaves no telling where the next begins.
            const bool whole = GDictText::ReadDict(in, record);
            if (const GString* pathText = record.Find(GfmInfoKeys::kPathName)) {
                const std::string text = Utf8(*pathText);
                if (!text.empty() && text[0] != '/') {
                    GPathName absolute;
                    if (!Confined(folder, text, root, absolute)) {
                        if (!whole) break;
                        continue;
                    }
                    record.Set(GfmInfoKeys::kPathName, absolute.GetPathString());
                    const GString* date = record.Find(GfmInfoKeys::kModificationDate);
                    if (date && *date == GString(kCurrent)) {
                        try {
                            GDateValue now;
                            GFileSystem::GetModificationDate(absolute, now);
                            GBuffer pdf;
                            now.ToPDFString(pdf);
                            record.Set(GfmInfoKeys::kModificationDate, GString(pdf));
                        } catch (const GException&) {
                        }
                    }
                }
            }
            if (GRef<GfmFileBase> entry = GfmFileBaseFactory::CreateFromInfo(record, type)) {
                entries[GfmPaths::Key(entry->GetPath())] = entry;
            } else if (const GString* infoType = record.Find(GfmInfoKeys::kInfoType)) {
                if (*infoType == GString("UnknownFile")) {
                    GRef<GfmFileInfo> unknown(new GfmUnknownFile());
                    if (unknown->ReadInfo(record)) unknownFiles[GfmPaths::Key(unknown->GetPath())] = unknown;
                } else if (*infoType == GString(kInfoType)) {
                    const GString* version = record.Find(GfmInfoKeys::kVersion);
                    if (version && version->ToLong() != 5 && *version != GString(kCurrent)) outdated = true;
                }
            }
            if (!whole) break;
        }
    } catch (const GException&) {
        outdated = true;
    }
    if (outdated) entries.clear();
}

void Read(const GPathName& file, const GPathName& root, GFileType* type, EntryMap& entries,
          UnknownMap& unknownFiles) {
    entries.clear();
    unknownFiles.clear();
    GBuffer bytes;
    const GBuffer native = file.GetNativeBytes();
    if (PBoundedFile::ReadFile(std::string_view(native.GetData(), static_cast<size_t>(native.GetLength())),
                               kMaxFileSize, bytes) != PBoundedFile::Status::kOk)
        return;
    ReadBytes(bytes, file.GetParent(), root, type, entries, unknownFiles);
}

GBuffer WriteBytes(const GObservedTreeNode<GRef<GfmFileBase>>& rootNode, const UnknownMap& unknownFiles) {
    GBuffer bytes;
    GMemoryOutStream memory(bytes);
    GText2BinStream out(memory, GEncoding::GetUnicode());
    GfmInfoDict header;
    header.Set(GfmInfoKeys::kInfoType, GString(kInfoType));
    header.Set(GfmInfoKeys::kVersion, GString(kVersion));
    GDictText::WriteDict(out, header);
    GObservedTreeIterator<GRef<GfmFileBase>> walk(
        const_cast<GObservedTreeNode<GRef<GfmFileBase>>*>(&rootNode));
    while (walk.Next()) {
        const GfmFileBase* entry = walk.GetCurrent()->GetEntry().Get();
        if (!entry) continue;
        GfmInfoDict record;
        entry->WriteInfo(record);
        GDictText::WriteDict(out, record);
    }
    for (const auto& [key, unknown] : unknownFiles) {
        (void)key;
        GfmInfoDict record;
        unknown->WriteInfo(record);
        GDictText::WriteDict(out, record);
    }
    out.Flush();
    return bytes;
}

bool Write(GfmRootRecord& record, const GObservedTreeNode<GRef<GfmFileBase>>& rootNode) {
    if (record.configurationInfoPath.IsEmpty()) {
        record.dirty = false;
        return true;
    }
    if (!record.dirty) return true;
    bool written = false;
    try {
        written = GfmPaths::ReplaceFileContent(record.configurationInfoPath,
                                               WriteBytes(rootNode, record.unknownFiles));
    } catch (const GException&) {
        written = false;
    }
    if (written) record.dirty = false;
    return written;
}

}  // namespace GfmConfigurationInfo
