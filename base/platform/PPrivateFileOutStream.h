#pragma once

#include <cstdint>

#include "base/io/GOutStream.h"

class GPathName;

// Writes a file that only its owner should touch (trace files): the file is
// made with mode 0600 when missing, a symbolic link in its place is never
// followed, and an existing item must be a regular file of the current user.
// Every write goes straight to the file. Failures throw PUNIXSystemException.
class PPrivateFileOutStream : public GOutStream {
public:
    // Opens for writing and empties the file.
    explicit PPrivateFileOutStream(const GPathName& path);
    ~PPrivateFileOutStream() override;

    int32_t Write(const GBuffer& data) override;
    void Flush() override;

private:
    int descriptor;
};
