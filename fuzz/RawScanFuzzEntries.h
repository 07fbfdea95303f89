#pragma once

// The body of the fuzz target over the raw scan of saved files: the input
// is a file; its tokens are read to the end, its first stamp is found,
// overwritten with a placeholder and a new value and read back, and its
// ByteRange is located. Shared with the test that replays its seeds.
// Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwPDFFileElement.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GANativePDFFile.h"

namespace vandrelfuzz {

struct RawScanRun {
    std::string path;
    int64_t size = 0;
    bool ok = true;
};

inline void* UseRawScan(void* argument) {
    auto* run = static_cast<RawScanRun*>(argument);
    try {
        GANativePDFFile file(GPathName(run->path.c_str()));
        {
            GpwPDFFileElement element(file, 0);
            std::string token;
            bool lineEnd = false;
            int64_t last = -1;
            for (int64_t at; (at = element.NextToken(token, lineEnd)) >= 0;) {
                // Tokens come in order, inside the file, never empty.
                run->ok = run->ok && at > last && at < run->size && !token.empty();
                last = at;
            }
        }
        try {
            GpwPDFFileSession session(file, 0);
            GBuffer value;
            if (session.GetStamp(value)) {
                const int64_t offset = session.GetStampOffset();
                run->ok = run->ok && offset >= 0 && offset + session.GetStampLength() <= run->size;
                const GBuffer stamp(
                    "\x0d\x0a()\\\x00\xff"
                    "0123456789",
                    17);
                session.WriteStampPlaceholder(34);
                const bool written = session.WriteStamp(GBuffer(stamp.GetData(), 16));
                GpwPDFFileSession again(file, 0);
                GBuffer back;
                if (written)
                    run->ok = run->ok && again.GetStamp(back) && back == GBuffer(stamp.GetData(), 16);
            }
        } catch (const GException&) {
        }
        GpwPDFFileDigSig signature(file, 0);
        const int64_t start = signature.GetByteRangeStart();
        const int64_t end = signature.GetByteRangeEnd();
        run->ok = run->ok && (end < 0 || (start >= 0 && start < end && end < run->size));
        signature.WriteByteRange("[0 1 2 3]");
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzRawScan(const uint8_t* data, size_t size) {
    // The platform layer the file stands on.
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    const FuzzInputFile input("rawscanfuzz", data, size);
    if (input.Path().empty()) return true;
    RawScanRun run;
    run.path = input.Path();
    run.size = static_cast<int64_t>(size);
    return RunOnSmallStack(UseRawScan, &run) && run.ok;
}

}  // namespace vandrelfuzz
