/*
 * Turns the bytes of a source stream into RunLength data on demand. Read first takes what an
 * earlier call left in pending, then calls EncodeRuns until out holds max bytes or the end byte is
 * written, and puts the surplus back in pending. EncodeRuns carries nothing from call to call but
 * the read position and ended, so it has to start at a run start and leave at one.
 */
#include "pdf/filters/GRunLengthEncode.h"

#include "pdf/filters/GFilterSupport.h"

GRunLengthEncode::GRunLengthEncode(GInStream& src) : GByteFilterStream(GMaybeOwned<GInStream>(src), kChunk) {}

GRunLengthEncode::GRunLengthEncode(std::unique_ptr<GInStream> adopted)
    : GByteFilterStream(GMaybeOwned<GInStream>(std::move(adopted)), kChunk) {}

GRunLengthEncode::GRunLengthEncode(const GRunLengthEncode& other, std::unique_ptr<GInStream> sourceClone)
    : GByteFilterStream(other, std::move(sourceClone)) {}

GRunLengthEncode::~GRunLengthEncode() = default;

std::unique_ptr<GInStream> GRunLengthEncode::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GRunLengthEncode(*this, std::move(sourceClone)));
}

void GRunLengthEncode::EncodeRuns(GBuffer& out) {
    char literal[128];
    int count = 0;
    auto writeLiteral = [&] {
        out += static_cast<char>(count - 1);
        out.Append(literal, count);
        count = 0;
    };
    auto writeRepeat = [&](int n, int b) {
        out += static_cast<char>(257 - n);
        out += static_cast<char>(b);
    };
    auto finish = [&] {
        out += static_cast<char>(128);
        ended = true;
    };
    const int b1 = NextByte();
    if (b1 < 0) return finish();
    const int b2 = NextByte();
    if (b2 < 0) {
        literal[count++] = static_cast<char>(b1);
        writeLiteral();
        return finish();
    }
    int repeatByte = -1;
    int repeatCount = 0;
    if (b1 == b2) {
        repeatByte = b1;
        repeatCount = 2;
    } else {
        literal[count++] = static_cast<char>(b1);
        literal[count++] = static_cast<char>(b2);
        while (count < 128) {
            const int b = NextByte();
            if (b < 0) {
                writeLiteral();
                return finish();
            }
            // While count is 2 the two literals differ, so a match needs a count of 3 or more and
            // the cut leaves at least one literal byte. A B B B C becomes 0 A, then 254 B. The
            // casts matter where char is signed: byte 255 would read as -1 and not equal b.
            if (count >= 2 && static_cast<uint8_t>(literal[count - 1]) == b &&
                static_cast<uint8_t>(literal[count - 2]) == b) {
                count -= 2;
                writeLiteral();
                repeatByte = b;
                repeatCount = 3;
                break;
            }
            literal[count++] = static_cast<char>(b);
        }
        // 128 literals without a repeat fill the run; the next call starts with the byte after
        // them.
        if (repeatByte < 0) return writeLiteral();
    }
    while (repeatCount < 128) {
        const int b = NextByte();
        if (b < 0) {
            writeRepeat(repeatCount, repeatByte);
            return finish();
        }
        if (b != repeatByte) {
            // b starts the next run.
            ahead.StepBack();
            break;
        }
        ++repeatCount;
    }
    writeRepeat(repeatCount, repeatByte);
}

int32_t GRunLengthEncode::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return ended && pending.GetLength() == 0 ? -1 : 0;
    }
    GFilterSupport::TakePending(pending, out);
    while (out.GetLength() < max && !ended) EncodeRuns(out);
    // One EncodeRuns call can append up to 129 bytes, so out may now hold more than max.
    return GFilterSupport::HoldBack(out, max, pending);
}
