#include "fonts/cff/GFCFFStandardData.h"

GFCFFStandardStrings::GFCFFStandardStrings() = default;

GFCFFStandardStrings::~GFCFFStandardStrings() = default;

int32_t GFCFFStandardStrings::CffStandardStrings(const GBuffer& string) {
    // The standard strings enter on the first request, not before.
    if (stringIds.IsEmpty()) {
        for (int32_t sid = 0; sid < GFCFFStandardData::kStandardStringCount; ++sid)
            stringIds.Set(GBuffer(GFCFFStandardData::GetStandardString(sid)), sid);
    }
    if (const int32_t* known = stringIds.Find(string)) return *known;
    customStrings.Append(string);
    const int32_t sid = GFCFFStandardData::kStandardStringCount - 1 + customStrings.GetCount();
    stringIds.Set(string, sid);
    return sid;
}
