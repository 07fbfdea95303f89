#include "base/startup/GBaseLib.h"

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"
#include "base/core/GAllocatorIdler.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GGlyphNames.h"
#include "base/core/GIdleTimeManager.h"
#include "base/core/GProgressCenter.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GSignal.h"
#include "base/core/GTraceSettings.h"
#include "base/core/GUnit.h"
#include "base/core/GUserMessageHandler.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GLanguageManager.h"
#include "base/io/GPrefManager.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PMacPlatform.h"

namespace {

// The start steps in their order. A failed start undoes every stop step whose
// start step is done.
enum Level {
    kNothing,
    kSeparators,
    kPlatform,
    kGlyphNames,
    kSignals,
    kStringFilesPrepared,
    kAllocatorIdler,
    kEncodings,
    kProgressCenter,
    kTraceSettings,
    kStringFiles,
    kLanguage,
    kDateTexts,
    kUnitTexts,
    kMessageTexts,
    kLanguageNames,
    kPreferences,
    kFileTypes,
    kIdleTime,
    kUserMessages,
    kEverything = kUserMessages,
};

// Guards the start count and nothing else; made at first use, never destroyed.
GRecursiveMutex& StartMutex() {
    static GRecursiveMutex* mutex = new GRecursiveMutex();
    return *mutex;
}

// The name of the English language in Roman and in Japanese script.
const GStringFileManager::StringRow kEnglishLanguageNames[] = {{921032, "English"}, {921033, "English"}};

int32_t gStartCount = 0;
std::atomic<GBaseLib::StepTrace> gStepTrace{nullptr};

std::unique_ptr<GAllocatorIdler> gAllocatorIdler;

void Trace(const char* step) {
    if (GBaseLib::StepTrace trace = gStepTrace.load(std::memory_order_relaxed)) trace(step);
}

// A step named only by a comment has no code yet; its level is passed all the same.
void RunStartSteps(Level& done) {
    Trace("start platform separators");
    PMacPlatform::InitSeparators();
    done = kSeparators;

    Trace("start platform");
    PMacPlatform::Initialize();
    done = kPlatform;

    Trace("start glyph names");
    GArmGlyphTables();
    done = kGlyphNames;

    Trace("start signals");
    GSignalBase::Initialize();
    done = kSignals;

    GStringFileManager::Prepare();
    done = kStringFilesPrepared;

    Trace("start allocator idler");
    gAllocatorIdler.reset();
    gAllocatorIdler.reset(new GAllocatorIdler());
    done = kAllocatorIdler;

    Trace("start encodings");
    GEncoding::InstallStandardEncodings();
    done = kEncodings;
    Trace("start progress center");
    delete GProgressCenter::SetDefault(new GDefaultProgressCenter());
    done = kProgressCenter;
    Trace("start trace settings");
    GTraceSettings::SetInstance(new GTraceSettings());
    done = kTraceSettings;

    Trace("start string files");
    GStringFileManager::Initialize();
    done = kStringFiles;
    Trace("start current language");
    GLanguageManager::SetInstance(new GLanguageManager());
    done = kLanguage;
    Trace("start date texts");
    GDateValue::RegisterStrings();
    done = kDateTexts;
    Trace("start unit texts");
    GUnit::RegisterStrings();
    done = kUnitTexts;
    Trace("start message texts");
    GException::RegisterMessages();
    done = kMessageTexts;
    Trace("start language names");
    GStringFileManager::RegisterStrings(
        "enUS", "WinAnsiEncoding", kEnglishLanguageNames,
        int32_t(sizeof kEnglishLanguageNames / sizeof kEnglishLanguageNames[0]), false);
    done = kLanguageNames;

    Trace("start preferences");
    GPrefManager::Initialize();
    done = kPreferences;
    Trace("start file types");
    GFileTypeRegistry::Init();
    done = kFileTypes;
    Trace("start idle-time manager");
    GIdleTimeManager::SetInstance(new GIdleTimeManager());
    done = kIdleTime;
    Trace("start user-message handler");
    GUserMessageHandler::SetInstance(new GUserMessageHandler());
    done = kUserMessages;
    // What processes that died staged in the temporary folder goes at the
    // start.
    GTempFileGuard::RemoveTemporaryLeftovers();
}

// Not the reverse of the start order: the user-message handler and the
// preferences go first, the string tables and encodings last, the platform
// after everything else.
void RunStopSteps(Level done) {
    if (done >= kUserMessages) {
        Trace("stop user-message handler");
        GUserMessageHandler::SetInstance(nullptr);
    }
    if (done >= kPreferences) {
        Trace("stop preferences");
        try {
            GPrefManager::Terminate();
        } catch (const GException&) {
            // A preference file that cannot be saved must not stop the stop.
        }
    }
    if (done >= kIdleTime) {
        Trace("stop idle-time manager");
        GIdleTimeManager::SetInstance(nullptr);
    }
    if (done >= kFileTypes) {
        Trace("stop file types");
        GFileTypeRegistry::Term();
    }
    if (done >= kPlatform) {
        Trace("stop special folders");
        GFileSystem::ClearSpecialFolders();
    }

    if (done >= kAllocatorIdler) {
        Trace("stop allocator idler");
        gAllocatorIdler.reset();
    }

    if (done >= kStringFilesPrepared) GStringFileManager::ForgetFolder();

    if (done >= kSignals) {
        Trace("stop signals");
        GSignalBase::Terminate();
    }

    if (done >= kLanguage) {
        Trace("stop current language");
        GLanguageManager::SetInstance(nullptr);
    }
    if (done >= kStringFiles) {
        Trace("stop string files");
        GStringFileManager::Terminate();
    }
    if (done >= kTraceSettings) {
        Trace("stop trace settings");
        GTraceSettings::SetInstance(nullptr);
    }
    if (done >= kProgressCenter) {
        Trace("stop progress center");
        delete GProgressCenter::SetDefault(nullptr);
    }
    if (done >= kGlyphNames) {
        Trace("stop glyph names");
        GFreeGlyphTables();
    }
    // A throwing install may have filled some slots already; releasing empty slots is harmless.
    if (done >= kAllocatorIdler) {
        Trace("stop encodings");
        GEncoding::ReleaseStandardEncodings();
    }

    if (done >= kPlatform) {
        Trace("stop platform");
        PMacPlatform::Terminate();
    }
    if (done >= kSeparators) {
        Trace("stop platform finalize");
        PMacPlatform::Finalize();
    }
}

}  // namespace

bool GBaseLib::Initialize() {
    bool first = false;
    return Initialize(first);
}

bool GBaseLib::Initialize(bool& first) {
    first = false;
    GMutexLocker lock(StartMutex());
    if (gStartCount++ != 0) return true;
    Level done = kNothing;
    try {
        RunStartSteps(done);
    } catch (...) {
        // A half-started library would answer true to every later start:
        // undo what was done and count this start as not made.
        try {
            RunStopSteps(done);
        } catch (...) {
        }
        --gStartCount;
        throw;
    }
    first = true;
    return true;
}

void GBaseLib::Terminate() {
    GMutexLocker lock(StartMutex());
    const int32_t read = gStartCount--;
    if (read == 1) {
        RunStopSteps(kEverything);
        if (gStartCount < 0) gStartCount = 0;
    } else if (read < 1) {
        gStartCount = 0;
    }
    Trace("compact");
    GAllocator::GetInstance().Compact(-1);
}

void GBaseLib::SetStepTrace(StepTrace trace) { gStepTrace.store(trace, std::memory_order_relaxed); }
