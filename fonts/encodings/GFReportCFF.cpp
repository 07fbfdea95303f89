#include "fonts/encodings/GFReportCFF.h"

#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/objects/GFMessages.h"

namespace {

const char* OperatorName(uint16_t op) {
    switch (op) {
        case 0:
            return "Version";
        case 1:
            return "Notice";
        case 2:
            return "FullName";
        case 3:
            return "FamilyName";
        case 4:
            return "Weight";
        case 5:
            return "FontBBox";
        case 6:
            return "BlueValues";
        case 7:
            return "OtherBlues";
        case 8:
            return "FamilyBlues";
        case 9:
            return "FamilyOtherBlues";
        case 10:
            return "StdHW";
        case 11:
            return "StdVW";
        case 13:
            return "UniqueID";
        case 14:
            return "XUID";
        case 15:
            return "CharSet";
        case 16:
            return "Encoding";
        case 17:
            return "CharStrings";
        case 18:
            return "Private";
        case 19:
            return "Subrs";
        case 20:
            return "DefaultWidthX";
        case 21:
            return "NominalWidthX";
        case 3072:
            return "Copyright";
        case 3073:
            return "IsFixedPitch";
        case 3074:
            return "ItalicAngle";
        case 3075:
            return "UnderlinePosition";
        case 3076:
            return "UnderlineThickness";
        case 3077:
            return "PaintType";
        case 3078:
            return "CharStringType";
        case 3079:
            return "FontMatrix";
        case 3080:
            return "StrokeWidth";
        case 3081:
            return "BlueScale";
        case 3082:
            return "BlueShift";
        case 3083:
            return "BlueFuzz";
        case 3084:
            return "StemSnapH";
        case 3085:
            return "StemSnapV";
        case 3086:
            return "ForceBold";
        case 3089:
            return "LanguageGroup";
        case 3090:
            return "ExpansionFactor";
        case 3091:
            return "InitialRandomSeed";
        case 3092:
            return "SyntheticBase";
        case 3093:
            return "PostScript";
        case 3094:
            return "BaseFontName";
        case 3095:
            return "BaseFontBlend";
        case 3102:
            return "ROS";
        case 3103:
            return "CIDFontVersion";
        case 3104:
            return "CIDFontRevision";
        case 3105:
            return "CIDFontType";
        case 3106:
            return "CIDCount";
        case 3107:
            return "UIDBase";
        case 3108:
            return "FDArray";
        case 3109:
            return "FDSelect";
        case 3110:
            return "FontName";
        default:
            return nullptr;
    }
}

// One step of the walk: a DICT or DICT INDEX, the next child to look at
// and the length of the path up to it.
struct Frame {
    const GFCFFObject* object;
    int32_t next;
    int32_t pathLength;
};

int32_t ChildCount(const GFCFFObject* o) {
    if (o->GetType() == kGFCFFDict) return static_cast<const GFCFFDict*>(o)->GetEntryCount();
    return static_cast<const GFCFFDictIndex*>(o)->GetCount();
}

const GFCFFObject* Child(const GFCFFObject* o, int32_t i) {
    if (o->GetType() == kGFCFFDict) return static_cast<const GFCFFDict*>(o)->GetObject(i);
    return static_cast<const GFCFFDictIndex*>(o)->GetAt(i);
}

void AppendStep(const GFCFFObject* o, int32_t i, GBuffer& path) {
    if (path.GetLength() > 0) path += '/';
    if (o->GetType() == kGFCFFDict) {
        GBuffer name;
        GFReportCFF::GetOperatorName(static_cast<const GFCFFDict*>(o)->GetOperator(i), name);
        path += name;
    } else {
        path += GBuffer(i);
    }
}

bool Searchable(const GFCFFObject* o) {
    return o && (o->GetType() == kGFCFFDict || o->GetType() == kGFCFFDictIndex);
}

}  // namespace

GFReportCFF::GFReportCFF(GFReport* report, const GFCFFFontData* font)
    : GFReportAdapter(report), fontData(font), currentObject(nullptr), currentIndex(-1), labelled(0) {}

GFReportCFF::~GFReportCFF() = default;

void GFReportCFF::SetCurrentObject(const GFCFFObject* object, int32_t index) {
    currentObject = object;
    currentIndex = index;
}

void GFReportCFF::GetCurrentObject(const GFCFFObject*& object, int32_t& index) const {
    object = currentObject;
    index = currentIndex;
}

void GFReportCFF::GetOperatorName(uint16_t op, GBuffer& name) {
    if (const char* known = OperatorName(op)) {
        name = known;
    } else {
        name = "Op";
        name += GBuffer(static_cast<unsigned>(op));
    }
}

bool GFReportCFF::FindPath(const GFCFFObject* object, GBuffer& path) const {
    path.SetLength(0);
    if (!object || !fontData) return false;
    const GFCFFFontData& font = *fontData;
    if (object == &font.GetNameIndex()) {
        path = "NameIndex";
        return true;
    }
    if (object == &font.GetTopDictIndex()) {
        path = "TopDictIndex";
        return true;
    }
    if (object == &font.GetStringIndex()) {
        path = "StringIndex";
        return true;
    }
    if (object == &font.GetGlobalSubrIndex()) {
        path = "GlobalSubrIndex";
        return true;
    }
    // Depth first in entry order, each object entered once, with a stack
    // of its own: a font read from a file may nest deeply.
    GBuffer walk;
    std::vector<Frame> stack{{&font.GetTopDictIndex(), 0, 0}};
    GSet<const GFCFFObject*> visited;
    visited.Insert(stack.back().object);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= ChildCount(frame.object)) {
            stack.pop_back();
            continue;
        }
        const int32_t i = frame.next++;
        const GFCFFObject* parent = frame.object;
        const GFCFFObject* child = Child(parent, i);
        walk.SetLength(frame.pathLength);
        AppendStep(parent, i, walk);
        if (child == object) {
            path = "TopDictIndex/";
            path += walk;
            return true;
        }
        if (Searchable(child) && visited.Insert(child)) stack.push_back({child, 0, walk.GetLength()});
    }
    return false;
}

GLocalizedString GFReportCFF::Label(const GFCFFObject* object, int32_t index,
                                    const GLocalizedString& message) const {
    GBuffer path;
    if (!FindPath(object, path)) return message;
    if (index >= 0) {
        if (object->GetType() == kGFCFFIndex || object->GetType() == kGFCFFDictIndex) {
            path += '/';
            path += GBuffer(index);
        } else if (object->GetType() == kGFCFFDict) {
            GBuffer name;
            GetOperatorName(static_cast<uint16_t>(index), name);
            path += '/';
            path += name;
        }
    }
    GLocalizedString labelled(GFMessage::kLabel);
    labelled.AddStringArgument(GString::FromUTF8(path.GetData(), path.GetLength()));
    labelled.AddMessageArgument(message);
    return labelled;
}

GLocalizedString GFReportCFF::At(const GFCFFObject* object, int32_t index, const GLocalizedString& message) {
    if (!fontData || labelled >= kMaxLabelled) return message;
    ++labelled;
    return Label(object, index, message);
}

void GFReportCFF::ReportObjectError(const GFCFFObject* object, int32_t code) {
    ReportErrorText(object, GLocalizedString(code));
}

void GFReportCFF::ReportObjectWarning(const GFCFFObject* object, int32_t code) {
    ReportWarningText(object, GLocalizedString(code));
}

void GFReportCFF::ReportErrorText(const GFCFFObject* object, const GLocalizedString& message) {
    AddError(object ? At(object, -1, message) : At(currentObject, currentIndex, message));
}

void GFReportCFF::ReportWarningText(const GFCFFObject* object, const GLocalizedString& message) {
    AddWarning(object ? At(object, -1, message) : At(currentObject, currentIndex, message));
}

void GFReportCFF::ReportError(const GFCFFObject* object, int32_t index, const GLocalizedString& message) {
    AddError(At(object, index, message));
}

void GFReportCFF::ReportItemWarning(const GFCFFObject* object, int32_t index,
                                    const GLocalizedString& message) {
    AddWarning(At(object, index, message));
}

void GFReportCFF::ReportEntryWarning(const GFCFFObject* dict, uint16_t op, const GLocalizedString& message) {
    AddWarning(At(dict, op, message));
}

GFReportCFF::PositionScope::PositionScope(GFReportCFF& r, const GFCFFObject* object, int32_t index)
    : report(r) {
    report.GetCurrentObject(savedObject, savedIndex);
    report.SetCurrentObject(object, index);
}

GFReportCFF::PositionScope::~PositionScope() { report.SetCurrentObject(savedObject, savedIndex); }
