/*
 * Checks a byte buffer that either owns its storage or borrows bytes from a lender, with the
 * capacity and the data pointer showing which of the two happened. Text and Bytes carry content to
 * and from std::string by length, so embedded zeros survive, and CodeOf turns a thrown error into
 * a number to compare. The tests build their own buffers and do not depend on one another's order.
 * Most run in memory; the hash cross-check also writes a script and samples to a temporary
 * directory and compares with what python3 prints.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "support/ExceptionTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

// Takes the length from the buffer and does not look for a terminator, so it also works on
// borrowed bytes with no zero behind them.
std::string Text(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

// The pointer and length form keeps zeros inside s; the form that takes a C string alone would
// stop at the first one.
GBuffer Bytes(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

using testsupport::CodeOf;

// Storage sizes are observed through GetCapacity: owned storage minus the two spare bytes.
TEST(GBuffer, StorageSizesFollowTheGrowthRules) {
    GBuffer five("hello");
    EXPECT_EQ(five.GetCapacity(), 5);  // strlen + 2 bytes of storage
    // Copying an owner allocates a block of its own, sized without the growth reserve. Copying a
    // borrower, as the next test shows, shares the lender's pointer instead.
    GBuffer copy(five);
    EXPECT_TRUE(copy.OwnsStorage());
    EXPECT_NE(copy.GetData(), five.GetData());
    EXPECT_EQ(copy.GetCapacity(), 5);  // exactly length + 2

    // Growth by Append adds a third and then applies the minimum: 1 + 2 = 3 bytes, plus 3 / 3
    // gives 4, raised to 8, of which 6 are usable.
    GBuffer one;
    one.Append("x", 1);
    EXPECT_EQ(one.GetCapacity(), 6);  // at least 8 bytes
    GBuffer hundred;
    hundred.Append(std::string(100, 'a').data(), 100);
    EXPECT_EQ(hundred.GetCapacity(), 134);  // 102 + 102 / 3 = 136 bytes

    // Reserve adds no third, but the minimum of 8 bytes still holds: 5 + 2 = 7 becomes 8, so
    // capacity 6, while 10 + 2 = 12 stays and gives exactly 10.
    GBuffer r5;
    r5.Reserve(5);
    EXPECT_EQ(r5.GetCapacity(), 6);
    EXPECT_EQ(r5.GetLength(), 0);
    GBuffer r10;
    r10.Reserve(10);
    EXPECT_EQ(r10.GetCapacity(), 10);

    // The single-element appends reserve a third more on owned storage.
    GBuffer c("hello");
    // The third is taken from the new length here, without the two spare bytes: 6 + 6 / 3 = 8 for
    // the char, and 7 + 7 / 3 = 9 for the 16-bit unit below.
    c += '!';
    EXPECT_EQ(c.GetCapacity(), 8);
    EXPECT_EQ(Text(c), "hello!");
    GBuffer u("hello");
    u.AppendUInt16(0x4142);
    EXPECT_EQ(u.GetCapacity(), 9);
    EXPECT_EQ(u.GetLength(), 7);

    // Copying into owned storage that is large enough reuses it.
    GBuffer big;
    big.Reserve(50);
    const char* before = big.GetData();
    big = five;
    EXPECT_EQ(big.GetData(), before);
    EXPECT_EQ(Text(big), "hello");
}

TEST(GBuffer, BorrowedBytesAreSharedNotCopied) {
    static const char kLiteral[] = "literal";
    GBuffer borrowed;
    // The lender has to outlive its borrowers, since they keep only its address; a static array
    // does.
    borrowed.AttachCString(kLiteral);
    EXPECT_FALSE(borrowed.OwnsStorage());
    // For a borrower no spare bytes are subtracted: seven letters plus the known zero make 8. That
    // eighth byte is what lets GetCString below return the literal itself.
    EXPECT_EQ(borrowed.GetCapacity(), 8);  // terminator known to be there
    GBuffer copy(borrowed);
    EXPECT_EQ(copy.GetData(), kLiteral);
    GBuffer assigned;
    assigned = borrowed;
    EXPECT_EQ(assigned.GetData(), kLiteral);
    EXPECT_EQ(borrowed.GetCString(), kLiteral);

    // Appending makes a borrower own a copy; the lender stays untouched.
    copy += "!";
    EXPECT_TRUE(copy.OwnsStorage());
    EXPECT_EQ(Text(copy), "literal!");
    EXPECT_STREQ(kLiteral, "literal");

    // Three bytes with nothing readable behind them: GetCString copies.
    char raw[3] = {'a', 'b', 'c'};
    GBuffer tight;
    // The third argument is how many bytes may be read. With 3 of 3 used there is no room to look
    // for a zero, so GetCString has to move the content to owned storage, where it can add one.
    tight.Attach(raw, 3, 3);
    const char* s = tight.GetCString();
    EXPECT_NE(s, raw);
    EXPECT_STREQ(s, "abc");
    EXPECT_TRUE(tight.OwnsStorage());

    // A recorded capacity beyond the content with a zero there: no copy.
    char withZero[4] = {'a', 'b', 'c', 0};
    GBuffer roomy;
    roomy.Attach(withZero, 3, 4);
    EXPECT_EQ(roomy.GetCString(), withZero);
    // Reserve within the lender's capacity keeps borrowing.
    roomy.Reserve(2);
    EXPECT_FALSE(roomy.OwnsStorage());

    // Writable data always belongs to the buffer.
    GBuffer w;
    w.Attach(withZero, 3);
    // The call itself makes the private copy, before anything is written. Two zeros follow the
    // three bytes, so content made of 16-bit units ends in a full zero unit too.
    char* p = w.GetWritableData();
    EXPECT_NE(p, withZero);
    p[0] = 'X';
    EXPECT_EQ(withZero[0], 'a');
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[4], 0);
}

TEST(GBuffer, EmptyingMovingAndSwapping) {
    GBuffer owned("abcdef");
    // An owner emptied with a null pointer and length 0 keeps its block for later use; the
    // borrower below drops its lender and falls to capacity 0.
    owned.Assign(nullptr, 0);
    EXPECT_EQ(owned.GetLength(), 0);
    EXPECT_EQ(owned.GetCapacity(), 6);  // storage kept
    EXPECT_STREQ(owned.GetCString(), "");

    GBuffer borrowed;
    borrowed.AttachCString("xyz");
    borrowed.Assign("", 0);
    EXPECT_FALSE(borrowed.OwnsStorage());
    EXPECT_EQ(borrowed.GetCapacity(), 0);

    GBuffer a("first");
    const char* pa = a.GetData();
    // The move hands over the block without copying, so b has the address a had. The source is
    // left empty and without storage, but still usable.
    GBuffer b(std::move(a));
    EXPECT_EQ(b.GetData(), pa);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_FALSE(a.OwnsStorage());

    GBuffer c("second");
    c.Swap(b);
    EXPECT_EQ(Text(c), "first");
    EXPECT_EQ(Text(b), "second");

    // Assigning a buffer to itself must leave it alone: releasing or overwriting the target first
    // would destroy the source.
    GBuffer& self = c;
    c = self;
    EXPECT_EQ(Text(c), "first");

    // A null C string counts as empty text.
    GBuffer nul(nullptr);
    EXPECT_EQ(nul.GetLength(), 0);
    GBuffer zeros("a\0b", 3);
    EXPECT_EQ(zeros.GetLength(), 3);
    EXPECT_EQ(Text(zeros + GBuffer("c")), std::string("a\0bc", 4));
}

TEST(GBuffer, TooLongRequestsThrowAndKeepTheContent) {
    GBuffer b("keep");
    EXPECT_EQ(CodeOf([&] { b.Reserve(-1); }), 40290);
    // Adding the two spare bytes to the largest int would overflow, so the limit has to be tested
    // before the size is computed.
    EXPECT_EQ(CodeOf([&] { b.Reserve(std::numeric_limits<int>::max()); }), 40290);
    EXPECT_EQ(CodeOf([&] { b.SetLength(GBuffer::kMaxLength + 1); }), 40290);
    EXPECT_EQ(Text(b), "keep");

    // A borrower claiming a huge length: growth is refused before a byte is read.
    static const char kByte = 'x';
    GBuffer huge;
    // Only one byte really exists behind this length, so copying the old content before the length
    // check would read far outside kByte.
    huge.Attach(&kByte, GBuffer::kMaxLength - 1);
    EXPECT_EQ(CodeOf([&] { huge.Append("abc", 3); }), 40290);
    EXPECT_EQ(huge.GetLength(), GBuffer::kMaxLength - 1);
    // need + need / 3 no longer fits 31 bits
    GBuffer large;
    // For one more byte the need is 1700000001 + 2 = 1700000003; a third of it is 566666667, and
    // the sum 2266666670 is above 2147483647.
    large.Attach(&kByte, 1700000000);
    EXPECT_EQ(CodeOf([&] { large.Append("a", 1); }), 40290);
    EXPECT_EQ(CodeOf([&] { large.Replace(0, 0, "a", 1); }), 40290);
    // The refused calls left the buffer borrowing: a failed growth must not change the pointer
    // before it throws.
    EXPECT_EQ(large.GetData(), &kByte);
}

TEST(GBuffer, MidTable) {
    // A count of -1 means up to the end, and a count that is too large is cut: from 4, ten bytes
    // asked yield the two that are left. A position at or behind the end gives empty text, not an
    // error.
    GBuffer s("abcdef");
    struct Case {
        int pos, count;
        const char* expected;
    } cases[] = {{2, -1, "cdef"}, {7, 1, ""}, {6, 3, ""}, {0, 2, "ab"},
                 {4, 10, "ef"},   {0, 0, ""}, {5, 1, "f"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Text(s.Mid(c.pos, c.count)), c.expected) << c.pos << "," << c.count;
    }
    GBuffer out("old");
    // A position behind the end still overwrites the target, so the old text does not linger.
    s.MidInto(9, 1, out);
    EXPECT_EQ(out.GetLength(), 0);
    // Source and target are the same buffer, so the bytes must be moved as overlapping memory. It
    // comes last because it changes s.
    s.MidInto(1, 3, s);  // into itself
    EXPECT_EQ(Text(s), "bcd");
}

TEST(GBuffer, ByteSearches) {
    // The zero at index 5 is ordinary content. The two whole "cab" runs start at 2 and 6, and "ab"
    // is found at 0, 3 and 7.
    GBuffer s(std::string("abcab\0cab", 9).data(), 9);
    // From start 8 only one byte is left, so "ab" cannot match. A needle longer than the content
    // gives -1, and an empty needle answers 0 even when the start is 5.
    struct Case {
        std::string needle;
        int start, expected;
    } cases[] = {{"ab", 0, 0},  {"ab", 1, 3},  {"ab", 4, 7},
                 {"ab", 8, -1}, {"cab", 0, 2}, {std::string("\0c", 2), 0, 5},
                 {"b", 8, 8},   {"x", 0, -1},  {std::string("abcab\0cabX", 10), 0, -1},
                 {"", 5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.Find(Bytes(c.needle), c.start), c.expected) << c.needle << " from " << c.start;
    }
    EXPECT_EQ(GBuffer().Find(GBuffer()), 0);
    EXPECT_EQ(GBuffer().Find(GBuffer("a")), -1);

    EXPECT_EQ(s.FindChar('c'), 2);
    EXPECT_EQ(s.FindChar('c', 3), 6);
    EXPECT_EQ(s.FindChar('a', 9), -1);
    // A reverse search starting behind the end begins at the last byte, and one starting at -1 has
    // nothing to look at.
    EXPECT_EQ(s.ReverseFindChar('a', 100), 7);
    EXPECT_EQ(s.ReverseFindChar('a', 6), 3);
    EXPECT_EQ(s.ReverseFindChar('a', -1), -1);
    // The second argument is the size of the set, not a position; an empty set matches nothing,
    // hence the -1 with size 0.
    EXPECT_EQ(s.FindAnyOf("cb", 2), 1);
    EXPECT_EQ(s.FindAnyOf("cb", 2, 9), -1);
    EXPECT_EQ(s.FindAnyOf("cb", 0, 0), -1);
    EXPECT_EQ(s.FindFirstNotOf("ab", 2), 2);
    // From 3 the bytes a and b are in the set, and the zero at 5 is the first that is not.
    EXPECT_EQ(s.FindFirstNotOf("abc", 3, 3), 5);
    EXPECT_EQ(s.FindFirstNotOf("ab", 0, 4), 4);  // no set: the start itself
    EXPECT_EQ(s.FindFirstNotOf("ab", 2, 9), -1);
    EXPECT_EQ(GBuffer("aaa").FindFirstNotOf("a", 1), -1);
}

TEST(GBuffer, UnitSearches) {
    GBuffer s;
    for (uint16_t u : {0x41, 0x42, 0x4100, 0x43, 0x42, 0x43}) s.AppendUInt16(u);
    auto units = [](std::initializer_list<uint16_t> list) {
        GBuffer b;
        for (uint16_t u : list) b.AppendUInt16(u);
        return b;
    };
    // With the last argument true, start and result count 16-bit units, not bytes: the 0x42 found
    // at unit 1 lies at byte 2.
    EXPECT_EQ(s.Find(units({0x42}), 0, true), 1);
    EXPECT_EQ(s.Find(units({0x42}), 2, true), 4);
    // Unit 1 matches 0x42 but is followed by 0x4100, so the search has to drop that partial match
    // and go on to 4.
    EXPECT_EQ(s.Find(units({0x42, 0x43}), 0, true), 4);
    EXPECT_EQ(s.Find(units({0x4100}), 0, true), 2);
    EXPECT_EQ(s.Find(units({0x43, 0x42, 0x43}), 0, true), 3);
    EXPECT_EQ(s.Find(units({0x43, 0x44}), 0, true), -1);
    // A three-byte needle is compared as its first unit only.
    EXPECT_EQ(s.Find(GBuffer("C\0Z", 3), 0, true), 3);

    EXPECT_EQ(s.FindUInt16(0x43), 3);
    EXPECT_EQ(s.FindUInt16(0x43, 4), 5);
    EXPECT_EQ(s.ReverseFindUInt16(0x42, 3), 1);
    // A start behind the last unit is brought back to it, as in the byte version.
    EXPECT_EQ(s.ReverseFindUInt16(0x42, 99), 4);
    const uint16_t set[] = {0x43, 0x4100};
    EXPECT_EQ(s.FindAnyOfUInt16(set, 2), 2);
    EXPECT_EQ(s.FindAnyOfUInt16(set, 2, 6), -1);
    const uint16_t ab[] = {0x41, 0x42};
    EXPECT_EQ(s.FindFirstNotOfUInt16(ab, 2), 2);
    EXPECT_EQ(s.FindFirstNotOfUInt16(ab, 0, 3), 3);

    // The index is in units as well. This overwrites the 0x41 that the searches above rely on, so
    // it stays behind them.
    s.SetUInt16At(0, 0x5A);
    EXPECT_EQ(s.FindUInt16(0x5A), 0);
}

TEST(GBuffer, ReplaceAndRemove) {
    GBuffer s("hello world");
    s.Replace(6, 5, "there", 5);
    EXPECT_EQ(Text(s), "hello there");
    s.Replace(0, 5, GBuffer("hi"));
    EXPECT_EQ(Text(s), "hi there");
    s.Remove(2, 6);
    EXPECT_EQ(Text(s), "hi");
    s.Replace(1, 0, "-----------------------------", 29);  // grows into new storage
    EXPECT_EQ(Text(s), "h-----------------------------i");
    // Offset 30 is the final i of the 31 bytes. Closing the gap moves the tail down to index 2, so
    // the inserted byte must be taken in a way that survives that move.
    s.Replace(1, 29, s.GetData() + 30, 1);  // inserted bytes from its own content
    EXPECT_EQ(Text(s), "hii");
    GBuffer self("ab");
    // The buffer is its own replacement: "ab" put between a and b gives "aabb", although the
    // source grows during the call.
    self.Replace(1, 0, self);
    EXPECT_EQ(Text(self), "aabb");

    // A borrower is never written: it gets storage of its own.
    static const char kLender[] = "borrowed";
    GBuffer b;
    b.AttachCString(kLender);
    // Even a pure removal, which needs no extra room, has to copy first because it shifts bytes.
    b.Remove(0, 3);
    EXPECT_EQ(Text(b), "rowed");
    EXPECT_STREQ(kLender, "borrowed");
}

TEST(GBuffer, ReplaceAllAndReplaceChar) {
    // The start is where searching begins: from 2 the first dot of "a.b.c" is left alone. An empty
    // search text matches nothing and reports false; taken as a match, it would fit at every
    // position.
    struct Case {
        const char *text, *find, *with;
        int start;
        const char* expected;
        bool replaced;
    } cases[] = {
        {"aaa", "a", "aa", 0, "aaaaaa", true},  // continues behind the insertion
        {"a.b.c", ".", "", 0, "abc", true},    {"a.b.c", ".", "::", 2, "a.b::c", true},
        {"abc", "x", "y", 0, "abc", false},    {"abc", "", "y", 0, "abc", false},
        {"abab", "ab", "ba", 0, "baba", true},
    };
    for (const Case& c : cases) {
        GBuffer s(c.text);
        EXPECT_EQ(s.ReplaceAll(c.start, GBuffer(c.find), GBuffer(c.with)), c.replaced) << c.text;
        EXPECT_EQ(Text(s), c.expected) << c.text;
    }
    GBuffer s("ab");
    // The replacement is the buffer being changed, so its value from before the call is used: b
    // becomes "ab", giving "aab".
    EXPECT_TRUE(s.ReplaceAll(0, GBuffer("b"), s));
    EXPECT_EQ(Text(s), "aab");

    static const char kLender[] = "a-b-c";
    GBuffer b;
    b.AttachCString(kLender);
    // Without a match the buffer goes on borrowing; storage is taken only once a byte has to
    // change.
    EXPECT_FALSE(b.ReplaceChar(0, 'x', 'y'));
    EXPECT_FALSE(b.OwnsStorage());
    EXPECT_TRUE(b.ReplaceChar(2, '-', '+'));
    EXPECT_EQ(Text(b), "a-b+c");
    EXPECT_STREQ(kLender, "a-b-c");
    // The result tells whether the character was found, not whether the content differs
    // afterwards.
    EXPECT_TRUE(b.ReplaceChar(0, 'a', 'a'));
}

TEST(GBuffer, OrderingIsUnsignedBytewise) {
    EXPECT_TRUE(GBuffer("ab") < GBuffer("abc"));
    EXPECT_TRUE(GBuffer("b") > GBuffer("abc"));
    // As a signed char 0x80 would be -128 and sort below a; compared unsigned, 128 is above 97.
    EXPECT_TRUE(GBuffer("\x80") > GBuffer("a"));
    EXPECT_TRUE(GBuffer() < GBuffer("a"));
    EXPECT_TRUE(GBuffer("a\0b", 3) != GBuffer("a\0c", 3));
    EXPECT_TRUE(GBuffer("a\0b", 3) == Bytes(std::string("a\0b", 3)));
    EXPECT_TRUE(GBuffer("a") <= GBuffer("a"));
    EXPECT_TRUE(GBuffer("a") >= GBuffer("a"));
    GBuffer borrowed;
    borrowed.AttachCString("same");
    EXPECT_TRUE(borrowed == GBuffer("same"));
}

// The reference implementation of MurmurHash2 (seed 0) that the table was made
// with and that the cross-check runs.
const char kMurmurPython[] = R"(
import sys
def murmur2(b):
    m = 0x5BD1E995; M = 0xFFFFFFFF
    h = len(b) & M
    n = len(b) // 4 * 4
    for i in range(0, n, 4):
        k = int.from_bytes(b[i:i + 4], 'little')
        k = (k * m) & M; k ^= k >> 24; k = (k * m) & M
        h = ((h * m) & M) ^ k
    r = b[n:]
    if len(r) >= 3: h ^= r[2] << 16
    if len(r) >= 2: h ^= r[1] << 8
    if len(r) >= 1: h ^= r[0]; h = (h * m) & M
    h ^= h >> 13; h = (h * m) & M; h ^= h >> 15
    return h
for line in open(sys.argv[1]):
    print(murmur2(bytes.fromhex(line.strip())))
)";

TEST(GBuffer, HashIsMurmurHash2) {
    // The lengths cover the tail handling: none for "abcd", one byte for "abcde", two for "ab",
    // three for "abc". A single zero byte differs from empty input because the length goes into
    // the starting value.
    struct Case {
        std::string bytes;
        uint32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 0x92685f5e},
        {"ab", 0x1aa14063},
        {"abc", 0x13577c9b},
        {"abcd", 0x26873021},
        {"abcde", 0x5f09a8de},
        {"Hello, world!", 0x403c1e05},
        {std::string("\0", 1), 0xe94e6ebd},
        {std::string("\xff\xfe\x00\x80\x01", 5), 0x66591599},
    };
    for (const Case& c : cases) EXPECT_EQ(Bytes(c.bytes).Hash(), c.hash) << c.bytes;
    // The hash depends on the bytes alone, so a borrower must give the same value as an owner with
    // equal content, such as the "abcde" in the table.
    GBuffer borrowed;
    borrowed.AttachCString("abcde");
    EXPECT_EQ(borrowed.Hash(), 0x5f09a8deu);
}

TEST(GBuffer, HashMatchesAnIndependentImplementation) {
    if (std::system("python3 -c 0 >/dev/null 2>&1") != 0)
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/gbuffer-hash-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string script = std::string(dir) + "/murmur.py", input = std::string(dir) + "/input.txt";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kMurmurPython, f);
    std::fclose(f);
    std::vector<GBuffer> samples;
    // A fixed seed makes the samples the same in every run, so a reported sample number can be
    // reproduced. The unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 200; ++i) {
        GBuffer b;
        // Lengths run from 0 to 40, which reaches zero to ten whole four-byte blocks with tails of
        // 0 to 3 bytes.
        for (int n = i % 41; n > 0; --n) {
            seed = seed * 1103515245 + 12345;
            // Bits 16 to 23 are used because the low bits of such a generator repeat after short
            // periods.
            b += static_cast<char>(seed >> 16);
        }
        // Hex keeps newlines and zeros out of the line-based file. The cast to unsigned char stops
        // bytes from 0x80 up from being printed sign-extended with more than two digits.
        for (int k = 0; k < b.GetLength(); ++k)
            std::fprintf(f, "%02x", static_cast<unsigned char>(b.GetData()[k]));
        // An empty sample leaves a blank line, which the script still answers; results are paired
        // with samples purely by order.
        std::fputc('\n', f);
        samples.push_back(b);
    }
    // Closing flushes the buffered lines, so it must happen before the script opens the file.
    std::fclose(f);
    std::string command = "python3 " + script + " " + input;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    size_t i = 0;
    unsigned long value;
    while (std::fscanf(p, "%lu", &value) == 1 && i < samples.size()) {
        EXPECT_EQ(samples[i].Hash(), value) << "sample " << i;
        ++i;
    }
    pclose(p);
    // If the script fails or stops early, the loop just ends without a mismatch; this count is
    // what exposes it.
    EXPECT_EQ(i, samples.size());
    std::remove(script.c_str());
    std::remove(input.c_str());
    // rmdir removes only an empty directory, so both files go first.
    rmdir(dir);
}

TEST(GBuffer, IntegersToText) {
    EXPECT_EQ(Text(GBuffer(-42)), "-42");
    EXPECT_EQ(Text(GBuffer(4294967295u)), "4294967295");
    // The magnitude of the smallest value does not fit the signed type, so plain negation before
    // printing would overflow.
    EXPECT_EQ(Text(GBuffer(std::numeric_limits<long long>::min())), "-9223372036854775808");
    EXPECT_EQ(Text(GBuffer(18446744073709551615ull)), "18446744073709551615");
    GBuffer b("previous text");
    b.SetInteger(7, 3);
    EXPECT_EQ(Text(b), "007");
    // The width counts digits and not the sign, so -7 with 3 takes four characters.
    b.SetInteger(-7, 3);
    EXPECT_EQ(Text(b), "-007");
    b.SetUnsigned(0);
    EXPECT_EQ(Text(b), "0");
    b.SetInteger64(1234567890123ll);
    EXPECT_EQ(Text(b), "1234567890123");
    b.SetInteger(5);
    EXPECT_STREQ(b.GetCString(), "5");
}

TEST(GBuffer, DoubleToFixedText) {
    // Six decimals are rounded first, then trailing zeros and a bare point are dropped: 0.9999996
    // becomes 1.000000 and then "1". The sign goes only if the rounded value is zero, so
    // -0.0000001 gives "0" but -1.0000004 gives "-1".
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {2.5, "2.5"},       {1.0 / 3, "0.333333"}, {-0.0000001, "0"},      {1e20, "100000000000000000000"},
        {0.1 + 0.2, "0.3"}, {-0.0, "0"},           {-2.5, "-2.5"},         {0.9999996, "1"},
        {-1.0000004, "-1"}, {100, "100"},          {0.000001, "0.000001"}, {123456789.125, "123456789.125"},
        {NAN, "nan"},       {-INFINITY, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(GBuffer(c.value)), c.expected) << c.value;
    std::string big = Text(GBuffer(1e300));
    EXPECT_EQ(big.size(), 301u);
    EXPECT_EQ(big[0], '1');
    EXPECT_EQ(big.find_first_not_of("0123456789"), std::string::npos);

    GBuffer f;
    f.SetFixed(2, 3.14159);
    EXPECT_EQ(Text(f), "3.14");
    // The half is rounded away from zero here, whereas printf with its usual half-to-even rounding
    // would write 2.
    f.SetFixed(0, 2.5);
    EXPECT_EQ(Text(f), "3");
    f.SetFixed(3, -0.0004);
    EXPECT_EQ(Text(f), "0");
    f.SetFixed(4, 1.99999);
    EXPECT_EQ(Text(f), "2");
}

TEST(GBuffer, SetNumberText) {
    // Between 0.001 and 99999.5 the table expects plain digits, with up to 15 decimals; at 100000
    // and at 0.0001 it expects an exponent. That form keeps at least one decimal and two exponent
    // digits, and writes no plus: "1.0e05".
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1234.5, "1234.5"},
        {12345.678, "12345.677999999999884"},
        {123456, "1.23456e05"},
        {100000, "1.0e05"},
        {0.0001, "1.0e-04"},
        {1e10, "1.0e10"},
        {0.001, "0.001"},
        {99999.5, "99999.5"},
        {1e20, "1.0e20"},
        {0, "0"},
        {-0.0, "0"},
        {-250000, "-2.5e05"},
        {1e308, "1.0e308"},
        {INFINITY, "inf"},
        {-NAN, "-nan"},
    };
    for (const Case& c : cases) {
        GBuffer b;
        b.SetNumber(c.value);
        EXPECT_EQ(Text(b), c.expected) << c.value;
    }
    GBuffer tiny;
    // Raising this value to the range of 1 takes a factor near 1e324, which no double can hold.
    // The text starts with 4.94 because the stored subnormal is closer to that than to 5.
    tiny.SetNumber(5e-324);  // scaled up in two steps
    EXPECT_EQ(Text(tiny).substr(0, 4), "4.94");
    EXPECT_EQ(Text(tiny).substr(Text(tiny).size() - 5), "e-324");

    // The largest doubles are written so that they read back finite.
    for (double x : {DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0), 1.7976931348623e308}) {
        GBuffer b;
        b.SetNumber(x);
        double back = b.ToDouble();
        EXPECT_TRUE(std::isfinite(back)) << Text(b);
        EXPECT_NEAR(back / x, 1.0, 1e-15) << Text(b);
    }
    GBuffer largest;
    largest.SetNumber(DBL_MAX);
    // DBL_MAX is about 1.7976931348623157e308. Rounding it to 16 digits would end in 316 and lie
    // above the largest double, so the last digit stays at 5.
    EXPECT_EQ(Text(largest), "1.797693134862315e308");
}

TEST(GBuffer, FormatWithOneFloatingConversion) {
    // Padding comes before trimming: "%08.3f" makes "-001.500", which is then cut to "-001.5" and
    // so ends up narrower than the asked width. Whole numbers such as 100 keep their zeros, as
    // there is no fraction to trim.
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%.2f", 3.14159, "3.14"},
        {"%.3f", 2.5, "2.5"},
        {"%f", 2.0, "2"},
        {"%.1e", 12345, "1.2e+04"},
        {"%08.3f", -1.5, "-001.5"},
        {"%%%.1f%%", 50, "%50.0%"},
        {"", 1, ""},
        {"no conversion", 1, "no conversion"},
        {"%lf", 0.5, "0.5"},
        {"x=%+.1f", 2, "x=+2"},
        {"%g", 100, "100"},
        // Hex floats keep their binary exponent and their digits.
        {"%a", 1536.0, "0x1.8p+10"},
        {"%A", 1536.0, "0X1.8P+10"},
        {"%a", 0.5, "0x1p-1"},
        {"%.3a", 1.5, "0x1.800p+0"},
        {"%a", 1e100, "0x1.249ad2594c37dp+332"},
        // Only the number's own fraction is trimmed, not the text around it.
        {"%.1f0", 1.5, "1.50"},
        {"10.0", 1, "10.0"},
        {"%#.0f", 2, "2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(GBuffer(GBuffer(c.format), c.value)), c.expected) << c.format;
    }
    // A borrowed format without a terminator is read up to its length only.
    static const char kFormat[] = "%.1fXYZ";
    GBuffer format;
    // Only "%.1f" belongs to the format; reading on to the terminator would add XYZ. The value
    // 1.25 is an exact tie, which goes to the even digit 2.
    format.Attach(kFormat, 4, 4);
    EXPECT_EQ(Text(GBuffer(format, 1.25)), "1.2");

    // The caller's text never becomes a printf format of its own.
    for (const char* bad : {"%s", "%d", "%n", "%f %f", "%*f", "%Lf", "%", "%.99999f", "%f%n", "%p"}) {
        // Just one double is passed. Handing printf a conversion that expects a pointer, an int, a
        // long double or a second value would be undefined behaviour, so these formats must be
        // refused before printing.
        GBuffer b;
        EXPECT_EQ(CodeOf([&] { b.Format(GBuffer(bad), 1.0); }), 40017) << bad;
    }
}

TEST(GBuffer, TextToIntegers) {
    // Backspace is skipped as leading space but form feed is not, unlike strtol. Too large values
    // wrap modulo 2 to the 64th instead of saturating: 99999999999999999999 minus five times
    // 18446744073709551616 is 7766279631452241919.
    struct Case {
        std::string text;
        int64_t expected;
    } cases[] = {
        {"  -42x", -42},
        {"\f5", 0},
        {"+7", 7},
        {"", 0},
        {"\b\t\n\v\r 12", 12},
        {"- 3", 0},
        {"0042", 42},
        {"99999999999999999999", 7766279631452241919ll},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(Bytes(c.text).ToInteger(), c.expected) << c.text;
    EXPECT_EQ(GBuffer(" 123abc").ToLong(), 123);
    EXPECT_EQ(GBuffer("-17").ToLong(), -17);
}

TEST(GBuffer, TextToDouble) {
    // Leading blanks are not skipped here, unlike in ToInteger, so " 1" gives 0. An exponent
    // without digits is ignored, which leaves 1 for "1e+", and "1e309" gives 0 rather than
    // infinity.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1e", 1},
        {".5", 0.5},
        {".", 0},
        {" 1", 0},
        {"-0.25", -0.25},
        {"+3", 3},
        {"3.14159", 3.14159},
        {"0.1", 0.1},
        {"1.5e3x", 1500},
        {"2E-2", 0.02},
        {"1e+", 1},
        {"1e309", 0},
        {"1e308", 1e308},
        {"1e-615", 0},
        {"abc", 0},
        {"12345678901234567890123", 1.2345678901234568e22},
        {"5.", 5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(GBuffer(c.text).ToDouble(), c.expected) << c.text;
    EXPECT_TRUE(std::isinf(GBuffer("InFiNiTy").ToDouble()));
    EXPECT_LT(GBuffer("-inf").ToDouble(), 0);
    EXPECT_TRUE(std::isnan(GBuffer("nan(123)").ToDouble()));
    // A NaN compares false with everything, so the sign can only be seen through its bit.
    EXPECT_TRUE(std::signbit(GBuffer("-NaN").ToDouble()));
    // This is a subnormal, where neighbouring doubles are about 5e-324 apart, so the tolerance
    // allows some twenty steps.
    EXPECT_NEAR(GBuffer("1e-320").ToDouble(), 1e-320, 1e-322);
    // No terminator needed: the parse stops at the length.
    static const char kDigits[] = "12345";
    GBuffer b;
    b.Attach(kDigits, 2, 2);
    EXPECT_EQ(b.ToDouble(), 12);
}

TEST(GBuffer, SetLengthAndNumbersAreTerminated) {
    GBuffer b;
    // The length is set first and the bytes are filled in afterwards through the writable pointer;
    // the terminator is already in place behind them.
    b.SetLength(4);
    std::memcpy(b.GetWritableData(), "wxyz", 4);
    EXPECT_EQ(Text(b), "wxyz");
    // Shortening has to write a new terminator over the y, and it keeps the block: 4 + 2 bytes
    // were raised to 8, so the capacity is still 6.
    b.SetLength(2);
    EXPECT_STREQ(b.GetCString(), "wx");
    EXPECT_EQ(b.GetCapacity(), 6);
    EXPECT_STREQ(GBuffer::kEmpty.GetCString(), "");
    EXPECT_EQ(GBuffer::kEmpty.GetLength(), 0);
}

}  // namespace
