#pragma once

#include <cstdint>

class GBuffer;
class GInStream;
class GOutStream;

// Whole-stream operations, done in chunks of 102,400 bytes. Filters may
// deliver short reads before their end, so every loop here runs until a read
// reports the end (0 or -1), never until the first short chunk.
class GStreamUtils {
public:
    static constexpr int32_t kChunk = 102400;

    // The stream's length, counted by skipping; the stream is reset after.
    static int64_t GetLength(GInStream& stream);
    // Resets the stream, appends all of it to out (which is not emptied first)
    // and resets it again. Returns the number of bytes appended.
    static int64_t ReadAll(GInStream& stream, GBuffer& out);
    // Copies from the input's current position to its end into the output;
    // returns the sum the writes report.
    static int64_t Copy(GInStream& in, GOutStream& out);
    // Whether the two streams deliver the same bytes from their current
    // positions to their ends.
    static bool Equal(GInStream& first, GInStream& second);
};
