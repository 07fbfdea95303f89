#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "fonts/cff/GFCFFCharStringConvertor.h"

class GFCFFDict;
class GFCFFIndex;
class GFReport;

// Rewrites every charstring of a parsed font with Type 1 charstrings as a
// flat Type 2 charstring: the stems of the whole glyph are collected and
// written once, Type 1 hint replacement becomes hint masks, counter control
// counter masks and Type 1 flex the flex operator; the width is written in
// full against nominalWidthX. The font is rewritten only when every glyph
// converts: then Subrs and CharstringType leave the top DICTs and their
// Private DICTs and the global subroutines are emptied. A number a Type 2
// charstring cannot carry fails its glyph with 700605. One thread at a time.
class GFCFFCharStringToType2 : public GFCFFCharStringConvertor {
public:
    explicit GFCFFCharStringToType2(GFCFFFontData* font);
    ~GFCFFCharStringToType2() override;

    // True when every glyph converted (and, with check, passed the Type 2
    // check). report may be null.
    bool ConvertAll(GFReport* report, bool check);
    // The Type 2 charstring of the glyph just processed.
    bool AssembleGlyph(int32_t fd, const GFCFFIndex& charStrings, int32_t glyph, GBuffer& out);
    void ResetGlyph();

    // The Type 2 encoding of a number; false (nothing appended) when it has
    // none: an integer outside 16 bits, a fraction outside -32768 to 32768.
    static bool WriteNumber(double x, GBuffer& out);
    // "%f" without trailing zeros and a lone point.
    static GBuffer StringFromReal(double x);

protected:
    void EmitOperator(int32_t code) override;

private:
    struct StemInfo : GRefCount {
        StemInfo(double start, double width) : start(start), width(width) {}
        double start;
        double width;
        int32_t index = -1;
    };
    using StemRef = GRef<StemInfo>;
    // Stems by identity, in the order they joined.
    struct StemSet {
        GArray<StemRef> items;
        GSet<const StemInfo*> members;
        bool Contains(const StemInfo* stem) const { return members.Find(stem); }
        void Add(const StemRef& stem);
        void Clear();
    };
    struct Segment {
        GBuffer bytes;
        StemSet hints;
    };

    // 0 failed, 1 nothing to convert, 2 converted into outputs.
    int32_t ConvertCharStrings(GArray<GBuffer>& outputs);
    double GetPrivateNumber(int32_t fd, uint16_t op);
    void DeclareStems(bool horizontal, int32_t pairs);
    StemRef FindOrAddStem(GArray<StemRef>& list, double start, double width);
    void FlushSegment();
    void AddPendingMove(int32_t code);
    bool FlushPendingMove();
    void WritePathOperator(int32_t code);
    // WriteNumber into segment, or 700605 at the current charstring.
    bool WriteSegmentNumber(double x);
    void OtherSubr();
    void CollectCounterArgs();
    void BuildCounterGroups();
    bool ReadCounterGroups(bool horizontal, int32_t& p, GArray<StemSet>& groups);
    bool ReadCounterGroup(bool horizontal, int32_t& p, StemSet& group);
    bool WriteStems(GArray<StemRef>& list, int32_t op, int32_t& running, GBuffer& out,
                    const GFCFFIndex& charStrings, int32_t glyph);
    void WriteMask(const StemSet& set, int32_t length, GBuffer& out) const;
    void CleanDict(GFCFFDict& dict);

    GFCFFFontData* font;
    double defaultWidth;
    int32_t defaultWidthFD;
    double nominalWidth;
    int32_t nominalWidthFD;
    GArray<StemRef> hstems;
    GArray<StemRef> vstems;
    GBuffer segment;
    StemSet hintSet;
    GArray<Segment> segments;
    GArray<StemSet> counterGroups;
    double pendingMoveX;
    double pendingMoveY;
    bool movePending;
    GArray<double> flexX;
    GArray<double> flexY;
    GArray<double> counterArgs;
};
