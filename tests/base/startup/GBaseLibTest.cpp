/*
 * Starts and stops the base library and checks which steps run, in what order, and what is left
 * afterwards. A step trace hook feeds Record, which logs the step names and can throw at a chosen
 * one to act out a failed start. Starts are counted: the first runs the start steps, nested ones
 * add to the count, and the stop that brings it to 0 runs the stop steps. The tests share one
 * process, so each must balance its successful starts with stops, or the next one begins with the
 * library running.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/io/GLanguageManager.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
#include "base/io/GStringFileManager.h"
#include "base/platform/PMacPlatform.h"
#include "base/startup/GBaseLib.h"

// This program's main does not start the library: every test starts and stops it.
namespace {

std::vector<std::string> gSteps;
std::string gFailAt;

void Record(const char* step) {
    // The step is logged before the throw, so a failing step is the last start step in the list.
    gSteps.push_back(step);
    if (gFailAt == step) throw std::runtime_error(step);
}

using Steps = std::vector<std::string>;

const Steps kStart = {"start platform separators", "start platform",
                      "start glyph names",         "start signals",
                      "start allocator idler",     "start encodings",
                      "start progress center",     "start trace settings",
                      "start string files",        "start current language",
                      "start date texts",          "start unit texts",
                      "start message texts",       "start language names",
                      "start preferences",         "start file types",
                      "start idle-time manager",   "start user-message handler"};
// This is not the start order reversed: preferences stop second, and the special folders have a
// stop step but no start step. Compacting comes last, after the platform is gone.
const Steps kStop = {"stop user-message handler",
                     "stop preferences",
                     "stop idle-time manager",
                     "stop file types",
                     "stop special folders",
                     "stop allocator idler",
                     "stop signals",
                     "stop current language",
                     "stop string files",
                     "stop trace settings",
                     "stop progress center",
                     "stop glyph names",
                     "stop encodings",
                     "stop platform",
                     "stop platform finalize",
                     "compact"};

class GBaseLibTest : public testing::Test {
protected:
    void SetUp() override {
        // The log and the failure point are globals, so leftovers of an earlier test must go
        // before the hook is set.
        gSteps.clear();
        gFailAt.clear();
        GBaseLib::SetStepTrace(&Record);
    }
    // Without this, the tests below that do not use the fixture would still log into gSteps.
    void TearDown() override { GBaseLib::SetStepTrace(nullptr); }

    static Steps Take() {
        Steps steps;
        // Swapping empties the log, so the next check sees just the steps run since this one.
        steps.swap(gSteps);
        return steps;
    }
    // Instance hands out a signal to work with, so the tests that expect a signal to be gone ask
    // GSignalBase::Find instead.
    static size_t IdleReceivers() { return GSignal<GEmptyMessage>::Instance(100)->CountReceivers(); }
};

// The open-file limit is raised by a first platform start only: lowering it
// and starting the platform shows whether the platform's count is 0.
bool PlatformCountWasZero() {
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t raised = limit.rlim_cur;
    // Lowers just the soft limit. The hard limit stays, so the old value can be set again without
    // privilege.
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &limit);
    PMacPlatform::Initialize();
    getrlimit(RLIMIT_NOFILE, &limit);
    // Still 64 means an earlier start was in force and this one was nested; another value means
    // this start was the first.
    const bool first = limit.rlim_cur != 64;
    // Balances the start above, so the probe leaves the platform's count as it found it.
    PMacPlatform::Terminate();
    limit.rlim_cur = raised;
    setrlimit(RLIMIT_NOFILE, &limit);
    return first;
}

TEST_F(GBaseLibTest, StartAndStopRunTheirStepsInOrder) {
    EXPECT_TRUE(GBaseLib::Initialize());
    EXPECT_EQ(Take(), kStart);
    GBaseLib::Terminate();
    EXPECT_EQ(Take(), kStop);
}

TEST_F(GBaseLibTest, NestedStartsStopOnlyAtTheLastStopAndEveryStopCompacts) {
    GBaseLib::Initialize();
    EXPECT_TRUE(GBaseLib::Initialize());
    // One start list after two starts shows that the nested start ran no steps.
    EXPECT_EQ(Take(), kStart);

    void* block = GAllocator::GetInstance().Allocate(2000);
    GAllocator::GetInstance().Free(block, 2000);
    GBaseLib::Terminate();
    EXPECT_EQ(Take(), Steps{"compact"});
    // The stop has already compacted, so a further compact finds nothing to give back, even for
    // the block freed above.
    EXPECT_EQ(GAllocator::GetInstance().Compact(-1), 0);
    // Still started: the idler still hears the idle tick.
    EXPECT_EQ(IdleReceivers(), 1u);

    GBaseLib::Terminate();
    EXPECT_EQ(Take(), kStop);
}

// A start tells whether it made the start or nested in one made before; a
// failed start made none.
TEST_F(GBaseLibTest, AStartTellsWhetherItWasTheFirst) {
    // Begins as true so that the check after the failed start proves the flag was written, not
    // just left alone.
    bool first = true;
    gFailAt = "start preferences";
    EXPECT_THROW(GBaseLib::Initialize(first), std::runtime_error);
    EXPECT_FALSE(first);
    gFailAt.clear();
    EXPECT_TRUE(GBaseLib::Initialize(first));
    EXPECT_TRUE(first);
    // The return value is true for a nested start as well; the flag is what tells the two apart.
    EXPECT_TRUE(GBaseLib::Initialize(first));
    EXPECT_FALSE(first);
    // Two stops match the two starts that succeeded. The failed one did not count and needs none.
    GBaseLib::Terminate();
    GBaseLib::Terminate();
}

TEST_F(GBaseLibTest, StopWithoutStartOnlyCompacts) {
    void* block = GAllocator::GetInstance().Allocate(2000);
    GAllocator::GetInstance().Free(block, 2000);
    GBaseLib::Terminate();
    GBaseLib::Terminate();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(Take(), (Steps{"compact", "compact"}));
    EXPECT_EQ(GAllocator::GetInstance().Compact(-1), 0);

    // The count stayed at 0: the next start is a first start, one stop ends it.
    GBaseLib::Initialize();
    EXPECT_EQ(Take(), kStart);
    GBaseLib::Terminate();
    EXPECT_EQ(Take(), kStop);
}

TEST_F(GBaseLibTest, RestartMakesEverythingOnceAgain) {
    GBaseLib::Initialize();
    EXPECT_EQ(IdleReceivers(), 1u);
    GBaseLib::Terminate();
    // The stop removed the signals, the idle tick's among them.
    EXPECT_EQ(GSignalBase::Find(100), nullptr);

    GBaseLib::Initialize();
    EXPECT_EQ(IdleReceivers(), 1u);
    GBaseLib::Terminate();
    // The log is not taken between the rounds, so it must hold both in full: 18 start and 16 stop
    // steps, twice, 68 in all.
    Steps twice = kStart;
    twice.insert(twice.end(), kStop.begin(), kStop.end());
    twice.insert(twice.end(), kStart.begin(), kStart.end());
    twice.insert(twice.end(), kStop.begin(), kStop.end());
    EXPECT_EQ(Take(), twice);
}

TEST_F(GBaseLibTest, FailedStartUndoesItsStepsAndLowersTheCount) {
    gFailAt = "start allocator idler";
    EXPECT_THROW(GBaseLib::Initialize(), std::runtime_error);
    // The fifth step fails, so the stop steps for signals, glyph names and the platform run, in
    // the order of a normal stop. The failed step gets no stop step of its own. The special
    // folders are stopped although no start step names them, and there is no compact at the end.
    EXPECT_EQ(Take(), (Steps{"start platform separators", "start platform", "start glyph names",
                             "start signals", "start allocator idler", "stop special folders", "stop signals",
                             "stop glyph names", "stop platform", "stop platform finalize"}));
    // The platform was stopped again, down to its count of 0.
    EXPECT_TRUE(PlatformCountWasZero());

    // Not started: the next start runs every step again.
    gFailAt.clear();
    GBaseLib::Initialize();
    EXPECT_EQ(Take(), kStart);
    GBaseLib::Terminate();
    EXPECT_EQ(Take(), kStop);
}

TEST_F(GBaseLibTest, FailureOfTheFirstStepUndoesNothing) {
    gFailAt = "start platform separators";
    EXPECT_THROW(GBaseLib::Initialize(), std::runtime_error);
    // Nothing was finished before the failure, so no stop step follows, and the later stop finds a
    // count of 0 and just compacts.
    EXPECT_EQ(Take(), Steps{"start platform separators"});
    gFailAt.clear();
    GBaseLib::Terminate();
    EXPECT_EQ(Take(), Steps{"compact"});
}

TEST_F(GBaseLibTest, ConnectedReceiversKeepTheirIdsAcrossTheStop) {
    // The listener is declared before the start and outlives the stop, so it can show what a
    // receiver keeps once its signal is gone.
    struct Listener : GReceiver<GEmptyMessage> {
        int heard = 0;
        void Receive(int32_t, const GEmptyMessage&) override { ++heard; }
    } listener;
    GBaseLib::Initialize();
    listener.Connect(6000);
    GBaseLib::Terminate();
    EXPECT_EQ(GSignalBase::Find(6000), nullptr);
    EXPECT_EQ(listener.GetIDs(), std::vector<int32_t>{6000});

    // The fresh signal after the stop knows nobody.
    GBaseLib::Initialize();
    GSignal<GEmptyMessage>::Instance(6000)->Send(GEmptyMessage());
    // The id kept by the listener does not put it back on the new signal, so the message passes it
    // by.
    EXPECT_EQ(listener.heard, 0);
    GBaseLib::Terminate();
}

TEST_F(GBaseLibTest, GuardStartsAndStops) {
    {
        GBaseLibGuard outer;
        { GBaseLibGuard inner; }
        // The inner guard was a nested start: it adds no start steps, and its end adds a single
        // compact.
        Steps expected = kStart;
        expected.push_back("compact");
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(IdleReceivers(), 1u);
    }
    EXPECT_EQ(Take(), kStop);
}

}  // namespace

namespace {

TEST(GBaseLibTexts, EnglishTextsResolveRightAfterStart) {
    // The guard also stops the library when a check fails or throws, so the next test still begins
    // with it stopped.
    GBaseLibGuard guard;
    EXPECT_TRUE(GStringFileManager::GetString(921032) == GString("English"));
    EXPECT_TRUE(GStringFileManager::GetString(921033) == GString("English"));
    EXPECT_TRUE(GStringFileManager::GetString(2451) == GString("Out of memory"));
    EXPECT_TRUE(GStringFileManager::GetString(1300) == GString("Points"));
}

// The stop saves and deletes the registered preference modules; a save that
// fails does not keep the rest of the stop from running.
TEST(GBaseLibPreferences, StopSavesTheModulesAndGoesOnPastAFailedSave) {
    struct Module : GPrefMemoryModule {
        explicit Module(std::vector<std::string>& log) : log(log) {}
        ~Module() override { log.push_back("deleted"); }
        void Save() override {
            // Logged before the throw, so the log shows that the save was tried.
            log.push_back("saved");
            throw GSimpleException(GExceptionCode::kWriteFailed);
        }
        // A reference to the test's own log, because the last entry is written while the module is
        // being destroyed.
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    GBaseLib::Initialize();
    // The manager takes over the module and the stop deletes it, so the test must not delete it or
    // touch it after Terminate.
    GPrefManager::AddModule(GPrefManager::kUser, new Module(log), true);
    GBaseLib::Terminate();
    EXPECT_EQ(log, (std::vector<std::string>{"saved", "deleted"}));
    EXPECT_EQ(GPrefManager::GetModule(GPrefManager::kUser), nullptr);
    // Started again, the library has no preference module left over.
    GBaseLib::Initialize();
    EXPECT_EQ(GPrefManager::GetModule(GPrefManager::kUser), nullptr);
    GBaseLib::Terminate();
}

}  // namespace

namespace {

TEST(GBaseLibLanguage, TheLanguageTableLivesFromStartToStop) {
    EXPECT_EQ(GLanguageManager::GetInstance(), nullptr);
    {
        GBaseLibGuard guard;
        // The pointer is good only inside this block, since the guard's stop takes the table away.
        GLanguageManager* table = GLanguageManager::GetInstance();
        ASSERT_NE(table, nullptr);
        // English names resolve through it as soon as the start is done.
        GString id;
        table->SetScript(0);
        table->GetIDFromName(GString("English"), id);
        EXPECT_TRUE(id == GString("enUS"));
    }
    EXPECT_EQ(GLanguageManager::GetInstance(), nullptr);
}

}  // namespace
