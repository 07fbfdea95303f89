/*
 * Fixes the behaviour of GPageRangeList, which turns text such as "1-3,R2" into sorted, joined
 * page ranges that can be extended, navigated, intersected, compared and written back. A page
 * counts from the start or, when marked R, from the end. The two kinds cannot be ordered against
 * each other until ResolveFromEnd supplies the page count, so the list keeps them as separate
 * ranges up to then. Many tests change a list and compare its written form. Two random tests at
 * the end check joining against lists parsed item by item, and against the same items in reverse
 * order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GPageRangeList.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"

namespace {

// The offset is handed to Format and shifts the numbers in the text alone; the list stays as it
// was. The output is converted to ASCII to be compared with plain literals.
std::string Written(const GPageRangeList& list, int offset = 0) {
    GString out;
    list.Format(out, offset, GString(","), GString("-"));
    GBuffer ascii;
    out.ConvertTo(ascii, GEncoding::GetASCII());
    return std::string(ascii.GetData(), ascii.GetLength());
}

// Parse returns 0 for good text. It returns 1 for a character outside the grammar, with the old
// ranges kept, and 2 for a malformed sequence, with the ranges read before the error left in the
// list. The explicit length lets NUL bytes through.
int ParseText(GPageRangeList& list, const std::string& text) {
    return list.Parse(GBuffer(text.data(), static_cast<int>(text.size())));
}

// A plain number converts to a GPageRef counted from the start, so the tables can write {1, 3}; a
// page from the end has to be spelled out.
struct Range {
    GPageRef start;
    GPageRef end;
};

std::vector<Range> Ranges(const GPageRangeList& list) {
    std::vector<Range> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        Range r;
        list.GetRange(i, r.start, r.end);
        out.push_back(r);
    }
    return out;
}

// A small repeatable generator for the random texts.
struct Random {
    uint32_t seed;
    uint32_t operator()() {
        // Unsigned arithmetic wraps modulo 2^32 by definition. The low bits of such a generator
        // repeat quickly, so bits 16 to 30 are used, giving 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    }
};

// These limits are ordinary numbers, -2147483647 and 2147483646, and can be typed as such in a
// text. That is why the table below tries them as literal pages as well.
constexpr int US = GPageRangeList::kUnboundedStart;
constexpr int UE = GPageRangeList::kUnboundedEnd;

// For text with an error, ranges and written describe what was read before it: "5,R" gives result
// 2 and still holds page 5.
struct ParseCase {
    const char* text;
    int result;
    std::vector<Range> ranges;
    const char* written;
};

TEST(GPageRangeList, ParsesAndWritesTheTextForm) {
    const GPageRef R3(3, true), R2(2, true);
    // Reversed ends are swapped by number, whatever their kind: "3-R2" becomes R2-3 because 3 is
    // greater than 2, while "2-R3" stays, and so do "R1-1" and "1-R1" with equal numbers. A
    // leading hyphen belongs to a number when digits follow, so "-5" is page -5, "--3" is
    // everything up to -3, and "-" alone is open at both ends.
    const std::vector<ParseCase> cases = {
        {"1-3, 8", 0, {{1, 3}, {8, 8}}, "1-3,8"},
        {"5-3", 0, {{3, 5}}, "3-5"},
        {"3-R2", 0, {{R2, 3}}, "R2-3"},
        {"1-3,5-10,2-6", 0, {{1, 10}}, "1-10"},
        {"1-3,4-6", 0, {{1, 6}}, "1-6"},
        // A range with one end of each kind swallows no page: which pages lie
        // in R3- is only known once the page count is.
        {"R3-,5", 0, {{5, 5}, {R3, UE}}, "5,R3-"},
        {"5,R3-", 0, {{5, 5}, {R3, UE}}, "5,R3-"},
        {"-", 0, {{US, UE}}, "-"},
        {"--3", 0, {{US, -3}}, "--3"},
        {"-5", 0, {{-5, -5}}, "-5"},
        {"R0", 2, {}, ""},
        {"R", 2, {}, ""},
        {"5,R", 2, {{5, 5}}, "5"},
        {"1,,2", 2, {{1, 1}}, "1"},
        {",1", 2, {}, ""},
        {"1,", 2, {{1, 1}}, "1"},
        {"5R", 2, {}, ""},
        {"", 2, {}, ""},
        {" \t ", 2, {}, ""},
        // Further forms of the grammar.
        {"r2-7", 0, {{GPageRef(2, true), 7}}, "R2-7"},
        {"4--2", 0, {{-2, 4}}, "-2-4"},
        {"-4-", 0, {{-4, UE}}, "-4-"},
        {"R2-R4", 0, {{R2, GPageRef(4, true)}}, "R2-R4"},
        {"1-3-5", 2, {}, ""},
        {"3--", 2, {}, ""},
        {"--", 2, {}, ""},
        {"-R3", 2, {}, ""},
        {"2-R0", 2, {}, ""},
        {"99999999999", 2, {}, ""},
        // An open start before a page that is not negative is written as its
        // number: "-5" would read back as the page -5.
        {"-2147483647-5", 0, {{US, 5}}, "-2147483647-5"},
        {"-2147483647-0", 0, {{US, 0}}, "-2147483647-0"},
        {"-2147483647-R2", 0, {{US, R2}}, "-2147483647-R2"},
        {"-2147483647", 0, {{US, US}}, "-2147483647"},
        {"-2147483647--2147483647", 0, {{US, US}}, "-2147483647"},
        {"--2147483647", 0, {{US, US}}, "-2147483647"},
        // A page from the end with the number of the open end is no open end.
        {"1-R2147483646", 0, {{1, GPageRef(UE, true)}}, "1-R2147483646"},
        {"2147483646", 0, {{UE, UE}}, "2147483646"},
        // Ranges of one kind join whatever lies between them in the text.
        {"R1,5,R2", 0, {{5, 5}, {GPageRef(1, true), R2}}, "5,R1-R2"},
        {"R1,R2,5", 0, {{5, 5}, {GPageRef(1, true), R2}}, "5,R1-R2"},
        {"1-3,R2-7,4", 0, {{1, 4}, {R2, 7}}, "1-4,R2-7"},
        // One end of each kind, in both orders of numbers.
        {"2-R3,R1-4,2-R3", 0, {{2, R3}, {GPageRef(1, true), 4}}, "2-R3,R1-4"},
        {"R1-1,1-R1", 0, {{1, GPageRef(1, true)}, {GPageRef(1, true), 1}}, "1-R1,R1-1"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        GPageRangeList list;
        EXPECT_EQ(ParseText(list, c.text), c.result);
        std::vector<Range> got = Ranges(list);
        // A wrong count has to stop the test here, since the loop indexes both vectors.
        ASSERT_EQ(got.size(), c.ranges.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.ranges[i].start) << "range " << i;
            EXPECT_EQ(got[i].end, c.ranges[i].end) << "range " << i;
        }
        EXPECT_EQ(Written(list), c.written);
        EXPECT_TRUE(list.IsValid());
        // What is written reads back as the same list.
        if (c.result == 0) {
            GPageRangeList again;
            EXPECT_EQ(ParseText(again, Written(list)), 0);
            EXPECT_TRUE(again == list);
        }
    }
}

TEST(GPageRangeList, BadCharactersLeaveTheRangesAlone) {
    for (const char* text : {"1;2", "1\n2", "1\r", "x", "1.5"}) {
        GPageRangeList list("7-9");
        EXPECT_EQ(ParseText(list, text), 1) << text;
        EXPECT_EQ(Written(list), "7-9");
    }
    // A NUL byte is outside the grammar too.
    GPageRangeList list("7");
    // The literal is split because \02 would be read as one octal escape. The length of 3 keeps
    // the NUL from ending the text.
    EXPECT_EQ(list.Parse(GBuffer("1\0"
                                 "2",
                                 3)),
              1);
    EXPECT_EQ(Written(list), "7");
    // Text that does not fit ASCII is outside the grammar as well.
    EXPECT_EQ(list.Parse(GString::FromUTF8("1\xE2\x80\x93"
                                           "3")),
              1);
    // A successful parse replaces what was there: 7 is gone afterwards.
    EXPECT_EQ(list.Parse(GString("2-4")), 0);
    EXPECT_EQ(Written(list), "2-4");
}

// The result is 0 when the pages were already there, 1 when a range went in as new and 3 when an
// existing one was extended. Results follow the way a range was placed, not the final look of the
// list.
TEST(GPageRangeList, AddReportsWhatChanged) {
    GPageRangeList list;
    EXPECT_EQ(list.AddRange(1, 3), 1);
    EXPECT_EQ(list.AddRange(5, 10), 1);
    EXPECT_EQ(list.AddRange(2, 3), 0);
    EXPECT_EQ(list.AddPage(7), 0);
    EXPECT_EQ(Written(list), "1-3,5-10");
    // A range that goes in between two others reports 1 even when it joins
    // them; 3 is for ranges that were found and extended.
    EXPECT_EQ(list.AddPage(4), 1);
    EXPECT_EQ(Written(list), "1-10");
    // 9-12 overlaps the stored 1-10 and extends it, giving 3. The next range, -5 to 0, merely
    // touches it from below, so it goes in as new and is then joined.
    EXPECT_EQ(list.AddRange(9, 12), 3);
    EXPECT_EQ(list.AddRange(-5, 0), 1);
    EXPECT_EQ(Written(list), "-5-12");

    // Ranges that touch are joined; reversed ones are swapped.
    GPageRangeList joined;
    EXPECT_EQ(joined.AddRange(20, 15), 1);
    EXPECT_EQ(joined.AddRange(21, 22), 1);
    EXPECT_EQ(joined.AddPage(14), 1);
    EXPECT_EQ(joined.AddRange(1, 2), 1);
    // Covers 1-2 and 14-22 together, so the extended range must also swallow its neighbour.
    EXPECT_EQ(joined.AddRange(0, 30), 3);
    EXPECT_EQ(Written(joined), "0-30");

    GPageRangeList counted;
    // The count includes the starting page and may run backwards: 3 from page 5 is 5-7, and -2
    // from page 20 is 19-20. A count of 0 adds nothing.
    EXPECT_EQ(counted.AddCount(5, 3), 1);
    EXPECT_EQ(counted.AddCount(20, -2), 1);
    EXPECT_EQ(counted.AddCount(40, 0), 0);
    EXPECT_EQ(Written(counted), "5-7,19-20");
    EXPECT_EQ(counted.AddPages(GArray<int>()), 0);
    GArray<int> pages;
    pages.Append(8);
    pages.Append(30);
    EXPECT_EQ(counted.AddPages(pages), 1);
    EXPECT_EQ(Written(counted), "5-8,19-20,30");
    EXPECT_EQ(counted.AddList(GPageRangeList()), 0);
    // R1 goes in as new and 8-10 extends 5-8. The results are combined bitwise, so the outcome is
    // 3.
    EXPECT_EQ(counted.AddList(GPageRangeList("R1,8-10")), 3 | 1);
    EXPECT_EQ(Written(counted), "5-10,19-20,30,R1");
    // Adding a list to itself reads and writes the same ranges; it must end and report no change.
    EXPECT_EQ(counted.AddList(counted), 0);
    EXPECT_TRUE(counted.IsValid());
}

// "All pages" is a state of its own with no stored ranges. It therefore counts 0 ranges and writes
// empty text, yet contains every page and is not equal to an empty list. Additions return 0
// because nothing can be missing.
TEST(GPageRangeList, AllPagesListIgnoresAdditions) {
    GPageRangeList list("1-3");
    list.SetAll();
    EXPECT_TRUE(list.IsAll());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.Contains(INT_MIN));
    EXPECT_TRUE(list.Contains(123456));
    EXPECT_EQ(list.ContainsRange(5, 500), 0);
    EXPECT_EQ(list.AddRange(1, 5), 0);
    EXPECT_EQ(list.AddPageFromEnd(1), 0);
    EXPECT_EQ(list.AddCount(1, 5), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Written(list), "");
    EXPECT_EQ(list.GetPageCount(), INT_MAX);
    EXPECT_EQ(list.NextPage(4), 5);
    EXPECT_EQ(list.PreviousPage(4), 3);
    EXPECT_TRUE(list.IsValid());
    EXPECT_FALSE(list == GPageRangeList());
    // Parsing leaves the all-pages state.
    EXPECT_EQ(ParseText(list, "2"), 0);
    EXPECT_FALSE(list.IsAll());
    EXPECT_EQ(Written(list), "2");
}

TEST(GPageRangeList, ResolvesNumbersFromTheEnd) {
    // A page n from the end resolves to page count + 1 - n, so in 10 pages R1 is 10.
    GPageRangeList last("R1");
    EXPECT_TRUE(last.HasFromEnd());
    last.ResolveFromEnd(10);
    EXPECT_FALSE(last.HasFromEnd());
    EXPECT_EQ(Written(last), "10");

    GPageRangeList tail("R3-R1");
    GPageRef s, e;
    tail.GetRange(0, s, e);
    // Ranges from the end are stored with the smaller number first, although R1 is the later page.
    // Resolving turns the order round: R1 and R3 become 10 and 8, so the ends must be swapped to
    // give 8-10.
    EXPECT_EQ(s, GPageRef(1, true));
    EXPECT_EQ(e, GPageRef(3, true));
    tail.ResolveFromEnd(10);
    EXPECT_EQ(Written(tail), "8-10");

    // Not clamped to the document; mixed ranges sort and join once resolved.
    GPageRangeList mixed("R12,3-R2,R1");
    mixed.ResolveFromEnd(10);
    EXPECT_EQ(Written(mixed), "-1,3-10");

    GPageRangeList plain("1-3");
    plain.ResolveFromEnd(2);
    EXPECT_EQ(Written(plain), "1-3");
}

TEST(GPageRangeList, NavigatesBetweenRanges) {
    // Moving on steps within a range, jumps the gap to the next one and returns the argument
    // itself when no page is left: 3 leads to 8, and 8 stays 8. Moving back mirrors this.
    GPageRangeList list("1-3,8");
    EXPECT_EQ(list.NextPage(3), 8);
    EXPECT_EQ(list.NextPage(8), 8);
    EXPECT_EQ(list.NextPage(2), 3);
    EXPECT_EQ(list.NextPage(5), 8);
    EXPECT_EQ(list.NextPage(-4), 1);
    EXPECT_EQ(list.NextPage(50), 50);
    EXPECT_EQ(list.PreviousPage(8), 3);
    EXPECT_EQ(list.PreviousPage(3), 2);
    EXPECT_EQ(list.PreviousPage(1), 1);
    EXPECT_EQ(list.PreviousPage(5), 3);
    EXPECT_EQ(list.PreviousPage(50), 8);

    GPageRangeList empty;
    EXPECT_EQ(empty.NextPage(4), 4);
    EXPECT_EQ(empty.PreviousPage(4), 4);
    int first = 0, last = 0;
    // -1 for both bounds marks an empty list. It can also be a real page number, so a caller that
    // allows negative pages has to look at the count too.
    empty.GetBounds(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    list.GetBounds(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);

    int index = -1;
    // When the page is not found, index tells where a range for it would go: 5 belongs before the
    // range at 1, and 9 after the last, at 2.
    EXPECT_TRUE(list.FindRange(2, false, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.FindRange(5, false, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.FindRange(9, false, index));
    EXPECT_EQ(index, 2);

    EXPECT_TRUE(list.Contains(8));
    EXPECT_FALSE(list.Contains(4));
    // 1 means that the pages are exactly one stored range, 0 that they lie within one and 2 that
    // they do not. 3-8 gets 2 because of the gap, although both its ends are in the list.
    EXPECT_EQ(list.ContainsRange(1, 3), 1);
    EXPECT_EQ(list.ContainsRange(2, 3), 0);
    EXPECT_EQ(list.ContainsRange(3, 8), 2);
    EXPECT_EQ(empty.ContainsRange(1, 1), 2);
    EXPECT_EQ(list.GetPageCount(), 4);
    int start = 0, count = 0;
    list.GetRange(0, start, count);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(count, 3);
    list.GetRange(7, start, count);  // out of range: untouched
    EXPECT_EQ(start, 1);
}

TEST(GPageRangeList, IntersectionWalksOverlappingRanges) {
    // 3-9 meets both ranges of the first list.
    GPageRangeList both(GPageRangeList("1-5,8-12"), GPageRangeList("3-9,11-20"));
    EXPECT_EQ(Written(both), "3-5,8-9,11-12");
    GPageRangeList wide(GPageRangeList("2,4,6-7"), GPageRangeList("1-10"));
    EXPECT_EQ(Written(wide), "2,4,6-7");
    GPageRangeList none(GPageRangeList("1-2"), GPageRangeList("5-6"));
    EXPECT_EQ(none.GetCount(), 0);
    // An end open on both sides stays open instead of turning into a number.
    GPageRangeList open(GPageRangeList("-"), GPageRangeList("4-6,9-"));
    EXPECT_EQ(Written(open), "4-6,9-");
}

TEST(GPageRangeList, ComparesAsSubsets) {
    // 1 means equal, 0 that the first list lies within the second and 2 that it does not. R1
    // against 1-3 gives 2, since without a page count nobody can tell which page R1 is.
    EXPECT_EQ(GPageRangeList("1-3,5").Compare(GPageRangeList("1-3,5")), 1);
    EXPECT_EQ(GPageRangeList("2,5").Compare(GPageRangeList("1-3,5")), 0);
    EXPECT_EQ(GPageRangeList("2-4").Compare(GPageRangeList("1-3,5")), 2);
    EXPECT_EQ(GPageRangeList("R1").Compare(GPageRangeList("1-3")), 2);
    EXPECT_EQ(GPageRangeList().Compare(GPageRangeList()), 1);
    EXPECT_EQ(GPageRangeList().Compare(GPageRangeList("1")), 0);
    EXPECT_EQ(GPageRangeList("1").Compare(GPageRangeList()), 2);
    GPageRangeList all;
    all.SetAll();
    EXPECT_EQ(GPageRangeList("1").Compare(all), 0);
}

TEST(GPageRangeList, EditsAndOffsets) {
    GPageRangeList list("1-3,R2,7,10-");
    EXPECT_EQ(Written(list), "1-3,7,10-,R2");
    // Offset moves pages counted from the start and leaves R2 and the open end alone.
    list.Offset(5);
    EXPECT_EQ(Written(list), "6-8,12,15-,R2");
    // The offset used in writing also applies to numbers from the end, so R2 is written as R-3.
    // The open end still has no number.
    EXPECT_EQ(Written(list, -5), "1-3,7,10-,R-3");
    list.RemoveAt(1, 2);
    EXPECT_EQ(Written(list), "6-8,R2");
    // The stretch from -3 with 100 entries covers both remaining ranges; the part outside the list
    // is ignored.
    list.RemoveAt(-3, 100);  // clipped to the list
    EXPECT_EQ(list.GetCount(), 0);

    GPageRangeList a;
    a.Add(GPageRef(1), GPageRef(3));
    a.Add(GPageRef(9, true), GPageRef(9, true));
    a.Add(GPageRef(5), GPageRef(6));
    EXPECT_EQ(Written(a), "1-3,5-6,R9");
    // 1-3 and 5-6 do not touch, so nothing joins, nor do ranges of two kinds.
    a.MergeWithNext(0, 1);
    a.MergeWithNext(1, 2);
    a.MergeWithNext(-1, 0);
    a.MergeWithNext(0, 9);
    EXPECT_EQ(a.GetCount(), 3);
    // 4 joins the ranges on both sides; the range of the other kind that was
    // added between them does not keep them apart.
    EXPECT_EQ(a.AddPage(4), 1);
    EXPECT_EQ(Written(a), "1-6,R9");
    GPageRangeList touching;
    touching.AddRange(1, 3);
    touching.AddRange(10, 12);
    touching.AddRange(5, 6);
    touching.RemoveAt(1, 1);
    touching.AddRange(4, 4);
    EXPECT_EQ(Written(touching), "1-4,10-12");
    // 5-9 touches 1-4 on one side and 10-12 on the other, so a single addition closes both gaps.
    touching.AddRange(5, 9);
    EXPECT_EQ(Written(touching), "1-12");

    GString out;
    GPageRangeList many("1,3,5-6,R1");
    // The second argument is the number of ranges up to which the list is written in full. Four
    // ranges exceed 2, so just the first and last page appear; with a limit of 4 the full text
    // returns, shifted by 1. The output string is replaced, not extended.
    many.FormatCompact(out, 2, GString(" to "), 0, GString(","), GString("-"));
    GBuffer ascii;
    out.ConvertTo(ascii, GEncoding::GetASCII());
    EXPECT_EQ(std::string(ascii.GetData(), ascii.GetLength()), "1 to R1");
    many.FormatCompact(out, 4, GString(" to "), 1, GString(", "), GString("-"));
    out.ConvertTo(ascii, GEncoding::GetASCII());
    EXPECT_EQ(std::string(ascii.GetData(), ascii.GetLength()), "2, 4, 6-7, R2");
    // An empty list has nothing to collapse, whatever the limit.
    GPageRangeList empty;
    out = GString("x");
    empty.FormatCompact(out, -1, GString(" to "), 0, GString(","), GString("-"));
    EXPECT_TRUE(out.IsEmpty());

    int value = -1;
    GBuffer digits("ab0123x");
    // Returns how many characters were read: "0123" takes 4 and gives 123. Where no digit stands,
    // or at the very end of the buffer, it returns 0 and leaves value alone.
    EXPECT_EQ(GPageRangeList::ReadNumber(digits, 2, value), 4);
    EXPECT_EQ(value, 123);
    value = -1;
    EXPECT_EQ(GPageRangeList::ReadNumber(digits, 0, value), 0);
    EXPECT_EQ(GPageRangeList::ReadNumber(digits, 7, value), 0);
    EXPECT_EQ(value, -1);
}

// Ends of different kinds are not ordered against each other; adding across
// them must stay inside the list and keep every range.
TEST(GPageRangeList, MergingKeepsRangesOfTheOtherKind) {
    GPageRangeList list("1-3,R1,2-5");
    EXPECT_EQ(Written(list), "1-5,R1");
    list.ResolveFromEnd(10);
    EXPECT_EQ(Written(list), "1-5,10");

    GPageRangeList spanning("1-3,R9,7-8");
    EXPECT_EQ(Written(spanning), "1-3,7-8,R9");
    // 2-5 extends 1-3 but stops short of 7-8, as page 6 is missing. Adding 6 then closes the gap,
    // and R9 stays untouched behind the plain ranges.
    EXPECT_EQ(spanning.AddRange(2, 5), 3);
    EXPECT_EQ(Written(spanning), "1-5,7-8,R9");
    EXPECT_EQ(spanning.AddRange(6, 6), 1);
    EXPECT_EQ(Written(spanning), "1-8,R9");
    EXPECT_EQ(spanning.AddRange(0, 20), 3);
    EXPECT_EQ(Written(spanning), "0-20,R9");
    EXPECT_TRUE(spanning.IsValid());

    // One end of each kind: kept beside the plain range it overlaps in numbers.
    GPageRangeList halves("1-3");
    EXPECT_EQ(halves.Add(GPageRef(2, true), GPageRef(3)), 1);
    EXPECT_EQ(Written(halves), "1-3,R2-3");
    EXPECT_EQ(halves.Add(GPageRef(2, true), GPageRef(3)), 0);
    // R2 becomes page 9, so R2-3 turns into 3-9 and now joins 1-3. Before that the overlap could
    // not be known, which is why both ranges were kept.
    halves.ResolveFromEnd(10);
    EXPECT_EQ(Written(halves), "1-9");
}

// These combinations mix kinds and open ends, so the checks ask for bounds and membership instead
// of an exact text. 9 must be present at the end because -10 to the open end covers it.
TEST(GPageRangeList, MixedMarksStayInBounds) {
    GPageRangeList list("R3-R1");
    EXPECT_NE(list.Add(GPageRef(0), GPageRef(2, true)), 0);
    EXPECT_GE(list.GetCount(), 1);
    list.Add(GPageRef(1, true), GPageRef(50));
    list.Add(GPageRef(US), GPageRef(4, true));
    list.AddRange(-10, UE);
    list.ResolveFromEnd(10);
    EXPECT_FALSE(list.HasFromEnd());
    EXPECT_TRUE(list.Contains(9));

    GPageRangeList extremes;
    // Numbers at the limits of int, where a plain sum such as INT_MAX + 5 - 1 would overflow,
    // which is undefined for signed types. The page count is capped at INT_MAX for the same
    // reason.
    extremes.AddRange(INT_MIN, INT_MAX);
    extremes.AddCount(INT_MAX, 5);
    extremes.AddCount(INT_MIN, -5);
    extremes.Offset(INT_MAX);
    EXPECT_EQ(extremes.GetPageCount(), INT_MAX);
    GPageRangeList open("-");
    EXPECT_EQ(open.GetPageCount(), INT_MAX);
}

TEST(GPageRangeList, CharacterClasses) {
    // An integer argument selects a predefined set of character codes instead of pages; 0 gives
    // 65-90, the capital letters A to Z. A number with no set behind it, such as 3, gives an empty
    // list.
    GPageRangeList letters(0);
    EXPECT_EQ(Written(letters), "65-90");
    GPageRangeList cjk(1);
    EXPECT_EQ(cjk.GetCount(), 6);
    EXPECT_TRUE(cjk.Contains(0x4E00));
    EXPECT_TRUE(cjk.Contains(0xFE4F));
    EXPECT_FALSE(cjk.Contains(0x3100));
    EXPECT_EQ(Written(GPageRangeList(2)), "0-65535");
    EXPECT_EQ(GPageRangeList(3).GetCount(), 0);
}

}  // namespace

namespace {

// Random texts of the grammar: once resolved against a page count, the list
// holds exactly the pages of its items taken one by one.
TEST(GPageRangeList, MergedListHoldsThePagesOfItsItems) {
    const char* pieces[] = {"1", "2", "3", "5", "8", "12", "R1", "R2", "R4", "R9", "-", "--", ","};
    Random next{12345};
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int n = 1 + next() % 12;
        for (int i = 0; i < n; ++i) text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        GPageRangeList list;
        // Many random texts break the grammar and are skipped. The count of parsed ones is checked
        // at the end, so the test cannot pass by skipping nearly everything.
        if (ParseText(list, text) != 0) continue;
        ++parsed;
        const int pageCount = 1 + next() % 15;
        // One flag per page from -20 to 59, at index page + 20. Adjoining pieces can form numbers
        // like 1212, and what lies outside this window is not compared.
        std::vector<bool> expected(80, false);
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            std::string item =
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            GPageRangeList one;
            ASSERT_EQ(ParseText(one, item), 0) << item;
            // The items are resolved singly and united afterwards, while the list under test joins
            // first and resolves later. Both ways must give the same pages.
            one.ResolveFromEnd(pageCount);
            for (int p = -20; p < 60; ++p) {
                if (one.Contains(p)) expected[p + 20] = true;
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        list.ResolveFromEnd(pageCount);
        EXPECT_TRUE(list.IsValid()) << text;
        for (int p = -20; p < 60; ++p) {
            ASSERT_EQ(list.Contains(p), expected[p + 20])
                << text << " with " << pageCount << " pages, page " << p;
        }
    }
    EXPECT_GT(parsed, 300);
}

}  // namespace

namespace {

// Random lists of items of every kind: the list does not depend on the order
// of its items, it is valid, and its written form reads back as itself.
TEST(GPageRangeList, ListsDoNotDependOnTheOrderOfTheirItems) {
    // The last two pieces are the numbers of the open ends, so open ranges also arise from typed
    // numbers. There is no comma among the pieces, which keeps each built text a single item.
    const char* pieces[] = {"1",  "2",  "3", "4",  "7",           "R1",        "R2",
                            "R3", "R5", "-", "--", "-2147483647", "2147483646"};
    Random next{777};
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> items;
        int n = 1 + next() % 7;
        for (int i = 0; i < n; ++i) {
            std::string item;
            int k = 1 + next() % 3;
            for (int j = 0; j < k; ++j) item += pieces[next() % (sizeof pieces / sizeof pieces[0])];
            GPageRangeList one;
            if (ParseText(one, item) == 0) items.push_back(item);
        }
        if (items.empty()) continue;
        ++parsed;
        // The same items in opposite orders. A merge that depended on what was added first would
        // make the two lists differ.
        std::string forward, backward;
        for (size_t i = 0; i < items.size(); ++i) {
            forward += (i ? "," : "") + items[i];
            backward += (i ? "," : "") + items[items.size() - 1 - i];
        }
        GPageRangeList a, b;
        ASSERT_EQ(ParseText(a, forward), 0) << forward;
        ASSERT_EQ(ParseText(b, backward), 0) << backward;
        EXPECT_TRUE(a == b) << forward << " gives " << Written(a) << ", " << backward << " gives "
                            << Written(b);
        EXPECT_TRUE(a.IsValid()) << forward;
        GPageRangeList again;
        // Ends that are open must be written so that they parse as open again, even when the next
        // number is negative or counted from the end.
        EXPECT_EQ(ParseText(again, Written(a)), 0) << Written(a);
        EXPECT_TRUE(again == a) << forward << " written " << Written(a) << " reads as " << Written(again);
    }
    EXPECT_GT(parsed, 1000);
}

}  // namespace
