/*
 * Compares two ways of reading the number and offset pairs at the head of an object stream:
 * straight from decoded bytes, and through a stream and the tokenizer. Each case runs through
 * both, and the results are gathered into a comparable form. They must agree on odd input too, so
 * one reader can stand in for the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GANativeComprObjStream.h"

namespace {

// Holds the return value together with the pairs, so two readers that both fail must also leave
// the same pairs behind.
struct Header {
    bool read = false;
    std::vector<uint32_t> numbers;
    std::vector<int64_t> offsets;

    bool operator==(const Header& other) const {
        return read == other.read && numbers == other.numbers && offsets == other.offsets;
    }
};

Header Collect(bool read, const GArray<uint32_t>& numbers, const GArray<int64_t>& offsets) {
    Header header;
    header.read = read;
    for (int32_t i = 0; i < numbers.GetCount(); ++i) header.numbers.push_back(numbers[i]);
    for (int32_t i = 0; i < offsets.GetCount(); ++i) header.offsets.push_back(offsets[i]);
    return header;
}

// The header read from decoded bytes in memory, and through a stream over
// the bytes before first, as the tokenizer reads it.
Header FromMemory(const std::string& bytes, int64_t first, int32_t count) {
    GBuffer data(bytes.data(), static_cast<int>(bytes.size()));
    GArray<uint32_t> numbers;
    GArray<int64_t> offsets;
    const bool read = GAReadObjectStreamHeader(data, first, count, numbers, offsets);
    return Collect(read, numbers, offsets);
}

Header FromStream(const std::string& bytes, int64_t first, int32_t count) {
    // The stream has no notion of first, so the bytes are cut there instead. A first past the end,
    // such as 100 for 8 bytes, takes all there is. It must not be negative, as the cast would make
    // it huge.
    const std::string head = bytes.substr(0, static_cast<size_t>(first));
    GArray<uint32_t> numbers;
    GArray<int64_t> offsets;
    const bool read = GAReadObjectStreamHeader(
        std::make_unique<GMemoryInStream>(new GBuffer(head.data(), static_cast<int>(head.size()))), count,
        numbers, offsets);
    return Collect(read, numbers, offsets);
}

TEST(GAObjectStreamHeaderTest, MemoryReaderAnswersAsTheTokenizer) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t first;
        int32_t count;
    };
    const std::string objects = "<< /Type /Page >> << /A 1 >>";
    // The length 16 in the delimiter case takes in the literal's own closing NUL, which is why
    // first is 16 there. With first inside a number, 1789 is cut after 17, and the memory reader
    // must not look beyond that point.
    const std::vector<Case> cases = {
        {"plain pairs", "3 0 4 17 " + objects, 9, 2},
        {"every delimiter", std::string("3\t0\b4\v17\r\n5\0 9 ", 16) + objects, 16, 3},
        {"form feed is no delimiter", "3\f0 4 17 " + objects, 9, 2},
        {"a short header", "3 0 4 " + objects, 6, 2},
        {"first past the data", "3 0 4 17", 100, 2},
        {"first at zero", "3 0 4 17 " + objects, 0, 2},
        {"no pairs asked", "3 0 4 17 " + objects, 9, 0},
        {"more pairs than asked", "3 0 4 17 5 30 " + objects, 14, 2},
        {"words passed over", "3 0 x 4 17 " + objects, 11, 2},
        {"a word glued to a number", "3 0 4a 17 9 1 " + objects, 14, 2},
        {"signed numbers", "+3 -0 4 17 " + objects, 11, 2},
        {"a real", "3 0.5 4 17 1 2 " + objects, 15, 2},
        {"eighteen digits", "123456789012345678 0 4 17 " + objects, 26, 2},
        {"nineteen digits", "1234567890123456789 0 4 17 1 2 " + objects, 31, 2},
        {"twenty-five digits", "1234567890123456789012345 0 4 17 1 2 " + objects, 37, 2},
        {"an object number out of range", "99999999999 0 0 5 " + objects, 18, 2},
        {"a delimiter between the objects", "3 0 4 17" + objects, 8, 2},
        {"first inside a number", "3 0 4 1789 " + objects, 8, 2},
        {"nothing but delimiters", "       ", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only agreement is checked here, so a new case needs no expected values.
        EXPECT_EQ(FromMemory(c.bytes, c.first, c.count), FromStream(c.bytes, c.first, c.count));
    }
    // The plain form read right.
    const Header plain = FromMemory("3 0 4 17 " + objects, 9, 2);
    // Two readers could agree on a wrong answer, so one result is pinned down: "3 0 4 17 " means
    // object 3 at offset 0 and object 4 at 17.
    EXPECT_TRUE(plain.read);
    EXPECT_EQ(plain.numbers, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(plain.offsets, (std::vector<int64_t>{0, 17}));
}

}  // namespace
