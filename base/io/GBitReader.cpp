#include "base/io/GBitReader.h"

#include <algorithm>

#include "base/io/GInStream.h"

GBitReader::GBitReader(GInStream& src) : source(&src), next(nullptr), end(nullptr), cache(0), cacheBits(0) {}

void GBitReader::Refill() {
    while (cacheBits <= 48 && next < end) {
        cache = (cache << 8) | *next++;
        cacheBits += 8;
    }
}

bool GBitReader::GetBitsSlow(int n, uint32_t& out) {
    out = 0;
    if (n < 0 || n > 32) {
        return false;
    }
    Refill();
    uint64_t value = 0;
    int need = n;
    while (need > 0) {
        if (cacheBits == 0) {
            if (next == end) {
                int32_t got = source->Read(buffer, kChunk);
                if (got <= 0) {
                    out = static_cast<uint32_t>(value << need);
                    return false;
                }
                next = reinterpret_cast<const uint8_t*>(buffer.GetData());
                end = next + got;
            }
            Refill();
        }
        int m = std::min(need, cacheBits);
        cacheBits -= m;
        value = (value << m) | ((cache >> cacheBits) & ((uint64_t{1} << m) - 1));
        need -= m;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool GBitReader::GetBits64(int n, uint64_t& out) {
    out = 0;
    if (n < 0 || n > 64) {
        return false;
    }
    uint32_t low = 0;
    if (n <= 32) {
        bool ok = GetBits(n, low);
        out = low;
        return ok;
    }
    uint32_t high = 0;
    bool ok = GetBits(n - 32, high);
    out = uint64_t{high} << 32;
    if (!ok) {
        return false;
    }
    ok = GetBits(32, low);
    out |= low;
    return ok;
}
