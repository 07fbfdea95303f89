/*
 * Starts and stops the engine in a fixed sequence of named library steps and holds a few
 * process-wide settings. Initialize and Terminate hand StartEngine and StopEngine to one shared
 * start count. While starting, each completed step that has a stop function puts it on a list, and
 * a failure runs that list backwards before it is reported. A normal stop does not use the list
 * but its own fixed sequence. A hook hears the name of each step before it runs and can fail those
 * that are able to fail. The settings are atomics apart from all this, which neither starting nor
 * stopping resets.
 */
#include "pdf/engine/GOLib.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "base/io/GStringFileManager.h"
#include "base/io/GTempFileGuard.h"
#include "base/pki/GCryptLib.h"
#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "fonts/objects/GFLib.h"
#include "pdf/color/GOCalculatorNames.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/document/GALib.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOScratchDoc.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GDCTLib.h"
#include "pdf/filters/GJPXLib.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/interactive/GOAnnotationKindNames.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/processing/GOMessageTable.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOXMPToolkit.h"
#include "pdf/resources/GOObjectFactory.h"
#include "presets/database/GfmMessages.h"
#include "presets/database/GfmModule.h"

namespace {

using Row = GStringFileManager::StringRow;

// The texts of the document layer beside the graphics model's table.
const Row kMessageRows[] = {
    {1130500, "Separation: %1 (Registration color)"},
    {1130501, "Separation: %1 (Process color)"},
    {1130502, "Separation: %1 (Spot color)"},
    {1130503, "Separation: %1 (Non-printing)"},
    {1130510, "Separation (Registration color)"},
    {1130511, "Separation (Process color)"},
    {1130512, "Separation (Spot color)"},
    {1130513, "Separation (Non-printing)"},
    {1130520, "DeviceN"},
    {1130521, "DeviceN (Multiple process colors)"},
    {1130522, "DeviceN (Multiple spot colors)"},
    {1130523, "DeviceN (Spot + process colors)"},
    {1130524, "DeviceN (Non-printing)"},
    {1130530, "NChannel"},
    {1130531, "NChannel (Multiple process colors)"},
    {1130532, "NChannel (Multiple spot colors)"},
    {1130533, "NChannel (Spot + process colors)"},
    {1130534, "NChannel (Non-printing)"},
    {1130540, "NOT"},
    {1130541, "OR"},
    {1130542, "AND"},
    {1130550, ""},
    {1130551, "Unknown"},
    {1130552, "Gray"},
    {1130553, "RGB"},
    {1130554, "CMYK"},
    {1130555, "CalGray"},
    {1130556, "CalRGB"},
    {1130557, "Lab"},
    {1130558, "ICC based"},
    {1130559, "Spot Color"},
    {1130560, "DeviceN"},
    {1130561, "Indexed"},
    {1130562, "Pattern"},
    {1130563, "NChannel"},
    {1130600, "could not find signature with name \"%1\""},
    {1130601, "the signature does not fit its placeholder"},
    {1130602, "the byte range does not fit its placeholder"},
    {1130603, "the signature placeholder could not be filled in"},
    {1130610, "Untitled %1"},
};

std::atomic<GOLib::StepHook> hook{nullptr};
std::atomic<int32_t> chunkSize{10000000};
std::atomic<int32_t> saveNestingLimit{20};
std::atomic<bool> firstGeneratorFlag{false};
std::atomic<bool> secondGeneratorFlag{false};

// Built on first use, so the count exists even when another static object's constructor calls
// Initialize.
GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

// False when the hook fails the step.
bool Announce(const char* step) {
    // Loaded once into a local: a SetStepHook(nullptr) on another thread between the test and the
    // call cannot turn this into a call through null. Without a hook every step passes.
    const GOLib::StepHook current = hook.load();
    return current == nullptr || current(step);
}

using Stop = std::pair<const char*, void (*)()>;

// The stops of the steps done, run last first.
void Undo(std::vector<Stop>& done) {
    // Each entry is popped before its stop is called, so the list never holds a stop that has
    // already been run. The hook's answer is ignored, since a stop cannot be refused.
    while (!done.empty()) {
        const Stop stop = done.back();
        done.pop_back();
        Announce(stop.first);
        stop.second();
    }
}

void RegisterMessages() {
    GORegisterMessages();
    RegisterAnnotationStrings();
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kMessageRows,
                                        static_cast<int32_t>(std::size(kMessageRows)), false);
}

// The scratch GODocument is built on the object layer's own scratch document, which is why this
// step comes after GALib::Initialize.
void MakeSingletons() {
    GOObjectFactory::SetInstance(new GOObjectFactory);
    GOScratchDoc::SetDocument(std::make_unique<GODocument>(GAGetScratchDoc(), 1));
    GOPathSupport::SetInstance(new GOPathSupport);
}

// Steps that cannot fail.
void Always(const char* step, void (*work)(), const char* stopName, void (*stop)(), std::vector<Stop>& done) {
    // The hook can watch such a step but not prevent it, as its answer is dropped. The stop is
    // recorded only after work returns, so Undo does not call it for a step that threw.
    Announce(step);
    work();
    if (stop != nullptr) done.emplace_back(stopName, stop);
}

// A step that may fail; true when it ran and succeeded.
bool Try(const char* step, bool (*work)(), const char* stopName, void (*stop)(), std::vector<Stop>& done) {
    // A refusal by the hook counts as a failure and work is not called. A failed step records no
    // stop; Undo then covers just the steps before it.
    if (!Announce(step) || !work()) return false;
    done.emplace_back(stopName, stop);
    return true;
}

// Failure has two forms: false for the steps up to GxfLib, an exception from there on. In both
// cases the steps already done are undone first.
bool StartEngine() {
    std::vector<Stop> done;
    try {
        bool firstBase = false;
        // Called directly rather than through Try, because it takes an argument. Nothing is
        // recorded yet, so a plain return is enough.
        if (!Announce("GBaseLib::Initialize") || !GBaseLib::Initialize(firstBase)) return false;
        done.emplace_back("GBaseLib::Terminate", GBaseLib::Terminate);
        // A first start of the base library has just swept the temporary
        // folder; one made earlier swept it before the host may have chosen
        // its own: what died there goes too.
        if (!firstBase) GTempFileGuard::RemoveTemporaryLeftovers();
        // The chain ends at the first failure. If GfmModuleInit fails, GCryptLib is not started
        // and Undo stops GDCTLib, GJPXLib and GBaseLib, in that order.
        bool ok =
            Try("GJPXLib::Initialize", GJPXLib::Initialize, "GJPXLib::Terminate", GJPXLib::Terminate, done) &&
            Try("GDCTLib::Initialize", GDCTLib::Initialize, "GDCTLib::Terminate", GDCTLib::Terminate, done) &&
            Try("GfmModuleInit", GfmModuleInit, "GfmModuleTerm", GfmModuleTerm, done) &&
            Try("GCryptLib::Initialize", GCryptLib::Initialize, "GCryptLib::Terminate", GCryptLib::Terminate,
                done);
        if (ok) {
            // The XML preset module starts whatever the object layer's start gave.
            const bool objects =
                Try("GALib::Initialize", GALib::Initialize, "GALib::Terminate", GALib::Terminate, done);
            // Kept in a separate variable because "&&" between the two calls would skip this one.
            // If GALib fails and GxfLib succeeds, ok is false and Undo stops GxfLib first, then
            // GCryptLib and the rest.
            const bool presets =
                Try("GxfLib::Initialize", GxfLib::Initialize, "GxfLib::Terminate", GxfLib::Terminate, done);
            ok = objects && presets;
        }
        if (!ok) {
            Undo(done);
            return false;
        }
        // The lambda gives GFLib::Initialize the plain void() form that Always takes.
        Always(
            "GFLib::Initialize", [] { GFLib::Initialize(); }, "GFLib::Terminate", GFLib::Terminate, done);
        Always("GOFontFileManager::Initialize", GOFontFileManager::Initialize, "GOFontFileManager::Release",
               GOFontFileManager::Release, done);
        Always("GOTraversalContext::Initialize", GOTraversalContext::Initialize,
               "GOTraversalContext::Terminate", GOTraversalContext::Terminate, done);
        Always("GOCalculatorNames::Fill", GOCalculatorNames::Fill, "GOCalculatorNames::Clear",
               GOCalculatorNames::Clear, done);
        Always("GORegisterLexerMessages", GORegisterLexerMessages, "GOUnregisterLexerMessages",
               GOUnregisterLexerMessages, done);
        // No stop is given, so nothing is recorded and StopEngine has no counterpart to this step.
        Always("GOLib::RegisterMessages", RegisterMessages, nullptr, nullptr, done);
        Always("GOLib::MakeSingletons", MakeSingletons, "GOLib::ReleaseSingletons", GOLib::ReleaseSingletons,
               done);
        Always("GOGraphicState::CreateDefault", GOGraphicState::CreateDefault,
               "GOGraphicState::DestroyDefault", GOGraphicState::DestroyDefault, done);
        // The throw lands in the handler below, which undoes everything and passes it on, so the
        // caller sees an exception here instead of false. No stop is recorded because no later
        // step could fail.
        if (!Announce("GOXMPToolkit::Initialize") || !GOXMPToolkit::Initialize())
            throw GOSimpleException(GOExceptionCode::kXMPInitialize);
    } catch (...) {
        Undo(done);
        throw;
    }
    return true;
}

void Run(const char* step, void (*work)()) {
    Announce(step);
    work();
}

void StopEngine() {
    // A failed stop of the toolkit (1119502) leaves when everything else is
    // stopped too.
    std::exception_ptr toolkit;
    try {
        Run("GOXMPToolkit::Terminate", GOXMPToolkit::Terminate);
    } catch (const GException&) {
        // Held back and rethrown at the end, so that the libraries below are still stopped.
        toolkit = std::current_exception();
    }
    // From here the order is the reverse of StartEngine, except that the singletons go before the
    // default graphic state, where Undo takes them the other way round. The sequence is written by
    // hand: a step added to StartEngine with a stop needs its line here too.
    Run("GOLib::ReleaseSingletons", GOLib::ReleaseSingletons);
    Run("GOGraphicState::DestroyDefault", GOGraphicState::DestroyDefault);
    Run("GOUnregisterLexerMessages", GOUnregisterLexerMessages);
    Run("GOCalculatorNames::Clear", GOCalculatorNames::Clear);
    Run("GOTraversalContext::Terminate", GOTraversalContext::Terminate);
    Run("GOFontFileManager::Release", GOFontFileManager::Release);
    Run("GFLib::Terminate", GFLib::Terminate);
    Run("GxfLib::Terminate", GxfLib::Terminate);
    Run("GALib::Terminate", GALib::Terminate);
    Run("GCryptLib::Terminate", GCryptLib::Terminate);
    Run("GfmModuleTerm", GfmModuleTerm);
    Run("GDCTLib::Terminate", GDCTLib::Terminate);
    Run("GJPXLib::Terminate", GJPXLib::Terminate);
    Run("GBaseLib::Terminate", GBaseLib::Terminate);
    if (toolkit) std::rethrow_exception(toolkit);
}

}  // namespace

bool GOLib::Initialize() { return Starts().Start(StartEngine); }

void GOLib::Terminate() { Starts().Stop(StopEngine); }

int32_t GOLib::GetStartCount() { return Starts().Count(); }

// Undoes MakeSingletons in reverse, so the scratch document goes while the object factory is still
// set. It also empties the GOObjectImpFactory instance, which MakeSingletons does not set.
void GOLib::ReleaseSingletons() {
    GOPathSupport::SetInstance(nullptr);
    GOScratchDoc::SetDocument(nullptr);
    GOObjectFactory::SetInstance(nullptr);
    GOObjectImpFactory::SetInstance(GMaybeOwned<GOObjectImpFactory>());
}

// The setters store any value unchecked, zero and negative ones included, and may be called before
// Initialize.
void GOLib::SetContentChunkSize(int32_t size) { chunkSize.store(size); }
int32_t GOLib::GetContentChunkSize() { return chunkSize.load(); }
void GOLib::SetSaveNestingLimit(int32_t limit) { saveNestingLimit.store(limit); }
int32_t GOLib::GetSaveNestingLimit() { return saveNestingLimit.load(); }
void GOLib::SetFirstGeneratorFlag(bool on) { firstGeneratorFlag.store(on); }
bool GOLib::GetFirstGeneratorFlag() { return firstGeneratorFlag.load(); }
void GOLib::SetSecondGeneratorFlag(bool on) { secondGeneratorFlag.store(on); }
bool GOLib::GetSecondGeneratorFlag() { return secondGeneratorFlag.load(); }

// Takes effect from the next announced step; null removes the hook.
void GOLib::SetStepHook(StepHook value) { hook.store(value); }
