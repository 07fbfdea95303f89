#include "base/core/GflSupportInfo.h"

#include <ctime>
#include <string>

#include "base/core/GDateValue.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GProcessInfo.h"
#include "base/core/GSystemInfo.h"
#include "base/core/GflFlavorData.h"
#include "base/io/GEncoding.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GFileBase.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GStringFileManager.h"
#include "base/platform/PUNIXFileImp.h"

namespace {

constexpr int32_t kReportReserve = 131070;
constexpr int32_t kFilesOnly = 1;
constexpr int32_t kFoldersOnly = 2;
const char* const kPrefsFolderName = "Orvanta Prefs Folder";

GflSupportInfo* gInstance = nullptr;
// Exclusions used by the static listings when no object is installed.
const GflSupportInfo* gDefaults = nullptr;

GString Text(const char* s) { return GString(s, GEncoding::GetASCII(), true); }

void Append(GString& out, const char* s) { out += Text(s); }

void Append(GString& out, const std::string& s) {
    out += GString(s.data(), static_cast<int>(s.size()), GEncoding::GetASCII(), true);
}

void Frame(GString& out, const char* startTitle, const char* endTitle, const GPathName& folder, bool always,
           int32_t maximum) {
    GflSupportInfo::AppendNewline(out);
    Append(out, "*** Start ");
    Append(out, startTitle);
    GflSupportInfo::AppendNewline(out);
    if (always || GFileSystem::FolderExistsNoThrow(folder))
        GflSupportInfo::AppendFolderListing(folder, 0, maximum, out);
    Append(out, "*** End ");
    Append(out, endTitle);
    GflSupportInfo::AppendNewline(out);
}

GPathName Joined(const GPathName& folder, const char* relative) {
    GPathName path = folder;
    path.AppendString(Text(relative));
    return path;
}

}  // namespace

GflSupportInfo::GflSupportInfo() {
    excludedFolderNames.Append(Text("Resources"));
    excludedFolderNames.Append(Text("OrvantaDebug"));
}

GflSupportInfo::~GflSupportInfo() = default;

GflSupportInfo* GflSupportInfo::GetInstance() { return gInstance; }

void GflSupportInfo::SetInstance(GflSupportInfo* info) {
    delete gInstance;
    gInstance = info;
}

void GflSupportInfo::AppendNewline(GString& out) { Append(out, "\n"); }

void GflSupportInfo::AppendLabelLine(GString& out, const char* label, const GString& value) {
    Append(out, label);
    Append(out, "\t");
    out += value;
    AppendNewline(out);
}

void GflSupportInfo::WritePathLine(GString& out, const char* label, const GPathName& path) {
    AppendLabelLine(out, label, path.GetNativePath());
}

void GflSupportInfo::GetReport(GString& out, int32_t, bool brief) {
    out = GString(GBuffer(), GEncoding::GetUnicode(), true);
    out.GetBuffer().Reserve(kReportReserve);
    WriteProductInfo(out);
    AppendCustomInfo(out);
    if (!brief) {
        AppendSystemInfo(out, true, true, true, true);
        AppendEnvironmentInfo(out);
    }
}

void GflSupportInfo::AppendCustomInfo(GString&) {}

void GflSupportInfo::WriteProductInfo(GString& out) {
    GflFlavorData* flavor = GflFlavorData::GetInstance();
    if (!flavor) throw GSimpleException(GExceptionCode::kGeneral);
    GString value;
    flavor->GetApplicationName(value);
    AppendLabelLine(out, "Application:", value);
    flavor->GetBuildDate(value);
    AppendLabelLine(out, "BuildDate:", value);
    flavor->GetVersionBuildString(value);
    AppendLabelLine(out, "Version:", value);
    AppendNewline(out);
}

void GflSupportInfo::AppendSystemInfo(GString& out, bool hardware, bool systemVersion, bool platform,
                                      bool processes) {
    GSystemInfo* system = GSystemInfo::GetInstance();
    auto guarded = [](auto&& part) {
        try {
            part();
        } catch (const GException&) {
        }
    };
    if (system && hardware) guarded([&] { system->AppendHardwareInfo(out); });
    if (system && systemVersion) guarded([&] { system->AppendSystemVersion(out); });
    if (system && platform) guarded([&] { system->AppendExtraInfo(out); });
    GProcessInfo* info = GProcessInfo::GetInstance();
    if (info && processes) {
        guarded([&] {
            GArray<GString> list;
            info->GetProcessList(list, false);
            if (list.GetCount() == 0) return;
            Append(out, "*** Running Processes visible for this user: *** \n");
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                out += list[i];
                AppendNewline(out);
            }
            AppendNewline(out);
        });
    }
}

void GflSupportInfo::AppendEnvironmentInfo(GString& out) {
    GString language;
    GStringFileManager::GetCurrentLanguage(language);
    AppendLabelLine(out, "Language:", language);
    GPlatformEncoding* platform = GPlatformEncoding::GetDefault();
    AppendLabelLine(
        out, "Encoding:", platform ? GString(platform->GetName(), GEncoding::GetASCII(), true) : GString());
    const GArray<GString>& languages = GStringFileManager::GetLanguages();
    Append(out, "Installed Languages:");
    out += GString(languages.GetCount());
    for (int32_t i = 0; i < languages.GetCount(); ++i) {
        Append(out, " ");
        out += languages[i];
        Append(out, i + 1 < languages.GetCount() ? "," : "\n");
    }
    static const struct {
        const char* label;
        int32_t id;
    } kFolders[] = {{"GlobalSystemFolder:", -1}, {"GlobalTempFolder:", -2}, {"GlobalPreferences:", -3},
                    {"UserPreferences:", -4},    {"AppPath:", -5},          {"DllPath:", -6},
                    {"ResourcePath:", 11}};
    for (const auto& f : kFolders) WritePathLine(out, f.label, GFileSystem::GetSpecialFolder(f.id));
    if (gInstance) {
        gInstance->AppendListings(out);
    } else {
        GflSupportInfo defaults;
        defaults.AppendListings(out);
    }
}

void GflSupportInfo::AppendListings(GString& out) const {
    const GflSupportInfo* saved = gDefaults;
    gDefaults = this;
    try {
        GPathName modules = GFileSystem::GetSpecialFolder(-6).GetParent();
        Frame(out, "Installed Module Files", "Installed Module Files", modules, true, 4);
        GPathName system = GFileSystem::GetSpecialFolder(-3);
        if (!(system.GetName() == Text(kPrefsFolderName))) system = Joined(system, kPrefsFolderName);
        Frame(out, "System Prefs Files", "System Prefs Files", system, true, 5);
        GPathName user = GFileSystem::GetSpecialFolder(-4);
        std::string native(user.GetNativeBytes().GetData(),
                           static_cast<size_t>(user.GetNativeBytes().GetLength()));
        if (native.find(kPrefsFolderName) == std::string::npos) user = Joined(user, kPrefsFolderName);
        Frame(out, "User Prefs Files", "User Prefs Files", user, true, 1);
        Frame(out, "Frameworks", "Frameworks", GPathName("/Library/Frameworks"), false, 2);
        Frame(out, "System Crashlog Files", "System Crashlog Files", GPathName("/Library/Logs/CrashReporter"),
              false, 1);
        Frame(out, "Orvanta Application Support Files", "Orvanta Application Support Files",
              GPathName("/Library/Application Support/Orvanta"), false, 3);
        Frame(out, "User Crashlogs Files", "User Crashlog Files",
              Joined(GFileSystem::GetSpecialFolder(-4), "../Logs/CrashReporter"), false, 1);
    } catch (...) {
        gDefaults = saved;
        throw;
    }
    gDefaults = saved;
}

void GflSupportInfo::AppendFolderListing(const GPathName& folder, int32_t depth, int32_t maximum,
                                         GString& out) {
    const GflSupportInfo* with = gDefaults ? gDefaults : gInstance;
    if (with) {
        with->ListFolder(folder, depth, maximum, out);
    } else {
        GflSupportInfo defaults;
        defaults.ListFolder(folder, depth, maximum, out);
    }
}

void GflSupportInfo::AppendFileLine(const GPathName& file, int32_t indent, GString& out) {
    const GflSupportInfo* with = gDefaults ? gDefaults : gInstance;
    if (with) {
        with->FileLine(file, indent, out);
    } else {
        GflSupportInfo defaults;
        defaults.FileLine(file, indent, out);
    }
}

void GflSupportInfo::ListFolder(const GPathName& folder, int32_t depth, int32_t maximum, GString& out) const {
    try {
        int32_t effective = maximum;
        GString name = folder.GetName();
        for (int32_t i = 0; i < excludedFolderNames.GetCount(); ++i) {
            if (name == excludedFolderNames[i]) effective = 0;
        }
        for (int32_t i = 0; i < summarisedFolders.GetCount(); ++i) {
            if (GFileSystem::IsSameFile(folder, summarisedFolders[i])) effective = 0;
        }
        for (int32_t i = 0; i < depth; ++i) Append(out, "-");
        out += depth == 0 ? folder.GetNativePath() : name;
        Append(out, "\t");
        out += GetPermissionText(folder);
        if (depth == effective) {
            int64_t count = 0;
            int64_t total = 0;
            for (GFileSystemIterator it(folder, kFilesOnly, 0); it.GetCurrent(); it.Next()) {
                GExceptionContextPathNameScope context(*it.GetCurrent());
                GFileBase<PUNIXFileImp> file(*it.GetCurrent(), false);
                total += file.GetSize();
                ++count;
            }
            if (count == 0) {
                Append(out, " contains no files.");
            } else {
                Append(out, " contains " + std::to_string(count) + " files, size = " + std::to_string(total));
            }
            AppendNewline(out);
        } else if (depth < effective) {
            AppendNewline(out);
            for (GFileSystemIterator it(folder, kFilesOnly, 0); it.GetCurrent(); it.Next()) {
                FileLine(*it.GetCurrent(), depth + 1, out);
            }
            for (GFileSystemIterator it(folder, kFoldersOnly, 0); it.GetCurrent(); it.Next()) {
                ListFolder(*it.GetCurrent(), depth + 1, effective, out);
            }
        } else {
            AppendNewline(out);
        }
    } catch (const GException&) {
        // The listing of this folder stops; what was written stays.
    }
}

void GflSupportInfo::FileLine(const GPathName& file, int32_t indent, GString& out) const {
    GString extension = file.GetExtension();
    for (int32_t i = 0; i < skippedExtensions.GetCount(); ++i) {
        if (extension == skippedExtensions[i]) return;
    }
    Append(out, std::string(static_cast<size_t>(indent), ' '));
    GDateValue modified;
    GFileSystem::GetModificationDate(file, modified);
    out += FormatShortDate(modified);
    Append(out, " ");
    GString time;
    modified.FormatTime(time, true, GString());
    out += time;
    Append(out, " ");
    out += GetPermissionText(file);
    Append(out, " ");
    int64_t size;
    {
        GExceptionContextPathNameScope context(file);
        GFileBase<PUNIXFileImp> item(file, false);
        size = item.GetSize();
    }
    std::string digits = std::to_string(size);
    if (digits.size() < 10) digits.insert(0, 10 - digits.size(), ' ');
    Append(out, digits + " ");
    out += file.GetName();
    AppendNewline(out);
}

GString GflSupportInfo::GetPermissionText(const GPathName& path) {
    std::string text;
    for (int32_t who : {1, 2, 4}) {
        bool read = false;
        bool write = false;
        bool execute = false;
        try {
            GFileSystem::GetAccessRights(path, who, read, write, execute);
            text += read ? 'r' : '_';
            text += write ? 'w' : '_';
            text += execute ? 'x' : '_';
        } catch (const GException&) {
            text += "???";
        }
    }
    return GString(text.data(), static_cast<int>(text.size()), GEncoding::GetASCII(), true);
}

GString GflSupportInfo::FormatShortDate(const GDateValue& date) {
    tm fields{};
    date.ToTm(fields);
    char text[40];  // room for any three ints
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", fields.tm_mday, fields.tm_mon + 1,
                  (fields.tm_year + 1900) % 100);
    return Text(text);
}

void GflSupportInfo::AppendModuleInfo(GString& out, const GString& moduleName) {
    GSystemInfo* system = GSystemInfo::GetInstance();
    GPathName found;
    if (system) found = system->FindLibrary(GFileSystem::GetSpecialFolder(-6).GetParent(), moduleName);
    if (found.GetNativePath().IsEmpty()) {
        Append(out, "\tDLL Not found:\t");
        out += moduleName;
        AppendNewline(out);
        return;
    }
    AppendModuleLine(out, found);
}

void GflSupportInfo::AppendModuleLine(GString& out, const GPathName& path) {
    Append(out, "\t");
    GDateValue modified;
    GFileSystem::GetModificationDate(path, modified);
    GString text;
    modified.FormatDate(text, true, GString(), GString());
    out += text;
    Append(out, " ");
    modified.FormatTime(text, true, GString());
    out += text;
    Append(out, "\t");
    int64_t size;
    {
        GExceptionContextPathNameScope context(path);
        GFileBase<PUNIXFileImp> item(path, false);
        size = item.GetSize();
    }
    Append(out, std::to_string(size));
    Append(out, "\t");
    GSystemInfo* system = GSystemInfo::GetInstance();
    if (system) out += system->GetFileVersion(path);
    Append(out, "\t");
    out += path.GetNativePath();
    AppendNewline(out);
}
