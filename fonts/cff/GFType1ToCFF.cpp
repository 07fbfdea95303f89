#include "fonts/cff/GFType1ToCFF.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TYPE1_TABLES_H
#include FT_CID_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFCharStringToType2.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFEncoding.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/objects/GFCIDFontProgram.h"
#include "fonts/objects/GFMessages.h"

namespace {

// The clear text is searched for a few keys only; a program whose clear
// text is longer than this is searched in its first part.
constexpr int64_t kClearTextLimit = 1 << 20;

GFCFFObjectRef Data(GBuffer bytes) {
    return GFCFFObjectRef(new GFCFFData(std::make_unique<GBuffer>(std::move(bytes))));
}

// The bytes of the face's program, at most limit of them.
GBuffer ReadProgram(FT_Face face, int64_t limit) {
    GBuffer text;
    FT_Stream stream = face->stream;
    if (!stream || stream->size > INT32_MAX) return text;
    const int64_t size = std::min<int64_t>(static_cast<int64_t>(stream->size), limit);
    text.SetLength(static_cast<int>(size));
    unsigned long got = 0;
    if (stream->read) {
        got = stream->read(stream, 0, reinterpret_cast<unsigned char*>(text.GetWritableData()),
                           static_cast<unsigned long>(size));
    } else if (stream->base) {
        std::memcpy(text.GetWritableData(), stream->base, static_cast<size_t>(size));
        got = static_cast<unsigned long>(size);
    }
    text.SetLength(static_cast<int>(got));
    return text;
}

// The clear-text part of the face's program: its stream up to "eexec".
GBuffer ReadClearText(FT_Face face) {
    GBuffer text = ReadProgram(face, kClearTextLimit);
    const int end = text.Find(GBuffer("eexec"));
    if (end >= 0) text.SetLength(end);
    return text;
}

// The big-endian number of size bytes (0 to 4) at p.
int64_t BigEndian(const uint8_t* p, int32_t size) {
    int64_t value = 0;
    for (int32_t i = 0; i < size; ++i) value = value << 8 | p[i];
    return value;
}

// Type 1 charstring decryption (key 4330), then the lenIV bytes dropped.
GBuffer Decrypt(const uint8_t* p, int64_t length, int32_t lenIV) {
    if (lenIV < 0) return GBuffer(p, static_cast<int>(length));
    GBuffer out;
    out.SetLength(static_cast<int>(length));
    uint16_t r = 4330;
    char* q = out.GetWritableData();
    for (int64_t i = 0; i < length; ++i) {
        const uint8_t c = p[i];
        q[i] = static_cast<char>(c ^ (r >> 8));
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    }
    return out.Mid(lenIV, out.GetLength() - lenIV);
}

}  // namespace

GFType1ToCFF::GFType1ToCFF(FT_FaceRec_* face) : face(face), fontData(nullptr), report(nullptr, nullptr) {}

GFType1ToCFF::~GFType1ToCFF() = default;

std::unique_ptr<GFCFFFontData> GFType1ToCFF::Convert(GFReport* caller, bool toType2, bool check) {
    auto font = std::make_unique<GFCFFFontData>();
    struct Restore {
        GFType1ToCFF& self;
        GFCFFFontData* saved;
        ~Restore() {
            self.fontData = saved;
            self.report.SetReport(nullptr);
            self.report.SetFontData(nullptr);
        }
    } restore{*this, fontData};
    fontData = font.get();
    report.SetReport(caller);
    report.SetFontData(font.get());
    font->SetVersion(1, 0);
    const char* format = FT_Get_Font_Format(face);
    const bool cid = format && std::strcmp(format, "CID Type 1") == 0;
    if (!format || (!cid && std::strcmp(format, "Type 1") != 0)) {
        report.ReportObjectError(nullptr, GFMessage::kType1ToCFF);
        return nullptr;
    }
    clearText = ReadClearText(face);
    const char* name = FT_Get_Postscript_Name(face);
    GArray<GBuffer> names;
    names.Append(GBuffer(name ? name : "Untitled"));
    font->GetNameIndex().SetData(names);
    GRef<GFCFFDict> top(new GFCFFDict());
    font->GetTopDictIndex().Append(top);
    if (!(cid ? FillCIDTopDict(*top) : FillType1TopDict(*top))) return nullptr;
    if (!font->GetStringIndex().SetData(strings.GetCustomStrings(), caller)) return nullptr;
    if (toType2) {
        GFCFFCharStringToType2 converter(font.get());
        FT_Multi_Master master;
        if (FT_Get_Multi_Master(face, &master) == 0 && master.num_designs > 0) {
            FT_Fixed fixed[T1_MAX_MM_DESIGNS];
            FT_UInt count = T1_MAX_MM_DESIGNS;
            if (FT_Get_MM_WeightVector(face, &count, fixed) == 0) {
                GArray<double> weights;
                for (FT_UInt i = 0; i < count; ++i) weights.Append(fixed[i] / 65536.0);
                converter.SetWeightVector(weights);
            }
        }
        if (!converter.ConvertAll(&report, check)) return nullptr;
    }
    return font;
}

void GFType1ToCFF::Fail(const GFCFFDict& dict, uint16_t op) {
    report.ReportError(&dict, op, GLocalizedString(GFMessage::kType1ToCFF));
}

bool GFType1ToCFF::WriteOperands(GFCFFDict& dict, uint16_t op, GBuffer operands, bool ok) {
    if (!ok) {
        Fail(dict, op);
        return false;
    }
    dict.Append(op, Data(std::move(operands)), kGFCFFOperands);
    return true;
}

bool GFType1ToCFF::WriteString(GFCFFDict& dict, uint16_t op, const char* text) {
    if (!text || !*text) return true;
    GBuffer operands;
    const bool ok = GFCFFAppendInteger(operands, strings.CffStandardStrings(GBuffer(text)));
    return WriteOperands(dict, op, std::move(operands), ok);
}

bool GFType1ToCFF::WriteInteger(GFCFFDict& dict, uint16_t op, int64_t value, int64_t defaultValue) {
    if (value == defaultValue) return true;
    GBuffer operands;
    const bool ok =
        value >= INT32_MIN && value <= INT32_MAX && GFCFFAppendInteger(operands, static_cast<int32_t>(value));
    return WriteOperands(dict, op, std::move(operands), ok);
}

bool GFType1ToCFF::WriteReal(GFCFFDict& dict, uint16_t op, double value, double defaultValue) {
    if (value == defaultValue) return true;
    GBuffer operands;
    const bool ok = GFCFFAppendReal(operands, value);
    return WriteOperands(dict, op, std::move(operands), ok);
}

bool GFType1ToCFF::WriteFixed(GFCFFDict& dict, uint16_t op, int64_t value, int64_t defaultValue) {
    if (value == defaultValue) return true;
    GBuffer operands;
    const bool ok = GFCFFAppendReal(operands, value / 65536.0);
    return WriteOperands(dict, op, std::move(operands), ok);
}

bool GFType1ToCFF::WriteDeltaArray(GFCFFDict& dict, uint16_t op, const int16_t* values, int32_t count) {
    if (count <= 0) return true;
    GBuffer operands;
    bool ok = true;
    int32_t previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        ok = ok && GFCFFAppendInteger(operands, values[i] - previous);
        previous = values[i];
    }
    return WriteOperands(dict, op, std::move(operands), ok);
}

bool GFType1ToCFF::FindNumbers(const char* key, double* values, int32_t count) const {
    const GBuffer needle(key);
    for (int at = clearText.Find(needle); at >= 0; at = clearText.Find(needle, at + 1)) {
        const int after = at + needle.GetLength();
        // The whole key: the next byte ends the name.
        if (after < clearText.GetLength() &&
            (std::isalnum(static_cast<unsigned char>(clearText.GetData()[after]))))
            continue;
        const std::string rest(clearText.GetData() + after,
                               std::min<size_t>(static_cast<size_t>(clearText.GetLength() - after), 256));
        size_t p = 0;
        int32_t found = 0;
        while (found < count && p < rest.size()) {
            while (p < rest.size() && (rest[p] == ' ' || rest[p] == '[' || rest[p] == '{' ||
                                       rest[p] == '\t' || rest[p] == '\r' || rest[p] == '\n'))
                ++p;
            char* end = nullptr;
            const double v = std::strtod(rest.c_str() + p, &end);
            if (end == rest.c_str() + p || !std::isfinite(v)) break;
            values[found++] = v;
            p = static_cast<size_t>(end - rest.c_str());
        }
        if (found == count) return true;
    }
    return false;
}

bool GFType1ToCFF::FindNumber(const char* key, double& value) const { return FindNumbers(key, &value, 1); }

bool GFType1ToCFF::FindProgramNumber(FT_FaceRec_* face, const char* key, double& value) {
    GFType1ToCFF reader(face);
    reader.clearText = ReadClearText(face);
    return reader.FindNumber(key, value);
}

bool GFType1ToCFF::FillType1TopDict(GFCFFDict& top) {
    if (!WriteFontInfo(top)) return false;
    FT_Byte paintType = 0;
    FT_Get_PS_Font_Value(face, PS_DICT_PAINT_TYPE, 0, &paintType, sizeof paintType);
    if (!WriteInteger(top, 3077, paintType, 0)) return false;
    PS_PrivateRec priv;
    const bool havePrivate = FT_Get_PS_Font_Private(face, &priv) == 0;
    if (!WriteInteger(top, 13, havePrivate ? priv.unique_id : 0, 0)) return false;
    double strokeWidth = 0;
    if (FindNumber("/StrokeWidth", strokeWidth) && !WriteReal(top, 3080, strokeWidth, 0)) return false;
    return WriteFontMatrix(top) && WriteFontBBox(top) && WriteEncoding(top) && WriteGlyphs(top) &&
           WritePrivate(top) && WriteFSType(top);
}

bool GFType1ToCFF::WriteFontInfo(GFCFFDict& top) {
    PS_FontInfoRec info;
    const bool haveInfo = FT_Get_PS_Font_Info(face, &info) == 0;
    if (!haveInfo) std::memset(&info, 0, sizeof info);
    if (!haveInfo) {
        info.underline_position = -100;
        info.underline_thickness = 50;
    }
    // Copyright has no record of FreeType's: it is read from the program.
    std::string copyright;
    const int at = clearText.Find(GBuffer("/Copyright"));
    if (at >= 0) {
        const int open = clearText.FindChar('(', at);
        if (open >= 0 && open < at + 32) {
            int depth = 0;
            for (int i = open; i < clearText.GetLength(); ++i) {
                const char c = clearText.GetData()[i];
                if (c == '\\' && i + 1 < clearText.GetLength()) {
                    copyright += clearText.GetData()[++i];
                    continue;
                }
                if (c == '(' && depth++ == 0) continue;
                if (c == ')' && --depth == 0) break;
                copyright += c;
            }
        }
    }
    double italic = static_cast<double>(info.italic_angle);
    double fromProgram;
    // FreeType keeps the angle as an integer; the program has its fraction.
    if (FindNumber("/ItalicAngle", fromProgram) && std::trunc(fromProgram) == info.italic_angle)
        italic = fromProgram;
    if (!WriteString(top, 0, info.version) || !WriteString(top, 1, info.notice) ||
        !WriteString(top, 3072, copyright.c_str()) || !WriteString(top, 2, info.full_name) ||
        !WriteString(top, 3, info.family_name) || !WriteString(top, 4, info.weight) ||
        !WriteInteger(top, 3073, info.is_fixed_pitch ? 1 : 0, 0) || !WriteReal(top, 3074, italic, 0) ||
        !WriteInteger(top, 3075, info.underline_position, -100) ||
        !WriteInteger(top, 3076, info.underline_thickness, 50) || !WriteInteger(top, 3078, 1, 2))
        return false;
    return true;
}

bool GFType1ToCFF::WriteFontMatrix(GFCFFDict& top) {
    // The program's FontMatrix is in text space already, its translation
    // included; FreeType's normalised matrix (times units per em) stands in
    // where the program's cannot be read.
    double matrix[6] = {0, 0, 0, 0, 0, 0};
    if (!FindNumbers("/FontMatrix", matrix, 6)) {
        FT_Fixed m[4] = {0x10000, 0, 0, 0x10000};
        for (FT_UInt i = 0; i < 4; ++i)
            FT_Get_PS_Font_Value(face, PS_DICT_FONT_MATRIX, i, &m[i], sizeof m[i]);
        const int32_t upem = face->units_per_EM;
        if (upem <= 0) {
            Fail(top, 3079);
            return false;
        }
        // FreeType's order is xx, xy, yx, yy; a FontMatrix's is xx yx xy yy.
        const double values[6] = {
            m[0] / 65536.0 / upem, m[2] / 65536.0 / upem, m[1] / 65536.0 / upem, m[3] / 65536.0 / upem, 0, 0};
        std::copy(values, values + 6, matrix);
    }
    if (matrix[0] == 0.001 && matrix[1] == 0 && matrix[2] == 0 && matrix[3] == 0.001 && matrix[4] == 0 &&
        matrix[5] == 0)
        return true;
    return WriteNumbers(top, 3079, matrix, 6);
}

bool GFType1ToCFF::WriteFontBBox(GFCFFDict& top) {
    FT_Fixed box[4] = {0, 0, 0, 0};
    for (FT_UInt i = 0; i < 4; ++i) FT_Get_PS_Font_Value(face, PS_DICT_FONT_BBOX, i, &box[i], sizeof box[i]);
    if (box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0) return true;
    GBuffer operands;
    bool ok = true;
    for (FT_Fixed v : box) ok = ok && GFCFFAppendReal(operands, v / 65536.0);
    return WriteOperands(top, 5, std::move(operands), ok);
}

bool GFType1ToCFF::WriteEncoding(GFCFFDict& top) {
    T1_EncodingType type = T1_ENCODING_TYPE_NONE;
    FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_TYPE, 0, &type, sizeof type);
    FT_Encoding tag;
    switch (type) {
        case T1_ENCODING_TYPE_NONE:
        case T1_ENCODING_TYPE_STANDARD:
            return true;
        case T1_ENCODING_TYPE_EXPERT: {
            GBuffer operands;
            GFCFFAppendInteger(operands, 1);
            return WriteOperands(top, 16, std::move(operands), true);
        }
        case T1_ENCODING_TYPE_ARRAY:
            tag = FT_ENCODING_ADOBE_CUSTOM;
            break;
        case T1_ENCODING_TYPE_ISOLATIN1:
            tag = FT_ENCODING_ADOBE_LATIN_1;
            break;
        default:
            Fail(top, 16);
            return false;
    }
    FT_CharMap charmap = nullptr;
    for (FT_Int i = face->num_charmaps - 1; i >= 0 && !charmap; --i) {
        if (face->charmaps[i]->encoding == tag) charmap = face->charmaps[i];
    }
    if (!charmap) {
        report.AddErrorCode(GFMessage::kNoEncodingArray);
        Fail(top, 16);
        return false;
    }
    const FT_CharMap saved = face->charmap;
    FT_Set_Charmap(face, charmap);
    // The lowest code of each glyph is its code; the others are kept as
    // supplements.
    GHashMap<int32_t, GFCFFCodeAndSID> map;
    GArray<int32_t> extraCodes, extraSIDs;
    GArray<int32_t> glyphOf;
    glyphOf.SetSize(256);
    for (int32_t code = 255; code >= 0; --code)
        glyphOf[code] = static_cast<int32_t>(FT_Get_Char_Index(face, code));
    if (saved) FT_Set_Charmap(face, saved);
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t glyph = glyphOf[code];
        if (glyph <= 0) continue;
        char name[256];
        if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(glyph), name, sizeof name) != 0) name[0] = 0;
        const int32_t sid = strings.CffStandardStrings(GBuffer(name));
        if (map.Find(glyph)) {
            extraCodes.Append(code);
            extraSIDs.Append(sid);
        } else {
            map.Set(glyph, GFCFFCodeAndSID{static_cast<uint8_t>(code), sid});
        }
    }
    GBuffer data;
    if (!GFCFFWriteEncoding(map, data, &report)) {
        Fail(top, 16);
        return false;
    }
    if (!extraCodes.IsEmpty() && data.GetLength() > 1) {
        const uint8_t format = static_cast<uint8_t>(data.GetData()[0]);
        const int32_t n = static_cast<uint8_t>(data.GetData()[1]);
        const int32_t supplementsAt = 2 + ((format & 0x7F) == 0 ? n : 2 * n);
        GBuffer head = data.Mid(0, supplementsAt);
        int32_t count = 0;
        GBuffer pairs;
        if (format & 0x80) {
            count = static_cast<uint8_t>(data.GetData()[supplementsAt]);
            pairs = data.Mid(supplementsAt + 1, data.GetLength() - supplementsAt - 1);
        }
        if (count + extraCodes.GetCount() > 255) {
            report.AddErrorCode(GFMessage::kTooLarge);
            Fail(top, 16);
            return false;
        }
        for (int32_t i = 0; i < extraCodes.GetCount(); ++i) {
            pairs += static_cast<char>(extraCodes[i]);
            GFCFFAppendBigEndian(pairs, static_cast<uint64_t>(extraSIDs[i]), 2);
        }
        head.GetWritableData()[0] = static_cast<char>(format | 0x80);
        head += static_cast<char>(count + extraCodes.GetCount());
        head += pairs;
        data = head;
    }
    if (data.GetLength() == 1) {
        top.Append(16, Data(std::move(data)), kGFCFFOperands);
    } else {
        top.Append(16, Data(std::move(data)), kGFCFFOffset);
    }
    return true;
}

bool GFType1ToCFF::WriteGlyphs(GFCFFDict& top) {
    GArray<GBuffer> items;
    GArray<int32_t> sids;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        const FT_Long length =
            FT_Get_PS_Font_Value(face, PS_DICT_CHAR_STRING, static_cast<FT_UInt>(g), nullptr, 0);
        GBuffer item;
        if (length > 0) {
            item.SetLength(static_cast<int>(length));
            FT_Get_PS_Font_Value(face, PS_DICT_CHAR_STRING, static_cast<FT_UInt>(g), item.GetWritableData(),
                                 length);
            // The value comes with a terminating zero byte.
            item.SetLength(static_cast<int>(length - 1));
        }
        items.Append(std::move(item));
        char name[256];
        if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name) != 0) name[0] = 0;
        sids.Append(strings.CffStandardStrings(GBuffer(name)));
    }
    GRef<GFCFFIndex> charStrings(new GFCFFIndex());
    if (!charStrings->SetData(items, &report)) {
        Fail(top, 17);
        return false;
    }
    GBuffer charset;
    if (!GFCFFWriteCharset(sids, charset, &report)) {
        Fail(top, 15);
        return false;
    }
    top.Append(15, Data(charset), charset.GetLength() == 1 ? kGFCFFOperands : kGFCFFOffset);
    top.Append(17, GFCFFObjectRef(charStrings.Get()), kGFCFFOffset);
    return true;
}

bool GFType1ToCFF::WritePrivate(GFCFFDict& top) {
    PS_PrivateRec p;
    if (FT_Get_PS_Font_Private(face, &p) != 0) std::memset(&p, 0, sizeof p);
    GRef<GFCFFDict> dict(new GFCFFDict());
    top.Append(18, GFCFFObjectRef(dict.Get()), kGFCFFSizeAndOffset);
    GFCFFDict& d = *dict;
    const int64_t blueScale = p.blue_scale / 1000;
    if (!WriteDeltaArray(d, 6, p.blue_values, p.num_blue_values) ||
        !WriteDeltaArray(d, 7, p.other_blues, p.num_other_blues) ||
        !WriteDeltaArray(d, 8, p.family_blues, p.num_family_blues) ||
        !WriteDeltaArray(d, 9, p.family_other_blues, p.num_family_other_blues) ||
        !WriteFixed(d, 3081, blueScale, 2596) || !WriteInteger(d, 3082, p.blue_shift, 7) ||
        !WriteInteger(d, 3083, p.blue_fuzz, 1) || !WriteInteger(d, 10, p.standard_width[0], 0) ||
        !WriteInteger(d, 11, p.standard_height[0], 0) ||
        !WriteDeltaArray(d, 3084, p.snap_widths, p.num_snap_widths) ||
        !WriteDeltaArray(d, 3085, p.snap_heights, p.num_snap_heights) ||
        !WriteInteger(d, 3086, p.force_bold ? 1 : 0, 0) || !WriteInteger(d, 3089, p.language_group, 0) ||
        !WriteFixed(d, 3090, p.expansion_factor, 3932))
        return false;
    FT_Int count = 0;
    FT_Get_PS_Font_Value(face, PS_DICT_NUM_SUBRS, 0, &count, sizeof count);
    if (count <= 0) return true;
    GArray<GBuffer> items;
    for (FT_Int i = 0; i < count; ++i) {
        const FT_Long length = FT_Get_PS_Font_Value(face, PS_DICT_SUBR, static_cast<FT_UInt>(i), nullptr, 0);
        GBuffer item;
        if (length > 0) {
            item.SetLength(static_cast<int>(length));
            FT_Get_PS_Font_Value(face, PS_DICT_SUBR, static_cast<FT_UInt>(i), item.GetWritableData(), length);
            item.SetLength(static_cast<int>(length - 1));
        }
        items.Append(std::move(item));
    }
    GRef<GFCFFIndex> subrs(new GFCFFIndex());
    if (!subrs->SetData(items, &report)) {
        Fail(d, 19);
        return false;
    }
    d.Append(19, GFCFFObjectRef(subrs.Get()), kGFCFFDictOffset);
    return true;
}

bool GFType1ToCFF::WriteFSType(GFCFFDict& top) {
    const FT_UShort fsType = FT_Get_FSType_Flags(face);
    if (fsType == 0) return true;
    GBuffer text("/FSType ");
    text += GBuffer(static_cast<int>(fsType));
    text += " def";
    GBuffer operands;
    const bool ok = GFCFFAppendInteger(operands, strings.CffStandardStrings(text));
    return WriteOperands(top, 3093, std::move(operands), ok);
}

// CID-keyed fonts.

bool GFType1ToCFF::WriteNumbers(GFCFFDict& dict, uint16_t op, const double* values, int32_t count) {
    GBuffer operands;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) ok = ok && GFCFFAppendReal(operands, values[i]);
    return WriteOperands(dict, op, std::move(operands), ok);
}

bool GFType1ToCFF::WriteDeltaArray(GFCFFDict& dict, uint16_t op, const GArray<double>& values) {
    if (values.IsEmpty()) return true;
    GArray<double> deltas;
    double previous = 0;
    for (double v : values) {
        deltas.Append(v - previous);
        previous = v;
    }
    return WriteNumbers(dict, op, deltas.GetData(), deltas.GetCount());
}

bool GFType1ToCFF::FillCIDTopDict(GFCFFDict& top) {
    const GBuffer data = ReadProgram(face, INT32_MAX);
    GFCIDFontProgram program;
    if (!program.Read(data)) {
        Fail(top, 3108);
        return false;
    }
    const char* registry = nullptr;
    const char* ordering = nullptr;
    FT_Int supplement = 0;
    FT_Get_CID_Registry_Ordering_Supplement(face, &registry, &ordering, &supplement);
    GBuffer ros;
    const bool rosOk =
        GFCFFAppendInteger(ros, strings.CffStandardStrings(GBuffer(registry ? registry : ""))) &&
        GFCFFAppendInteger(ros, strings.CffStandardStrings(GBuffer(ordering ? ordering : ""))) &&
        GFCFFAppendInteger(ros, supplement);
    if (!WriteOperands(top, 3102, std::move(ros), rosOk) || !WriteFontInfo(top)) return false;
    const GBuffer name = program.cidFontName;
    if (!WriteString(top, 3110, name.GetLength() ? name.GetCString() : nullptr) ||
        !WriteReal(top, 3103, program.cidFontVersion, 0) || !WriteInteger(top, 3105, program.cidFontType, 0))
        return false;
    const double* box = program.fontBBox;
    if ((box[0] || box[1] || box[2] || box[3]) && !WriteNumbers(top, 5, box, 4)) return false;
    if (!program.xuid.IsEmpty() && !WriteNumbers(top, 14, program.xuid.GetData(), program.xuid.GetCount()))
        return false;
    return WriteCIDFontDicts(top, program, data) && WriteCIDGlyphs(top, program, data) && WriteFSType(top);
}

bool GFType1ToCFF::WriteCIDFontDicts(GFCFFDict& top, const GFCIDFontProgram& program, const GBuffer& data) {
    GRef<GFCFFDictIndex> array(new GFCFFDictIndex());
    top.Append(3108, GFCFFObjectRef(array.Get()), kGFCFFOffset);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.GetData()) + program.dataStart;
    const int64_t size = data.GetLength() - program.dataStart;
    for (const GFCIDFontDict& fd : program.fontDicts) {
        GRef<GFCFFDict> dict(new GFCFFDict());
        array->Append(dict);
        GFCFFDict& d = *dict;
        if (!WriteInteger(d, 3077, fd.paintType, 0)) return false;
        const double* m = fd.fontMatrix;
        const bool standard =
            m[0] == 0.001 && m[1] == 0 && m[2] == 0 && m[3] == 0.001 && m[4] == 0 && m[5] == 0;
        if (!standard && !WriteNumbers(d, 3079, m, 6)) return false;
        GRef<GFCFFDict> priv(new GFCFFDict());
        d.Append(18, GFCFFObjectRef(priv.Get()), kGFCFFSizeAndOffset);
        GFCFFDict& p = *priv;
        const int64_t blueScale = static_cast<int64_t>(fd.blueScale * 65536);
        const int64_t expansion = static_cast<int64_t>(fd.expansionFactor * 65536);
        if (!WriteDeltaArray(p, 6, fd.blueValues) || !WriteDeltaArray(p, 7, fd.otherBlues) ||
            !WriteDeltaArray(p, 8, fd.familyBlues) || !WriteDeltaArray(p, 9, fd.familyOtherBlues) ||
            (blueScale != 2596 && !WriteReal(p, 3081, fd.blueScale, 0)) ||
            !WriteReal(p, 3082, fd.blueShift, 7) || !WriteReal(p, 3083, fd.blueFuzz, 1) ||
            !WriteReal(p, 10, fd.stdHW, 0) || !WriteReal(p, 11, fd.stdVW, 0) ||
            !WriteDeltaArray(p, 3084, fd.stemSnapH) || !WriteDeltaArray(p, 3085, fd.stemSnapV) ||
            !WriteInteger(p, 3086, fd.forceBold ? 1 : 0, 0) || !WriteInteger(p, 3089, fd.languageGroup, 0) ||
            (expansion != 3932 && !WriteReal(p, 3090, fd.expansionFactor, 0)))
            return false;
        if (fd.subrCount < 1) continue;
        // SubrCount + 1 offsets of SDBytes each; every range inside the data.
        const int64_t entries = int64_t{fd.subrCount} + 1;
        if (fd.sdBytes < 1 || fd.sdBytes > 4 || fd.subrMapOffset < 0 ||
            fd.subrMapOffset > size - entries * fd.sdBytes) {
            report.AddErrorCode(GFMessage::kCIDData);
            return false;
        }
        GArray<GBuffer> subrs;
        for (int64_t i = 0; i < fd.subrCount; ++i) {
            const int64_t start = BigEndian(bytes + fd.subrMapOffset + i * fd.sdBytes, fd.sdBytes);
            const int64_t end = BigEndian(bytes + fd.subrMapOffset + (i + 1) * fd.sdBytes, fd.sdBytes);
            if (start > end || end > size || end - start < std::max(fd.lenIV, 0)) {
                report.AddErrorCode(GFMessage::kCIDData);
                return false;
            }
            subrs.Append(Decrypt(bytes + start, end - start, fd.lenIV));
        }
        GRef<GFCFFIndex> index(new GFCFFIndex());
        if (!index->SetData(subrs, &report)) {
            Fail(p, 19);
            return false;
        }
        p.Append(19, GFCFFObjectRef(index.Get()), kGFCFFDictOffset);
    }
    return true;
}

bool GFType1ToCFF::WriteCIDGlyphs(GFCFFDict& top, const GFCIDFontProgram& program, const GBuffer& data) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.GetData()) + program.dataStart;
    const int64_t size = data.GetLength() - program.dataStart;
    const int32_t entry = program.fdBytes + program.gdBytes;
    const int64_t count = std::min<int64_t>(program.cidCount, face->num_glyphs);
    if (entry < 1 || program.cidMapOffset < 0 || program.cidMapOffset > size ||
        (size - program.cidMapOffset) / entry < count + 1) {
        report.AddErrorCode(GFMessage::kCIDData);
        return false;
    }
    GArray<GBuffer> items;
    GArray<int32_t> cids, fds;
    const uint8_t* map = bytes + program.cidMapOffset;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t fd = BigEndian(map + k * entry, program.fdBytes);
        const int64_t start = BigEndian(map + k * entry + program.fdBytes, program.gdBytes);
        const int64_t end = BigEndian(map + (k + 1) * entry + program.fdBytes, program.gdBytes);
        if (fd >= program.fontDicts.GetCount()) continue;
        if (start > end || end > size) {
            report.AddErrorCode(GFMessage::kCIDData);
            return false;
        }
        cids.Append(static_cast<int32_t>(k));
        if (start == end) {
            items.Append(GBuffer("\x0e"));
            fds.Append(0);
            continue;
        }
        const int32_t lenIV = program.fontDicts[static_cast<int32_t>(fd)].lenIV;
        if (end - start < std::max(lenIV, 0)) {
            report.AddErrorCode(GFMessage::kCIDData);
            return false;
        }
        items.Append(Decrypt(bytes + start, end - start, lenIV));
        fds.Append(static_cast<int32_t>(fd));
    }
    GBuffer charset, fdSelect;
    GRef<GFCFFIndex> charStrings(new GFCFFIndex());
    if (!GFCFFWriteCharset(cids, charset, &report)) {
        Fail(top, 15);
        return false;
    }
    if (!charStrings->SetData(items, &report)) {
        Fail(top, 17);
        return false;
    }
    if (!GFCFFWriteFDSelect0(fds, fdSelect, &report)) {
        Fail(top, 3109);
        return false;
    }
    top.Append(15, Data(charset), charset.GetLength() == 1 ? kGFCFFOperands : kGFCFFOffset);
    top.Append(17, GFCFFObjectRef(charStrings.Get()), kGFCFFOffset);
    top.Append(3109, Data(std::move(fdSelect)), kGFCFFOffset);
    return true;
}
