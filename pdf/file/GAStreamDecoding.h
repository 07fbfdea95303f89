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
