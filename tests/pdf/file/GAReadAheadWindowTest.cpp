/*
 * Checks that streams opened through GANativePDFFile return the file's true bytes when several of
 * them share read-ahead windows. The fixture writes pseudo-random content to f.pdf and keeps the
 * same bytes in memory, so a test can compare a Read on a stream with At, which cuts the expected
 * slice. Both helpers answer "<end>" when there is nothing left, so data and end compare as plain
 * strings. The tests cover streams taking turns, agreement with an unbuffered stream, a write
 * between reads, and clones on several threads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GFileInStream.h"
#include "base/io/GInStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GAReadAheadWindow.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::TempFolder;

constexpr int32_t kWindow = GAReadAheadWindow::kWindowSize;

// A negative count becomes "<end>", which keeps the end of the stream apart from an empty result.
std::string Read(GInStream& stream, int32_t max) {
    GBuffer out;
    const int32_t got = stream.Read(out, max);
    if (got < 0) return "<end>";
    return std::string(out.GetData(), static_cast<size_t>(got));
}

class GAReadAheadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        std::mt19937 random(7);
        // Four windows and 123 bytes more than kWindows windows can cover, so the windows cannot
        // hold the whole file and its end does not fall on a multiple of the window size.
        content.resize(static_cast<size_t>(kWindow) * (GAReadAheadWindow::kWindows + 4) + 123);
        for (char& c : content) c = static_cast<char>(random());
        filetest::WriteFile(folder.Native("f.pdf"), content);
    }

    std::string At(int64_t offset, int64_t count) const {
        // At the exact size substr would give an empty string, and past it would throw; Read
        // reports "<end>" for both. A count that runs over the end is cut by substr, as a short
        // read is.
        if (offset >= static_cast<int64_t>(content.size())) return "<end>";
        return content.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
    }

    TempFolder folder{"/tmp", "readahead"};
    std::string content;
};

// More streams than windows, far apart, taking turns with reads of every
// size around the window's: each gets the file's bytes.
TEST_F(GAReadAheadWindowTest, StreamsTakingTurnsReadTheFilesBytes) {
    GANativePDFFile file(folder.Path("f.pdf"));
    const int64_t size = static_cast<int64_t>(content.size());
    std::vector<std::unique_ptr<GInStream>> streams;
    std::vector<int64_t> positions;
    const int32_t count = GAReadAheadWindow::kWindows + 3;
    for (int32_t i = 0; i < count; ++i) {
        positions.push_back(size * i / count + i);
        streams.push_back(file.OpenInStream(positions.back()));
    }
    const int32_t direct = GAReadAheadWindow::kDirectRead;
    const int32_t sizes[] = {1,          7,           1024,        direct - 1,     direct,
                             direct + 1, kWindow - 1, kWindow + 1, 3 * kWindow + 5};
    for (int32_t round = 0; round < 4; ++round) {
        for (int32_t i = 0; i < count; ++i) {
            // The index is the running number of the read, so each round goes on in the table
            // where the last one stopped.
            const int32_t max = sizes[(round * count + i) % std::size(sizes)];
            const std::string got = Read(*streams[static_cast<size_t>(i)], max);
            ASSERT_EQ(got, At(positions[static_cast<size_t>(i)], max))
                << "stream " << i << " round " << round;
            // Advances by what came back, not by max, since a read near the end is short. The text
            // "<end>" is not file data and must not move the position.
            if (got != "<end>") positions[static_cast<size_t>(i)] += static_cast<int64_t>(got.size());
        }
    }
}

// Read, Skip, Reset and Clone answer as a window over the plain file stream
// does, at the start, inside, at the end and past it.
TEST_F(GAReadAheadWindowTest, AnswersAsTheUnbufferedFileStream) {
    GANativePDFFile file(folder.Path("f.pdf"));
    const int64_t size = static_cast<int64_t>(content.size());
    // From kWindow - 3 the first 5-byte read crosses a window edge; from size - 10 it leaves 5
    // bytes, so the skip after it runs out.
    for (const int64_t start : {int64_t{0}, int64_t{kWindow - 3}, size - 10, size, size + 50}) {
        SCOPED_TRACE(start);
        std::unique_ptr<GInStream> ours(file.OpenInStream(start));
        GPartialInStream plain(std::make_unique<GFileInStream>(file.GetFile()), start, -1);
        EXPECT_EQ(Read(*ours, 5), Read(plain, 5));
        EXPECT_EQ(ours->Skip(kWindow), plain.Skip(kWindow));
        // Cloned in mid-stream, and the originals are read first: a clone that shared its
        // original's position would then read the wrong bytes.
        std::unique_ptr<GInStream> clone(ours->Clone());
        std::unique_ptr<GInStream> plainClone(plain.Clone());
        EXPECT_EQ(Read(*ours, 20), Read(plain, 20));
        EXPECT_EQ(Read(*clone, 20), Read(*plainClone, 20));
        EXPECT_EQ(ours->Skip(size * 2), plain.Skip(size * 2));
        EXPECT_EQ(Read(*ours, 1), "<end>");
        EXPECT_EQ(ours->Skip(1), 0);
        ours->Reset();
        plain.Reset();
        EXPECT_EQ(Read(*ours, 2 * kWindow), Read(plain, 2 * kWindow));
        GBuffer none;
        // From start 0 there is still data here, so -1 also answers a request for no bytes.
        EXPECT_EQ(ours->Read(none, 0), -1);
    }
}

// A write through the file drops what the windows hold: the next read sees
// the new bytes, the file's own reads included.
TEST_F(GAReadAheadWindowTest, WriteThroughTheFileDropsTheWindows) {
    GANativePDFFile file(folder.Path("f.pdf"));
    std::unique_ptr<GInStream> before(file.OpenInStream(0));
    EXPECT_EQ(Read(*before, 100), At(0, 100));
    file.SetPosition(10);
    ASSERT_EQ(file.Write(GBuffer("XYZ")), 3);
    std::unique_ptr<GInStream> after(file.OpenInStream(8));
    // Bytes 8 and 9 are old, 10 to 12 are the written ones and 13 is old again. At still gives the
    // old bytes, as the write does not touch content.
    EXPECT_EQ(Read(*after, 6), At(8, 2) + "XYZ" + At(13, 1));
    file.SetPosition(9);
    GBuffer out;
    ASSERT_EQ(file.Read(out, 3), 3);
    EXPECT_EQ(std::string(out.GetData(), 3), At(9, 1) + "XY");
}

// Clones on several threads read far-apart places in turns through the
// shared windows.
TEST_F(GAReadAheadWindowTest, ConcurrentClonesReadTheirOwnBytes) {
    GANativePDFFile file(folder.Path("f.pdf"));
    std::unique_ptr<GInStream> origin(file.OpenInStream(0));
    const int64_t size = static_cast<int64_t>(content.size());
    // One slot per thread, so the threads need no lock; the slots are read after the joins.
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<uint32_t>(t));
            for (int32_t i = 0; i < 300; ++i) {
                const int64_t offset = static_cast<int64_t>(random() % static_cast<uint32_t>(size));
                const int32_t max = static_cast<int32_t>(1 + random() % 3000);
                std::unique_ptr<GInStream> clone(origin->Clone());
                // origin is cloned but not read, so a clone begins at 0 and the skip lands on
                // offset itself.
                clone->Skip(offset);
                if (Read(*clone, max) != At(offset, max)) failures[t] = "at " + std::to_string(offset);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

}  // namespace
