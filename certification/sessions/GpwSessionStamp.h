#pragma once

#include <cstdint>

class GADict;
class GAPDFFile;
class GAStream;

// The stamp of the session written by a save, put into the saved file once
// the save is done: the MD4 of the whole file without the stamp text, with a
// signature's ByteRange seen as a fixed placeholder (the signature is made
// after the stamp), and the file length in its last four bytes.
class GpwSessionStamp {
public:
    enum class Result {
        kPatched,
        // The session stream has no Stamp in the file.
        kNotFound,
        // The file's bytes at the stamp are not the zero placeholder the
        // writer left there, or changed under the patch: nothing written;
        // the session is to be taken as corrupt.
        kNotPlaceholder,
    };

    static constexpr char kRangePlaceholder[] = "[0 2147483647 2147483647 2147483647]";

    // MD4 over the file's bytes, leaving out [stampOffset, stampOffset +
    // stampLength) and reading the placeholder, padded with blanks, for the
    // bytes [rangeStart, rangeEnd] (rangeStart -1: none). Streams the file.
    static void Digest(GAPDFFile& file, int64_t stampOffset, int32_t stampLength, int64_t rangeStart,
                       int64_t rangeEnd, uint8_t digest[16]);

    // Patches the stamp of a session stream of a saved document, whose file
    // must be writable. With a signature field, its signature's ByteRange is
    // read as the placeholder.
    static Result Patch(const GAStream& sessionStream, const GADict* signatureField);
    // The same with the signature's ByteRange at [rangeStart, rangeEnd] of
    // the file (rangeStart -1: none), as the save that wrote it reports.
    static Result Patch(const GAStream& sessionStream, int64_t rangeStart, int64_t rangeEnd);
};
