#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/io/GInStreamConnector.h"

// A Type 1 font with its eexec section in binary: a font whose encrypted
// section is hexadecimal yields the clear text through "eexec", one line
// feed, the decoded section and the trailer; any other stream (a binary
// section, no "eexec") passes through unchanged. Nothing is decrypted.
class GFStripperPFA : public GInStreamConnector {
public:
    // Where the parts of a Type 1 program lie: length1 ends after "eexec" and
    // the white space behind it, length2 is the encrypted section up to the
    // run of (at least 400) zeros that opens the trailer, length3 the rest.
    struct Sections {
        int64_t eexecOffset = 0;
        int64_t length1 = 0;
        int64_t length2 = 0;
        int64_t length3 = 0;
        bool hex = false;
    };

    // Takes the source over and scans it; never throws for a stream it does
    // not recognise.
    explicit GFStripperPFA(std::unique_ptr<GInStream> source);
    ~GFStripperPFA() override;

    // The scan, on a clone of the stream from its start; false when there is
    // no "eexec" (the sections are then not to be used).
    static bool GetSectionLengths(const GInStream& stream, Sections& sections);
    static bool GetSectionLengths(const GInStream& stream, int64_t& length1, int64_t& length2,
                                  int64_t& length3);

    // Zeros in a row from which on the trailer has begun.
    static constexpr int32_t kTrailerZeros = 400;

private:
    explicit GFStripperPFA(std::vector<std::unique_ptr<GInStream>> members);
    static std::vector<std::unique_ptr<GInStream>> Assemble(std::unique_ptr<GInStream> source);
};
