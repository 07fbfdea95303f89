#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "pdf/paths/GAPDFPathSupport.h"

namespace {

constexpr const char* kAnnotationSubtypes[] = {
    "Text",        "Link",      "FreeText",       "Line",     "Square",    "Circle",     "Polygon",
    "PolyLine",    "Highlight", "Underline",      "Squiggly", "StrikeOut", "Caret",      "Stamp",
    "Ink",         "Popup",     "FileAttachment", "Sound",    "Movie",     "Screen",     "Widget",
    "PrinterMark", "TrapNet",   "Watermark",      "3D",       "Redact",    "Projection", "RichMedia",
};
static_assert(sizeof(kAnnotationSubtypes) / sizeof(kAnnotationSubtypes[0]) == 28);

constexpr const char* kFieldTypes[] = {"Btn", "Tx", "Ch", "Sig"};

struct Keys {
    GName subtype{"Subtype"};
    GName ft{"FT"};
    GName parent{"Parent"};
    GName s{"S"};
    GName type{"Type"};
    GName p{"P"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

template <size_t N>
bool NameIn(const GAObject& value, const char* const (&list)[N]) {
    if (!value.IsValid() || value.GetType() != kGANameType) return false;
    const GAName name(value);
    for (const char* entry : list) {
        if (name.IsEqual(GBuffer(entry))) return true;
    }
    return false;
}

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }

// The object steps above the end of path; null when the path is too short or
// leads nowhere.
GAObject Ancestor(const GADoc& doc, const GAPDFPathExpression& path, int32_t steps) {
    if (path.GetCount() <= steps) return GAObject();
    GAPDFPathExpression above(path);
    for (int32_t i = 0; i < steps; ++i) above.RemoveLast();
    return GAPDFPathSupport::GetObject(doc, above);
}

using Rows = GArray<GAPDFPathRule>;

GAPDFPathPredicate Annotation(int32_t steps) {
    switch (steps) {
        case 1:
            return [](const GADoc& d, const GAPDFPathExpression& p) {
                return GAPDFPathSupport::IsAnnotationAt(d, p, 1);
            };
        case 2:
            return [](const GADoc& d, const GAPDFPathExpression& p) {
                return GAPDFPathSupport::IsAnnotationAt(d, p, 2);
            };
        default:
            return [](const GADoc& d, const GAPDFPathExpression& p) {
                return GAPDFPathSupport::IsAnnotationAt(d, p, 3);
            };
    }
}

GAPDFPathPredicate Element(int32_t steps) {
    if (steps == 1) {
        return [](const GADoc& d, const GAPDFPathExpression& p) {
            return GAPDFPathSupport::IsStructureElementAt(d, p, 1);
        };
    }
    return [](const GADoc& d, const GAPDFPathExpression& p) {
        return GAPDFPathSupport::IsStructureElementAt(d, p, 2);
    };
}

GAPDFPathPredicate NoDate() {
    return [](const GADoc& d, const GAPDFPathExpression& p) { return !GAPDFPathSupport::IsPDFDateAt(d, p); };
}

struct Row {
    const char* expression;
    GAPDFPathPredicate predicate;
};

Rows Build(std::initializer_list<Row> rows) {
    Rows table;
    table.Reserve(static_cast<int32_t>(rows.size()));
    for (const Row& row : rows) {
        GAPDFPathRule rule;
        rule.expression.Parse(GBuffer(row.expression));
        rule.predicate = row.predicate ? row.predicate : GAPDFPathPredicate(&GAPDFPathSupport::AlwaysTrue);
        table.Append(rule);
    }
    return table;
}

}  // namespace

bool GAPDFPathSupport::AlwaysTrue(const GADoc&, const GAPDFPathExpression&) { return true; }

bool GAPDFPathSupport::IsAnnotationAt(const GADoc& doc, const GAPDFPathExpression& path, int32_t steps) {
    const GAObject holder = Ancestor(doc, path, steps);
    return IsDict(holder) && NameIn(GADict(holder).Get(K().subtype), kAnnotationSubtypes);
}

bool GAPDFPathSupport::IsFormFieldAt(const GADoc& doc, const GAPDFPathExpression& path) {
    GAObject current = Ancestor(doc, path, 2);
    for (int32_t i = 0; i < kMaxChain && IsDict(current); ++i) {
        const GADict dict(current);
        const GAObject type = dict.Get(K().ft);
        if (type.IsValid() && type.GetType() == kGANameType) return NameIn(type, kFieldTypes);
        current = dict.Get(K().parent);
    }
    return false;
}

bool GAPDFPathSupport::IsStructureElementAt(const GADoc& doc, const GAPDFPathExpression& path,
                                            int32_t steps) {
    GAObject current = Ancestor(doc, path, steps);
    if (!IsDict(current)) return false;
    const GAObject s = GADict(current).Get(K().s);
    if (!s.IsValid() || s.GetType() != kGANameType) return false;
    static const char* const kStructureTypes[] = {"StructTreeRoot", "StructElem"};
    for (int32_t i = 0; i < kMaxChain && IsDict(current); ++i) {
        const GADict dict(current);
        const GAObject type = dict.Get(K().type);
        if (type.IsValid() && type.GetType() == kGANameType) return NameIn(type, kStructureTypes);
        current = dict.Get(K().p);
    }
    return false;
}

bool GAPDFPathSupport::IsPDFDateAt(const GADoc& doc, const GAPDFPathExpression& path) {
    const GAObject value = GetObject(doc, path);
    if (!value.IsValid() || value.GetType() != kGAStringType) return false;
    GString text;
    GAString(value).GetText(text);
    return GDateValue::IsValidPDFDate(text.ToBuffer(GEncoding::GetASCII())) != 0;
}

bool GAPDFPathSupport::IsThreadActionAt(const GADoc& doc, const GAPDFPathExpression& path) {
    const GAObject holder = Ancestor(doc, path, 1);
    if (!IsDict(holder)) return false;
    static const char* const kThread[] = {"Thread"};
    return NameIn(GADict(holder).Get(K().s), kThread);
}

const GArray<GAPDFPathRule>& GAPDFPathSupport::GetTextStringPaths() {
    static const Rows table = Build({
        {"/Root /Lang", nullptr},
        {"/Root /Outlines /First | /Last ( /First | /Last | /Prev | /Next )* /Title", nullptr},
        {"( ... )* /Contents", Annotation(1)},
        {"( ... )* /T", Annotation(1)},
        {"( ... )* /RC", Annotation(1)},
        {"( ... )* /State", Annotation(1)},
        {"( ... )* /StateModel", Annotation(1)},
        {"( ... )* /MK /CA", Annotation(2)},
        {"( ... )* /MK /AC", Annotation(2)},
        {"( ... )* /MK /RC", Annotation(2)},
        {"( ... )* /OverlayText", Annotation(1)},
        {"( ... )* /AP /N | /R | /D /MarkStyle", Annotation(3)},
        {"( ... )* /3DV", Annotation(1)},
        {"( ... )* /SV /AppearanceFilter",
         [](const GADoc& d, const GAPDFPathExpression& p) { return GAPDFPathSupport::IsFormFieldAt(d, p); }},
        {"( ... )* /Ref /Page", nullptr},
        {"( ... )* /DocMDP | /UR3 | /DigSig /Location", nullptr},
        {"( ... )* /DocMDP | /UR3 | /DigSig /Reason", nullptr},
        {"( ... )* /DocMDP | /UR3 | /DigSig /ContactInfo", nullptr},
        {"( ... )* /DocMDP | /UR3 | /DigSig /Reference [...] /TransformParams /Msg", nullptr},
        {"/Info /Title", nullptr},
        {"/Info /Author", nullptr},
        {"/Info /Subject", nullptr},
        {"/Info /Keywords", nullptr},
        {"/Info /Producer", nullptr},
        {"( ... )* /I /Title", nullptr},
        {"( ... )* /I /Author", nullptr},
        {"( ... )* /I /Subject", nullptr},
        {"( ... )* /I /Keywords", nullptr},
        {"( ... )* /I /Producer", nullptr},
        {"( ... )* /T", Element(1)},
        {"( ... )* /Lang", Element(1)},
        {"( ... )* /Alt", Element(1)},
        {"( ... )* /E", Element(1)},
        {"( ... )* /ActualText", Element(1)},
        {"( ... )* /Phoneme", Element(1)},
        {"( ... )* /NS /NS", Element(2)},
        {"( ... )* ( /RoleMapNS /... [1] )? /NS", nullptr},
        {"/Root /StructTreeRoot /Namespaces [...] ( /RoleMapNS /... [1] )? /NS", nullptr},
        {"/Root /Requirements [...] /RH ( [...] )? /Script", nullptr},
        {"( ... )* /OutputIntents [...] /OutputCondition", nullptr},
        {"( ... )* /OutputIntents [...] /OutputConditionIdentifier", nullptr},
        {"( ... )* /OutputIntents [...] /RegistryName", nullptr},
        {"( ... )* /OutputIntents [...] /Info", nullptr},
        {"( ... )* /XN", nullptr},
        {"( ... )* /IN", nullptr},
        {"( ... )* /UU", nullptr},
        {"( ... )* /DU", nullptr},
        {"( ... )* /NM", nullptr},
        {"( ... )* /TRL", nullptr},
        {"( ... )* /SubjectDN [...] /...", nullptr},
        {"( ... )* /LegalAttestation", nullptr},
        {"( ... )* /UT", nullptr},
        {"( ... )* /DestOutputProfileRef /ProfileName", nullptr},
        {"( ... )* /TrapStyles", nullptr},
        {"( ... )* /Subj", nullptr},
        {"( ... )* /U3DPath ( [...] )?", nullptr},
        {"( ... )* /Summary", nullptr},
        {"( ... )* /Short", nullptr},
        {"( ... )* /Fields [...]", nullptr},
        {"( ... )* /Reasons [...]", nullptr},
        {"( ... )* /TU", nullptr},
        {"( ... )* /Creator", nullptr},
        {"( ... )* /TM", nullptr},
        {"( ... )* /Attestation", nullptr},
        {"( ... )* /RD", nullptr},
        {"( ... )* /PS", nullptr},
        {"( ... )* /SS", nullptr},
        {"( ... )* /Order [...] [0]", nullptr},
        {"( ... )* /RV", nullptr},
        {"( ... )* /DS", nullptr},
        {"( ... )* /N1", nullptr},
        {"( ... )* /N2", nullptr},
        {"( ... )* /Comments", nullptr},
        {"( ... )* /RC", nullptr},
        {"( ... )* /JS", nullptr},
        {"( ... )* /Desc", nullptr},
        {"( ... )* /RT", nullptr},
        {"( ... )* /Lang", nullptr},
        {"( ... )* /Opt [...] ( [...] )?", nullptr},
        {"( ... )* /DV", nullptr},
        {"( ... )* /T ( [...] )?", nullptr},
        {"( ... )* /3DA", nullptr},
        {"( ... )* /Name", nullptr},
        {"( ... )* /P [...] /F", nullptr},
        {"( ... )* /V", nullptr},
        {"( ... )* /R", nullptr},
        {"( ... )* /C", nullptr},
        {"( ... )* /A ( [...] )?", nullptr},
        {"( ... )* /Data", nullptr},
        {"( ... )* /M", NoDate()},
        {"( ... )* /CI /... /P", nullptr},
        {"/Root /PageLabels ( ... )* /P", nullptr},
        {"( ... )* /N", nullptr},
        {"( ... )* /CI /... /D", NoDate()},
        {"( ... )* /CI /...", NoDate()},
        {"( ... )* /D",
         [](const GADoc& d, const GAPDFPathExpression& p) {
             return GAPDFPathSupport::IsThreadActionAt(d, p);
         }},
        {"( ... )* /U", nullptr},
    });
    return table;
}

const GArray<GAPDFPathRule>& GAPDFPathSupport::GetByteStringPaths() {
    static const Rows table = Build({
        {"( ... )* /SI ( [...] )? /C /P", nullptr},
        {"( ... )* /Win /P", nullptr},
        {"( ... )* /Win /F", nullptr},
        {"( ... )* /Win /O", nullptr},
        {"( ... )* /T /P", nullptr},
        {"( ... )* /T /N", nullptr},
        {"( ... )* /MH | /BE /C /V [...] /U", nullptr},
        {"( ... )* /PID /U", nullptr},
        {"( ... )* /SI ( [...] )? /AU", nullptr},
        {"( ... )* /SI ( [...] )? /AU /U", nullptr},
        {"( ... )* /Encrypt /U", nullptr},
    });
    return table;
}

const GArray<GAPDFPathRule>& GAPDFPathSupport::GetNameStringPaths() {
    static const Rows table = Build({
        {"( ... )* /UF", nullptr},
        {"( ... )* /3DD ( /3DD )? /Resources ( /Kids [...] )* /Names [...]", nullptr},
        {"( ... )* /Renditions ( /Kids [...] )* /Names [...] ( /N )?", nullptr},
    });
    return table;
}

const GArray<GAPDFPathRule>& GAPDFPathSupport::GetTextStreamPaths() {
    static const Rows table = Build({
        {"( ... )* /RV", nullptr},
        {"( ... )* /RC", nullptr},
        {"( ... )* /JS", nullptr},
    });
    return table;
}
