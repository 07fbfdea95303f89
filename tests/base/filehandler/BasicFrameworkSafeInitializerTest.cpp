#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GDateValue.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/FileHandler.h"
#include "base/startup/GBaseLib.h"
#include "support/FileHandlerTestSupport.h"

namespace {

std::vector<std::string>* steps = nullptr;
void Record(const char* step) {
    if (steps) steps->push_back(step);
}

// The test program keeps the library started, so a guard must only add and
// remove one count: no start or stop step may run (every stop compacts the
// allocator, nothing more).
TEST(BasicFrameworkSafeInitializerTest, NestedGuardsOnAStartedLibraryRunNoSteps) {
    std::vector<std::string> seen;
    steps = &seen;
    GBaseLib::SetStepTrace(Record);
    {
        Orvanta::BasicFrameworkSafeInitializer outer;
        EXPECT_TRUE(outer.started);
        {
            Orvanta::BasicFrameworkSafeInitializer inner;
            EXPECT_TRUE(inner.started);
        }
    }
    GBaseLib::SetStepTrace(nullptr);
    steps = nullptr;
    for (const std::string& step : seen) EXPECT_EQ(step, "compact");
}

// After the last stop a guard starts the library itself and stops it again.
TEST(BasicFrameworkSafeInitializerTest, GuardStartsAndStopsAStoppedLibrary) {
    GBaseLib::Terminate();
    std::vector<std::string> seen;
    steps = &seen;
    GBaseLib::SetStepTrace(Record);
    {
        Orvanta::BasicFrameworkSafeInitializer guard;
        EXPECT_TRUE(guard.started);
    }
    GBaseLib::SetStepTrace(nullptr);
    steps = nullptr;
    GBaseLib::Initialize();
    bool started = false;
    bool stopped = false;
    for (const std::string& step : seen) {
        started = started || step.rfind("start", 0) == 0;
        stopped = stopped || step.rfind("stop", 0) == 0;
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(stopped);
}

}  // namespace

namespace {

// A Qt host need not start the base library: the operations that reach it
// hold it started for themselves.
TEST(BasicFrameworkSafeInitializerTest, HandlerWorksWhileTheHostKeepsTheLibraryStopped) {
    fhtest::TempFolder tmp("/tmp", "guard");
    fhtest::MakeFolder(tmp.Native("in"));
    fhtest::WriteFile(tmp.Native("in/a"), "a");
    fhtest::Recorder log;
    GBaseLib::Terminate();
    Orvanta::FileHandler handler;
    bool copied = handler.copy(fhtest::Q(tmp.Native("in")), fhtest::Q(tmp.Native("out")));
    bool same = handler.isOnSameVolume(fhtest::Q(tmp.Native("in")), fhtest::Q(tmp.Native("out")));
    int files = handler.countFilesRecursive(fhtest::Q(tmp.Native()));
    QString found = handler.findFile(fhtest::Q(tmp.Native()), "a", 0, 0);
    GDateValue date;
    bool dated = handler.GetDateTimeInfo(fhtest::Q(tmp.Native("out/a")), false, date);
    GBaseLib::Initialize();
    EXPECT_TRUE(copied);
    EXPECT_TRUE(same);
    EXPECT_EQ(files, 2);
    EXPECT_FALSE(found.isEmpty());
    EXPECT_TRUE(dated);
    for (const auto& line : log.lines) ADD_FAILURE() << line.message.toStdString();
    EXPECT_EQ(fhtest::ReadFile(tmp.Native("out/a")), "a");
}

}  // namespace
