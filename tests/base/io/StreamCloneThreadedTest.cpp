#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GMemoryInStream.h"
#include "support/FileTestSupport.h"

using namespace filetest;
using namespace streamtest;

namespace {

constexpr int kRounds = 3000;

// One thread clones the stream and hands every clone to a second thread,
// which reads a little from some and drops them all; the maker drops the
// original before the last clones are gone, so the shared holder dies on the
// other thread. Returns what the second thread read from each sampled clone.
std::vector<std::string> CloneHereDropThere(std::unique_ptr<GInStream> original) {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::unique_ptr<GInStream>> handed;
    bool finished = false;
    std::vector<std::string> sampled;
    std::thread dropper([&] {
        for (int taken = 0;; ++taken) {
            std::unique_ptr<GInStream> clone;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [&] { return finished || !handed.empty(); });
                if (handed.empty()) return;
                clone = std::move(handed.front());
                handed.pop_front();
            }
            if (taken % 97 == 0) sampled.push_back(ReadN(*clone, 16));
        }
    });
    std::thread maker([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::unique_ptr<GInStream> clone(original->Clone());
            // A clone made and dropped here meanwhile.
            std::unique_ptr<GInStream> local(original->Clone());
            {
                std::lock_guard<std::mutex> guard(lock);
                handed.push_back(std::move(clone));
            }
            wake.notify_one();
        }
        original.reset();
        {
            std::lock_guard<std::mutex> guard(lock);
            finished = true;
        }
        wake.notify_one();
    });
    maker.join();
    dropper.join();
    return sampled;
}

class StreamCloneThreaded : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid());
        data = Pattern(4096, 9);
        WriteFile(temp.Native("data"), data);
    }
    TempFolder temp;
    std::string data;
};

TEST_F(StreamCloneThreaded, ClonesMadeOnOneThreadAndDroppedOnAnother) {
    struct Row {
        const char* name;
        std::function<std::unique_ptr<GInStream>()> make;
    };
    GBuffer bytes = Bytes(data);
    const Row rows[] = {
        {"file", [&] { return std::make_unique<GFileInStream>(temp.Path("data")); }},
        {"adopted buffer", [&] { return std::make_unique<GMemoryInStream>(new GBuffer(bytes)); }},
        // Clones of a borrowing stream share a copy of their own.
        {"borrowed buffer", [&] { return std::unique_ptr<GInStream>(GMemoryInStream(bytes).Clone()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> sampled = CloneHereDropThere(row.make());
        ASSERT_FALSE(sampled.empty());
        for (const std::string& s : sampled) ASSERT_EQ(s, data.substr(0, 16));
    }
    // The last clone closed the file: a writer gets it again.
    GFileOutStream writer(temp.Path("data"), false);
    EXPECT_EQ(ReadFile(temp.Native("data")), data);
}

}  // namespace
