#pragma once

#include <cstdint>
#include <memory>

class GADict;
class GAPDFFile;
class GInStream;
class GName;

// The decoded data of a stream of the file whose data starts at a file
// offset, for the readers of the file's own structures
// (cross-reference and object streams), through the stream's filter chain.
// The raw data ends at Length when that is a number. GASimpleException
// 1000130 for a filter that cannot be decoded.
std::unique_ptr<GInStream> GAOpenDecodedStream(GAPDFFile& file, const GADict& dict, int64_t dataOffset);

// The value under key when it is a number, else fallback.
int64_t GANumberOr(const GADict& dict, const GName& key, int64_t fallback);

// Where the data of a stream of the file ends when its Length falls short
// of "endstream", as every reader of such files takes it. data reads from
// the first byte of the stream's data, length is what Length says, and the
// data reaches at most bound bytes (the next object's header). The answer
// is -1, and Length stands, when only white space lies between length and
// "endstream", when "endobj" or bound comes before any "endstream", or when
// the data ends before length; else it is the count of bytes up to that
// "endstream" less the end of line before it. Reads each byte at most once,
// in pieces.
int64_t GAFindShortStreamEnd(GInStream& data, int64_t length, int64_t bound);

// Whether data, from where it stands, holds only white space before
// "endstream" within its first few hundred bytes: a Length that ends there
// is right, and no search for the end is needed.
bool GAEndStreamFollows(GInStream& data);
