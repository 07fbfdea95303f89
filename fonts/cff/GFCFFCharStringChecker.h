#pragma once

#include <cstdint>

#include "fonts/cff/GFCFFCharStringProcessor.h"

class GBuffer;

// A processor told when a glyph's whole charstring (with its subroutines and
// accent components) has been interpreted.
class GFCFFCharStringChecker : public GFCFFCharStringProcessor {
public:
    explicit GFCFFCharStringChecker(const GFCFFFontData* font) : GFCFFCharStringProcessor(font) {}
    ~GFCFFCharStringChecker() override;

    bool Process(const GFCFFObject* index, int32_t item, int32_t fd) override;

protected:
    virtual void OnCharStringEnd() = 0;
};

// Checks the structure of Type 2 charstrings: stems all plain or all of the
// hint-mask kind, masks that agree with the stems, no Type 1 operator, and
// the order width, stems, masks, subpaths each opened by a moveto, endchar.
// Every finding is a warning (700606 to 700614); the result of Process is
// the interpreter's. One thread at a time.
class GFCFFCharStringChecker2 : public GFCFFCharStringChecker {
public:
    explicit GFCFFCharStringChecker2(const GFCFFFontData* font);
    ~GFCFFCharStringChecker2() override;

    // 3 hstem, 4 vstem, 5 cntrmask, 6 hintmask, 7 move, 8 subpath, 9
    // endchar, 0 any other operator.
    static int32_t GetOperatorKind(int32_t code);
    static void GetStateName(int32_t state, GBuffer& name);

protected:
    void OnOperator(int32_t code) override;
    void OnWidth(double width) override;
    void OnCharStringEnd() override;

private:
    void Reset();
    void WarnWithName(int32_t code, int32_t op, int32_t state);

    int32_t state;
    int32_t stemMode;
    int32_t stemCount;
};
