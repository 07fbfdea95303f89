#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GAStreamDecoding.h"

namespace {

// The bytes from a stream's data on, as a file holds them.
int64_t Find(const std::string& bytes, int64_t length, int64_t bound = -1) {
    GMemoryInStream in(new GBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
    return GAFindShortStreamEnd(in, length, bound < 0 ? static_cast<int64_t>(bytes.size()) : bound);
}

TEST(GAStreamDecodingTest, ALengthShortOfEndstreamGivesWayToIt) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t length;
        int64_t bound;  // -1: all the bytes
        int64_t end;    // -1: Length stands
    };
    const std::string piece(70000, 'y');
    const std::vector<Case> cases = {
        {"right", "abc\nendstream\nendobj\n", 3, -1, -1},
        {"right, CR LF", "abc\r\nendstream", 3, -1, -1},
        {"right, spaces and lines", "abc \r\n \nendstream", 3, -1, -1},
        {"right, no end of line", "abcendstream", 3, -1, -1},
        {"short, LF", "abcdef\nendstream\nendobj\n", 3, -1, 6},
        {"short, CR LF", "abcdef\r\nendstream", 3, -1, 6},
        {"short, CR", "abcdef\rendstream", 3, -1, 6},
        {"short, no end of line", "abcdefendstream", 3, -1, 6},
        {"short, blanks kept", "ab \n cd \nendstream", 2, -1, 8},
        {"Length 0", "abc\nendstream", 0, -1, 3},
        // Too long: Length ends inside the keyword or past it.
        {"too long, in the keyword", "abc\nendstream\nendobj\n", 6, -1, -1},
        // The bound is the next object's header, which Length passes.
        {"too long, past endobj", "abc\nendstream\nendobj\n2 0 obj\n<<>>\nstream\nx\nendstream", 22, 21, -1},
        {"past the data", "abc\nendstream", 40, -1, -1},
        // No endstream of its own: the next object's is not taken.
        {"endobj first", "abcdef\nendobj\n2 0 obj\n<< >>\nstream\nx\nendstream", 3, -1, -1},
        {"beyond the bound", "abcdef\nendstream", 3, 8, -1},
        {"no endstream", "abcdef\n", 3, -1, -1},
        // Pieces (256 bytes, then 65536 at a time): the keyword, or the end
        // of line before it, spans two.
        {"keyword across the first pieces", piece.substr(0, 250) + "\r\nendstream", 0, -1, 250},
        {"end of line across the first pieces", piece.substr(0, 255) + "\r\nendstream", 0, -1, 255},
        {"keyword across later pieces", piece.substr(0, 65786) + "\r\nendstream", 0, -1, 65786},
        {"end of line across later pieces", piece.substr(0, 65791) + "\r\nendstream", 0, -1, 65791},
        {"far past Length", piece + piece + "\nendstream", 10, -1, 140000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Find(c.bytes, c.length, c.bound), c.end);
    }
}

}  // namespace

TEST(GAStreamDecodingTest, EndstreamFollowingTheLengthNeedsNoSearch) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"endstream", true},        {"\r\nendstream\r\nendobj", true},
        {" \t\n\fendstream", true}, {"\nendstrea", false},
        {"x\nendstream", false},    {"", false},
        {"\nendobj", false},        {std::string(300, ' ') + "endstream", false}};
    for (const auto& [bytes, follows] : cases) {
        GMemoryInStream in(new GBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
        EXPECT_EQ(GAEndStreamFollows(in), follows) << '"' << bytes << '"';
    }
}
