#include "base/core/GTraceSettings.h"

#include <memory>

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/io/GDictText.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacPlatform.h"
#include "base/platform/PPrivateFileOutStream.h"

namespace {

constexpr int32_t kLibraryFileFolder = -6;
// Trace file names tried: the plain one, then " (0)" to " (11)".
constexpr int32_t kLastSuffix = 11;

GTraceSettings* gInstance = nullptr;

// The running library's file name without its extension.
GString LibraryName() {
    GPathName library = GFileSystem::GetSpecialFolder(kLibraryFileFolder);
    return library.GetNameWithoutExtension();
}

GPathName DebugFile(const GString& name) {
    GPathName folder;
    GFileSystem::GetDebugFolder(folder);
    return GPathName(folder, GPathName(name));
}

GBuffer Bytes(const GString& text) {
    GBuffer out;
    GEncoding* platform = GPlatformEncoding::GetDefault();
    text.ConvertTo(out, platform ? platform : GEncoding::GetASCII());
    return out;
}

void AppendDecimal(GBuffer& out, int32_t value) { out += GBuffer(value); }

}  // namespace

GTraceSettings::GTraceSettings() { LookForSettings(); }

GTraceSettings::GTraceSettings(std::unique_ptr<GOutStream> s) : stream(std::move(s)) { LookForSettings(); }

void GTraceSettings::LookForSettings() {
    // Without a settings file tracing stays off.
    TurnOff();
    try {
        GPathName settings = DebugFile(LibraryName() + GString(".tpr"));
        if (GFileSystem::FileExists(settings) && ReadSettings(settings)) return;
    } catch (const GException&) {
        // No private debug folder or no library path: no settings.
    }
    TurnOff();
}

GTraceSettings::~GTraceSettings() = default;

void GTraceSettings::TurnOff() {
    log = logAssert = logDetail = false;
    assertOnLog = assertOnAssert = assertOnDetail = false;
}

GTraceSettings* GTraceSettings::GetInstance() { return gInstance; }

void GTraceSettings::SetInstance(GTraceSettings* settings) {
    delete gInstance;
    gInstance = settings;
}

bool GTraceSettings::ReadSettings(const GPathName& path) {
    GTraceGroups groups;
    try {
        if (!GFileSystem::FileExistsNoThrow(path)) return false;
        GDictBufferReader<GString, GString> reader(groups, GString("#BEGINPREFS"), GString("#ENDPREFS"));
        if (!reader.ReadFile(path, nullptr)) return false;
    } catch (const GException&) {
        return false;
    }
    ApplySettings(groups);
    return true;
}

void GTraceSettings::ApplySettings(GTraceGroups& groups) {
    // A settings file turns tracing on with these defaults.
    log = logAssert = true;
    logDetail = false;
    assertOnLog = false;
    assertOnAssert = true;
    assertOnDetail = false;
    GBuffer defaultsName("Defaults");
    if (const auto* defaults = groups.Find(defaultsName)) {
        ReadFlag(*defaults, "Log", log);
        ReadFlag(*defaults, "LogAssert", logAssert);
        ReadFlag(*defaults, "LogDetail", logDetail);
        ReadFlag(*defaults, "AssertOnLog", assertOnLog);
        ReadFlag(*defaults, "AssertOnAssert", assertOnAssert);
        ReadFlag(*defaults, "AssertOnDetail", assertOnDetail);
        ReadText(*defaults, "Indent", indent);
        ReadText(*defaults, "Prefix", prefix);
        ReadFlag(*defaults, "LogLocation", logLocation);
        ReadFlag(*defaults, "LogTime", logTime);
        ReadFlag(*defaults, "AlwaysUseNewFile", alwaysUseNewFile);
        groups.Remove(defaultsName);
    }
    groups.ForEach([this](const GBuffer& name, const GHashMap<GString, GString>& group) {
        bool write = false;
        bool assert = false;
        DefaultsOf(GetCategoryKind(name), write, assert);
        ReadFlag(group, "Log", write);
        ReadFlag(group, "Assert", assert);
        categories.Set(name, (write ? 1 : 0) + (assert ? 2 : 0));
    });
}

void GTraceSettings::ReadFlag(const GHashMap<GString, GString>& group, const char* key, bool& member) {
    const GString* value = group.Find(GString(key));
    if (!value || value->IsEmpty()) return;
    GString upper(*value);
    upper.ToUpper();
    GBuffer word = Bytes(upper);
    if (word == GBuffer("TRUE") || word == GBuffer("1")) {
        member = true;
    } else if (word == GBuffer("FALSE") || word == GBuffer("0")) {
        member = false;
    }
}

void GTraceSettings::ReadText(const GHashMap<GString, GString>& group, const char* key, GBuffer& member) {
    const GString* value = group.Find(GString(key));
    if (value && !value->IsEmpty()) member = Bytes(*value);
}

int32_t GTraceSettings::GetCategoryKind(const GBuffer& name) {
    int32_t n = name.GetLength();
    if (n < 2) return kNormal;
    const char* end = name.GetData() + n - 2;
    if (end[0] == 'A' && end[1] == 'S') return kAssert;
    if (end[0] == 'D' && end[1] == 'E') return kDetail;
    return kNormal;
}

void GTraceSettings::DefaultsOf(int32_t kind, bool& write, bool& assert) const {
    switch (kind) {
        case kAssert:
            write = logAssert;
            assert = assertOnAssert;
            break;
        case kDetail:
            write = logDetail;
            assert = assertOnDetail;
            break;
        default:
            write = log;
            assert = assertOnLog;
            break;
    }
}

bool GTraceSettings::IsLogEnabled(const GBuffer& category) const {
    if (const int32_t* flags = categories.Find(category)) return (*flags & 1) != 0;
    bool write = false;
    bool assert = false;
    DefaultsOf(GetCategoryKind(category), write, assert);
    return write;
}

bool GTraceSettings::IsAssertEnabled(const GBuffer& category) const {
    if (const int32_t* flags = categories.Find(category)) return (*flags & 2) != 0;
    bool write = false;
    bool assert = false;
    DefaultsOf(GetCategoryKind(category), write, assert);
    return assert;
}

void GTraceSettings::Trace(const GBuffer& category, const GTraceLocation& location, const GBuffer& message) {
    struct Count {
        int32_t& n;
        explicit Count(int32_t& c) : n(c) { ++n; }
        ~Count() { --n; }
    } count(reentrancy);
    if (reentrancy != 1) return;
    lastDecision = IsLogEnabled(category);
    if (lastDecision) WriteLine(category, location, message);
}

void GTraceSettings::WriteLine(const GBuffer& category, const GTraceLocation& location,
                               const GBuffer& message) {
    GOutStream* out = GetTraceStream();
    GBuffer line("\n");
    for (int32_t i = 0; i < depth; ++i) line += indent;
    line += prefix;
    line += category;
    line += ' ';
    if (logLocation) {
        if (location.file) {
            const char* name = location.file;
            char separator = PMacPlatform::GetFolderSeparator();
            for (const char* p = location.file; *p; ++p) {
                if (*p == separator) name = p + 1;
            }
            line += name;
        }
        line += ':';
        AppendDecimal(line, location.line);
        if (location.function) {
            line += '@';
            line += location.function;
        }
        line += ' ';
    }
    if (logTime) {
        GString time;
        GDateValue(true).FormatTime(time, false, GString());
        line += Bytes(time);
        line += ' ';
    }
    line += message;
    out->Write(line);
    out->Flush();
}

void GTraceSettings::TraceAssert(const char* message, const GTraceLocation& location) {
    if (gInstance) gInstance->Trace(GBuffer("AssertAS"), location, GBuffer(message));
}

void GTraceSettings::TraceStream(const GInStream& source, int32_t count) {
    if (reentrancy != 0 || !lastDecision || count <= 0) return;
    ++reentrancy;
    try {
        std::unique_ptr<GInStream> clone(source.Clone());
        if (clone) {
            GBuffer bytes;
            if (clone->Read(bytes, count) > 0) GetTraceStream()->Write(bytes);
        }
    } catch (...) {
        --reentrancy;
        throw;
    }
    --reentrancy;
}

GOutStream* GTraceSettings::GetTraceStream() {
    if (stream) return stream.get();
    GString name = LibraryName();
    GPathName path = DebugFile(name + GString(".tra"));
    int32_t n = 0;
    bool openFailed = false;
    for (;;) {
        if (GFileSystem::FileExistsNoThrow(path) &&
            (openFailed || alwaysUseNewFile || GFileSystem::IsReadOnly(path))) {
            path = DebugFile(name + GString(" (") + GString(n) + GString(").tra"));
            if (GFileSystem::FileExistsNoThrow(path) && GFileSystem::IsReadOnly(path) && n < kLastSuffix) {
                ++n;
                continue;
            }
        }
        try {
            stream = std::make_unique<PPrivateFileOutStream>(path);
            return stream.get();
        } catch (const GException&) {
            if (n >= kLastSuffix) throw;
            openFailed = true;
            ++n;
        }
    }
}

GTraceScope::GTraceScope(const GBuffer& cat, const GBuffer& scopeName, const GTraceLocation& where)
    : category(cat), name(scopeName), location(where) {
    if (GTraceSettings* settings = GTraceSettings::GetInstance()) {
        settings->Trace(category, location, name);
        settings->SetDepth(settings->GetDepth() + 1);
    }
}

GTraceScope::~GTraceScope() {
    GTraceSettings* settings = GTraceSettings::GetInstance();
    if (!settings) return;
    settings->SetDepth(settings->GetDepth() - 1);
    try {
        settings->Trace(category, location, GBuffer("Ending:") + name);
    } catch (const GException&) {
        // A trace file that cannot be opened must not end the scope's owner.
    }
}
