#pragma once

#include <memory>

struct FT_StreamRec_;
class GInStream;
class GFMemoryInStream;

// Frees a FreeType stream record made here: closes it first when it is still
// open (FreeType closes the records of the faces it opened, and FT_Done_Face
// leaves them to us).
struct GFFreeTypeStreamDeleter {
    void operator()(FT_StreamRec_* record) const;
};
using GFFreeTypeStream = std::unique_ptr<FT_StreamRec_, GFFreeTypeStreamDeleter>;

// Builders of the records through which FreeType opens faces from engine
// streams (FT_Open_Face with FT_OPEN_STREAM). Records are zero-filled blocks
// of malloc; a failed allocation throws GFFreeTypeException 64 (out of
// memory).
namespace GFFreeTypeStreams {
// A copy of the whole stream, read from its start (on a clone; the stream
// does not move).
GFFreeTypeStream MakeMemoryStream(const GInStream& stream);
// The stream's own bytes without a copy; a clone of the stream keeps them
// alive while the record is open.
GFFreeTypeStream MakeStreamOverMemory(const GFMemoryInStream& stream);
// A record that FreeType reads through a callback, over a clone of the
// stream; its size is the stream's length. Reads that fail or cannot reach
// their offset deliver nothing.
GFFreeTypeStream MakeCallbackStream(const GInStream& stream);
// Turns a callback record into a memory record by reading it whole; false
// (the record unchanged) when it is missing, empty or reads short. A memory
// record answers whether it has bytes.
bool MakeStreamInMemory(FT_StreamRec_* record);
}  // namespace GFFreeTypeStreams
