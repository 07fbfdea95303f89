#include "fonts/cff/GFCFFCharStringOperators.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"

namespace {

struct Row {
    uint16_t code;
    const char* name;
};

const Row kCharStringOperatorNames[] = {
    {1, "hstem"},
    {3, "vstem"},
    {4, "vmoveto"},
    {5, "rlineto"},
    {6, "hlineto"},
    {7, "vlineto"},
    {8, "rrcurveto"},
    {9, "closepath"},
    {10, "callsubr"},
    {11, "return"},
    {13, "hsbw"},
    {14, "endchar"},
    {18, "hstemhm"},
    {19, "hintmask"},
    {20, "cntrmask"},
    {21, "rmoveto"},
    {22, "hmoveto"},
    {23, "vstemhm"},
    {24, "rcurveline"},
    {25, "rlinecurve"},
    {26, "vvcurveto"},
    {27, "hhcurveto"},
    {29, "callgsubr"},
    {30, "vhcurveto"},
    {31, "hvcurveto"},
    {3072, "dotsection"},
    {3073, "vstem3"},
    {3074, "hstem3"},
    {3075, "and"},
    {3076, "or"},
    {3077, "not"},
    {3078, "seac"},
    {3079, "sbw"},
    {3081, "abs"},
    {3082, "add"},
    {3083, "sub"},
    {3084, "div"},
    {3086, "neg"},
    {3087, "eq"},
    {3088, "callothersubr"},
    {3089, "pop"},
    {3090, "drop"},
    {3092, "put"},
    {3093, "get"},
    {3094, "ifelse"},
    {3095, "random"},
    {3096, "mul"},
    {3098, "sqrt"},
    {3099, "dup"},
    {3100, "exch"},
    {3101, "index"},
    {3102, "roll"},
    {3105, "setcurrentpoint"},
    {3106, "hflex"},
    {3107, "flex"},
    {3108, "hflex1"},
    {3109, "flex1"},
};
static_assert(std::size(kCharStringOperatorNames) == 57);

const char* kUnnamed = "operator";
constexpr int kUnnamedLength = 8;

const GHashMap<GBuffer, uint16_t>& CodesByName() {
    // Built on first use and kept for the process: the one table here that
    // several threads may ask for at once.
    static std::once_flag once;
    static GHashMap<GBuffer, uint16_t>* codes = nullptr;
    std::call_once(once, [] {
        static GHashMap<GBuffer, uint16_t> table;
        for (const Row& row : kCharStringOperatorNames) table.Set(GBuffer(row.name), row.code);
        codes = &table;
    });
    return *codes;
}

}  // namespace

void GFCFFGetOperatorName(uint16_t code, GBuffer& name) {
    for (const Row& row : kCharStringOperatorNames) {
        if (row.code == code) {
            name = row.name;
            return;
        }
    }
    name = kUnnamed;
    name += GBuffer(static_cast<int>(code));
}

bool GFCFFGetOperatorCode(const GBuffer& name, uint16_t& code) {
    const GHashMap<GBuffer, uint16_t>& codes = CodesByName();
    if (name.GetLength() >= kUnnamedLength && std::memcmp(name.GetData(), kUnnamed, kUnnamedLength) == 0) {
        const GBuffer rest = name.Mid(kUnnamedLength, name.GetLength() - kUnnamedLength);
        code = static_cast<uint16_t>(rest.ToInteger());
        return GBuffer(static_cast<int>(code)) == rest;
    }
    return codes.Find(name, code);
}

bool GFCFFIsLineOrCurveOperator(int32_t code) {
    switch (code) {
        case GFCFFOp::kRLineTo:
        case GFCFFOp::kHLineTo:
        case GFCFFOp::kVLineTo:
        case GFCFFOp::kRRCurveTo:
        case GFCFFOp::kRCurveLine:
        case GFCFFOp::kRLineCurve:
        case GFCFFOp::kVVCurveTo:
        case GFCFFOp::kHHCurveTo:
        case GFCFFOp::kVHCurveTo:
        case GFCFFOp::kHVCurveTo:
            return true;
        default:
            return false;
    }
}

bool GFCFFIsStackOperator(int32_t code) {
    switch (code) {
        case GFCFFOp::kAnd:
        case GFCFFOp::kOr:
        case GFCFFOp::kNot:
        case GFCFFOp::kAbs:
        case GFCFFOp::kAdd:
        case GFCFFOp::kSub:
        case GFCFFOp::kDiv:
        case GFCFFOp::kNeg:
        case GFCFFOp::kEq:
        case GFCFFOp::kDrop:
        case GFCFFOp::kPut:
        case GFCFFOp::kGet:
        case GFCFFOp::kIfElse:
        case GFCFFOp::kRandom:
        case GFCFFOp::kMul:
        case GFCFFOp::kSqrt:
        case GFCFFOp::kDup:
        case GFCFFOp::kExch:
        case GFCFFOp::kIndex:
        case GFCFFOp::kRoll:
            return true;
        default:
            return false;
    }
}
