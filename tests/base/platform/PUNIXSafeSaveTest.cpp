#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/platform/PUNIXSafeSave.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::Names;
using filetest::TempFolder;

std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

void Record(const char* step) { Steps().push_back(step); }

// Records the disk steps of the saves made while it lives.
class StepRecorder {
public:
    StepRecorder() {
        Steps().clear();
        PUNIXSafeSave::SetStepTrace(Record);
    }
    ~StepRecorder() { PUNIXSafeSave::SetStepTrace(nullptr); }
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    // The steps without the write-back starts, and how many of those came.
    std::vector<std::string> Main() const {
        std::vector<std::string> main;
        for (const std::string& step : Steps())
            if (step != "write-back") main.push_back(step);
        return main;
    }
    long WriteBacks() const { return std::count(Steps().begin(), Steps().end(), "write-back"); }
    // Every write-back start came before the sync.
    bool WriteBacksBeforeSync() const {
        auto sync = std::find(Steps().begin(), Steps().end(), "sync");
        return std::find(sync, Steps().end(), "write-back") == Steps().end();
    }
};

GBuffer NativePath(const std::string& path) { return GBuffer(path.data(), static_cast<int>(path.size())); }

// Writes size bytes of 'n' in pieces of a megabyte.
void WriteBig(const std::string& target, size_t size) {
    const std::string piece(1 << 20, 'n');
    PUNIXSafeSave::WriteFile(NativePath(target), [&](const PUNIXSafeSave::PieceWriter& write) {
        for (size_t done = 0; done < size; done += piece.size())
            write(piece.data(), std::min(piece.size(), size - done));
    });
}

TEST(PUNIXSafeSave, AReplacedFileIsSyncedBeforeTheRenameANewOneNot) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string target = folder.Native("out.pdf");
    const GBuffer small("small", 5);
    struct Case {
        const char* name;
        size_t size;  // 0: the small buffer
        std::vector<std::string> steps;
        bool writeBack;
    };
    const Case cases[] = {
        {"new small file", 0, {"rename"}, false},
        {"small file replaced", 0, {"sync", "rename"}, false},
        {"large file replaced", 20u << 20, {"sync", "rename"}, true},
    };
    for (const Case& c : cases) {
        StepRecorder recorder;
        if (c.size == 0)
            PUNIXSafeSave::WriteFile(NativePath(target), small);
        else
            WriteBig(target, c.size);
        EXPECT_EQ(recorder.Main(), c.steps) << c.name;
        EXPECT_EQ(recorder.WriteBacks() > 0, c.writeBack) << c.name;
        EXPECT_TRUE(recorder.WriteBacksBeforeSync()) << c.name;
        EXPECT_EQ(std::filesystem::file_size(target), c.size == 0 ? 5u : c.size) << c.name;
    }
    // A large new file is neither synced nor written back early.
    std::filesystem::remove(target);
    StepRecorder recorder;
    WriteBig(target, 20u << 20);
    EXPECT_EQ(recorder.Main(), std::vector<std::string>{"rename"});
    EXPECT_EQ(recorder.WriteBacks(), 0);
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"out.pdf"});
}

TEST(PUNIXSafeSave, AProducerThatFailsLateLeavesTheOldFileAndNoNewOne) {
    TempFolder folder;
    const std::string target = folder.Native("out.pdf");
    filetest::WriteFile(target, "old contents");
    StepRecorder recorder;
    const std::string piece(1 << 20, 'n');
    EXPECT_THROW(PUNIXSafeSave::WriteFile(NativePath(target),
                                          [&](const PUNIXSafeSave::PieceWriter& write) {
                                              // Past a write-back start, then the failure.
                                              for (int i = 0; i < 12; ++i) write(piece.data(), piece.size());
                                              throw std::runtime_error("producer failed");
                                          }),
                 std::runtime_error);
    EXPECT_GT(recorder.WriteBacks(), 0);
    EXPECT_TRUE(recorder.Main().empty());
    EXPECT_EQ(filetest::ReadFile(target), "old contents");
    EXPECT_EQ(Names(folder.Native()), std::vector<std::string>{"out.pdf"});
}

}  // namespace
