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
    // '/Volumes//x' names no volume: the name would be empty.
    if (slash == kVolumesFolderLength) return 1;
    return slash == std::string::npos ? text.size() : slash;
}

// The file specification form escapes the backslash as "\\" and writes ':'
// (a '/' of the name the system shows) as "\/".
std::string EscapeFileSpec(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == ':')
            out += "\\/";
        else
            out += c;
    }
    return out;
}

std::string UnescapeFileSpec(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '\\')) {
            out += text[i + 1] == '/' ? ':' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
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
        result = EscapeFileSpec(text);
    } else {
        PPathText::Parts parts = PPathText::Split(text, '/');
        const size_t prefix = PrefixBytes(text);
        std::string mountFolder = "/";
        if (prefix >= 2) {
            mountFolder = text.substr(0, prefix);
            // "Volumes" and the volume's own component.
            parts.erase(parts.begin() + 1, parts.begin() + 3);
        }
        // The name the system shows has '/' where the folder has ':'; it is
        // escaped in its folder form like every other component, or
        // '/Volumes/a:b/x' would come back as '/Volumes/a/b/x'.
        std::string volume = PPathText::ToBytes(MountPointToVolumeName(PPathText::FromBytes(mountFolder)));
        PPathText::ReplaceChar(volume, '/', ':');
        result.assign(1, '/');
        result += EscapeFileSpec(volume);
        result += EscapeFileSpec(PPathText::Join(parts, '/'));
    }
    out = PPathText::FromBytes(result);
}

void PMacPathNameImpBase::FileSpecToPosix(const GString& in, GString& out) {
    const std::string text = UnescapeFileSpec(PPathText::ToBytes(in));
    if (text.empty() || text[0] != '/') {
        out = PPathText::FromBytes(text);
        return;
    }
    const size_t next = text.find('/', 1);
    std::string name = text.substr(1, next == std::string::npos ? std::string::npos : next - 1);
    PPathText::ReplaceChar(name, ':', '/');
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
