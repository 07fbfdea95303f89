/*
 * Fills a cross-reference table by hand and checks what it then answers about offsets, object
 * states, free numbers and enumeration. Entries go in through AddEntry newest first, and the
 * lookups read what they left. The test file has 100 bytes before its header, which the table adds
 * to the offsets it was given, so 15 is answered as 115. BuildFreeList has to run after the
 * entries and before free ids are listed or taken. Later tests check that answers do not depend on
 * whether an entry sits in the flat index or the hash maps, nor on several threads asking at once.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAErrorCodes.h"
#include "support/ExceptionTestSupport.h"

namespace {

using testsupport::CodeOf;
using vandrelfuzz::MemoryPDFFile;

class GAXRefOriginalTest : public ::testing::Test {
protected:
    // The header starts at 100 and the whole file is 100 + 9 + 900 = 1009 bytes; the expected
    // offsets and revision ends rest on these figures.
    MemoryPDFFile file{std::string(100, ' ') + "%PDF-1.4\n" + std::string(900, ' ')};
    // Holds a pointer to the file, so it is declared after it: members are built in order and
    // destroyed in reverse.
    GAXRefOriginal table{&file};
};

TEST_F(GAXRefOriginalTest, NewestDefinitionWins) {
    // The three flags after number, generation and value are: in use, compressed, and read from a
    // cross-reference stream.
    table.AddEntry(5, 0, 15, true, false, false);
    // A second entry for the same id counts as older and changes nothing: the offset stays 115 and
    // the object stays in use.
    table.AddEntry(5, 0, 999, false, false, false);
    EXPECT_EQ(table.GetOffset(GAObjectID(5, 0)), 115);
    EXPECT_TRUE(table.IsInUse(GAObjectID(5, 0)));
    // An id without an entry answers plain 0, without the 100 of the header.
    EXPECT_EQ(table.GetOffset(GAObjectID(6, 0)), 0);
}

TEST_F(GAXRefOriginalTest, NumberStatesAndFreeList) {
    // In use now, free in an older section.
    table.AddEntry(4, 0, 10, true, false, false);
    // The number's newest entry is in use, so this older free one must not bring 4 into the free
    // list.
    table.AddEntry(4, 1, 0, false, false, false);
    // Free now with generation 3, in use before with 5.
    table.AddEntry(8, 3, 0, false, false, false);
    // The free id has to lie above any generation already used: the free entry says 3, but 5 was
    // in use, so 8 is offered as generation 6.
    table.AddEntry(8, 5, 20, true, false, false);
    // The head of the free chain.
    table.AddEntry(0, 65535, 0, false, false, false);
    table.BuildFreeList();
    EXPECT_TRUE(table.IsInUse(GAObjectID(4, 0)));
    EXPECT_FALSE(table.IsInUse(GAObjectID(8, 5)));
    EXPECT_TRUE(table.IsListedInUse(GAObjectID(8, 5)));
    GArray<GAObjectID> free;
    table.GetFreeObjectIds(free);
    // Only 8 is free to hand out: 4 is in use, and 0 merely heads the chain.
    ASSERT_EQ(free.GetCount(), 1);
    EXPECT_EQ(free[0], GAObjectID(8, 6));
    // Looks at the entries alone, so it answers 5 and not the 6 offered for reuse.
    EXPECT_EQ(table.GetMaxGeneration(8), 5);
    EXPECT_EQ(table.GetMaxObjectNumber(), 8u);
}

TEST_F(GAXRefOriginalTest, TakesTheLowestFreeNumberFirst) {
    // With nothing free the answer is a null id, not an exception.
    EXPECT_TRUE(table.TakeFreeObjectId().IsNull());
    for (uint32_t n : {7u, 3u, 12u}) table.AddEntry(n, 1, 0, false, false, false);
    table.BuildFreeList();
    EXPECT_EQ(table.TakeFreeObjectId().GetNumber(), 3u);
    EXPECT_EQ(table.TakeFreeObjectId().GetNumber(), 7u);
    // A generation other than the state is declined.
    EXPECT_FALSE(table.ReleaseObjectId(GAObjectID(7, 0)));
    // Generation 1 matches the free entry, so 7 goes back among the free numbers and is taken
    // again ahead of 12.
    EXPECT_TRUE(table.ReleaseObjectId(GAObjectID(7, 1)));
    EXPECT_EQ(table.TakeFreeObjectId().GetNumber(), 7u);
    EXPECT_EQ(table.TakeFreeObjectId().GetNumber(), 12u);
}

TEST_F(GAXRefOriginalTest, CompressedEntriesAndFirstObject) {
    table.AddEntry(1, 0, 50, true, false, true);
    // For a compressed entry the value is the number of the object stream, here 9, not an offset.
    table.AddEntry(2, 0, 9, true, true, true);
    table.AddEntry(3, 0, 9, true, true, true);
    table.AddEntry(4, 0, 30, true, false, false);
    EXPECT_TRUE(table.IsCompressed(GAObjectID(2, 0)));
    EXPECT_EQ(table.GetObjectStreamId(GAObjectID(3, 0)), GAObjectID(9, 0));
    GArray<GAObjectID> streams;
    table.GetObjectStreamIds(streams);
    // Objects 2 and 3 share stream 9, which is listed once.
    ASSERT_EQ(streams.GetCount(), 1);
    EXPECT_EQ(streams[0], GAObjectID(9, 0));
    // The first object is the one lowest in the file: 4 at 30 comes before 1 at 50. The 9 of the
    // compressed entries is smaller still but is no place in the file, so it must not count.
    EXPECT_EQ(table.GetFirstObject(), GAObjectID(4, 0));
    EXPECT_TRUE(table.IsInXRefStream(GAObjectID(1, 0)));
    EXPECT_FALSE(table.IsInXRefStream(GAObjectID(4, 0)));
}

TEST_F(GAXRefOriginalTest, RevisionEndsSortedWithoutDuplicates) {
    EXPECT_EQ(table.GetRevisionEnds().GetCount(), 1);
    // The table starts with one revision end, the file's length. Revision ends are whole file
    // positions: 500 below comes back as 500, not 600.
    EXPECT_EQ(table.GetRevisionEnds()[0], 1009);
    table.AddRevisionEnd(500);
    // Already present, so the count stays at two.
    table.AddRevisionEnd(1009);
    ASSERT_EQ(table.GetRevisionEnds().GetCount(), 2);
    EXPECT_EQ(table.GetRevisionEnds()[0], 500);
}

TEST_F(GAXRefOriginalTest, RelocatesOffsets) {
    table.AddEntry(1, 0, 50, true, false, false);
    table.AddEntry(2, 0, 0, false, false, false);
    GHashMap<GAObjectID, int64_t> offsets;
    // Offsets in the map count from the header as in AddEntry, so 77 is answered as 177. Object 2
    // is missing from the map, which is allowed because it is free.
    offsets.Set(GAObjectID(1, 0), 77);
    table.RelocateOffsets(offsets);
    EXPECT_EQ(table.GetOffset(GAObjectID(1, 0)), 177);
    // An object in use that the map does not name makes the relocation throw, as its new place is
    // unknown.
    table.AddEntry(3, 0, 60, true, false, false);
    EXPECT_EQ(CodeOf([&] { table.RelocateOffsets(offsets); }), GAExceptionCode::kCorruptXRef);
}

// Numbers far beyond the entries are looked up in the hash maps alone until
// the table grows past them; numbers with several generations likewise. Every
// answer stays the same across the growth.
TEST_F(GAXRefOriginalTest, AnswersStayAcrossTheFlatIndexGrowth) {
    table.AddEntry(100000, 2, 40, true, false, false);
    table.AddEntry(100000, 1, 0, false, false, false);
    table.AddEntry(5000000, 0, 30, true, true, true);
    table.AddEntry(5000001, 3, 0, false, false, false);
    table.AddEntry(9, 4, 0, false, false, false);
    table.AddEntry(9, 2, 25, true, false, false);
    table.AddEntry(11, 0, 35, true, false, true);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        struct Case {
            GAObjectID id;
            int64_t offset;
            bool inUse;
            bool compressed;
            bool fromStream;
        };
        // GetOffset adds the 100 to whatever value an entry holds: a free entry with 0 gives 100,
        // and the compressed one in stream 30 gives 130. Ids without an entry give 0, even when
        // another generation of the number exists.
        const Case cases[] = {
            {GAObjectID(100000, 2), 140, true, false, false},
            {GAObjectID(100000, 1), 100, false, false, false},
            {GAObjectID(100000, 0), 0, false, false, false},
            {GAObjectID(5000000, 0), 130, true, true, true},
            {GAObjectID(9, 4), 100, false, false, false},
            {GAObjectID(9, 2), 125, false, false, false},
            {GAObjectID(11, 0), 135, true, false, true},
            {GAObjectID(11, 1), 0, false, false, false},
            {GAObjectID(12, 0), 0, false, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id.GetNumber());
            EXPECT_EQ(table.GetOffset(c.id), c.offset);
            EXPECT_EQ(table.IsInUse(c.id), c.inUse);
            EXPECT_EQ(table.IsCompressed(c.id), c.compressed);
            EXPECT_EQ(table.IsInXRefStream(c.id), c.fromStream);
        }
        // Listed in use, but a newer section freed the number.
        EXPECT_TRUE(table.IsListedInUse(GAObjectID(9, 2)));
        EXPECT_EQ(table.GetObjectStreamId(GAObjectID(5000000, 0)), GAObjectID(30, 0));
        EXPECT_EQ(table.GetMaxGeneration(100000), 2);
        EXPECT_EQ(table.GetMaxGeneration(9), 4);
        EXPECT_EQ(table.GetMaxGeneration(11), 0);
        EXPECT_EQ(table.GetMaxGeneration(12), 0);
        // Neither an object in use nor a number the table does not know can be released.
        EXPECT_FALSE(table.ReleaseObjectId(GAObjectID(100000, 2)));
        EXPECT_FALSE(table.ReleaseObjectId(GAObjectID(12, 0)));
    };
    check("before");
    table.ExpectNumbers(20, 60000);
    // Fills 20 to 60019, which touches none of the numbers in the cases, so their answers have no
    // reason to change.
    for (uint32_t n = 20; n < 60020; ++n) table.AddEntry(n, 0, n, true, false, false);
    table.AddEntry(150000, 0, 45, true, false, false);
    check("after");
    EXPECT_EQ(table.GetOffset(GAObjectID(150000, 0)), 145);
    EXPECT_EQ(table.GetOffset(GAObjectID(60019, 0)), 60119);
    // A count no file of this size holds makes no room for it.
    table.ExpectNumbers(0, GAXRefOriginal::kMaxObjectNumber);
    check("after a huge count");
    GArray<GAObjectID> free;
    table.BuildFreeList();
    table.GetFreeObjectIds(free);
    // 100000 is missing because its newest entry is in use. 9 keeps generation 4, as the
    // generation once in use was only 2. The expected order is that of the entries, not of the
    // numbers.
    ASSERT_EQ(free.GetCount(), 2);
    EXPECT_EQ(free[0], GAObjectID(5000001, 3));
    EXPECT_EQ(free[1], GAObjectID(9, 4));
    EXPECT_EQ(table.GetMaxGeneration(5000001), 3);
}

TEST_F(GAXRefOriginalTest, ObjectNumbersAreCapped) {
    // The highest number itself is accepted; one more throws, even for a free entry, and leaves
    // the maximum as it was.
    table.AddEntry(GAXRefOriginal::kMaxObjectNumber, 0, 10, true, false, false);
    EXPECT_EQ(
        CodeOf([&] { table.AddEntry(GAXRefOriginal::kMaxObjectNumber + 1, 0, 0, false, false, false); }),
        GAExceptionCode::kCorruptXRef);
    EXPECT_EQ(table.GetMaxObjectNumber(), GAXRefOriginal::kMaxObjectNumber);
}

}  // namespace

namespace {

TEST_F(GAXRefOriginalTest, AFilesOwnTableStoresNothing) {
    table.AddEntry(1, 0, 10, true, false, false);
    // Throws although object 1 exists and is in use: the refusal belongs to the table, not to the
    // id.
    EXPECT_EQ(CodeOf([&] { table.CreateObjectOutput(GAObjectID(1, 0)); }), GAExceptionCode::kReadOnlyCreate);
    EXPECT_EQ(CodeOf([&] { table.CreateKeyPatch(GAObjectID(1, 0), GBuffer("Length")); }),
              GAExceptionCode::kReadOnlyCreate);
}

}  // namespace

// Entries the flat index holds alone join the hash map later, in the order
// they came: a table enumerated after every entry and one enumerated only at
// the end list the same ids in the same order.
TEST_F(GAXRefOriginalTest, EnumeratesAlikeWhenEverEnumerated) {
    GAXRefOriginal eager{&file};
    std::vector<GAXRefOriginal*> tables{&table, &eager};
    GArray<GAObjectID> scratch;
    // Gives both tables the same entry, but enumerates only eager, so table still has its entries
    // waiting at the end. The scratch array is emptied first so that ids do not pile up.
    auto add = [&](uint32_t number, uint16_t generation, int64_t value, bool inUse, bool compressed) {
        for (GAXRefOriginal* t : tables) t->AddEntry(number, generation, value, inUse, compressed, true);
        scratch.SetSize(0);
        eager.GetInUseObjectIds(scratch);
    };
    for (GAXRefOriginal* t : tables) t->ExpectNumbers(0, 3000);
    // Two first objects at one offset: the enumeration order picks.
    add(4, 0, 2, true, false);
    add(6, 0, 2, true, false);
    // Visits 2999, 2992 and so on down to 3, so the order of entry differs from that of the
    // numbers. Multiples of 13 are compressed into streams 40 to 42: 52 goes to 41, 143 to 42 and
    // 234 to 40.
    for (int n = 2999; n > 0; n -= 7) {
        const auto number = static_cast<uint32_t>(n);
        add(number, 0, n % 13 == 0 ? 40 + n % 3 : n, true, n % 13 == 0);
    }
    add(14, 1, 50, true, false);
    add(2000000, 0, 60, true, false);
    // Some of these ids exist already, such as 4 and 10, and keep their first entry; others, such
    // as 22, are new and get 70.
    for (uint32_t n = 1; n < 3000; n += 3) add(n, 0, 70, true, false);
    add(21, 2, 80, true, false);
    // Added without the enumeration in add, so eager too has an entry it has not yet listed.
    table.AddEntry(5000, 0, 90, true, false, true);
    eager.AddEntry(5000, 0, 90, true, false, true);
    GArray<GAObjectID> lazyIds;
    GArray<GAObjectID> eagerIds;
    table.GetInUseObjectIds(lazyIds);
    eager.GetInUseObjectIds(eagerIds);
    ASSERT_EQ(lazyIds.GetCount(), eagerIds.GetCount());
    for (int32_t i = 0; i < lazyIds.GetCount(); ++i) EXPECT_EQ(lazyIds[i], eagerIds[i]) << i;
    GArray<GAObjectID> lazyStreams;
    GArray<GAObjectID> eagerStreams;
    table.GetObjectStreamIds(lazyStreams);
    eager.GetObjectStreamIds(eagerStreams);
    ASSERT_EQ(lazyStreams.GetCount(), 3);
    for (int32_t i = 0; i < lazyStreams.GetCount(); ++i) EXPECT_EQ(lazyStreams[i], eagerStreams[i]);
    // Objects 4 and 6 both lie at 2, below the next lowest, 3 at 3, so the answer depends on order
    // alone.
    EXPECT_EQ(table.GetFirstObject(), eager.GetFirstObject());
    EXPECT_EQ(table.GetEntryCount(), eager.GetEntryCount());
    EXPECT_EQ(table.GetOffset(GAObjectID(14, 1)), 150);
    EXPECT_EQ(table.GetOffset(GAObjectID(14, 0)), 0);
    EXPECT_EQ(table.GetOffset(GAObjectID(22, 0)), 170);
}

// Readers on several threads look up a table filled on one: the first
// lookup past the flat index enters the entries once, for all of them.
// (Enumerations, like those of any hash map, are one thread's at a time.)
TEST_F(GAXRefOriginalTest, ConcurrentFirstLookup) {
    table.ExpectNumbers(0, 5000);
    // Each fifth number is free: of 4999 numbers 999 are, which leaves 4000 in use, and 7000000
    // makes the 4001 expected below.
    for (uint32_t n = 1; n < 5000; ++n) table.AddEntry(n, 0, n, n % 5 != 0, false, true);
    // Beyond the flat index: looked up in the hash map.
    table.AddEntry(7000000, 0, 77, true, false, true);
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] { EXPECT_EQ(table.GetOffset(GAObjectID(7000000, 0)), 177); });
    }
    for (std::thread& reader : readers) reader.join();
    std::vector<GArray<GAObjectID>> seen(2);
    // Runs after the readers are joined, on this thread alone; the second pass must give the same
    // ids in the same order.
    for (auto& ids : seen) table.GetInUseObjectIds(ids);
    ASSERT_EQ(seen[0].GetCount(), 4001);
    for (const auto& ids : seen) {
        ASSERT_EQ(ids.GetCount(), seen[0].GetCount());
        for (int32_t i = 0; i < ids.GetCount(); ++i) EXPECT_EQ(ids[i], seen[0][i]);
    }
}

// The next object's offset is the same whether the table is walked (the
// first asks) or its offsets sorted (later ones), over every kind of entry.
TEST_F(GAXRefOriginalTest, NextObjectOffsetAlikeWalkedOrSorted) {
    table.AddEntry(1, 0, 50, true, false, false);
    table.AddEntry(2, 0, 10, true, false, false);
    table.AddEntry(3, 0, 30, false, false, false);  // free
    table.AddEntry(4, 0, 2, true, true, true);      // in object stream 2
    // Two generations: both places count.
    table.AddEntry(5, 1, 70, true, false, false);
    table.AddEntry(5, 0, 40, true, false, false);
    // Beyond the flat index.
    table.AddEntry(7000000, 0, 60, true, false, false);
    // The answer lies strictly after the given offset, so 110 leads to 140: the free object's 130
    // is skipped, as is the stream number 2. Past the last object the answer is -1.
    const std::vector<std::pair<int64_t, int64_t>> cases = {{0, 110},   {109, 110}, {110, 140}, {140, 150},
                                                            {150, 160}, {160, 170}, {170, -1},  {500, -1}};
    // Asks everything three times, so that the cases are answered by the walk as well as by the
    // sorted offsets.
    for (int round = 0; round < 3; ++round) {
        for (const auto& [after, next] : cases)
            EXPECT_EQ(table.GetNextObjectOffset(after), next) << "after " << after << ", round " << round;
    }
    // Entries that change forget what was sorted.
    GHashMap<GAObjectID, int64_t> moved;
    for (const auto& [id, value] : std::vector<std::pair<GAObjectID, int64_t>>{{GAObjectID(1, 0), 55},
                                                                               {GAObjectID(2, 0), 10},
                                                                               {GAObjectID(5, 1), 70},
                                                                               {GAObjectID(5, 0), 40},
                                                                               {GAObjectID(7000000, 0), 60}})
        moved.Set(id, value);
    table.RelocateOffsets(moved, false);
    // Object 1 moved from 50 to 55. Offsets sorted before the move would still lead from 150 to
    // 160.
    EXPECT_EQ(table.GetNextObjectOffset(150), 155);
}

TEST_F(GAXRefOriginalTest, ConcurrentNextObjectOffsetBesideFirstMapping) {
    table.ExpectNumbers(0, 3000);
    // Objects lie at 103, 106, 109 and so on, so the expected answer is the next multiple of 3
    // above at: 4 gives 4 + 3 - 1 = 6, thus 106, and 3 gives 6 as well.
    for (uint32_t n = 1; n < 3000; ++n) table.AddEntry(n, 0, 3 * n, true, false, false);
    table.AddEntry(7000000, 0, 9000, true, false, false);
    // Four askers and one enumerating thread wait for each other, so that lookups and the mapping
    // overlap.
    std::latch start(5);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int64_t at = i; at < 400; at += 4)
                EXPECT_EQ(table.GetNextObjectOffset(100 + at), 100 + at + 3 - at % 3);
        });
    }
    // The first enumeration maps every entry meanwhile.
    threads.emplace_back([&] {
        start.arrive_and_wait();
        GArray<GAObjectID> ids;
        table.GetInUseObjectIds(ids);
        EXPECT_EQ(ids.GetCount(), 3000);
    });
    // The threads use the latch and the table by reference, so they must end before the test
    // returns.
    for (std::thread& thread : threads) thread.join();
}
