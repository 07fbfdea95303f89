#include "pdf/objects/GAReadLog.h"

bool GAReadLog::Add(GAReadWarning::Kind kind, int32_t number, int32_t generation, const GBuffer& text) {
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(number)) |
                         static_cast<uint64_t>(static_cast<uint16_t>(generation)) << 32 |
                         static_cast<uint64_t>(kind) << 48;
    if (seen.Find(key)) return false;
    if (warnings.GetCount() >= kMaxWarnings) {
        ++dropped;
        return false;
    }
    seen.Insert(key);
    warnings.Append(GAReadWarning{kind, number, generation, text});
    return true;
}
