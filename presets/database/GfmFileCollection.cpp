#include "presets/database/GfmFileCollection.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GProcessInfo.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GFileType.h"
#include "base/io/GStdConvert.h"
#include "base/platform/PBoundedFile.h"
#include "presets/database/GfmAcquiredFile.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmPaths.h"

namespace {

GfmFileCollection::VolumeKindQuery volumeKindQuery = nullptr;

constexpr int32_t kNetworkVolume = 2;
constexpr int32_t kEverything = 1 | 2 | 4 | 8;
constexpr const char* kNameFile = "Foldername.txt";
// A name file holds one short line; more is not read.
constexpr std::streamsize kNameFileLimit = 4096;

std::string Utf8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GString FromUtf8(const std::string& bytes) {
    return GString(bytes.data(), static_cast<int>(bytes.size()), GEncoding::GetUTF8(), true);
}

GPathName Child(const GPathName& folder, const GString& name) {
    GPathName path(folder);
    path.AppendString(name);
    return path;
}

bool Exists(const GPathName& path) {
    return GFileSystem::FileExistsNoThrow(path) || GFileSystem::FolderExistsNoThrow(path);
}

void AppendUtf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string GfmFirstLineOfUtf16(const std::string& bytes) {
    size_t at = 0;
    bool little = false;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            little = true;
            at = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            at = 2;
        }
    }
    auto unitAt = [&](size_t i) {
        const auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
        return static_cast<uint32_t>(hi << 8 | lo);
    };
    std::string out;
    while (at + 1 < bytes.size()) {
        uint32_t unit = unitAt(at);
        at += 2;
        if (unit == '\r' || unit == '\n') break;
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < bytes.size()) {
            uint32_t low = unitAt(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 2;
                AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
        if (unit == 0) unit = '_';
        AppendUtf8(unit, out);
    }
    return out;
}

GfmFileCollection::GfmFileCollection() = default;

GfmFileCollection::GfmFileCollection(const GPathName& folder, GFileType* fileType)
    : GfmFileBase(folder), type(fileType), broken(IsUnavailable(folder)) {}

GfmFileCollection::~GfmFileCollection() = default;

GfmEntryKind GfmFileCollection::GetKind() const { return GfmEntryKind::Collection; }

GFileType* GfmFileCollection::GetFileType() const { return type; }

bool GfmFileCollection::IsOutdated() const { return IsUnavailable(path) != broken; }

void GfmFileCollection::GetName(GString& out) const { out = path.GetName(); }

bool GfmFileCollection::IsBroken() const { return broken; }

void GfmFileCollection::WriteInfo(GfmInfoDict& dict) const {
    GfmFileBase::WriteInfo(dict);
    GfmInfoRecord::Collection record;
    record.path = path;
    record.type = type;
    record.broken = broken;
    record.Write(dict);
}

bool GfmFileCollection::ReadInfo(const GfmInfoDict& dict) {
    GfmFileBase::ReadInfo(dict);
    GfmInfoRecord::Collection record;
    const bool ok = record.Read(dict);
    type = record.type;
    broken = record.broken;
    if (ok) path = record.path;
    return ok;
}

void GfmFileCollection::ListItems(GArray<GPathName>& out) const {
    out.SetSize(0);
    if (IsUnavailable(path)) return;
    // One pass over the folder, with the kinds the listing itself gives:
    // links are left out, as the file system's iterator leaves them out
    // without the alias flag, and so are the hidden dot-names.
    const std::string folder = GStdConvert::PathToStdString(path);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        if (name.empty() || name[0] == '.' || it->is_symlink(kindError)) continue;
        const std::string native = it->path().string();
        GPathName item;
        item.SetNativeBytes(GBuffer(native.data(), static_cast<int32_t>(native.size())));
        out.Append(item);
    }
    if (error) out.SetSize(0);
}

void GfmFileCollection::ListItems(GArray<GfmFolderItem>& out) const {
    GArray<GPathName> paths;
    ListItems(paths);
    out.SetSize(0);
    out.Reserve(paths.GetCount());
    for (const GPathName& item : paths) out.Append(GfmFolderItem{item, 0});
}

void GfmFileCollection::CreateFile(const GString& name, GPathName& out) {
    GfmFileBaseFactoryClient* client = GfmFileBaseFactory::FindClient(type);
    if (!client) return;
    std::unique_ptr<GfmAcquiredFile> acquired = client->AcquireNew(type);
    if (!acquired) return;
    GString fileName = type && !type->GetName().IsEmpty() ? type->GetName() : name;
    fileName = CleanName(fileName);
    if (type && !type->GetExtension().IsEmpty()) {
        fileName += GString(".");
        fileName += type->GetExtension();
    }
    GPathName target = Child(path, fileName);
    MakeUniquePath(target);
    acquired->GetProperties().SetName(name);
    acquired->SetOriginalPath(target);
    acquired->Commit();
    out = acquired->GetOriginalPath();
}

void GfmFileCollection::CreateFolder(const GString& name, GPathName& out) {
    GPathName target = Child(path, CleanName(name));
    MakeUniquePath(target);
    GFileSystem::CreateFolder(target);
    out = target;
}

void GfmFileCollection::DeleteItem(const GPathName& item) {
    if (GFileSystem::FolderExists(item)) {
        if (GetVolumeKind(item) == kNetworkVolume)
            GFileSystem::DeleteFolder(item);
        else
            GFileSystem::MoveFolderToTrash(item);
    } else if (GFileSystem::FileExists(item)) {
        if (GetVolumeKind(item) == kNetworkVolume)
            GFileSystem::Delete(item);
        else
            GFileSystem::MoveToTrash(item);
    }
}

void GfmFileCollection::CopyItem(const GPathName& source, const GPathName& target, int32_t overwrite) {
    GfmCopyIntoPlace(source, target, overwrite != 0, false);
}

void GfmFileCollection::ImportItem(const GPathName& source, GPathName& out) {
    GPathName target = Child(path, source.GetName());
    // A clash takes the " (2)" rule, which keeps the name readable.
    MakeUniquePath(target);
    GfmCopyIntoPlace(source, target, false, false);
    out = target;
}

void GfmFileCollection::RenameItem(GPathName& item, const GString& newName) {
    GfmRenameIntoPlace(item, newName);
}

void GfmFileCollection::MakeUniquePath(GPathName& target) {
    while (Exists(target)) {
        const std::string name = Utf8(target.GetName());
        const size_t dot = name.rfind('.');
        const bool hasExtension = dot != std::string::npos && dot >= 1;
        const std::string stem = hasExtension ? name.substr(0, dot) : name;
        const std::string extension = hasExtension ? name.substr(dot) : std::string();
        GString next = FromUtf8(stem);
        GString::IncrementCopySuffix(next, 0);
        next += FromUtf8(extension);
        target = Child(target.GetParent(), next);
    }
}

bool GfmFileCollection::IsUnavailable(const GPathName& folder) {
    try {
        if (!GfmPaths::IsFolder(folder)) return true;
        bool read = false;
        bool write = false;
        bool execute = false;
        GFileSystem::GetAccessRights(folder, 8, read, write, execute);
        return !read;
    } catch (const GException&) {
        return true;
    }
}

GString GfmFileCollection::CleanName(const GString& name) {
    if (name.IsEmpty()) return GString("Untitled");
    GString cleaned(name);
    GPathName::ReplaceIllegalChars(cleaned, 4, '_');
    // A leading dot would hide the item from every listing of the database.
    std::string text = Utf8(cleaned);
    if (!text.empty() && text[0] == '.') {
        text[0] = '_';
        cleaned = FromUtf8(text);
    }
    return cleaned;
}

void GfmFileCollection::SetVolumeKindQuery(VolumeKindQuery query) { volumeKindQuery = query; }

int32_t GfmFileCollection::GetVolumeKind(const GPathName& item) {
    return volumeKindQuery ? volumeKindQuery(item) : GFileSystem::GetVolumeKind(item);
}

namespace {

// Copies into place run on several threads at once, each for its own
// database.
std::atomic<GfmPlaceCheck> placeCheck{nullptr};
std::atomic<uint64_t> temporaryCounter{0};

// A free hidden name beside target.
GPathName TemporaryBeside(const GPathName& target) {
    const GProcessInfo* process = GProcessInfo::GetInstance();
    const int32_t self = process ? process->GetProcessID() : 0;
    for (;;) {
        const std::string name = ".vdtmp-" + std::to_string(self) + "-" + std::to_string(++temporaryCounter);
        GPathName candidate = Child(target.GetParent(), FromUtf8(name));
        if (!Exists(candidate)) return candidate;
    }
}

void CheckPlace(const GPathName& target) {
    const GfmPlaceCheck check = placeCheck.load();
    if (check && !check(target)) throw GSimpleException(GExceptionCode::kGeneral);
}

void CopyFolderItems(const GPathName& source, const GPathName& target, bool withHidden) {
    const int32_t mask =
        GFileSystem::kFiles | GFileSystem::kFolders | (withHidden ? GFileSystem::kHidden : 0);
    GArray<GPathName> items;
    for (GFileSystemIterator it(source, mask, 0); it.HasCurrent(); it.Next()) items.Append(*it.GetCurrent());
    for (const GPathName& item : items) {
        if (GFileSystem::FolderExistsNoThrow(item)) {
            GPathName made;
            GFileSystem::CopyFolder(item, target, made, false);
        } else if (GFileSystem::FileExistsNoThrow(item)) {
            GFileSystem::Copy(item, Child(target, item.GetName()), false, true);
        }
    }
}

}  // namespace

void GfmSetPlaceCheck(GfmPlaceCheck check) { placeCheck = check; }

void GfmRenameIntoPlace(GPathName& item, const GString& newName) {
    const GPathName target = Child(item.GetParent(), newName);
    CheckPlace(target);
    if (Exists(target)) throw GSimpleException(GExceptionCode::kGeneral);
    if (GFileSystem::FolderExists(item))
        GFileSystem::RenameFolder(item, newName);
    else
        GFileSystem::RenameFile(item, newName);
}

void GfmCopyIntoPlace(const GPathName& source, const GPathName& target, bool overwrite, bool withHidden) {
    const bool folder = GFileSystem::FolderExists(source);
    if (!folder && !GFileSystem::FileExists(source)) throw GSimpleException(GExceptionCode::kGeneral);
    if (Exists(target) && (folder || !overwrite || GFileSystem::FolderExistsNoThrow(target)))
        throw GSimpleException(GExceptionCode::kGeneral);
    const GPathName temporary = TemporaryBeside(target);
    try {
        if (folder) {
            GFileSystem::CreateFolder(temporary);
            CopyFolderItems(source, temporary, withHidden);
        } else {
            GFileSystem::Copy(source, temporary, false, true);
        }
        CheckPlace(target);
        if (folder || !Exists(target)) {
            GPathName renamed(temporary);
            if (folder)
                GFileSystem::RenameFolder(renamed, target.GetName());
            else
                GFileSystem::RenameFile(renamed, target.GetName());
        } else {
            GFileSystem::ReplaceItem(target, temporary);
        }
    } catch (...) {
        if (GFileSystem::FolderExistsNoThrow(temporary))
            GFileSystem::DeleteFolderNoThrow(temporary, kEverything, kEverything);
        else
            GFileSystem::DeleteNoThrow(temporary);
        throw;
    }
}

namespace {

// The wanted name of a folder from its name file; false when there is none
// or it is refused.
bool ReadWantedName(const GPathName& nameFile, GString& wanted) {
    // Only the first bytes count, whatever the file's size.
    const GBuffer native = nameFile.GetNativeBytes();
    PBoundedFile in;
    if (in.Open(std::string_view(native.GetData(), static_cast<size_t>(native.GetLength())),
                std::numeric_limits<int64_t>::max()) != PBoundedFile::Status::kOk)
        return false;
    std::string bytes(static_cast<size_t>(kNameFileLimit), '\0');
    size_t filled = 0;
    for (int64_t got;
         filled < bytes.size() &&
         (got = in.Read(bytes.data() + filled, static_cast<int64_t>(bytes.size() - filled))) > 0;)
        filled += static_cast<size_t>(got);
    bytes.resize(filled);
    const std::string line = GfmFirstLineOfUtf16(bytes);
    if (line.empty() || line == "." || line == "..") return false;
    wanted = GfmFileCollection::CleanName(FromUtf8(line));
    return true;
}

void RestoreNames(GPathName folder) {
    if (!GFileSystem::FolderExists(folder)) return;
    const GPathName nameFile = Child(folder, GString(kNameFile));
    if (GFileSystem::FileExists(nameFile)) {
        GString wanted;
        if (ReadWantedName(nameFile, wanted)) {
            GPathName target = Child(folder.GetParent(), wanted);
            if (!GfmPaths::IsEqual(target, folder) &&
                GfmPaths::IsEqual(target.GetParent(), folder.GetParent())) {
                GfmFileCollection::MakeUniquePath(target);
                GFileSystem::RenameFolder(folder, target.GetName());
            }
        }
        GFileSystem::Delete(Child(folder, GString(kNameFile)));
    }
    GArray<GPathName> folders;
    for (GFileSystemIterator it(folder, GFileSystem::kFolders, 0); it.HasCurrent(); it.Next())
        folders.Append(*it.GetCurrent());
    for (const GPathName& sub : folders) RestoreNames(sub);
}

}  // namespace

void GfmRenameFoldersFromNameFiles(const GPathName& folder) {
    try {
        RestoreNames(folder);
    } catch (const GException&) {
    }
}
