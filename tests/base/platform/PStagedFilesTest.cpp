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

// This process's tag ("<pid>-<start>") and its id and start apart.
struct OwnTag {
    std::string text;
    std::string id;
    unsigned long long start = 0;
    OwnTag() {
        const std::string start = PStagedFiles::NameStart(PStagedFiles::kSaveCopy);
        text = start.substr(3, start.size() - 4);
        id = text.substr(0, text.find('-'));
        this->start = std::stoull(text.substr(text.find('-') + 1));
    }
};

}  // namespace

// Only a name of the library's pattern whose process is gone (no process of
// its id, or one that started at another time) is a leftover.
TEST(PStagedFiles, OnlyTheNamesOfGoneProcessesAreLeftovers) {
    const OwnTag own;
    ASSERT_GT(own.start, 0u);
    const std::string gone = GoneProcess() + "-" + std::to_string(own.start);
    const std::string reused = own.id + "-" + std::to_string(own.start + 1);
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
        {"Orv_NewDoc_0-1_123", false},
        {"Orv_NewDoc_99999999999999999999999-1_123", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PStagedFiles::IsLeftover(c.name), c.leftover) << c.name;
}

// A sweep removes the regular files of gone processes and nothing else: not
// a live process's, not a folder, link or other item under such a name, not
// what the link leads to, not names that only look alike.
TEST(PStagedFiles, ASweepRemovesOnlyTheFilesOfGoneProcesses) {
    TempFolder folder;
    TempFolder outside;
    ASSERT_TRUE(folder.IsValid() && outside.IsValid());
    const OwnTag own;
    const std::string gone = GoneProcess() + "-" + std::to_string(own.start);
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
    PStagedFiles::Sweep(folder.Native());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder.Native()), expected);
    for (size_t i : {0u, 1u, 2u, 6u}) EXPECT_EQ(filetest::ReadFile(folder.Native(kept[i])), kept[i]);
    EXPECT_EQ(filetest::ReadFile(outside.Native("target")), "outside");
}
