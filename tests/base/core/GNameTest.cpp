#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GHashTableSize.h"
#include "base/core/GName.h"
#include "support/ToolTestSupport.h"

namespace {

std::string Text(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

GName FromOwned(const std::string& s) {
    GName n;
    n.Assign(GBuffer(s.data(), static_cast<int>(s.size())));
    return n;
}

// Made before main and before the first name, so destroyed after the name
// table's at-exit cleanup. In the child run of NamesMadeAfterTheAtExitCleanup
// it makes names then.
struct NamesAtExit {
    ~NamesAtExit() {
        if (!std::getenv("VANDREL_TEST_NAMES_AT_EXIT")) return;
        const char* verdict = "wrong";
        try {
            GName first("NameTest_AtExit");
            GName again = FromOwned("NameTest_AtExit");
            if (first == again && Text(again.GetText()) == "NameTest_AtExit" && GName::GetTableCount() >= 1)
                verdict = "ok";
        } catch (...) {
            verdict = "threw";
        }
        std::printf("names after exit: %s\n", verdict);
        std::fflush(stdout);
    }
} namesAtExit;

TEST(GName, NamesMadeAfterTheAtExitCleanup) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) GTEST_SKIP() << "no /proc/self/exe";
    self[n] = 0;
    std::string out;
    const bool ran = tooltest::RunTool(std::string("VANDREL_TEST_NAMES_AT_EXIT=1 '") + self +
                                           "' --gtest_filter=GName.ReassigningTheSameTextKeepsTheEntry 2>&1",
                                       out);
    EXPECT_TRUE(ran) << out;
    EXPECT_NE(out.find("names after exit: ok"), std::string::npos) << out;
}

TEST(GName, SameBytesGiveOneEntryWhateverTheBuffer) {
    GName literal("NameTest_Type");
    GName owned = FromOwned("NameTest_Type");
    EXPECT_EQ(literal, owned);
    EXPECT_EQ(&literal.GetText(), &owned.GetText());
    EXPECT_EQ(literal.Hash(), GBuffer("NameTest_Type").Hash());
    EXPECT_NE(literal, GName("NameTest_Subtype"));
    // Bytes after a zero byte count.
    GName withZero;
    withZero.Assign(GBuffer("NameTest_Type\0x", 15));
    EXPECT_NE(withZero, literal);
    EXPECT_EQ(withZero.GetText().GetLength(), 15);
}

TEST(GName, EmptyNameIsAnEntryDistinctFromTheNullName) {
    GName null;
    GName empty("");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_NE(null, empty);
    EXPECT_EQ(null.Hash(), 0u);
    EXPECT_EQ(empty.Hash(), 0u);
    EXPECT_EQ(empty.GetText().GetLength(), 0);
    EXPECT_EQ(null.GetText().GetLength(), 0);
    EXPECT_EQ(GName(""), empty);
}

// A name first made from borrowed text that then goes away keeps its own
// copy: reading it afterwards is no use after free.
TEST(GName, EntryOwnsItsTextEvenWhenMadeFromBorrowedBytes) {
    GName name;
    {
        std::string* heap = new std::string("NameTest_Borrowed_Once");
        GBuffer borrowed;
        borrowed.Attach(heap->data(), static_cast<int>(heap->size()));
        name.Assign(borrowed);
        delete heap;
    }
    EXPECT_EQ(Text(name.GetText()), "NameTest_Borrowed_Once");
    EXPECT_EQ(FromOwned("NameTest_Borrowed_Once"), name);

    {
        std::string* heap = new std::string("NameTest_Borrowed_CString");
        GName fromCString(heap->c_str());
        delete heap;
        EXPECT_EQ(Text(fromCString.GetText()), "NameTest_Borrowed_CString");
    }
}

TEST(GName, ReassigningTheSameTextKeepsTheEntry) {
    GName name("NameTest_Again");
    const GBuffer* text = &name.GetText();
    name.Assign(GBuffer("NameTest_Again"));
    EXPECT_EQ(&name.GetText(), text);
    name.Assign(GBuffer("NameTest_Other"));
    EXPECT_EQ(Text(name.GetText()), "NameTest_Other");
}

// The table is process-wide and other tests fill it too, so growth is
// checked relative to where it stands: it grows when the count reaches three
// quarters of the slots, to GHashTableSize(2 x slots).
TEST(GName, TableGrowsAtThreeQuarters) {
    int32_t before = GName::GetTableCapacity();
    ASSERT_GE(before, 7);
    int made = 0;
    while (GName::GetTableCapacity() == before) {
        int32_t count = GName::GetTableCount();
        ASSERT_LT(count, before * 3 / 4 + 1);
        FromOwned("NameTest_Grow_" + std::to_string(made++));
    }
    EXPECT_EQ(GName::GetTableCapacity(), GHashTableSize(2 * int64_t{before}));
    EXPECT_EQ(GName::GetTableCount(), before * 3 / 4);
    // Every name made so far still finds its entry.
    for (int i = 0; i < made; ++i) {
        std::string s = "NameTest_Grow_" + std::to_string(i);
        EXPECT_EQ(Text(FromOwned(s).GetText()), s);
    }
}

TEST(GName, ConcurrentInterningAgrees) {
    constexpr int kThreads = 8;
    constexpr int kNames = 300;
    std::vector<std::vector<GName>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kNames; ++i)
                seen[t].push_back(FromOwned("NameTest_Thread_" + std::to_string(i)));
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 1; t < kThreads; ++t)
        for (int i = 0; i < kNames; ++i) ASSERT_EQ(seen[t][i], seen[0][i]);
}

// Each thread keeps the entries it found: more names than its cache has
// slots, looked up twice while the others add theirs, give every thread
// the same entry for the same text, with that text.
TEST(GName, ConcurrentCachedLookupsKeepTheirEntries) {
    constexpr int kThreads = 8;
    constexpr int kNames = 1500;
    std::vector<std::vector<GName>> seen(kThreads);
    std::vector<int> wrong(kThreads, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < kNames; ++i) {
                    // Half the names are shared, half the thread's own.
                    const std::string text =
                        "NameTest_Cached_" + std::to_string(i % 2 == 0 ? i : i * 100 + t);
                    const GName name = FromOwned(text);
                    if (Text(name.GetText()) != text) ++wrong[t];
                    if (pass == 0 && i % 2 == 0) seen[t].push_back(name);
                    if (pass == 1 && i % 2 == 0 && name != seen[t][static_cast<size_t>(i / 2)]) ++wrong[t];
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[t], 0) << t;
        ASSERT_EQ(seen[t].size(), seen[0].size());
        for (size_t i = 0; i < seen[t].size(); ++i) ASSERT_EQ(seen[t][i], seen[0][i]);
    }
}

TEST(GName, WorksAsHashMapKey) {
    GHashMap<GName, int> map;
    map.Set(GName("NameTest_Key1"), 1);
    map.Set(FromOwned("NameTest_Key2"), 2);
    ASSERT_NE(map.Find(FromOwned("NameTest_Key1")), nullptr);
    EXPECT_EQ(*map.Find(FromOwned("NameTest_Key1")), 1);
    EXPECT_EQ(*map.Find(GName("NameTest_Key2")), 2);
    EXPECT_EQ(map.Find(GName("NameTest_Key3")), nullptr);
}

}  // namespace
