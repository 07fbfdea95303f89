#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "fonts/cff/GFCFFCharStringState.h"
#include "fonts/encodings/GFReportCFF.h"

class GFCFFCharset;
class GFCFFData;
class GFCFFDict;
class GFCFFFontData;
class GFCFFIndex;
class GFCFFObject;

// The one charstring interpreter: Type 2 charstrings of CFF fonts and Type 1
// charstrings (plain, without lenIV bytes) held in a CFF structure with
// CharstringType 1. It draws nothing: it decodes numbers and operators,
// keeps the operand state, runs the arithmetic and storage operators, follows
// subroutine calls with the font dict FDSelect gives, expands accented
// characters, evaluates callothersubr, finds widths and steps over hint
// masks. Subclasses do the rest through the three hooks. The operands left
// before a first hint mask are vertical stems: OnOperator sees them as
// vstemhm, or as vstem when the stems before them were hstem or vstem.
//
// Every problem is a message on the processor's own report, labelled with
// the CFF object it concerns and forwarded to the report installed; an
// error ends the glyph. Outside bytes are bounded: subroutines nest at most
// kMaxSubrDepth deep and accent components kMaxAccentDepth, the operand
// stack holds kMaxStack values, the transient array kTransientSize entries
// and a glyph runs at most kMaxOperators operators; a breach is 700324.
//
// The parsed font must outlive the processor and not change while it runs;
// the charstring type and local subroutines of each font dict are looked up
// once.
// One thread at a time.
class GFCFFCharStringProcessor : protected GFReportCFF {
public:
    static constexpr int32_t kMaxSubrDepth = 10;
    static constexpr int32_t kMaxAccentDepth = 2;
    static constexpr int32_t kMaxStack = 513;
    static constexpr int32_t kTransientSize = 32;
    static constexpr int32_t kMaxOperators = 100000;

    explicit GFCFFCharStringProcessor(const GFCFFFontData* font);
    ~GFCFFCharStringProcessor() override;
    GFCFFCharStringProcessor(const GFCFFCharStringProcessor&) = delete;
    GFCFFCharStringProcessor& operator=(const GFCFFCharStringProcessor&) = delete;

    // Interprets item of a charstring INDEX (CharStrings or Subrs) with the
    // local subroutines and charstring type of font dict fd (-1: the top
    // DICT's). Subroutine calls and accent components come through here.
    virtual bool Process(const GFCFFObject* index, int32_t item, int32_t fd);

    // Every glyph with a font dict; false without CharStrings.
    bool ProcessAll();
    bool ProcessAll(GFReport& report);
    bool ProcessGlyph(int32_t glyph);
    bool ProcessGlyph(int32_t glyph, GFReport& report);
    bool ProcessWithReport(const GFCFFObject* index, int32_t item, int32_t fd, GFReport& report);
    bool ProcessLocalSubr(int32_t number, int32_t fd);
    bool ProcessGlobalSubr(int32_t number, int32_t fd);

    void InstallReport(GFReport* report) { SetReport(report); }

    // Lookups; each reports its own failures.
    const GFCFFIndex* GetCharStrings();
    bool GetFontDictIndex(int32_t glyph, int32_t& fd);
    const GFCFFIndex* GetLocalSubrs(int32_t fd);
    // 0, 1 or 2; -1 on failure.
    int32_t GetCharStringType(int32_t fd);
    int32_t GetStandardCharGlyph(int32_t code);
    void ProcessStandardChar(int32_t code);

    const GFCFFCharStringState& GetState() const { return state; }
    GFCFFCharStringState& GetState() { return state; }
    const GBuffer& GetMaskData() const { return maskData; }
    const GFCFFFontData* GetFontData() const { return fontData; }
    int32_t GetCallDepth() const { return callDepth; }
    // Operators the current (or last) glyph ran, and the deepest nesting of
    // subroutines it reached.
    int32_t GetOperatorCount() const { return operatorCount; }
    int32_t GetMaxSubrDepth() const { return maxSubrDepth; }
    bool HasError() const { return errorFlag; }
    void SetWeightVector(const GArray<double>& weights);

    // The bias callsubr adds for a subroutine INDEX of count items (none for
    // Type 1).
    static int32_t SubrBias(int32_t count, int32_t charStringType);

protected:
    void AddError(const GLocalizedString& message) override;

    virtual void OnOperator(int32_t code) { (void)code; }
    virtual void OnWidth(double width) { (void)width; }
    virtual void OnNumber(double value) { (void)value; }
    // A line or curve that drew nothing for want of operands, in item of
    // index: the bytes from..to of the charstring are its operands and
    // operator when they all stand in it after the operator before, so that
    // dropping them changes nothing; from is -1 otherwise.
    virtual void OnNothingDrawn(const GFCFFObject* index, int32_t item, int32_t from, int32_t to) {
        (void)index, (void)item, (void)from, (void)to;
    }

    void AddStems();
    void DetectWidth(bool even);
    void CallOtherSubr();
    void MoveOperandsToT1Stack(int32_t n);
    // 700324 at the current charstring.
    void ReportCorrupt();
    // The top DICT, or null with 700320.
    const GFCFFDict* GetTopDict();

private:
    // One charstring's walk; false at the first error.
    bool Walk(const GFCFFObject* index, int32_t item, const GBuffer& bytes, int32_t type, int32_t fd);
    bool CallSubr(bool global, int32_t fd);
    bool Accents();
    void ReadFDSelect(const GFCFFData& entry, GFReport& report);
    // The font DICT of FDArray at fd, or null (reported); -1 and a font
    // without FDArray give null without a report.
    const GFCFFDict* GetFontDict(int32_t fd, bool& failed);
    bool CharStringTypeOf(const GFCFFDict& dict, int32_t& type);
    int32_t FindCharStringType(int32_t fd);
    const GFCFFIndex* FindLocalSubrs(int32_t fd);

    const GFCFFFontData* fontData;
    GArray<double> weights;
    GFCFFCharStringState state;
    GBuffer maskData;
    int32_t callDepth;
    int32_t subrDepth;
    int32_t accentDepth;
    int32_t operatorCount;
    int32_t maxSubrDepth;
    bool errorFlag;
    bool widthSeen;
    // The last stem operator was hstem or vstem: implicit stems before a
    // mask are reported as vstem then, else as vstemhm.
    bool plainStems;
    bool fdSelectRead;
    GArray<int32_t> glyphFontDicts;
    std::unique_ptr<GFReport> fdSelectReport;
    std::unique_ptr<GFCFFCharset> charset;
    std::unique_ptr<GFReport> charsetReport;
    // What the lookups found for each font dict; failures are looked up
    // (and reported) again.
    GHashMap<int32_t, int32_t> charStringTypes;
    GHashMap<int32_t, const GFCFFIndex*> localSubrs;
};
