#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

#include "PlatformFileTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GProcessInfo.h"
#include "base/core/GString.h"
#include "base/platform/PMacXProcessInfo.h"
#include "base/platform/PPathText.h"
#include "support/ThreadTestSupport.h"

using namespace platformtest;

namespace {

// A child that sleeps under a command name of its own until killed.
class NamedChild {
public:
    explicit NamedChild(const char* name) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        id = ::fork();
        if (id == 0) {
            ::prctl(PR_SET_NAME, name, 0, 0, 0);
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        char byte = 0;
        ::close(ready[1]);
        if (::read(ready[0], &byte, 1) != 1) id = -1;
        ::close(ready[0]);
    }
    ~NamedChild() {
        if (id > 0) {
            ::kill(id, SIGKILL);
            ::waitpid(id, nullptr, 0);
        }
    }
    pid_t id = -1;
};

bool Contains(const GArray<int32_t>& ids, int32_t id) {
    for (int32_t each : ids) {
        if (each == id) return true;
    }
    return false;
}

int CountText(const GArray<GString>& texts, const std::string& text) {
    int count = 0;
    for (const GString& each : texts) {
        if (PPathText::ToBytes(each) == text) ++count;
    }
    return count;
}

std::string ExecutableOf(pid_t id) {
    char text[4096];
    std::string link = "/proc/" + std::to_string(id) + "/exe";
    ssize_t n = ::readlink(link.c_str(), text, sizeof text);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// A child running program until killed; started once its image is program.
class ProgramChild {
public:
    explicit ProgramChild(const std::string& program) {
        id = ::fork();
        if (id == 0) {
            ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        started = id > 0 && threadtest::WaitFor([&] { return ExecutableOf(id) == program; });
    }
    ~ProgramChild() {
        if (id > 0) {
            ::kill(id, SIGKILL);
            ::waitpid(id, nullptr, 0);
        }
    }
    pid_t id = -1;
    bool started = false;
};

bool ContainsText(const GArray<GString>& texts, const std::string& text) {
    for (const GString& each : texts) {
        if (PPathText::ToBytes(each) == text) return true;
    }
    return false;
}

TEST(PMacXProcessInfoTest, ThePlatformStartInstallsIt) {
    ASSERT_NE(GProcessInfo::GetInstance(), nullptr);
    EXPECT_EQ(GProcessInfo::GetInstance()->GetProcessID(), ::getpid());
}

TEST(PMacXProcessInfoTest, FindsProcessesByCommandName) {
    PMacXProcessInfo info;
    // Longer names than the kernel keeps match on the part it keeps.
    NamedChild child("platfsLongNameOfTwenty");
    ASSERT_GT(child.id, 0);
    GArray<int32_t> ids;
    info.FindProcessesByName(GString("platfsLongNameOfTwenty"), ids, false);
    EXPECT_TRUE(Contains(ids, child.id));
    info.FindProcessesByName(GString("platfsLongNameOfTwenty"), ids, true);
    EXPECT_TRUE(Contains(ids, child.id));
    EXPECT_EQ(RunCommand("ps -o comm= -p " + std::to_string(child.id)), "platfsLongNameO");
    info.FindProcessesByName(GString("platfsNoSuchName"), ids, false);
    EXPECT_EQ(ids.GetCount(), 0);
}

TEST(PMacXProcessInfoTest, RunningAndChildProcessesButNotThreads) {
    PMacXProcessInfo info;
    EXPECT_TRUE(info.IsProcessRunning(::getpid()));
    EXPECT_FALSE(info.IsProcessRunning(0));
    EXPECT_FALSE(info.IsProcessRunning(-5));
    // A thread is not a process.
    std::atomic<pid_t> thread{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        thread = static_cast<pid_t>(::syscall(SYS_gettid));
        while (!stop) std::this_thread::yield();
    });
    while (thread == 0) std::this_thread::yield();
    EXPECT_FALSE(info.IsProcessRunning(thread));
    stop = true;
    worker.join();

    pid_t ended = 0;
    {
        NamedChild child("platfsChild");
        ASSERT_GT(child.id, 0);
        ended = child.id;
        GArray<int32_t> children = info.GetChildProcesses(::getpid());
        EXPECT_TRUE(Contains(children, child.id));
        EXPECT_TRUE(info.IsProcessRunning(child.id));
    }
    EXPECT_FALSE(info.IsProcessRunning(ended));
}

TEST(PMacXProcessInfoTest, NamesAndPathsOfProcesses) {
    PMacXProcessInfo info;
    std::string executable = RunCommand("readlink /proc/" + std::to_string(::getpid()) + "/exe");
    std::string name = executable.substr(executable.rfind('/') + 1);
    GArray<GString> names;
    info.GetProcessNames(names, true);
    EXPECT_TRUE(ContainsText(names, name));
    GArray<GString> paths;
    info.GetProcessList(paths, false);
    EXPECT_TRUE(ContainsText(paths, executable));
}

// Every process of the table is listed once. Other processes come and go
// while the suite runs, so the check counts runs of a program copied under a
// path of its own, which no other process shows.
TEST(PMacXProcessInfoTest, EveryProcessIsListedOnce) {
    std::string sleep = RunCommand("command -v sleep 2>/dev/null");
    if (sleep.empty() || sleep[0] != '/') GTEST_SKIP() << "no sleep program";
    TempFolder temp;
    ASSERT_FALSE(temp.Native().empty());
    std::string program = temp.Native("vandrel-sleeper");
    ASSERT_EQ(RunCommand("cp '" + sleep + "' '" + program + "' && echo ok"), "ok");
    PMacXProcessInfo info;
    GArray<GString> paths;
    {
        ProgramChild first(program);
        ProgramChild second(program);
        if (!first.started || !second.started) GTEST_SKIP() << "cannot run a program from " << temp.Native();
        info.GetProcessList(paths, false);
        EXPECT_EQ(CountText(paths, program), 2);
        EXPECT_TRUE(ContainsText(paths, RunCommand("readlink /proc/" + std::to_string(::getpid()) + "/exe")));
    }
    info.GetProcessList(paths, false);
    EXPECT_EQ(CountText(paths, program), 0);
}

}  // namespace
