#include "base/platform/PMacPathNameImpBase.h"

#include <atomic>
#include <string>

#include "base/core/GString.h"
#include "base/platform/PPathText.h"

const char* const PMacPathNameImpBase::kStartupVolumeName = "Root";

namespace {

constexpr char kVolumesFolder[] = "/Volumes/";
constexpr size_t kVolumesFolderLength = sizeof(kVolumesFolder) - 1;

// Without a volume layer the start-up volume is the only one with a name of
// its own; every other name falls back to its "/Volumes/" folder.
bool BuiltInVolumeName(const GString& mountFolder, GString& name) {
    if (PPathText::ToBytes(mountFolder) != "/") return false;
    name = GString(PMacPathNameImpBase::kStartupVolumeName);
    return true;
}

bool BuiltInMountedVolume(const GString& name, GString& mountFolder) {
    if (PPathText::ToBytes(name) != PMacPathNameImpBase::kStartupVolumeName) return false;
    mountFolder = GString("/");
    return true;
}

std::atomic<PMacPathNameImpBase::VolumeNameQuery> gVolumeName{&BuiltInVolumeName};
std::atomic<PMacPathNameImpBase::MountedVolumeQuery> gMountedVolume{&BuiltInMountedVolume};

// Bytes of the volume prefix of a byte text (see VolumePrefixLength).
size_t PrefixBytes(const std::string& text) {
    if (text.empty() || text[0] != '/') return 0;
    if (text.size() <= kVolumesFolderLength || text.compare(0, kVolumesFolderLength, kVolumesFolder) != 0)
        return 1;
    size_t slash = text.find('/', kVolumesFolderLength);
    return slash == std::string::npos ? text.size() : slash;
}

}  // namespace

void PMacPathNameImpBase::SetVolumeQueries(VolumeNameQuery volumeName, MountedVolumeQuery mountedVolume) {
    gVolumeName.store(volumeName ? volumeName : &BuiltInVolumeName);
    gMountedVolume.store(mountedVolume ? mountedVolume : &BuiltInMountedVolume);
}

PMacPathNameImpBase::~PMacPathNameImpBase() = default;

void PMacPathNameImpBase::PosixToNative(const GString& in, GString& out) const { out = in; }

void PMacPathNameImpBase::NativeToPosix(const GString& in, GString& out) const { out = in; }

void PMacPathNameImpBase::ToPosixString(const GString& in, GString& out) { out = in; }

void PMacPathNameImpBase::FromPosixString(const GString& in, GString& out) { out = in; }

void PMacPathNameImpBase::PosixToFileSpec(const GString& in, GString& out) {
    const std::string text = PPathText::ToBytes(in);
    if (text.empty()) {
        out = GString("./");
        return;
    }
    if (text == "..") {
        out = GString("../");
        return;
    }
    std::string result;
    if (text[0] != '/') {
        result = text;
    } else {
        PPathText::Parts parts = PPathText::Split(text, '/');
        const size_t prefix = PrefixBytes(text);
        std::string mountFolder = "/";
        if (prefix >= 2) {
            mountFolder = text.substr(0, prefix);
            // "Volumes" and the volume's own component.
            parts.erase(parts.begin() + 1, parts.begin() + 3);
        }
        result = "/" + PPathText::ToBytes(MountPointToVolumeName(PPathText::FromBytes(mountFolder))) +
                 PPathText::Join(parts, '/');
    }
    PPathText::Replace(result, ":", "\\/");
    out = PPathText::FromBytes(result);
}

void PMacPathNameImpBase::FileSpecToPosix(const GString& in, GString& out) {
    std::string text = PPathText::ToBytes(in);
    PPathText::Replace(text, "\\/", ":");
    if (text.empty() || text[0] != '/') {
        out = PPathText::FromBytes(text);
        return;
    }
    const size_t next = text.find('/', 1);
    const std::string name = text.substr(1, next == std::string::npos ? std::string::npos : next - 1);
    std::string result = PPathText::ToBytes(VolumeNameToMountPoint(PPathText::FromBytes(name)));
    if (next != std::string::npos) {
        // No "//" where the start-up volume's folder meets the rest.
        result += result == "/" ? text.substr(next + 1) : text.substr(next);
    }
    out = PPathText::FromBytes(result);
}

int32_t PMacPathNameImpBase::VolumePrefixLength(const GString& text) {
    const std::string bytes = PPathText::ToBytes(text);
    return PPathText::UnitsIn(bytes, PrefixBytes(bytes));
}

int32_t PMacPathNameImpBase::GetVolumePrefixLength() const { return VolumePrefixLength(GetPathString()); }

GString PMacPathNameImpBase::MountPointToVolumeName(const GString& mountPoint) {
    if (mountPoint.IsEmpty()) return GString();
    GString name;
    if (gVolumeName.load()(mountPoint, name)) return name;
    std::string text = PPathText::ToBytes(mountPoint);
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) text.erase(0, slash + 1);
    PPathText::ReplaceChar(text, ':', '/');
    return PPathText::FromBytes(text);
}

GString PMacPathNameImpBase::GetVolumeName(const GString& mountFolder) {
    return MountPointToVolumeName(mountFolder);
}

GString PMacPathNameImpBase::GetVolumeName() const {
    const std::string text = PPathText::ToBytes(GetPathString());
    return MountPointToVolumeName(PPathText::FromBytes(text.substr(0, PrefixBytes(text))));
}

GString PMacPathNameImpBase::VolumeNameToMountPoint(const GString& name) {
    if (name.IsEmpty()) return GString();
    GString folder;
    if (gMountedVolume.load()(name, folder)) return folder;
    std::string text = PPathText::ToBytes(name);
    PPathText::ReplaceChar(text, '/', ':');
    return PPathText::FromBytes(kVolumesFolder + text);
}

GString PMacPathNameImpBase::GetMountFolder(const GString& name) { return VolumeNameToMountPoint(name); }

bool PMacPathNameImpBase::IsEqual(const PMacPathNameImpBase& other) const {
    return PPathText::EqualNoCase(PPathText::ToBytes(GetPathString()),
                                  PPathText::ToBytes(other.GetPathString()));
}
