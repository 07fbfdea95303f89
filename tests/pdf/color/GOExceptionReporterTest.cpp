/*
 * Exercises the static slot that holds the installed exception reporter, and the default handler
 * that sends it the text of what it drops. The slot outlives a single test, so the fixture empties
 * it before and after the test body. A test gives ownership away through Set, keeps a raw pointer
 * to watch the object, and learns of its deletion from a counter outside it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/core/GString.h"
#include "pdf/color/GOExceptionReporter.h"
#include "pdf/content/GOException.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Records what it is given and when it is deleted.
class RecordingReporter : public GOExceptionReporter {
public:
    explicit RecordingReporter(int& deleted) : deleted(deleted) {}
    ~RecordingReporter() override { ++deleted; }
    void Report(const GString& text) override { texts.push_back(text); }

    std::vector<GString> texts;

private:
    int& deleted;
};

class GOExceptionReporterTest : public PdfDocTest {
protected:
    GOExceptionReporterTest() : PdfDocTest("vandrel-reporter") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        // A reporter left over from elsewhere would fail the null check that opens the first test.
        GOExceptionReporter::Set(nullptr);
    }
    void TearDown() override {
        GOExceptionReporter::Set(nullptr);
        PdfDocTest::TearDown();
    }
};

TEST_F(GOExceptionReporterTest, EachInstalledReporterReplacesAndDeletesTheOneBefore) {
    EXPECT_EQ(GOExceptionReporter::Get(), nullptr);
    int deletedA = 0;
    int deletedB = 0;
    auto a = std::make_unique<RecordingReporter>(deletedA);
    // Taken before the move, since a is null afterwards.
    RecordingReporter* first = a.get();
    GOExceptionReporter::Set(std::move(a));
    EXPECT_EQ(GOExceptionReporter::Get(), first);
    auto b = std::make_unique<RecordingReporter>(deletedB);
    RecordingReporter* second = b.get();
    GOExceptionReporter::Set(std::move(b));
    // The old reporter is gone by the time Set returns, not at some later point.
    EXPECT_EQ(deletedA, 1);
    EXPECT_EQ(GOExceptionReporter::Get(), second);
    GOExceptionReporter::Set(nullptr);
    EXPECT_EQ(deletedB, 1);
    EXPECT_EQ(GOExceptionReporter::Get(), nullptr);
}

TEST_F(GOExceptionReporterTest, InstallingTheInstalledReporterAgainChangesNothing) {
    int deleted = 0;
    auto made = std::make_unique<RecordingReporter>(deleted);
    RecordingReporter* reporter = made.get();
    GOExceptionReporter::Set(std::move(made));
    // This unique_ptr owns an object that the slot owns already. Set has to notice the equal
    // pointers and keep the object; a plain replacement would raise deleted to 1 and leave
    // reporter dangling.
    GOExceptionReporter::Set(std::unique_ptr<GOExceptionReporter>(GOExceptionReporter::Get()));
    EXPECT_EQ(deleted, 0);
    ASSERT_EQ(GOExceptionReporter::Get(), reporter);
    // Still alive and reporting.
    reporter->Report(GString("again"));
    EXPECT_EQ(reporter->texts.size(), 1u);
    GOExceptionReporter::Set(nullptr);
    EXPECT_EQ(deleted, 1);
}

TEST_F(GOExceptionReporterTest, TheDefaultHandlerReportsTheFullMessageOfWhatItDrops) {
    GODefaultExHandler handler;
    const auto drop = [&] {
        try {
            throw GOSimpleException(GOExceptionCode::kNoModifyPermission);
        } catch (...) {
            // Handle gets no argument, so it is called inside the catch block, while the exception
            // is still the current one.
            handler.Handle();
        }
    };
    // Nothing to report to: dropped all the same.
    drop();
    EXPECT_EQ(handler.GetDroppedCount(), 1);
    int deleted = 0;
    auto made = std::make_unique<RecordingReporter>(deleted);
    RecordingReporter* reporter = made.get();
    GOExceptionReporter::Set(std::move(made));
    drop();
    EXPECT_EQ(handler.GetDroppedCount(), 2);
    ASSERT_EQ(reporter->texts.size(), 1u);
    EXPECT_EQ(reporter->texts[0],
              GOSimpleException(GOExceptionCode::kNoModifyPermission).GetFullMessageText());
    // Two empty strings would have passed the comparison above.
    EXPECT_FALSE(reporter->texts[0].IsEmpty());
}

}  // namespace
