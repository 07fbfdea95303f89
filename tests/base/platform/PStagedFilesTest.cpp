#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/platform/PStagedFiles.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::Names;
using filetest::TempFolder;

// The id of a process that has ended.
std::string GoneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child);
}

// This process's tag ("<pid>-<start>-<host>") and its parts apart.
struct OwnTag {
    std::string text;
    std::string id;
    unsigned long long start = 0;
    std::string host;
    OwnTag() {
        const std::string start = PStagedFiles::NameStart(PStagedFiles::kSaveCopy);
        text = start.substr(3, start.size() - 4);
        id = text.substr(0, text.find('-'));
        this->start = std::stoull(text.substr(text.find('-') + 1));
        host = text.substr(text.rfind('-') + 1);
    }
    // The tag of a process of the id that started at start on this machine.
    std::string Of(const std::string& process, unsigned long long at) const {
        return process + "-" + std::to_string(at) + "-" + host;
    }
};

// Another machine's host digits.
std::string OtherHost(const std::string& host) {
    std::string other = host;
    other[0] = other[0] == '0' ? '1' : '0';
    return other;
}

}  // namespace

// Only a name of the library's pattern whose process is gone (no process of
// its id, or one that started at another time, on this machine) is a
// leftover.
TEST(PStagedFiles, OnlyTheNamesOfGoneProcessesAreLeftovers) {
    const OwnTag own;
    ASSERT_GT(own.start, 0u);
    ASSERT_EQ(own.host.size(), 8u);
    const std::string goneId = GoneProcess();
    const std::string gone = own.Of(goneId, own.start);
    const std::string reused = own.Of(own.id, own.start + 1);
    const std::string elsewhere = goneId + "-" + std::to_string(own.start) + "-" + OtherHost(own.host);
    const std::string upper = goneId + "-" + std::to_string(own.start) + "-ABCDEF12";
    const std::string untagged = goneId + "-" + std::to_string(own.start);
    struct Case {
        std::string name;
        bool leftover;
    };
    const Case cases[] = {
        {PStagedFiles::NameStart(PStagedFiles::kSaveCopy) + "aB3xY9", false},
        {PStagedFiles::NameStart(PStagedFiles::kNewDocument) + "00042", false},
        {".gs" + gone + "_aB3xY9", true},
        {".gs" + reused + "_aB3xY9", true},
        {".Orv_Update_" + gone + "_123456", true},
        {"Orv_Update_" + gone + "_123456", true},
        {"Orv_xRefUpdate_" + gone + "_123456", true},
        {"Orv_NewDoc_" + gone + "_123456", true},
        {"Orv_SavingLinearized_" + gone + "_123456", true},
        {".gsaB3xY9", false},
        {"Orv_NewDoc_12345", false},
        {"Orv_NewDoc_" + gone + "_12.pdf", false},
        {"Orv_NewDoc_" + gone + "_", false},
        {"Orv_NewDoc_" + GoneProcess() + "_123", false},
        {"Orv_NewDoc_" + gone, false},
        {"Orv_Other_" + gone + "_123", false},
        {"xOrv_NewDoc_" + gone + "_123", false},
        {"orv_newdoc_" + gone + "_123", false},
        {"Orv_NewDoc_" + own.Of("0", 1) + "_123", false},
        {"Orv_NewDoc_" + own.Of("99999999999999999999999", 1) + "_123", false},
        {".gs" + elsewhere + "_aB3xY9", false},
        {".gs" + upper + "_aB3xY9", false},
        {".gs" + untagged + "_aB3xY9", false},
        {".gs" + gone.substr(0, gone.size() - 1) + "_aB3xY9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PStagedFiles::IsLeftover(c.name), c.leftover) << c.name;
}

// A sweep removes the regular files of gone processes and nothing else: not
// a live process's, not a folder, link or other item under such a name, not
// what the link leads to, not names that only look alike, not another
// machine's files.
TEST(PStagedFiles, ASweepRemovesOnlyTheFilesOfGoneProcesses) {
    TempFolder folder;
    TempFolder outside;
    ASSERT_TRUE(folder.IsValid() && outside.IsValid());
    const OwnTag own;
    const std::string gone = own.Of(GoneProcess(), own.start);
    for (const char* prefix : {".gs", ".Orv_Update_", "Orv_Update_", "Orv_xRefUpdate_", "Orv_NewDoc_"})
        filetest::WriteFile(folder.Native(std::string(prefix) + gone + "_000001"), "dead");
    const std::vector<std::string> kept = {
        PStagedFiles::NameStart(PStagedFiles::kUpdate) + "000002",
        ".gsaB3xY9",
        "Orv_NewDoc_" + gone + "_1.pdf",
        "Orv_NewDoc_" + gone + "_folder",
        "Orv_NewDoc_" + gone + "_link",
        "Orv_NewDoc_" + gone + "_pipe",
        "doc.pdf",
    };
    for (size_t i = 0; i < 3; ++i) filetest::WriteFile(folder.Native(kept[i]), kept[i]);
    filetest::MakeFolder(folder.Native(kept[3]));
    filetest::WriteFile(outside.Native("target"), "outside");
    ASSERT_EQ(::symlink(outside.Native("target").c_str(), folder.Native(kept[4]).c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.Native(kept[5]).c_str(), 0600), 0);
    filetest::WriteFile(folder.Native(kept[6]), kept[6]);
    const std::string elsewhere = gone.substr(0, gone.rfind('-') + 1) + OtherHost(own.host);
    const std::string otherMachine = ".Orv_Update_" + elsewhere + "_000003";
    filetest::WriteFile(folder.Native(otherMachine), "elsewhere");
    PStagedFiles::Sweep(folder.Native());
    std::vector<std::string> expected = kept;
    expected.push_back(otherMachine);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder.Native()), expected);
    for (size_t i : {0u, 1u, 2u, 6u}) EXPECT_EQ(filetest::ReadFile(folder.Native(kept[i])), kept[i]);
    EXPECT_EQ(filetest::ReadFile(folder.Native(otherMachine)), "elsewhere");
    EXPECT_EQ(filetest::ReadFile(outside.Native("target")), "outside");
}
