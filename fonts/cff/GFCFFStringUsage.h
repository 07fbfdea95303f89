#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "fonts/encodings/GFReportCFF.h"

class GFCFFCharset;
class GFCFFCharStringTracker;
class GFCFFDict;
class GFCFFDictIndex;
class GFCFFFontData;
class GFCFFObject;

// The custom strings (SID 391 and above) a subset of a parsed font still
// names: through the string operators of the first top DICT and the DICTs
// below it, and through the charset entries of the glyphs the tracker marked
// used (not for CID-keyed fonts, whose charset holds CIDs). Everything is
// collected at construction; problems are warnings to report. The font,
// tracker and charset must outlive it. One thread at a time.
class GFCFFStringUsage {
public:
    GFCFFStringUsage(const GFCFFFontData& font, const GFCFFCharStringTracker& tracker, GFCFFCharset* charset,
                     GFReport* report);
    ~GFCFFStringUsage();

    // Whether String INDEX item i (SID 391 + i) is used.
    bool IsStringUsed(int32_t i) const;

    void CollectTopDict();
    void CollectDictIndex(const GFCFFDictIndex& dicts);
    void CollectObject(const GFCFFObject* object);
    void CollectDict(const GFCFFDict& dict);
    void CollectOperands(const GFCFFObject* object, int32_t sids, int32_t expected);
    void CollectCharset();
    // SIDs at or above 391 plus the String INDEX count name no string: they
    // are ignored with a warning, and the flags never grow past the strings.
    void MarkSID(int32_t sid);
    const GFCFFObject* GetCharStrings() const;

private:
    const GFCFFFontData& font;
    const GFCFFCharStringTracker& tracker;
    GFCFFCharset* charset;
    GFReportCFF report;
    GArray<uint8_t> used;
};
