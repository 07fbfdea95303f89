#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"

class GInStream;
class GOutStream;
class GPathName;

// Where a trace call was made.
struct GTraceLocation {
    const char* file = nullptr;
    const char* function = nullptr;
    int32_t line = 0;
};

// The groups of a settings file: group name (ASCII bytes) → key → value.
using GTraceGroups = GHashMap<GBuffer, GHashMap<GString, GString>>;

// The developer's trace facility: named categories whose lines go to a trace
// file, switched per category by a settings file ("<library>.tpr") in the
// user's private debug folder. Categories ending in "AS" are assert
// categories, those ending in "DE" detail categories, all others normal.
//
// Tracing is off unless a settings file is present: without one no category
// writes. With one, the defaults below hold until the file changes them:
// normal and assert categories write, detail categories do not.
//
// No lock: the facility serves one thread at a time.
class GTraceSettings {
public:
    enum Kind : int32_t { kNormal = 0, kAssert = 1, kDetail = 2 };

    // Reads the settings file when there is one; the trace file is opened by
    // the first line written.
    GTraceSettings();
    // The same; the trace goes to stream.
    explicit GTraceSettings(std::unique_ptr<GOutStream> stream);
    ~GTraceSettings();
    GTraceSettings(const GTraceSettings&) = delete;
    GTraceSettings& operator=(const GTraceSettings&) = delete;

    static GTraceSettings* GetInstance();
    // Deletes the installed settings, then installs settings (or nothing).
    static void SetInstance(GTraceSettings* settings);

    // Reads a settings file (a "#BEGINPREFS" list document) and applies it;
    // false, with nothing applied, when the file is missing or malformed.
    bool ReadSettings(const GPathName& path);
    // Takes the "Defaults" group and the category groups of a settings file.
    void ApplySettings(GTraceGroups& groups);

    static int32_t GetCategoryKind(const GBuffer& name);
    bool IsLogEnabled(const GBuffer& category) const;
    bool IsAssertEnabled(const GBuffer& category) const;

    void Trace(const GBuffer& category, const GTraceLocation& location, const GBuffer& message);
    // Under the category "AssertAS", when settings are installed.
    static void TraceAssert(const char* message, const GTraceLocation& location);
    // Copies up to count bytes of a clone of stream to the trace, as they are,
    // when the last trace call wrote its line.
    void TraceStream(const GInStream& stream, int32_t count);
    // The trace file, opened on first use in the private debug folder.
    GOutStream* GetTraceStream();

    int32_t GetDepth() const { return depth; }
    void SetDepth(int32_t value) { depth = value; }

private:
    void ReadFlag(const GHashMap<GString, GString>& group, const char* key, bool& member);
    void ReadText(const GHashMap<GString, GString>& group, const char* key, GBuffer& member);
    void DefaultsOf(int32_t kind, bool& write, bool& assert) const;
    void WriteLine(const GBuffer& category, const GTraceLocation& location, const GBuffer& message);
    void TurnOff();
    void LookForSettings();

    // The trace file opened by the first line, or the stream given.
    std::unique_ptr<GOutStream> stream;
    GHashMap<GBuffer, int32_t> categories;
    bool log = true;
    bool logAssert = true;
    bool logDetail = false;
    bool assertOnLog = false;
    bool assertOnAssert = true;
    bool assertOnDetail = false;
    bool alwaysUseNewFile = false;
    GBuffer indent{" "};
    GBuffer prefix{" *** "};
    bool logLocation = true;
    bool logTime = true;
    int32_t depth = 0;
    int32_t reentrancy = 0;
    bool lastDecision = false;
};

// Traces the scope's name under its category when made (one level deeper)
// and "Ending:" with the name when it ends.
class GTraceScope {
public:
    GTraceScope(const GBuffer& category, const GBuffer& name, const GTraceLocation& location);
    ~GTraceScope();
    GTraceScope(const GTraceScope&) = delete;
    GTraceScope& operator=(const GTraceScope&) = delete;

    void GetCategory(GBuffer& out) const { out = category; }

private:
    GBuffer category;
    GBuffer name;
    GTraceLocation location;
};
